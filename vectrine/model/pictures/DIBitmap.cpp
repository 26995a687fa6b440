/*
 * Keeps a packed device-independent bitmap (header, colour table and pixels in one piece) in a
 * locked global memory block. Loading from a global block, from bytes or from an archive passes
 * through PackedSize, which works out from the header how many bytes there must be. Objects can
 * share a block through a counted holder: each has its own lock on it, and the last to let go
 * frees it. PackBitmap builds such bytes from a pixel bitmap.
 */
#include "model/pictures/DIBitmap.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <cstring>

IMPLEMENT_SERIAL(CDIBitmap, CObject, 1)

namespace {

DWORD Dword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Larger pictures are not thumbnails or stored bitmaps of this program.
constexpr LONGLONG kMaxSide = 0x8000;

} // namespace

ULONGLONG CDIBitmap::PackedSize(const BYTE* p, size_t nBytes)
{
    if (p == nullptr || nBytes < 40)
        return 0;
    const DWORD nHeader = Dword(p);
    const LONGLONG nWidth = static_cast<LONG>(Dword(p + 4));
    // A negative height marks rows stored top down. It is widened before its sign is dropped, as
    // the lowest LONG has no positive counterpart in 32 bits.
    const LONGLONG nHeight = std::llabs(static_cast<LONG>(Dword(p + 8)));
    const WORD nPlanes = Word(p + 12);
    const WORD nBits = Word(p + 14);
    const DWORD nCompression = Dword(p + 16);
    DWORD nColours = Dword(p + 32);
    if (nHeader < 40 || nHeader > nBytes || nWidth <= 0 || nWidth > kMaxSide || nHeight == 0 || nHeight > kMaxSide
        || nPlanes != 1)
        return 0;
    if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 16 && nBits != 24 && nBits != 32)
        return 0;
    if (nCompression != BI_RGB && !(nCompression == BI_BITFIELDS && (nBits == 16 || nBits == 32)))
        return 0;
    if (nBits <= 8) {
        // A count of 0 stands for the full table: 256 entries at 8 bits.
        if (nColours == 0 || nColours > (1u << nBits))
            nColours = 1u << nBits;
    } else if (nColours > 256) {
        return 0;
    }
    // After a 40-byte header the three colour masks follow as 12 extra bytes; longer headers
    // contain them.
    const ULONGLONG nMasks = nCompression == BI_BITFIELDS && nHeader == 40 ? 12 : 0;
    // Rows fill whole 32-bit units: 10 pixels of 24 bits are 240 bits, so 32 bytes; 5 such rows
    // after a plain header need 200 bytes.
    const ULONGLONG nStride = ((static_cast<ULONGLONG>(nWidth) * nBits + 31) / 32) * 4;
    return nHeader + nMasks + 4ULL * nColours + nStride * static_cast<ULONGLONG>(nHeight);
}

void CDIBitmap::Free()
{
    // Gives back this object's own lock before the count drops, as the block may be gone
    // afterwards.
    if (m_holder != nullptr) {
        ::GlobalUnlock(m_hDib);
        if (--m_holder->refs == 0) {
            ::GlobalFree(m_holder->block);
            delete m_holder;
        }
    }
    m_holder = nullptr;
    m_hDib = nullptr;
    m_pDib = nullptr;
    m_nSize = 0;
}

// On success the object owns the block and later frees it. On failure the block stays the
// caller's, unlocked again, and the bitmap held before is kept.
bool CDIBitmap::LoadFromGlobal(HGLOBAL block)
{
    if (block == nullptr)
        return false;
    const SIZE_T nSize = ::GlobalSize(block);
    auto* pBytes = static_cast<BYTE*>(::GlobalLock(block));
    const ULONGLONG nNeeded = PackedSize(pBytes, nSize);
    if (pBytes == nullptr || nNeeded == 0 || nNeeded > nSize || nSize > 0xFFFFFFFFu) {
        if (pBytes != nullptr)
            ::GlobalUnlock(block);
        return false;
    }
    Free();
    m_holder = new Holder { 1, block };
    m_hDib = block;
    m_pDib = pBytes;
    m_nSize = static_cast<DWORD>(nSize);
    UpdateBounds();
    return true;
}

