/*
 * Holds a bitmap of 8, 24 or 32 bits a pixel in padded rows and converts, scales, loads, saves and
 * archives it. Conversions pass through one layout-free form, a top-down array of 0xAARRGGBB
 * values, which GetARGB reads out pixel by pixel and SetARGB turns back into storage made by
 * Create. Alpha sits either in the fourth byte of a 32-bit pixel or in the separate plane m_alpha,
 * which wins when present; m_transparent switches both on or off. Picture files and scaling are
 * left to a codec that SetPictureCodec must have installed first, otherwise those calls fail.
 */
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include "GDIInternal.h"
#include "bitmaps/PictureCodec.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <libloaderapi.h>
#include <vnpath.h>
#include <vntext.h>
#include <wingdi.h>
#include <winbase.h>

namespace QuarnGDI {

using namespace Detail;

using Kernel::CBaseBitmap;
QGDI_IMPLEMENT_SERIAL(CLtBitmap, CBaseBitmap)

namespace {

// 256 MiB: 8192 x 8192 pixels at 32 bits come to exactly this many bytes and still pass the
// product test.
constexpr size_t kMaxPixelBytes = size_t(1) << 28;

bool SaneSize(LONG w, LONG h, LONG bpp)
{
    // The sides are checked first because a negative one would turn into a huge number in the
    // size_t product below.
    if (w <= 0 || h <= 0 || w > CLtBitmap::MaxSide || h > CLtBitmap::MaxSide) return false;
    if (bpp != 8 && bpp != 24 && bpp != 32) return false;
    return size_t(w) * size_t(h) * size_t(bpp / 8) <= kMaxPixelBytes;
}

// Alpha is ignored. White stays 255, as 255 * 256 >> 8 is 255, and pure red gives 255 * 77 >> 8 =
// 76.
inline BYTE Grey(DWORD argb)
{
    // Integer luminance with weights summing to 256.
    return static_cast<BYTE>((((argb >> 16) & 0xFF) * 77 + ((argb >> 8) & 0xFF) * 150 + (argb & 0xFF) * 29) >> 8);
}

// Only the pointer is atomic and nothing here owns the codec, so the object must outlive each use
// of it.
std::atomic<const CPictureCodec *> g_codec { nullptr };

// GetARGB hides row order, colour order, palette and padding, so the codec is handed the same form
// whatever the bitmap's layout.
Picture ToPicture(const CLtBitmap &bmp)
{
    Picture picture;
    picture.width = bmp.Width();
    picture.height = bmp.Height();
    picture.alpha = bmp.HasAlpha();
    bmp.GetARGB(picture.argb);
    return picture;
}

// The pixels first go in at 24 or 32 bits and are then brought to the depth asked for. A negative
// bpp lets the picture choose: 32 with alpha, else 8 when grey, else 24.
bool FromPicture(CLtBitmap &bmp, const Picture &picture, int bpp)
{
    if (!SaneSize(picture.width, picture.height, 32)) return false;
    if (!bmp.SetARGB(picture.width, picture.height, picture.argb.data(), picture.alpha)) return false;
    if (bpp < 0) bpp = picture.alpha ? 32 : picture.grey ? 8 : 24;
    return bpp == bmp.GetBitsPerPixel() || bmp.AdjustBitmapDepth(bpp);
}

// Tested at 32 bits whatever the final depth, because a decoded picture takes a DWORD for each
// pixel.
bool Fits(LONG w, LONG h)
{
    return SaneSize(w, h, 32);
}

}  // namespace

// Null until a codec is set, so callers test the result before using it.
const CPictureCodec *Detail::GetPictureCodec()
{
    return g_codec.load();
}

void Detail::SetPictureCodec(const CPictureCodec *codec)
{
    g_codec.store(codec);
}

CLtBitmap::CLtBitmap() = default;

// A refused size raises no error: the result of Create is dropped and the bitmap stays empty, so
// the caller has to check.
CLtBitmap::CLtBitmap(LONG width, LONG height, LONG bitsPerPixel)
{
    Create(width, height, bitsPerPixel);
}

// The reference count starts afresh instead of being copied, since those who hold the other bitmap
// do not hold this one.
CLtBitmap::CLtBitmap(const CLtBitmap &other)
    : Kernel::CRefCount(), Kernel::CBaseBitmap(other), m_width(other.m_width), m_height(other.m_height),
      m_bpp(other.m_bpp), m_pixels(other.m_pixels), m_palette(other.m_palette), m_alpha(other.m_alpha),
      m_clip(other.m_clip), m_transparent(other.m_transparent), m_format(other.m_format),
      m_quality(other.m_quality)
{
}

CLtBitmap::~CLtBitmap() = default;

bool CLtBitmap::Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order,
                       Kernel::BitmapOrigin origin)
{
    // Checked before Destroy, so a refused size leaves the present picture as it was.
    // Transparency, file format and quality are not reset by a successful call either.
    if (!SaneSize(width, height, bitsPerPixel)) return false;
    Destroy();
    m_width = width;
    m_height = height;
    m_bpp = bitsPerPixel;
    m_colourOrder = order;
    m_origin = origin;
    m_pixels.assign(size_t(RowBytes()) * height, 0);
    // Index i starts as grey level i, for example 128 as 0x808080. AdjustBitmapDepth counts on
    // this when it stores luminance straight as the index.
    if (bitsPerPixel == 8) {
        m_palette.resize(256);
        for (DWORD i = 0; i < 256; ++i) m_palette[i] = (i << 16) | (i << 8) | i;
    }
    m_clip = CRect(0, 0, width, height);
    return true;
}

