/*
 * Holds one owned Windows metafile and moves it between raw bits, placeable files, METAFILEPICT
 * blocks and recording contexts. A 16-bit metafile's own header carries no physical size, so the
 * bounds, units per inch and m_sized travel beside the handle and are set by whichever path knows
 * them. LoadFromBits changes only the handle; its callers deal with the bounds. DetachHandle packs
 * handle and size into a block, and GetStgMedium builds on it.
 */
#include "model/pictures/Metafile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kPlaceableSize = 22;
// Larger files are not pictures this program places.
constexpr ULONGLONG kMetaMaxFile = 0x10000000;

// Read byte by byte, low byte first, so the data needs no alignment.
WORD MetaWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD MetaDword(const BYTE* p) { return MetaWord(p) | (static_cast<DWORD>(MetaWord(p + 2)) << 16); }
// Keeps the low 16 bits, negatives in two's complement: -2 is stored as FE FF.
void PutMetaWord(BYTE* p, int value)
{
    p[0] = BYTE(value);
    p[1] = BYTE(value >> 8);
}

} // namespace

void CMetafile::Free()
{
    if (m_hMetafile) {
        ::DeleteMetaFile(m_hMetafile);
        m_hMetafile = nullptr;
    }
}

void CMetafile::Reset()
{
    Free();
    m_unitsPerInch = 2540;
    m_bounds.SetRect(0, 0, 2540, 2540);
    m_sized = false;
}

bool CMetafile::LoadFromBits(UINT size, const BYTE* bits)
{
    // GDI makes its own copy of the bits. The new metafile exists before the old one is freed, so
    // refused bits change nothing.
    HMETAFILE made = bits && size > 0 ? ::SetMetaFileBitsEx(size, bits) : nullptr;
    if (!made)
        return false;
    Free();
    m_hMetafile = made;
    return true;
}

bool CMetafile::LoadFromGlobal(HGLOBAL block)
{
    if (!block)
        return false;
    const SIZE_T size = ::GlobalSize(block);
    const auto* bits = static_cast<const BYTE*>(::GlobalLock(block));
    const bool loaded = bits && size <= 0xFFFFFFFFu && LoadFromBits(static_cast<UINT>(size), bits);
    if (bits)
        ::GlobalUnlock(block);
    // The block is freed only after a successful load; otherwise it remains the caller's.
    if (loaded)
        ::GlobalFree(block);
    return loaded;
}

// Reads the bits out and builds a new metafile from them, so a handle fetched earlier through
// GetHandle is dead after success. The header may already be filled when false is returned.
bool CMetafile::ReadHeader(METAHEADER& header)
{
    if (!m_hMetafile)
        return false;
    const UINT size = ::GetMetaFileBitsEx(m_hMetafile, 0, nullptr);
    if (size < sizeof(METAHEADER))
        return false;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return false;
    bool read = false;
    if (auto* bits = static_cast<BYTE*>(::GlobalLock(block))) {
        if (::GetMetaFileBitsEx(m_hMetafile, size, bits) == size) {
            std::memcpy(&header, bits, sizeof(METAHEADER));
            // The copy replaces the metafile the bits came from.
            read = LoadFromBits(size, bits);
        }
        ::GlobalUnlock(block);
    }
    ::GlobalFree(block);
    return read;
}

bool CMetafile::IsValidHeader(const METAHEADER& header)
{
    return (header.mtVersion == 0x100 || header.mtVersion == 0x300) && (header.mtType == 1 || header.mtType == 2);
}

void CMetafile::SetPlaceableBounds(const RECT& bounds, int unitsPerInch)
{
    // Without units the bounds say nothing about real size, so only the sized mark is cleared; the
    // old bounds and units stay.
    if (unitsPerInch <= 0) {
        m_sized = false;
        return;
    }
    m_bounds = bounds;
    m_unitsPerInch = unitsPerInch;
    m_sized = true;
}

// The metafile must not be the one already held, since Reset deletes that first. Without bounds or
// units, the one-inch defaults from Reset remain.
bool CMetafile::Attach(HMETAFILE metafile, const RECT* bounds, int unitsPerInch)
{
    Reset();
    m_hMetafile = metafile;
    if (bounds) {
        m_bounds = *bounds;
        m_sized = true;
    }
    if (unitsPerInch > 0)
        m_unitsPerInch = unitsPerInch;
    return IsValid();
}

void CMetafile::CopyFrom(const CMetafile& other)
{
    if (&other == this)
        return;
    Reset();
    if (other.m_hMetafile)
        m_hMetafile = ::CopyMetaFileW(other.m_hMetafile, nullptr);
    m_sized = other.m_sized;
    m_unitsPerInch = other.m_unitsPerInch;
    m_bounds = other.m_bounds;
}

CGdiFile* CMetafile::Clone() const
{
    auto* copy = new CMetafile;
    copy->CopyFrom(*this);
    copy->m_name = m_name;
    return copy;
}