bool CDIBitmap::LoadFromPacked(const BYTE* pBytes, size_t nBytes)
{
    const ULONGLONG nNeeded = PackedSize(pBytes, nBytes);
    if (nNeeded == 0 || nNeeded > nBytes)
        return false;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, nBytes);
    if (block == nullptr)
        return false;
    if (void* p = ::GlobalLock(block)) {
        std::memcpy(p, pBytes, nBytes);
        ::GlobalUnlock(block);
    }
    if (!LoadFromGlobal(block)) {
        ::GlobalFree(block);
        return false;
    }
    return true;
}

void CDIBitmap::Share(const CDIBitmap& other)
{
    if (&other == this || other.m_holder == m_holder)
        return;
    Free();
    if (other.m_holder != nullptr) {
        m_holder = other.m_holder;
        ++m_holder->refs;
        m_hDib = m_holder->block;
        // Takes a lock of its own, to match the unlock each sharer makes in Free.
        m_pDib = static_cast<BYTE*>(::GlobalLock(m_hDib));
        m_nSize = other.m_nSize;
    }
    m_bounds = other.m_bounds;
    m_unitsPerInch = other.m_unitsPerInch;
}

void CDIBitmap::CopyFrom(const CDIBitmap& other)
{
    if (&other == this)
        return;
    m_rect = other.m_rect;
    // The bytes go into a new block before the old one is released, so this also works when both
    // objects share a block.
    if (other.m_pDib == nullptr || !LoadFromPacked(other.m_pDib, other.m_nSize))
        Free();
}

void CDIBitmap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(m_rect.left) << static_cast<LONG>(m_rect.top) << static_cast<LONG>(m_rect.right)
           << static_cast<LONG>(m_rect.bottom) << m_nSize;
        if (m_nSize != 0)
            ar.Write(m_pDib, m_nSize);
        return;
    }
    LONG l = 0, t = 0, r = 0, b = 0;
    DWORD nSize = 0;
    ar >> l >> t >> r >> b >> nSize;
    m_rect = RECT { l, t, r, b };
    // Dropped before the bytes are read, so an archive that ends early or bytes that are refused
    // leave the object empty.
    Free();
    if (nSize == 0)
        return;
    // Read in pieces, so a damaged count ends at the archive's end rather
    // than reserving its whole size first.
    std::vector<BYTE> bytes;
    BYTE chunk[65536];
    while (bytes.size() < nSize) {
        const UINT want = static_cast<UINT>(std::min<size_t>(sizeof chunk, nSize - bytes.size()));
        if (ar.Read(chunk, want) != want)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        bytes.insert(bytes.end(), chunk, chunk + want);
    }
    LoadFromPacked(bytes.data(), bytes.size());
}

std::vector<BYTE> CDIBitmap::PackBitmap(const QuarnGDI::CLtBitmap& bitmap)
{
    const LONG width = bitmap.Width(), height = bitmap.Height();
    // Pads rows to a multiple of four bytes: 5 pixels take 15, stored as 16.
    const LONG stride = (width * 3 + 3) & ~3;
    // The vector starts zeroed, so header fields not put below stay 0, among them the compression
    // (BI_RGB) and the colour count.
    std::vector<BYTE> dib(40 + size_t(stride) * size_t(height));
    const auto put = [&](size_t at, DWORD value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            dib[at + i] = static_cast<BYTE>(value >> (8 * i));
    };
    put(0, 40, 4);
    put(4, DWORD(width), 4);
    put(8, DWORD(height), 4);
    put(12, 1, 2);
    put(14, 24, 2);
    put(20, DWORD(stride * height), 4);
    for (LONG y = 0; y < height; ++y) {
        // A positive height means the bottom row comes first, so row 0 is written last in the
        // block.
        BYTE* row = dib.data() + 40 + size_t(height - 1 - y) * size_t(stride);
        for (LONG x = 0; x < width; ++x) {
            // 0xAARRGGBB: blue in the low byte, as the DIB stores it first.
            const DWORD colour = bitmap.GetPixel(x, y);
            row[3 * x] = static_cast<BYTE>(colour);
            row[3 * x + 1] = static_cast<BYTE>(colour >> 8);
            row[3 * x + 2] = static_cast<BYTE>(colour >> 16);
        }
    }
    return dib;
}