// Changes the size in place without scaling: the overlapping part of the stored rows stays, and
// new rows and the row ends that come with a longer stride are zeroed. Rows are kept in memory
// order, so a bottom-up bitmap keeps its lowest rows. The alpha plane is dropped and the clip
// reset.
bool CLtBitmap::Reshape(LONG width, LONG height)
{
    // After Destroy the depth is 0, and 32 stands in for it.
    if (!IsValid()) return Create(width, height, m_bpp ? m_bpp : 32, m_colourOrder, m_origin);
    if (!SaneSize(width, height, m_bpp)) return false;
    const size_t oldRow = size_t(RowBytes()), oldHeight = size_t(m_height);
    const size_t pixelBytes = size_t(m_bpp / 8);
    const size_t keptBytes = std::min<size_t>(size_t(width), size_t(m_width)) * pixelBytes;
    const LONG oldWidth = m_width;
    // RowBytes works from m_width, so the new width is lent to it for one call. The old one goes
    // back at once because growing the buffer may throw, and the members must still describe the
    // old pixels then.
    m_width = width;
    const size_t row = size_t(RowBytes());
    m_width = oldWidth;
    const size_t rows = std::min<size_t>(oldHeight, size_t(height));
    const size_t need = row * size_t(height);
    // The buffer grows before the rows move, as they need the room, and shrinks only after they
    // have moved, in the last resize. A smaller picture keeps its memory for later growth.
    if (need > m_pixels.size()) {
        m_pixels.reserve(need);
        m_pixels.resize(need);
    }
    BYTE *bits = m_pixels.data();
    // Rows move down the memory when they grow (the last first), up when
    // they shrink (the first first), so that none is read once overwritten.
    if (row > oldRow) {
        // Going from 5 to 9 pixels at 24 bits, the stride rises from 16 to 28: row 1 moves from
        // byte 16 to 28, and must do so before row 0 is zeroed up to byte 28.
        for (size_t y = rows; y-- > 0;) {
            std::memmove(bits + y * row, bits + y * oldRow, keptBytes);
            std::memset(bits + y * row + keptBytes, 0, row - keptBytes);
        }
    } else if (row < oldRow) {
        for (size_t y = 0; y < rows; ++y) {
            std::memmove(bits + y * row, bits + y * oldRow, keptBytes);
            std::memset(bits + y * row + keptBytes, 0, row - keptBytes);
        }
    }
    if (size_t(height) > rows) std::memset(bits + rows * row, 0, (size_t(height) - rows) * row);
    m_pixels.resize(need);
    m_width = width;
    m_height = height;
    m_alpha.clear();
    m_clip = CRect(0, 0, width, height);
    return true;
}

// Clearing the vectors keeps their capacity, so a following Create of similar size can reuse the
// memory.
void CLtBitmap::Destroy()
{
    m_width = m_height = m_bpp = 0;
    m_pixels.clear();
    m_palette.clear();
    m_alpha.clear();
    m_clip = CRect();
}

LONG CLtBitmap::RowBytes() const
{
    // Rounds up to a multiple of 4: 5 pixels at 24 bits are 15 bytes, and (15 + 3) & ~3 gives 16.
    return ((m_width * m_bpp / 8) + 3) & ~3;
}