// Checks the bytes before giving them to GDI, and sets bounds only after the metafile has loaded,
// so a refusal leaves the object as it was. A plain metafile brings no bounds, and the present
// ones stay.
bool CMetafile::LoadFromFileBytes(const BYTE* bytes, size_t size, bool checksum)
{
    if (!bytes || size < 4)
        return false;
    size_t start = 0;
    bool placeable = false;
    if (size >= kPlaceableSize && MetaDword(bytes) == DWORD(VN_PLACEABLE_KEY)) {
        if (checksum) {
            // The checksum is the exclusive or of the ten words before it.
            WORD sum = 0;
            for (size_t i = 0; i < 20; i += 2)
                sum ^= MetaWord(bytes + i);
            if (sum != MetaWord(bytes + 20))
                return false;
        }
        placeable = true;
        start = kPlaceableSize;
    }
    // The metafile's own header, and the size it gives checked against the data.
    if (size - start < sizeof(WORD) * 9)
        return false;
    const BYTE* meta = bytes + start;
    METAHEADER header {};
    header.mtType = MetaWord(meta);
    header.mtVersion = MetaWord(meta + 4);
    if (!IsValidHeader(header))
        return false;
    // The header counts in 16-bit words: 50 means 100 bytes, which after a placeable header needs
    // a file of 122. The 64-bit product keeps 0x80000000 words from wrapping to zero. Bytes beyond
    // the length are ignored.
    const ULONGLONG length = ULONGLONG(MetaDword(meta + 6)) * 2;
    if (length < 18 || length > size - start)
        return false;
    if (!LoadFromBits(static_cast<UINT>(length), meta))
        return false;
    if (placeable) {
        const int units = MetaWord(bytes + 14);
        // The edges are signed: FE FF is -2, not 65534.
        CRect bounds(SHORT(MetaWord(bytes + 6)), SHORT(MetaWord(bytes + 8)), SHORT(MetaWord(bytes + 10)), SHORT(MetaWord(bytes + 12)));
        // An empty rectangle gives a square of one inch at its corner.
        if (bounds.IsRectEmpty())
            bounds.SetRect(bounds.left, bounds.top, bounds.left + units, bounds.top + units);
        SetPlaceableBounds(bounds, units);
    }
    return true;
}

bool CMetafile::LoadFile(LPCTSTR name)
{
    Reset();
    std::vector<BYTE> bytes;
    // The checksum is not tested for files, so one with a wrong sum still loads.
    if (!ReadWholeFile(name, kMetaMaxFile, bytes) || !LoadFromFileBytes(bytes.data(), bytes.size(), false)) {
        Reset();
        return false;
    }
    return true;
}

void CMetafile::MakePlaceableHeader(const RECT& bounds, int unitsPerInch, BYTE header[22])
{
    LONG values[5] = { bounds.left, bounds.top, bounds.right, bounds.bottom, unitsPerInch };
    LONG largest = 0;
    for (LONG v : values)
        largest = std::max<LONG>(largest, std::labs(v));
    // Units shrink along with the edges, so the size in inches holds: a right edge of 65534 at
    // 2540 per inch becomes 32767 at 1270.
    if (largest >= 0x8000)
        for (LONG& v : values)
            v = ::MulDiv(v, 0x7FFF, largest);
    std::memset(header, 0, kPlaceableSize);
    PutMetaWord(header, 0xCDD7);
    PutMetaWord(header + 2, 0x9AC6);
    for (int i = 0; i < 5; ++i)
        PutMetaWord(header + 6 + 2 * i, values[i]);
    // Must come last, as it covers the key, edges and units just written.
    WORD sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= MetaWord(header + i);
    PutMetaWord(header + 20, sum);
}

bool CMetafile::SaveFile(LPCTSTR name, int format)
{
    if (!m_hMetafile)
        return false;
    const UINT size = ::GetMetaFileBitsEx(m_hMetafile, 0, nullptr);
    if (size < 18)
        return false;
    const size_t headerSize = format == 1 ? kPlaceableSize : 0;
    std::vector<BYTE> file(headerSize + size);
    // The bits land behind the space kept for the header, which is filled in afterwards.
    if (::GetMetaFileBitsEx(m_hMetafile, size, file.data() + headerSize) != size)
        return false;
    if (format == 1)
        MakePlaceableHeader(m_bounds, m_unitsPerInch, file.data());
    return WriteWholeFile(name, file.data(), file.size());
}

void CMetafile::Draw(HDC dc, const RECT& rect) const
{
    if (!m_hMetafile || !dc)
        return;
    // Playing a metafile can change the context's mapping, pens and more, so the caller's state is
    // saved around it. With bounds 0 to 2540 and a rectangle from 10 to 106, the point 1270 lands
    // at 58.
    const int saved = ::SaveDC(dc);
    ::SetMapMode(dc, MM_ANISOTROPIC);
    ::SetWindowOrgEx(dc, m_bounds.left, m_bounds.top, nullptr);
    ::SetWindowExtEx(dc, m_bounds.Width(), m_bounds.Height(), nullptr);
    ::SetViewportOrgEx(dc, rect.left, rect.top, nullptr);
    ::SetViewportExtEx(dc, rect.right - rect.left, rect.bottom - rect.top, nullptr);
    ::PlayMetaFile(dc, m_hMetafile);
    ::RestoreDC(dc, saved);
}

