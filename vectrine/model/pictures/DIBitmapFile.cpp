// The device-independent bitmap as a graphic file: ".bmp" files, drawing in
// bands, clipboard handles and copies.
#include "model/pictures/DIBitmap.h"

#include "model/stdobj/StdObjects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Moves a packed DIB between memory blocks, ".bmp" files and the screen. Header fields are read by
// byte offset, and DibHeadSize splits the block into header with colour table and rows; drawing,
// loading and saving all build on that split. Loading ends in LoadFromPacked or LoadFromGlobal,
// while Clone and DetachHandle work with the counted holder that lets several pictures use one
// block.
constexpr size_t kBmpFileHeader = 14;
constexpr WORD kBmType = 0x4D42;  // "BM"
// Larger files are not pictures this program places.
constexpr ULONGLONG kDibMaxFile = 0x10000000;

// Built byte by byte because a DIB inside a ".bmp" starts at offset 14, where its DWORDs are not
// aligned; the cast keeps a high top byte out of the sign bit of an int.
DWORD DibDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD DibWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
void PutDibDword(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

// Header and colour table, the part before the rows of a packed DIB whose
// size PackedSize has accepted.
ULONGLONG DibHeadSize(const BYTE* dib, ULONGLONG packed)
{
    // Widened before the sign is dropped, since the lowest LONG has no positive counterpart.
    const LONGLONG height = std::llabs(static_cast<LONG>(DibDword(dib + 8)));
    // A 10 by 10 picture of 24 bits has 32-byte rows, so of 360 packed bytes 320 are rows and 40
    // are head.
    const ULONGLONG row = ((ULONGLONG(static_cast<LONG>(DibDword(dib + 4))) * DibWord(dib + 14) + 31) / 32) * 4;
    return packed - row * ULONGLONG(height);
}

} // namespace

void CDIBitmap::UpdateBounds()
{
    if (!m_pDib) {
        // An empty picture measures one inch square at the screen's resolution, or at 96 when that
        // is unknown.
        const LONG dpi = StdObj::GetScreenDpi().cx > 0 ? StdObj::GetScreenDpi().cx : 96;
        m_bounds.SetRect(0, 0, dpi, dpi);
        m_unitsPerInch = dpi;
        return;
    }
    const LONG width = static_cast<LONG>(DibDword(m_pDib + 4));
    const LONG height = std::abs(static_cast<LONG>(DibDword(m_pDib + 8)));
    const LONG perMetre = static_cast<LONG>(DibDword(m_pDib + 24));
    m_bounds.SetRect(0, 0, width, height);
    // 2835 per metre gives 72 per inch. A missing resolution, or one so small that it rounds to 0,
    // falls through to the screen's.
    m_unitsPerInch = perMetre > 0 ? ::MulDiv(perMetre, 254, 10000) : 0;
    if (m_unitsPerInch <= 0)
        m_unitsPerInch = StdObj::GetScreenDpi().cx > 0 ? StdObj::GetScreenDpi().cx : 96;
}

LONG CDIBitmap::GetBandRows(LONG rowSize, LONG height)
{
    if (rowSize <= 0 || height <= 0)
        return 0;
    // Rows of 5760 bytes give bands of 11; a row longer than 64 KB would give 0, and the lower
    // bound of 1 keeps the drawing loops moving.
    return std::max<LONG>(1, std::min<LONG>(0x10000 / rowSize, height));
}

void CDIBitmap::Draw(HDC dc, const RECT& rect) const
{
    if (!m_pDib || !dc)
        return;
    const ULONGLONG packed = PackedSize(m_pDib, m_nSize);
    if (packed == 0)
        return;
    const ULONGLONG head = DibHeadSize(m_pDib, packed);
    const LONG width = static_cast<LONG>(DibDword(m_pDib + 4));
    const LONG signedHeight = static_cast<LONG>(DibDword(m_pDib + 8));
    const LONG height = std::abs(signedHeight);
    const LONG rowSize = static_cast<LONG>(((ULONGLONG(width) * DibWord(m_pDib + 14) + 31) / 32) * 4);
    const BYTE* rows = m_pDib + head;

    // A scratch header per band: the band's row count and image size.
    std::vector<BYTE> scratch(m_pDib, m_pDib + head);
    // Points into scratch, so the height and image size written for each band are what
    // StretchDIBits sees, while the shared DIB stays untouched.
    auto* info = reinterpret_cast<BITMAPINFO*>(scratch.data());
    const int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
    const LONG bandRows = GetBandRows(rowSize, height);
    LONG destTop = rect.top, destLeft = rect.left;
    LONG destRemaining = rect.bottom - rect.top;
    const LONG destWidth = rect.right - rect.left;
    // From the top rows of the picture down: for bottom-up rows they are
    // the end of the row data.
    for (LONG done = 0; done < height;) {
        const LONG band = std::min(bandRows, height - done);
        const LONG sourceRemaining = height - done;
        // Each band takes its share of what is left, so rounding cannot open gaps or add up. With
        // 30 rows in bands of 11 drawn 100 high, the bands get 37, 36 and the remaining 27.
        const LONG destHeight = band == sourceRemaining ? destRemaining : ::MulDiv(destRemaining, band, sourceRemaining);
        // For 30 bottom-up rows and a band of 11, the first band starts at stored row 19; for
        // top-down rows it starts at 0.
        const LONG firstRow = signedHeight > 0 ? height - done - band : done;
        // The sign is kept so that the band is read in the same row direction as the whole
        // picture.
        PutDibDword(scratch.data() + 8, DWORD(signedHeight > 0 ? band : -band));
        PutDibDword(scratch.data() + 20, DWORD(band * rowSize));
        ::StretchDIBits(dc, destLeft, destTop, destWidth, destHeight, 0, 0, width, band,
                        rows + size_t(firstRow) * size_t(rowSize), info, DIB_RGB_COLORS, SRCCOPY);
        destTop += destHeight;
        destRemaining -= destHeight;
        done += band;
    }
    ::SetStretchBltMode(dc, oldMode);
}