LONG CLtBitmap::GetScanlinePadding() const
{
    return RowBytes() - m_width * m_bpp / 8;
}

// Takes y counted from the top of the picture and finds where it is stored: in a bottom-up bitmap
// of height 10, row 0 is stored row 9. The range is not checked, so y must lie in 0 to m_height -
// 1.
const BYTE *CLtBitmap::Row(LONG y) const
{
    const LONG stored = IsBottomUp() ? m_height - 1 - y : y;
    return m_pixels.data() + size_t(stored) * RowBytes();
}

// Returns the former clip so that the caller can put it back. The new one is cut to the bitmap:
// (-5, -5, 20, 20) on a 10 x 10 bitmap becomes (0, 0, 10, 10), and a rectangle wholly outside
// gives an empty clip.
CRect CLtBitmap::SetClipRect(const CRect &rect)
{
    const CRect old = m_clip;
    CRect r;
    r.IntersectRect(&rect, CRect(0, 0, m_width, m_height));
    m_clip = r;
    return old;
}

Kernel::PixelFormat CLtBitmap::GetPixelFormat() const
{
    if (m_bpp == 32) return HasAlpha() ? Kernel::PixelFormat_32Alpha : Kernel::PixelFormat_32;
    return Kernel::CBaseBitmap::GetPixelFormat();
}

void CLtBitmap::SetPalette(const DWORD *entries, int count)
{
    if (m_bpp != 8 || !entries) return;
    // Entries past count keep their colours. The top byte is cleared because operator== compares
    // palettes whole, and a stray value there would make equal colours differ.
    for (int i = 0; i < 256 && i < count; ++i) m_palette[size_t(i)] = entries[i] & 0xFFFFFF;
}

DWORD CLtBitmap::GetPixel(LONG x, LONG y) const
{
    // A point outside the bitmap gives 0, transparent black, not an error.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const BYTE *p = Row(y);
    DWORD argb;
    const bool bgr = m_colourOrder == Kernel::ColourOrder_BGR;
    switch (m_bpp) {
    case 8:
        argb = 0xFF000000u | m_palette[p[x]];
        break;
    case 24:
        p += x * 3;
        argb = 0xFF000000u | (bgr ? (DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0])
                                  : (DWORD(p[0]) << 16 | DWORD(p[1]) << 8 | p[2]));
        break;
    default:
        p += x * 4;
        argb = (DWORD(p[3]) << 24) | (bgr ? (DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0])
                                         : (DWORD(p[0]) << 16 | DWORD(p[1]) << 8 | p[2]));
        // The pixel's own fourth byte counts only when transparency is on and there is no plane;
        // otherwise it is overridden with 255.
        if (!m_transparent || !m_alpha.empty()) argb |= 0xFF000000u;
        break;
    }
    // The plane is top-down and unpadded whatever the origin of the pixels, hence y * m_width + x
    // and not Row(y).
    if (m_transparent && !m_alpha.empty())
        argb = (argb & 0xFFFFFF) | (DWORD(m_alpha[size_t(y) * m_width + x]) << 24);
    return argb;
}

void CLtBitmap::GetARGB(std::vector<DWORD> &pixels) const
{
    pixels.resize(size_t(m_width) * m_height);
    for (LONG y = 0; y < m_height; ++y)
        for (LONG x = 0; x < m_width; ++x) pixels[size_t(y) * m_width + x] = GetPixel(x, y);
}

// Replaces the whole bitmap: Create drops any plane, palette and clip. Without bAlpha the top byte
// of each value is lost and the result has 24 bits. The pixels must not point into this bitmap's
// own storage, which is cleared before they are read.
bool CLtBitmap::SetARGB(LONG width, LONG height, const DWORD *pixels, bool bAlpha)
{
    if (!pixels || !Create(width, height, bAlpha ? 32 : 24)) return false;
    for (LONG y = 0; y < height; ++y) {
        BYTE *row = m_pixels.data() + size_t(y) * RowBytes();
        for (LONG x = 0; x < width; ++x) {
            const DWORD c = pixels[size_t(y) * width + x];
            BYTE *p = row + x * (bAlpha ? 4 : 3);
            p[0] = BYTE(c);
            p[1] = BYTE(c >> 8);
            p[2] = BYTE(c >> 16);
            if (bAlpha) p[3] = BYTE(c >> 24);
        }
    }
    // Create leaves this flag alone, so it is set here for the stored alpha to count in GetPixel.
    m_transparent = true;
    return true;
}

