/*
 * Keeps a bitmap in one global memory block laid out as an info header, a colour table for 8 bits,
 * and the rows. Creating, loading a file and loading a resource each prepare such a block and hand
 * it to Adopt, the single place where it is checked and becomes the bitmap's own. The block then
 * stays locked until Destroy, which keeps the pointers into it valid. Width, height and depth are
 * read from the block's header each time, so they are 0 while there is none. Copies are made by
 * creating a new bitmap and transferring rows.
 */
#include "model/bitmaps/LockedDIB.h"

#include <afx.h>
#include <afxfile.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(LockedDIB, LockedBitmap, 0)

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
// Limits a row to 4 x 65535 bytes, so row sizes cannot overflow a LONG.
constexpr LONG kMaxSide = 65535;
// Also keeps a block's size within the UINT that the file read takes.
constexpr size_t kMaxBlockBytes = size_t(1) << 30;

// Treats every depth other than 8 and 24 as 32, so callers check the depth first.
LONG RowBytes(LONG width, LONG bits)
{
    return bits == 8 ? width : bits == 24 ? 3 * width : 4 * width;
}

LONG PaddingOf(LONG rowBytes)
{
    // Rounds rows up to a multiple of 4: 15 bytes need 1 more. The outer remainder turns the 4
    // that a full row would get into 0.
    return (4 - rowBytes % 4) % 4;
}

DWORD ReadU32(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

// The block's header describes rows that fit it from bitsOffset on: 8, 24
// or 32 bits, uncompressed, a colour table that ends before the rows.
bool HeaderFits(const BYTE* block, size_t size, size_t bitsOffset)
{
    // The size test must come first, as it is what allows the header to be read at all.
    if (size < kInfoHeaderBytes || ReadU32(block) != kInfoHeaderBytes)
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, block, sizeof(h));
    // In 64 bits: the most negative height has no 32-bit opposite.
    const long long height = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > kMaxSide || height > kMaxSide)
        return false;
    if (h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32)
        return false;
    if (h.biCompression != BI_RGB)
        return false;
    size_t table = 0;
    if (h.biBitCount == 8) {
        if (h.biClrUsed > 256)
            return false;
        // A count of 0 stands for the full 256 entries, 1024 bytes.
        table = size_t(h.biClrUsed ? h.biClrUsed : 256) * 4;
    }
    // The upper bound also keeps the subtraction below from wrapping around.
    if (bitsOffset < kInfoHeaderBytes + table || bitsOffset > size)
        return false;
    const LONG rowBytes = RowBytes(h.biWidth, h.biBitCount);
    const size_t stride = size_t(rowBytes + PaddingOf(rowBytes));
    // Divides instead of multiplying stride by height, which could overflow. With 160 bytes left
    // and a stride of 16, up to 10 rows fit. The stride is never 0, as the width is at least 1.
    return (size - bitsOffset) / stride >= size_t(height);
}

} // namespace

LockedDIB::~LockedDIB()
{
    Destroy();
}

void LockedDIB::Serialize(CArchive& ar)
{
    LockedBitmap::Serialize(ar);
}

// Takes over the block in every case: on failure it is freed here, so callers must not free it
// again. The check runs before Destroy, so a rejected block leaves the present pixels in place. On
// success the lock taken here is kept.
bool LockedDIB::Adopt(HGLOBAL block, size_t size, size_t bitsOffset, State state)
{
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    if (!bytes || !HeaderFits(bytes, size, bitsOffset)) {
        if (bytes)
            GlobalUnlock(block);
        GlobalFree(block);
        return false;
    }
    Destroy();
    m_block = block;
    m_size = size;
    m_header = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
    m_bits = bytes + bitsOffset;
    // Width and GetBitsPerPixel read m_header, so it has to be set before this line.
    m_rowPadding = PaddingOf(RowBytes(Width(), GetBitsPerPixel()));
    m_clip = CRect(0, 0, Width(), Height());
    m_state = state;
    return true;
}