bool CMetafile::SetFromHandle(HANDLE handle, bool copy)
{
    Reset();
    if (!handle || ::GlobalSize(handle) < sizeof(METAFILEPICT))
        return false;
    const auto* picture = static_cast<const METAFILEPICT*>(::GlobalLock(handle));
    if (!picture)
        return false;
    // Copied out so the block can be unlocked before the metafile is used.
    const METAFILEPICT given = *picture;
    ::GlobalUnlock(handle);
    m_hMetafile = copy && given.hMF ? ::CopyMetaFileW(given.hMF, nullptr) : given.hMF;
    if (!m_hMetafile)
        return false;
    m_sized = true;
    int units = 0;
    // A fixed mapping mode gives the unit of the extents: tenths of a millimetre make 254 to the
    // inch, twips 1440. Other modes leave units at zero and are settled by the extents below.
    switch (given.mm) {
    case MM_LOMETRIC: units = 254; break;
    case MM_HIMETRIC: units = 2540; break;
    case MM_LOENGLISH: units = 100; break;
    case MM_HIENGLISH: units = 1000; break;
    case MM_TWIPS: units = 1440; break;
    default: break;
    }
    LONG width = given.xExt, height = given.yExt;
    if (units) {
        // Positive extents in the remaining modes are taken as hundredths of a millimetre.
        m_unitsPerInch = units;
    } else if (width > 0 && height > 0) {
        m_unitsPerInch = 2540;
    } else {
        // Only an aspect ratio (or nothing): the larger side is one inch.
        m_unitsPerInch = 2540;
        m_sized = false;
        width = std::labs(width), height = std::labs(height);
        if (width == 0 && height == 0) {
            width = height = 2540;
        } else {
            // Extents of -3 and -2 become 3 and 2, then 2540 and 1693.
            const LONG larger = std::max(width, height);
            width = ::MulDiv(width, 2540, larger);
            height = ::MulDiv(height, 2540, larger);
        }
    }
    // A side that is still zero or negative becomes 2540 units, so the bounds are never empty,
    // which Draw needs for its window.
    m_bounds.SetRect(0, 0, width > 0 ? width : 2540, height > 0 ? height : 2540);
    return true;
}

HANDLE CMetafile::DetachHandle()
{
    if (!m_hMetafile)
        return nullptr;
    // The object lets go of its metafile only after the block is ready, so a failed allocation
    // loses nothing.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    auto* picture = block ? static_cast<METAFILEPICT*>(::GlobalLock(block)) : nullptr;
    if (!picture) {
        if (block)
            ::GlobalFree(block);
        return nullptr;
    }
    const int units = m_unitsPerInch > 0 ? m_unitsPerInch : 2540;
    picture->mm = MM_ANISOTROPIC;
    // Only the extents travel, not the corner: 2880 units at 1440 per inch become 5080.
    picture->xExt = ::MulDiv(m_bounds.Width(), 2540, units);
    picture->yExt = ::MulDiv(m_bounds.Height(), 2540, units);
    picture->hMF = m_hMetafile;
    ::GlobalUnlock(block);
    m_hMetafile = nullptr;
    return block;
}

// The object does not remember the context; the caller must hand it to EndDraw, which makes the
// metafile.
HDC CMetafile::BeginDraw(const RECT& rect, int unitsPerInch, LPCTSTR fileName, LPCTSTR)
{
    if (m_hMetafile)
        return nullptr;
    // Bounds are set here because the finished metafile will not carry them.
    m_bounds = rect;
    m_unitsPerInch = unitsPerInch > 0 ? unitsPerInch : 2540;
    m_sized = true;
    HDC dc = ::CreateMetaFileW(fileName);
    if (dc) {
        ::SetBkColor(dc, RGB(255, 255, 255));
        ::SetTextColor(dc, RGB(0, 0, 0));
    }
    return dc;
}

bool CMetafile::EndDraw(HDC dc)
{
    if (!dc)
        return false;
    HMETAFILE made = ::CloseMetaFile(dc);
    if (made) {
        Free();
        m_hMetafile = made;
    }
    return m_hMetafile != nullptr;
}

void CMetafile::GetStgMedium(STGMEDIUM& medium, const FORMATETC* format)
{
    medium = STGMEDIUM {};
    medium.tymed = !format || (format->tymed & TYMED_MFPICT) ? TYMED_MFPICT : TYMED_HGLOBAL;
    // Both media are global handles in the same union, so one assignment serves either. A null
    // result becomes an empty medium.
    medium.hGlobal = static_cast<HGLOBAL>(DetachHandle());
    if (!medium.hGlobal)
        medium.tymed = TYMED_NULL;
}