// Goes through an ARGB copy and rebuilds the storage, so the clip returns to the full bitmap and
// the colour order and origin to Create's defaults. Going to 8 bits turns colours into grey.
bool CLtBitmap::AdjustBitmapDepth(LONG bitsPerPixel)
{
    if (!IsValid()) return false;
    if (bitsPerPixel == m_bpp) return true;
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) return false;
    std::vector<DWORD> argb;
    // Create empties the plane, so it is set aside here and put back at the end unchanged, as the
    // size stays the same.
    std::vector<BYTE> alpha = m_alpha;
    const bool transparent = m_transparent;
    // Read the pixels' own alpha bytes, not the plane's.
    m_alpha.clear();
    GetARGB(argb);
    const LONG w = m_width, h = m_height;
    if (!Create(w, h, bitsPerPixel)) return false;
    for (LONG y = 0; y < h; ++y) {
        BYTE *row = m_pixels.data() + size_t(y) * RowBytes();
        for (LONG x = 0; x < w; ++x) {
            const DWORD c = argb[size_t(y) * w + x];
            if (bitsPerPixel == 8) {
                row[x] = Grey(c);
            } else {
                BYTE *p = row + x * (bitsPerPixel / 8);
                p[0] = BYTE(c);
                p[1] = BYTE(c >> 8);
                p[2] = BYTE(c >> 16);
                if (bitsPerPixel == 32) p[3] = BYTE(c >> 24);
            }
        }
    }
    m_alpha = std::move(alpha);
    m_transparent = transparent;
    return true;
}

// The grey level of the mask becomes the alpha, white being opaque. A null or invalid mask just
// removes the plane, and so does a mask of another size that cannot be scaled.
void CLtBitmap::SetBitmapAlpha(const CLtBitmap *pMask)
{
    m_alpha.clear();
    if (!pMask || !pMask->IsValid() || !IsValid()) return;
    // Resize changes the bitmap it works on, so the caller's mask is copied. The copy's own plane
    // is dropped, since Grey ignores alpha and scaling it would be wasted.
    CLtBitmap mask(*pMask);
    mask.m_alpha.clear();
    if ((mask.Width() != m_width || mask.Height() != m_height) && !mask.Resize(m_width, m_height)) return;
    m_alpha.resize(size_t(m_width) * m_height);
    for (LONG y = 0; y < m_height; ++y)
        for (LONG x = 0; x < m_width; ++x) m_alpha[size_t(y) * m_width + x] = Grey(mask.GetPixel(x, y));
    m_transparent = true;
}

bool CLtBitmap::Resize(LONG width, LONG height)
{
    if (!IsValid() || !SaneSize(width, height, m_bpp)) return false;
    if (width == m_width && height == m_height) return true;
    const LONG bpp = m_bpp;
    const CPictureCodec *codec = GetPictureCodec();
    if (!codec) return false;
    // The alpha plane is scaled on its own, beside the pixels.
    std::vector<BYTE> oldAlpha;
    // With the plane out of the way ToPicture sees the pixels' own alpha bytes. If scaling fails,
    // the swap below puts the plane back.
    oldAlpha.swap(m_alpha);
    Picture scaled;
    std::vector<BYTE> alpha;
    if (!codec->Scale(ToPicture(*this), width, height, scaled) ||
        (!oldAlpha.empty() && !codec->ScaleGrey(oldAlpha, m_width, m_height, width, height, alpha))) {
        m_alpha.swap(oldAlpha);
        return false;
    }
    if (!FromPicture(*this, scaled, bpp)) return false;
    // This has to follow FromPicture, whose Create empties the plane.
    if (!alpha.empty()) m_alpha.swap(alpha);
    return true;
}

bool CLtBitmap::LoadFromMemory(const void *pData, size_t size, int nBitsPerPixel)
{
    if (!pData || size == 0 || size > (size_t(1) << 30)) return false;
    const CPictureCodec *codec = GetPictureCodec();
    // FromPicture runs last in the chain, so data that fails to decode leaves the bitmap
    // untouched.
    Picture picture;
    // Pictures that would not fit are refused before they are decoded.
    return codec && codec->Read(pData, size, nullptr, Fits, picture) && FromPicture(*this, picture, nBitsPerPixel);
}