bool LockedDIB::Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order,
                       Kernel::BitmapOrigin origin, bool clear, COLORREF colour)
{
    // Rows of other depths would not match what the pixel operations address.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return false;
    m_colourOrder = order;
    m_origin = origin;
    const LONG rowBytes = RowBytes(width, bitsPerPixel);
    const size_t table = bitsPerPixel == 8 ? 1024 : 0;
    const size_t size = size_t(height) * size_t(rowBytes + PaddingOf(rowBytes)) + table + kInfoHeaderBytes;
    if (size > kMaxBlockBytes)
        return false;
    // Zeroed memory means that rows start as 0 even when no clearing is asked for, and that the
    // table's fourth bytes need no writing.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return false;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return false;
    }
    BITMAPINFOHEADER header {};
    header.biSize = kInfoHeaderBytes;
    header.biWidth = width;
    // 8-bit rows run from the bottom, the others from the top.
    header.biHeight = bitsPerPixel == 8 ? height : -height;
    header.biPlanes = 1;
    header.biBitCount = WORD(bitsPerPixel);
    header.biCompression = BI_RGB;
    std::memcpy(bytes, &header, sizeof(header));
    for (int k = 0; k < int(table / 4); ++k) {
        // A falling grey table: index 0 is white and index 255 is black.
        const BYTE v = BYTE(255 - k);
        BYTE* entry = bytes + kInfoHeaderBytes + size_t(k) * 4;
        entry[0] = entry[1] = entry[2] = v;
    }
    // Adopt takes its own lock, so this one is released first; Destroy unlocks only once.
    GlobalUnlock(block);
    if (!Adopt(block, size, kInfoHeaderBytes + table, State_Created))
        return false;
    if (clear && bitsPerPixel == 8) {
        // One fill covers all rows and their padding, using just the low byte of the colour as the
        // index.
        std::memset(m_bits, int(colour & 0xFF), size - kInfoHeaderBytes - table);
    } else if (clear && bitsPerPixel == 32) {
        // Red is lowest in the colour but third in memory: 0x40302010 is stored as the hex bytes
        // 30 20 10 40.
        const BYTE pixel[4] = { BYTE(colour >> 16), BYTE(colour >> 8), BYTE(colour), BYTE(colour >> 24) };
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x)
                std::memcpy(GetBits(CPoint(x, y)), pixel, 4);
    }
    return true;
}

bool LockedDIB::LoadFile(LPCWSTR path)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    HGLOBAL block = nullptr;
    size_t size = 0;
    DWORD offBits = 0;
    try {
        const ULONGLONG length = file.GetLength();
        BYTE fileHeader[kFileHeaderBytes];
        if (length < kFileHeaderBytes + kInfoHeaderBytes || length - kFileHeaderBytes > kMaxBlockBytes ||
            file.Read(fileHeader, kFileHeaderBytes) != kFileHeaderBytes || fileHeader[0] != 'B' || fileHeader[1] != 'M')
            return false;
        offBits = ReadU32(fileHeader + 10);
        // Guarantees that taking off the 14 bytes of the file header below cannot go under zero.
        if (offBits < kFileHeaderBytes + kInfoHeaderBytes || offBits > length)
            return false;
        // The file header is read apart and not kept, so the block begins at the info header and
        // the offset shrinks with it: 54 in the file becomes 40 in the block.
        size = size_t(length - kFileHeaderBytes);
        block = GlobalAlloc(GMEM_MOVEABLE, size);
        if (!block)
            return false;
        auto* bytes = static_cast<BYTE*>(GlobalLock(block));
        const bool read = bytes && file.Read(bytes, UINT(size)) == size;
        if (bytes)
            GlobalUnlock(block);
        if (!read) {
            GlobalFree(block);
            return false;
        }
    } catch (CException* e) {
        // MFC exceptions caught by pointer must be deleted by the handler. The block may still be
        // null if the failure came before its allocation.
        e->Delete();
        if (block)
            GlobalFree(block);
        return false;
    }
    // The header, the colour table and the rows are checked against the block.
    if (!Adopt(block, size, offBits - kFileHeaderBytes, State_Loaded))
        return false;
    // Depth and height sign come from the adopted header, so both settings have to wait until
    // Adopt has succeeded.
    m_colourOrder = GetBitsPerPixel() == 8 ? Kernel::ColourOrder_RGB : Kernel::ColourOrder_BGR;
    m_origin = m_header->biHeight > 0 ? Kernel::Origin_BottomUp : Kernel::Origin_TopDown;
    return true;
}

