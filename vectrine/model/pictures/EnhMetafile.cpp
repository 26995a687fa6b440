/*
 * Wraps one owned GDI enhanced metafile handle. File and memory loads end in LoadFromBits and
 * handles from outside go through SetFromHandle; both take the handle first and then let TakeFrame
 * set the bounds from the metafile's frame. Recording runs the other way: BeginDraw fixes the
 * bounds and hands out a context, and EndDraw turns that same context into the held metafile.
 * DetachHandle and GetStgMedium give the handle up, after which the destructor has nothing to
 * delete.
 */
#include "model/pictures/EnhMetafile.h"

#include <algorithm>
#include <climits>
#include <vector>

// CObject stands as the base because CGdiFile declares no run-time class of its own.
IMPLEMENT_DYNAMIC(CEnhMetafile, CObject)

namespace {

// Larger files are not pictures this program places.
constexpr ULONGLONG kEnhMaxFile = 0x10000000;

} // namespace

// Clears the handle after deleting it, so a second call does nothing. Bounds and units stay; Reset
// restores those.
void CEnhMetafile::Free()
{
    if (m_hMetafile) {
        ::DeleteEnhMetaFile(m_hMetafile);
        m_hMetafile = nullptr;
    }
}

void CEnhMetafile::Reset()
{
    Free();
    m_unitsPerInch = 2540;
    m_bounds.SetRect(0, 0, 2540, 2540);
}

// A header that cannot be read counts as success and leaves the bounds alone; false is kept for a
// frame that is damaged.
bool CEnhMetafile::TakeFrame()
{
    ENHMETAHEADER header {};
    if (!GetEnhMetaFileHeader(header))
        return true;
    // The frame comes from outside: one whose width or height no int holds
    // is damage, not a picture.
    const RECTL& frame = header.rclFrame;
    // Widened before subtracting: right 2147483647 and left -1 give 2147483648, which would
    // overflow a 32-bit LONG before the test could see it.
    const long long width = static_cast<long long>(frame.right) - frame.left;
    const long long height = static_cast<long long>(frame.bottom) - frame.top;
    if (width > INT_MAX || width < INT_MIN || height > INT_MAX || height < INT_MIN)
        return false;
    SetBounds(RECT { frame.left, frame.top, frame.right, frame.bottom }, 2540);
    return true;
}

bool CEnhMetafile::GetEnhMetaFileHeader(ENHMETAHEADER& header) const
{
    // The threshold is 40 bytes: two DWORDs, then the bounds and frame rectangles. A shorter,
    // older header still passes as long as rclFrame was filled in.
    return m_hMetafile && ::GetEnhMetaFileHeader(m_hMetafile, sizeof header, &header) >= sizeof(RECTL) * 2 + 8;
}

bool CEnhMetafile::LoadFromBits(UINT size, const BYTE* bits)
{
    HENHMETAFILE made = bits && size > 0 ? ::SetEnhMetaFileBits(size, bits) : nullptr;
    if (!made)
        return false;
    // The old metafile goes only once GDI has made the new one, so refused bits leave the picture
    // unchanged. A bad frame is found after the exchange and empties the object.
    Free();
    m_hMetafile = made;
    if (!TakeFrame()) {
        Reset();
        return false;
    }
    return true;
}

bool CEnhMetafile::LoadFromGlobal(HGLOBAL block)
{
    if (!block)
        return false;
    const SIZE_T size = ::GlobalSize(block);
    const auto* bits = static_cast<const BYTE*>(::GlobalLock(block));
    // LoadFromBits takes a UINT, so a larger block is refused rather than cut short by the cast.
    const bool loaded = bits && size <= 0xFFFFFFFFu && LoadFromBits(static_cast<UINT>(size), bits);
    if (bits)
        ::GlobalUnlock(block);
    // GDI made its own metafile from the bits, so the block can go. On failure it stays with the
    // caller.
    if (loaded)
        ::GlobalFree(block);
    return loaded;
}

void CEnhMetafile::SetBounds(const RECT& bounds, int unitsPerInch)
{
    m_bounds = bounds;
    m_unitsPerInch = unitsPerInch > 0 ? unitsPerInch : 2540;
}

void CEnhMetafile::CopyFrom(const CEnhMetafile& other)
{
    if (&other == this)
        return;
    Reset();
    if (other.m_hMetafile)
        m_hMetafile = ::CopyEnhMetaFileW(other.m_hMetafile, nullptr);
    // Copied rather than read from the frame again, so bounds given through SetBounds survive. The
    // name is not copied here; Clone adds it.
    m_bounds = other.m_bounds;
    m_unitsPerInch = other.m_unitsPerInch;
}

CGdiFile* CEnhMetafile::Clone() const
{
    auto* copy = new CEnhMetafile;
    copy->CopyFrom(*this);
    copy->m_name = m_name;
    return copy;
}

// GDI fits the metafile's own frame to the rectangle; m_bounds plays no part.
void CEnhMetafile::Draw(HDC dc, const RECT& rect) const
{
    if (m_hMetafile && dc)
        ::PlayEnhMetaFile(dc, m_hMetafile, &rect);
}