bool CLtBitmap::Load(LPCTSTR lpszPath, int nBitsPerPixel)
{
    if (!lpszPath) return false;
    const std::string native = VnToNativePath(lpszPath);
    if (native.empty()) return false;
    const CPictureCodec *codec = GetPictureCodec();
    Picture picture;
    return codec && codec->ReadFile(native, Fits, picture) && FromPicture(*this, picture, nBitsPerPixel);
}

// The format and quality members play no part here; they steer Serialize.
bool CLtBitmap::Save(LPCTSTR lpszPath) const
{
    if (!lpszPath || !IsValid()) return false;
    const std::string native = VnToNativePath(lpszPath);
    if (native.empty()) return false;
    const CPictureCodec *codec = GetPictureCodec();
    return codec && codec->WriteFile(ToPicture(*this), native);
}

bool CLtBitmap::Create(HMODULE hModule, UINT nID, LPCTSTR lpszType, int nBitsPerPixel)
{
    HRSRC res = FindResourceW(hModule, MAKEINTRESOURCEW(nID), lpszType);
    if (!res) return false;
    HGLOBAL mem = LoadResource(hModule, res);
    // The locked pointer refers to the module's own resource data, so there is nothing to unlock
    // or free.
    const void *data = mem ? LockResource(mem) : nullptr;
    const DWORD size = SizeofResource(hModule, res);
    return data && LoadFromMemory(data, size, nBitsPerPixel);
}

// Reads an uncompressed device-independent bitmap: header, colour table, then rows padded to 4
// bytes. Pixels first become ARGB and go in at 24 bits; pictures of 1, 4 or 8 bits are then stored
// again as indices with their table.
bool CLtBitmap::CreateFromHglobal(HGLOBAL hDib)
{
    if (!hDib) return false;
    const SIZE_T total = GlobalSize(hDib);
    const BYTE *base = static_cast<const BYTE *>(GlobalLock(hDib));
    if (!base) return false;
    // Unlocks the block on each of the returns below.
    struct Unlock {
        HGLOBAL h;
        ~Unlock() { GlobalUnlock(h); }
    } unlock { hDib };
    if (total < sizeof(BITMAPINFOHEADER)) return false;
    // Field by field: the block's bytes are little-endian whatever this machine is.
    auto rd32 = [&](size_t at) { return DWORD(base[at]) | DWORD(base[at + 1]) << 8 | DWORD(base[at + 2]) << 16 | DWORD(base[at + 3]) << 24; };
    auto rd16 = [&](size_t at) { return WORD(base[at] | base[at + 1] << 8); };
    const DWORD headerSize = rd32(0);
    const LONG w = LONG(rd32(4));
    const LONG hRaw = LONG(rd32(8));
    const WORD bits = rd16(14);
    const DWORD compression = rd32(16);
    DWORD used = rd32(32);
    // The lowest LONG has no positive counterpart, so it is refused before the height is negated.
    if (headerSize < 40 || headerSize > total || w <= 0 || hRaw == 0 || hRaw == LONG(0x80000000)) return false;
    if (compression != BI_RGB || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) return false;
    const LONG h = hRaw < 0 ? -hRaw : hRaw;
    if (!SaneSize(w, h, 32)) return false;
    const DWORD maxColours = bits <= 8 ? (1u << bits) : 0;
    // A count of 0 means the full table, 16 entries at 4 bits, and a larger count is cut to that.
    if (used == 0 || used > maxColours) used = maxColours;
    const size_t tableAt = headerSize;
    const size_t bitsAt = tableAt + size_t(used) * 4;
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    // The first test keeps total - bitsAt from wrapping below zero in the second.
    if (bitsAt > total || stride * size_t(h) > total - bitsAt) return false;
    std::vector<DWORD> argb(size_t(w) * h);
    for (LONG y = 0; y < h; ++y) {
        const LONG stored = hRaw > 0 ? h - 1 - y : y;  // positive heights are bottom-up
        const BYTE *row = base + bitsAt + size_t(stored) * stride;
        for (LONG x = 0; x < w; ++x) {
            DWORD c;
            if (bits <= 8) {
                const unsigned perByte = 8 / bits;
                // The leftmost pixel is in the high bits: at 4 bits pixel 0 has shift 4 and pixel
                // 1 shift 0, while at 1 bit pixel 0 has shift 7.
                const unsigned shift = (perByte - 1 - (unsigned(x) % perByte)) * bits;
                const unsigned idx = (row[size_t(x) / perByte] >> shift) & ((1u << bits) - 1);
                // An index past the table shows as black, and no bytes beyond the table are read
                // for it.
                c = idx < used ? (rd32(tableAt + idx * 4) & 0xFFFFFF) : 0;
            } else {
                const BYTE *p = row + size_t(x) * (bits / 8);
                c = DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
            }
            argb[size_t(y) * w + x] = 0xFF000000u | c;
        }
    }
    if (!SetARGB(w, h, argb.data(), false)) return false;
    if (bits <= 8) {
        // Palette pictures keep their table at 8 bits.
        std::vector<DWORD> table(256, 0);
        for (DWORD i = 0; i < used; ++i) table[i] = rd32(tableAt + i * 4) & 0xFFFFFF;
        std::vector<BYTE> index(size_t(w) * h);
        for (LONG y = 0; y < h; ++y) {
            const LONG stored = hRaw > 0 ? h - 1 - y : y;
            const BYTE *row = base + bitsAt + size_t(stored) * stride;
            for (LONG x = 0; x < w; ++x) {
                const unsigned perByte = 8 / bits;
                const unsigned shift = (perByte - 1 - (unsigned(x) % perByte)) * bits;
                index[size_t(y) * w + x] = BYTE((row[size_t(x) / perByte] >> shift) & ((1u << bits) - 1));
            }
        }
        // Throws away the 24-bit pixels and leaves the transparency flag SetARGB has set. The
        // indices were gathered unpadded, so they are copied row by row into the padded storage.
        Create(w, h, 8);
        for (LONG y = 0; y < h; ++y) std::memcpy(m_pixels.data() + size_t(y) * RowBytes(), index.data() + size_t(y) * w, size_t(w));
        // Set after Create, which would otherwise overwrite it with the grey ramp.
        m_palette = table;
    }
    return true;
}