CGdiFile* CDIBitmap::Clone() const
{
    auto* copy = new CDIBitmap;
    // Only the DIB is shared; the rectangle and name are the copy's own. The caller owns the
    // returned object.
    copy->Share(*this);
    copy->m_rect = m_rect;
    copy->m_name = m_name;
    return copy;
}

bool CDIBitmap::SetFromHandle(HANDLE handle, bool copy)
{
    if (!handle)
        return false;
    if (!copy)
        return LoadFromGlobal(handle);
    // In this branch the handle stays the caller's: it is locked just long enough for the bytes to
    // be copied.
    const SIZE_T size = ::GlobalSize(handle);
    const auto* bytes = static_cast<const BYTE*>(::GlobalLock(handle));
    const bool loaded = bytes && LoadFromPacked(bytes, size);
    if (bytes)
        ::GlobalUnlock(handle);
    return loaded;
}

HANDLE CDIBitmap::DetachHandle()
{
    if (!m_holder)
        return nullptr;
    HGLOBAL block = nullptr;
    // A sole owner hands over the block itself, once its lock is released; only the holder record
    // is deleted.
    if (m_holder->refs == 1) {
        block = m_holder->block;
        ::GlobalUnlock(block);
        delete m_holder;
    } else {
        // The others keep theirs.
        block = ::GlobalAlloc(GMEM_MOVEABLE, m_nSize);
        if (void* p = block ? ::GlobalLock(block) : nullptr) {
            std::memcpy(p, m_pDib, m_nSize);
            ::GlobalUnlock(block);
        }
        ::GlobalUnlock(m_hDib);
        // The block lives on for the other pictures; only this object's lock and count are given
        // up. The object ends up empty even when the copy could not be allocated.
        --m_holder->refs;
    }
    m_holder = nullptr;
    m_hDib = nullptr;
    m_pDib = nullptr;
    m_nSize = 0;
    UpdateBounds();
    return block;
}

bool CDIBitmap::LoadFile(LPCTSTR name)
{
    // Emptied first, so a failed load leaves no picture, whereas LoadFromBmpBytes called directly
    // keeps the old one when it rejects the bytes.
    Free();
    std::vector<BYTE> file;
    return ReadWholeFile(name, kDibMaxFile, file) && LoadFromBmpBytes(file.data(), file.size());
}

bool CDIBitmap::LoadFromBmpBytes(const BYTE* bytes, size_t size)
{
    if (!bytes || size < kBmpFileHeader + 40 || DibWord(bytes) != kBmType)
        return false;
    const BYTE* dib = bytes + kBmpFileHeader;
    const size_t available = size - kBmpFileHeader;
    const ULONGLONG packed = PackedSize(dib, available);
    if (packed == 0)
        return false;
    const ULONGLONG head = DibHeadSize(dib, packed);
    // The rows start where the file header says (0: right after the colour
    // table); they may not overlap the colour table or run past the file.
    const ULONGLONG offset = DibDword(bytes + 10);
    // Summed in 64 bits so that a huge offset cannot wrap past the checks. With a 40-byte head and
    // 320 bytes of rows, offset 0 means 54 and the file needs at least 374 bytes.
    const ULONGLONG rowsAt = offset == 0 ? kBmpFileHeader + head : offset;
    if (rowsAt < kBmpFileHeader + head || rowsAt + (packed - head) > size)
        return false;
    std::vector<BYTE> whole(static_cast<size_t>(packed));
    // Head and rows are copied separately, which closes any gap the file leaves between them.
    std::memcpy(whole.data(), dib, static_cast<size_t>(head));
    std::memcpy(whole.data() + head, bytes + rowsAt, static_cast<size_t>(packed - head));
    return LoadFromPacked(whole.data(), whole.size());
}

bool CDIBitmap::SaveBmp(LPCTSTR name) const
{
    if (!m_pDib)
        return false;
    // The size by the header is written, not m_nSize, so spare bytes at the end of the block stay
    // out of the file.
    const ULONGLONG packed = PackedSize(m_pDib, m_nSize);
    if (packed == 0)
        return false;
    const ULONGLONG head = DibHeadSize(m_pDib, packed);
    std::vector<BYTE> file(kBmpFileHeader + static_cast<size_t>(packed));
    file[0] = 'B';
    file[1] = 'M';
    PutDibDword(file.data() + 2, DWORD(file.size()));
    // The offset LoadFromBmpBytes reads back; the reserved bytes before it stay zero from the
    // vector.
    PutDibDword(file.data() + 10, DWORD(kBmpFileHeader + head));
    std::memcpy(file.data() + kBmpFileHeader, m_pDib, static_cast<size_t>(packed));
    return WriteWholeFile(name, file.data(), file.size());
}