bool CEnhMetafile::SetFromHandle(HANDLE handle, bool copy)
{
    // The old picture goes first, so a failure further down leaves the object empty.
    Reset();
    auto* given = static_cast<HENHMETAFILE>(handle);
    if (!given)
        return false;
    m_hMetafile = copy ? ::CopyEnhMetaFileW(given, nullptr) : given;
    if (!m_hMetafile)
        return false;
    if (!TakeFrame()) {
        if (!copy)
            m_hMetafile = nullptr;  // not ours to free
        Reset();
        return false;
    }
    return true;
}

// The caller must delete the handle from now on. Bounds and units keep their values.
HANDLE CEnhMetafile::DetachHandle()
{
    HENHMETAFILE handle = m_hMetafile;
    m_hMetafile = nullptr;
    return handle;
}

bool CEnhMetafile::LoadFile(LPCTSTR name)
{
    Reset();
    std::vector<BYTE> bytes;
    // The file limit keeps the size far below what a UINT holds, so the cast loses nothing.
    if (!ReadWholeFile(name, kEnhMaxFile, bytes) || bytes.empty() || !LoadFromBits(static_cast<UINT>(bytes.size()), bytes.data())) {
        Reset();
        return false;
    }
    return true;
}

bool CEnhMetafile::SaveFile(LPCTSTR name, int)
{
    if (!m_hMetafile)
        return false;
    // With no buffer the call returns the size needed; the second call must then deliver exactly
    // that many bytes.
    const UINT size = ::GetEnhMetaFileBits(m_hMetafile, 0, nullptr);
    if (size == 0)
        return false;
    std::vector<BYTE> bytes(size);
    if (::GetEnhMetaFileBits(m_hMetafile, size, bytes.data()) != size)
        return false;
    return WriteWholeFile(name, bytes.data(), bytes.size());
}

HDC CEnhMetafile::BeginDraw(const RECT& rect, int unitsPerInch, LPCTSTR fileName, LPCTSTR description)
{
    // Units of zero or less are refused because they divide the frame below. For example, 1440
    // units at 1440 per inch become 2540.
    if (m_hMetafile || m_recording || unitsPerInch <= 0)
        return nullptr;
    // The frame in hundredths of a millimetre.
    const RECT frame { ::MulDiv(rect.left, 2540, unitsPerInch), ::MulDiv(rect.top, 2540, unitsPerInch),
                       ::MulDiv(rect.right, 2540, unitsPerInch), ::MulDiv(rect.bottom, 2540, unitsPerInch) };
    HDC dc = ::CreateEnhMetaFileW(nullptr, fileName, &frame, description);
    if (!dc)
        return nullptr;
    SetBounds(frame, 2540);
    // Drawing is in the caller's units: the viewport is the frame in the
    // reference device's pixels.
    HDC reference = ::GetDC(nullptr);
    // A null reference device means the display, so the screen's measures turn the frame into
    // pixels: at 1920 pixels over 508 mm, a frame 2540 wide becomes 2540 * 1920 / 50800 = 96.
    const int pixelsX = ::GetDeviceCaps(reference, HORZRES), pixelsY = ::GetDeviceCaps(reference, VERTRES);
    // At least 1, as these sizes are divisors below.
    const int mmX = std::max(1, ::GetDeviceCaps(reference, HORZSIZE)), mmY = std::max(1, ::GetDeviceCaps(reference, VERTSIZE));
    ::ReleaseDC(nullptr, reference);
    ::SetMapMode(dc, MM_ANISOTROPIC);
    ::SetWindowOrgEx(dc, rect.left, rect.top, nullptr);
    ::SetWindowExtEx(dc, rect.right - rect.left, rect.bottom - rect.top, nullptr);
    ::SetViewportOrgEx(dc, ::MulDiv(frame.left, pixelsX, mmX * 100), ::MulDiv(frame.top, pixelsY, mmY * 100), nullptr);
    ::SetViewportExtEx(dc, ::MulDiv(frame.right - frame.left, pixelsX, mmX * 100),
                       ::MulDiv(frame.bottom - frame.top, pixelsY, mmY * 100), nullptr);
    m_recording = dc;
    return dc;
}

bool CEnhMetafile::EndDraw(HDC dc)
{
    // Accepts only the context BeginDraw returned, and only once.
    if (!dc || dc != m_recording)
        return false;
    m_recording = nullptr;
    if (HENHMETAFILE made = ::CloseEnhMetaFile(dc)) {
        Free();
        m_hMetafile = made;
    }
    return m_hMetafile != nullptr;
}

void CEnhMetafile::GetStgMedium(STGMEDIUM& medium, const FORMATETC*)
{
    medium = STGMEDIUM {};
    // The receiver owns the handle: with no release object set, ReleaseStgMedium deletes it.
    medium.tymed = m_hMetafile ? TYMED_ENHMF : TYMED_NULL;
    medium.hEnhMetaFile = m_hMetafile;
    m_hMetafile = nullptr;
}