// Clip, file format and quality do not count. With the same layout the rows are compared as bytes,
// leaving out the padding; with different layouts the pixels are compared by their colours.
bool CLtBitmap::operator==(const CLtBitmap &other) const
{
    if (m_width != other.m_width || m_height != other.m_height || m_bpp != other.m_bpp ||
        m_transparent != other.m_transparent || m_alpha != other.m_alpha || m_palette != other.m_palette)
        return false;
    if (m_colourOrder == other.m_colourOrder && m_origin == other.m_origin) {
        const LONG used = m_width * m_bpp / 8;
        for (LONG y = 0; y < m_height; ++y)
            if (std::memcmp(Row(y), other.Row(y), size_t(used)) != 0) return false;
        return true;
    }
    for (LONG y = 0; y < m_height; ++y)
        for (LONG x = 0; x < m_width; ++x)
            if (GetPixel(x, y) != other.GetPixel(x, y)) return false;
    return true;
}

UINT CLtBitmap::GetHash() const
{
    CHash h;
    h.Add(int(m_width)).Add(int(m_height)).Add(int(m_bpp));
    // A sparse sample of pixels: equal bitmaps hash equal, and hashing stays cheap.
    const LONG step = std::max<LONG>(1, (m_width * m_height) / 4096);
    for (LONG i = 0; i < m_width * m_height; i += step) h.Add(UINT(GetPixel(i % m_width, i / m_width)));
    return h.Get();
}