// A bitmap resource has no file header and so no stored offset to the rows; it is worked out from
// the colour table. An 8-bit picture with 16 colours has its rows at 40 + 64 = 104.
bool LockedDIB::LoadResource(HMODULE module, UINT id)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (!found)
        return false;
    // The global qualifier reaches the Windows function instead of this method.
    HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size < kInfoHeaderBytes || size > kMaxBlockBytes)
        return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return false;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return false;
    }
    // Resource memory belongs to the module, while Adopt needs a block it can keep and free, hence
    // the copy.
    std::memcpy(bytes, data, size);
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof(header));
    GlobalUnlock(block);
    size_t table = 0;
    // An impossible count falls back to 256 here just to get an offset; HeaderFits then rejects
    // the block.
    if (header.biBitCount == 8)
        table = size_t(header.biClrUsed && header.biClrUsed <= 256 ? header.biClrUsed : 256) * 4;
    if (!Adopt(block, size, kInfoHeaderBytes + table, State_Loaded))
        return false;
    m_colourOrder = Kernel::ColourOrder_BGR;
    m_origin = m_header->biHeight > 0 ? Kernel::Origin_BottomUp : Kernel::Origin_TopDown;
    return true;
}

void LockedDIB::Destroy()
{
    // Only these two states own a block. Resetting everything afterwards makes a second call, such
    // as the destructor's, do nothing.
    if (m_state == State_Loaded || m_state == State_Created) {
        GlobalUnlock(m_block);
        GlobalFree(m_block);
    }
    m_state = State_Empty;
    m_block = nullptr;
    m_size = 0;
    m_header = nullptr;
    m_bits = nullptr;
    m_rowPadding = 0;
    m_clip = CRect(0, 0, 0, 0);
}

LONG LockedDIB::Width() const
{
    return m_header ? m_header->biWidth : 0;
}

LONG LockedDIB::Height() const
{
    // A negative height marks rows stored from the top, so the sign is dropped. HeaderFits has
    // already refused the one value that cannot be negated.
    return m_header ? (m_header->biHeight < 0 ? -m_header->biHeight : m_header->biHeight) : 0;
}

LONG LockedDIB::GetBitsPerPixel() const
{
    return m_header ? m_header->biBitCount : 0;
}

// Stores the rectangle as given, even beyond the bitmap; the operations that use it intersect it
// with the bitmap first. The old one is returned so that a caller can restore it.
CRect LockedDIB::SetClipRect(const CRect& rect)
{
    const CRect old = m_clip;
    m_clip = rect;
    return old;
}

Kernel::CBaseBitmap* LockedDIB::Clone() const
{
    // The same depth: a copy of every row.
    auto* copy = new LockedDIB;
    if (!m_bits || !copy->Create(Width(), Height(), GetBitsPerPixel(), Kernel::ColourOrder_BGR,
                                 Kernel::Origin_TopDown, false, 0)) {
        delete copy;
        return nullptr;
    }
    for (LONG y = 0; y < Height(); ++y)
        std::memcpy(copy->GetBits(CPoint(0, y)), GetBits(CPoint(0, y)), size_t(GetBytesPerRow()));
    // Create was given fixed settings, so the real order and origin are put in afterwards.
    copy->m_colourOrder = m_colourOrder;
    copy->m_origin = m_origin;
    return copy;
}

// Parts of the rectangle outside this bitmap stay 0 in the copy, because BitBlt clips them away:
// with left at -2 the first two columns are empty. An empty rectangle or a bitmap without pixels
// gives null, as Create refuses it.
LockedBitmap* LockedDIB::CopyRect(const CRect& rect) const
{
    auto* copy = new LockedDIB;
    if (!copy->Create(rect.Width(), rect.Height(), GetBitsPerPixel(), Kernel::ColourOrder_BGR, Kernel::Origin_TopDown,
                      false, 0)) {
        delete copy;
        return nullptr;
    }
    copy->BitBlt(0, 0, rect.Width(), rect.Height(), this, rect.left, rect.top);
    return copy;
}

LONG LockedDIB::GetResolutionX() const
{
    // Converts pixels per metre to pixels per inch, cutting off the fraction: 3780 gives 96 and
    // 2835 gives 72.
    return m_header ? LONG(m_header->biXPelsPerMeter * 0.025400050800101603) : 0;
}

LONG LockedDIB::GetResolutionY() const
{
    return m_header ? LONG(m_header->biYPelsPerMeter * 0.025400050800101603) : 0;
}