void CLtBitmap::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    Kernel::CBaseBitmap::Serialize(ar);
    if (ar.IsStoring()) {
        const int format = m_format == FormatPNG || m_format == FormatJPEG ? m_format : FormatRaw;
        // A JPEG keeps no alpha: neither the plane nor the 32-bit alpha byte.
        const bool plane = HasBitmapAlpha() && format != FormatJPEG;
        // The loading half reads these fields in the same order and with the same types, so both
        // must change together.
        ar << m_width << m_height << m_bpp << static_cast<BYTE>(m_transparent && format != FormatJPEG) << format
           << static_cast<BYTE>(plane);
        if (!IsValid()) return;
        if (format != FormatRaw) {
            // A picture file: PNG carries the plane in its alpha channel, JPEG
            // drops all alpha.
            const bool jpeg = format == FormatJPEG;
            const CPictureCodec *codec = GetPictureCodec();
            if (!codec) AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
            CLtBitmap copy(*this);
            // For PNG the flag is forced on so that alpha is written even while transparency is
            // off, the real flag being stored above. For JPEG it is forced off, which makes
            // GetPixel give 255.
            copy.m_transparent = !jpeg;
            std::vector<BYTE> file;
            if (!codec->Write(ToPicture(copy), jpeg, m_quality, file) && jpeg)
                AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
            ar << static_cast<DWORD>(file.size());
            ar.Write(file.data(), static_cast<UINT>(file.size()));
        } else {
            if (m_bpp == 8)
                for (DWORD c : m_palette) ar << c;
            const LONG used = m_width * m_bpp / 8;
            // Rows go out from the top whatever the origin, without padding, and with the colour
            // bytes in their order in memory.
            for (LONG y = 0; y < m_height; ++y) ar.Write(Row(y), static_cast<UINT>(used));
            if (HasBitmapAlpha()) ar.Write(m_alpha.data(), static_cast<UINT>(m_alpha.size()));
        }
        return;
    }
    LONG w = 0, h = 0, bpp = 0;
    BYTE transparent = 1, hasPlane = 0;
    int format = FormatRaw;
    ar >> w >> h >> bpp >> transparent >> format >> hasPlane;
    // Kept for the raw path, where Create must be given both or it would set its defaults, and the
    // bytes would be read in the wrong colour order.
    const Kernel::ColourOrder order = m_colourOrder;
    const Kernel::BitmapOrigin origin = m_origin;
    Destroy();
    m_format = format == FormatPNG || format == FormatJPEG ? format : FormatRaw;
    if (w == 0 && h == 0) {
        m_transparent = transparent != 0;
        return;
    }
    // Checked before anything is allocated from these numbers. The old picture is already gone, so
    // an exception leaves the bitmap empty.
    if (!SaneSize(w, h, bpp)) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    const ULONGLONG available = ar.GetAvailableBound();
    if (format == FormatJPEG || format == FormatPNG) {
        DWORD n = 0;
        ar >> n;
        // A false length is refused before a buffer of that size is allocated.
        if (n > available) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        std::vector<BYTE> file(n);
        ar.EnsureRead(file.data(), n);
        CLtBitmap decoded;
        const CPictureCodec *codec = GetPictureCodec();
        Picture picture;
        // The decoded size must equal the stored one, as the code below indexes w * h pixels.
        // Decoding to 32 bits keeps the alpha bytes until they are split off.
        if (!codec ||
            !codec->Read(file.data(), file.size(), format == FormatJPEG ? "JPEG" : "PNG", Fits, picture) ||
            picture.width != w || picture.height != h || !FromPicture(decoded, picture, 32))
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        // Split the plane out again, then bring the pixels to their depth.
        std::vector<DWORD> argb;
        decoded.GetARGB(argb);
        // Alpha stays in the pixels only for a 32-bit PNG without a plane. With a plane the pixels
        // go in at 24 bits, the plane is filled from the top bytes, and AdjustBitmapDepth then
        // restores the depth and keeps the plane.
        SetARGB(w, h, argb.data(), format == FormatPNG && bpp == 32 && !hasPlane);
        if (hasPlane) {
            m_alpha.resize(size_t(w) * h);
            for (size_t i = 0; i < argb.size(); ++i) m_alpha[i] = BYTE(argb[i] >> 24);
        }
        if (bpp != m_bpp) AdjustBitmapDepth(bpp);
    } else {
        // For 10 x 10 pixels at 8 bits with a plane this is 100 + 100 + 1024 bytes, the last being
        // 256 palette entries of 4 bytes.
        const ULONGLONG need = ULONGLONG(w) * h * (bpp / 8) + (hasPlane ? ULONGLONG(w) * h : 0) + (bpp == 8 ? 1024 : 0);
        if (need > available) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        Create(w, h, bpp, order, origin);
        if (bpp == 8)
            for (DWORD &c : m_palette) {
                ar >> c;
                c &= 0xFFFFFF;
            }
        const LONG used = w * bpp / 8;
        // Row only has a const form; the bytes belong to this bitmap, which Create has just sized.
        for (LONG y = 0; y < h; ++y) ar.EnsureRead(const_cast<BYTE *>(Row(y)), static_cast<UINT>(used));
        if (hasPlane) {
            m_alpha.resize(size_t(w) * h);
            ar.EnsureRead(m_alpha.data(), static_cast<UINT>(m_alpha.size()));
        }
    }
    // Comes last because SetARGB switches the flag on along the way.
    m_transparent = transparent != 0;
}

}  // namespace QuarnGDI
