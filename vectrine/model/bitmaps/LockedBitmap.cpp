/*
 * Reads and changes raster pixels that lie in one addressable block, for the concrete bitmap
 * classes built on it. A pixel operation typically checks depth and the presence of pixels, clips
 * its rectangle, then walks the rows through raw byte pointers. Unsuitable input therefore ends in
 * no change, false, null, zero or an empty rectangle instead of an error. Block copies and 8-bit
 * combinations share one clipping helper, while resampling, masking and luminance mapping work
 * inside the clip rectangles. Source bitmaps are reached only through the kernel's interface, so
 * they may be of another class.
 */
#include "model/bitmaps/LockedBitmap.h"

#include "model/base/LtBase.h"
#include "model/bitmaps/LockedLTB.h"

#include <afx.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using Kernel::CBaseBitmap;

// The creation function is null because the class has pure virtual methods: an archive or a
// runtime class can identify it but can create only its subclasses.
IMPLEMENT_RUNTIMECLASS(LockedBitmap, CBaseBitmap, 0, nullptr)

namespace {

// The stored form's marker and version, written before the kernel's part.
constexpr DWORD kStoredMarker = DWORD(-100);
constexpr DWORD kStoredVersion = 10;

CRect WholeOf(const CBaseBitmap& bitmap)
{
    return CRect(0, 0, bitmap.Width(), bitmap.Height());
}

// Rows of any kernel bitmap, as the base addresses them.
LONG RowBytesOf(const CBaseBitmap& bitmap)
{
    return bitmap.GetBytesPerScanline();
}

// The destination and source rectangles of a transfer, clipped to both
// bitmaps and to each other; false when nothing overlaps.
bool ClipTransfer(const CBaseBitmap& dest, const CBaseBitmap& source, LONG& x, LONG& y, LONG& width, LONG& height,
                  LONG& sourceX, LONG& sourceY)
{
    // The arguments are changed only at the end, on success, so a caller that gets false still has
    // its own request.
    CRect to(x, y, x + width, y + height);
    CRect from(sourceX, sourceY, sourceX + width, sourceY + height);
    to &= WholeOf(dest);
    from &= WholeOf(source);
    if (to.IsRectEmpty() || from.IsRectEmpty())
        return false;
    // Both moved to the origin of their own request, then intersected.
    CRect a(to.left - x, to.top - y, to.right - x, to.bottom - y);
    // Both rectangles now count from the request's own corner, which makes them comparable. For x
    // = -2, width 5 and sourceX 0 over a large source, a spans 2 to 5 and b spans 0 to 5; the
    // common part starts at 2, giving x = 0, sourceX = 2 and width 3.
    CRect b(from.left - sourceX, from.top - sourceY, from.right - sourceX, from.bottom - sourceY);
    CRect common;
    if (!common.IntersectRect(&a, &b))
        return false;
    x += common.left;
    y += common.top;
    sourceX += common.left;
    sourceY += common.top;
    width = common.Width();
    height = common.Height();
    return true;
}

// Start of a row in any kernel bitmap. The row must lie inside the bitmap: y is converted to an
// unsigned type, so a negative one would become a huge offset.
const BYTE* RowOf(const CBaseBitmap& bitmap, LONG y)
{
    return bitmap.GetBits() + size_t(y) * size_t(RowBytesOf(bitmap));
}

} // namespace

BYTE LockedBitmap::Luminance(BYTE red, BYTE green, BYTE blue)
{
    // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255 and pure red
    // gives (76245 + 500) / 1000 = 76.
    return BYTE((red * 299 + green * 587 + blue * 114 + 500) / 1000);
}

// Loading must mirror storing: marker, version, then the kernel's part. The marker is written
// unsigned but read into a signed LONG, where it comes back as -100; the sign is what tells this
// form from the older one.
void LockedBitmap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kStoredMarker << kStoredVersion;
        CBaseBitmap::Serialize(ar);
        return;
    }
    LONG first = 0;
    DWORD version = 0;
    ar >> first;
    // The older form belongs to the kernel's persistence and is no longer written.
    if (first >= 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar >> version;
    CBaseBitmap::Serialize(ar);
}

bool LockedBitmap::Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order,
                          Kernel::BitmapOrigin origin)
{
    return Create(width, height, bitsPerPixel, order, origin, false, 0xFFFFFF);
}

// Null when there are no pixels; otherwise plain address arithmetic without a range check, so the
// caller must keep the point inside the bitmap. The products are taken in 64 bits so that a large
// block does not overflow a LONG.
const BYTE* LockedBitmap::GetBits(const CPoint& point) const
{
    const BYTE* bits = GetBits();
    if (!bits)
        return nullptr;
    return bits + LONGLONG(point.y) * GetBytesPerRow() + LONGLONG(point.x) * GetBytesPerPixel();
}

BYTE* LockedBitmap::GetBits(const CPoint& point)
{
    // The cast to const selects the other overload; without it this method would call itself
    // forever.
    return const_cast<BYTE*>(static_cast<const LockedBitmap*>(this)->GetBits(point));
}

// The distance in bytes from one row to the next. Five pixels of 3 bytes with 1 byte of padding
// give 16.
LONG LockedBitmap::GetBytesPerRow() const
{
    return GetBytesPerPixel() * Width() + GetScanlinePadding();
}

// The bytes to skip from the end of one clip row to the start of the next. With a width of 10, a
// clip 4 wide, 4 bytes per pixel and no padding this is 6 x 4 = 24.
LONG LockedBitmap::GetClipRowGap() const
{
    return (Width() - GetClipRect().Width()) * GetBytesPerPixel() + GetScanlinePadding();
}

LONG LockedBitmap::GetImageSize() const
{
    return GetBytesPerRow() * Height();
}

void LockedBitmap::BitBlt(LONG x, LONG y, LONG width, LONG height, const CBaseBitmap* source, LONG sourceX,
                          LONG sourceY)
{
    // ClipTransfer comes last because it rewrites the coordinates in place; from here on they
    // describe only the part present in both bitmaps.
    if (!source || !GetBits() || !source->GetBits() ||
        !ClipTransfer(*this, *source, x, y, width, height, sourceX, sourceY))
        return;
    const LONG bpp = GetBytesPerPixel();
    const size_t bytes = size_t(width) * size_t(bpp);
    // The source's bytes per pixel bound the copy too: no depth conversion.
    if (size_t(source->GetBytesPerPixel()) * size_t(width) < bytes)
        return;
    // memmove, not memcpy, since source may be this same bitmap and the two stretches of a row may
    // then overlap.
    for (LONG row = 0; row < height; ++row)
        std::memmove(GetBits() + size_t(y + row) * size_t(GetBytesPerRow()) + size_t(x) * size_t(bpp),
                     RowOf(*source, sourceY + row) + size_t(sourceX) * size_t(source->GetBytesPerPixel()), bytes);
}

void LockedBitmap::Clear(COLORREF colour, const CRect* rect)
{
    // Goes through the virtual methods for 32 and 24 bits so that a subclass can replace the
    // filling of one depth alone.
    switch (GetBitsPerPixel()) {
    case 32:
        Clear32(colour, rect);
        break;
    case 24:
        Clear24(colour, rect);
        break;
    default:
        CBaseBitmap::Clear(colour, rect);
        break;
    }
}

void LockedBitmap::Clear32(COLORREF colour, const CRect* rect)
{
    // The qualified name matters: an unqualified call would go back to Clear, which dispatches
    // here again without end. The same holds for Clear24.
    CBaseBitmap::Clear(colour, rect);
}

void LockedBitmap::Clear24(COLORREF colour, const CRect* rect)
{
    CBaseBitmap::Clear(colour, rect);
}

LockedBitmap* LockedBitmap::GetChannel(int channel) const
{
    const LONG bpp = GetBytesPerPixel();
    // -1 is let through as the request for luminance. Other values must name a byte the pixel has,
    // since the channel is used directly as an offset.
    if (channel < -1 || channel >= bpp || !GetBits())
        return nullptr;
    auto* result = new LockedLTB;
    if (!result->Create(Width(), Height(), 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0)) {
        delete result;
        return nullptr;
    }
    for (LONG y = 0; y < Height(); ++y) {
        const BYTE* in = RowOf(*this, y);
        BYTE* out = result->GetBits(CPoint(0, y));
        // Luminance takes byte 2 as red and byte 0 as blue. Pixels of one or two bytes have no
        // such triple, so their first byte stands in for it.
        for (LONG x = 0; x < Width(); ++x, in += bpp)
            out[x] = channel == -1 ? (bpp >= 3 ? Luminance(in[2], in[1], in[0]) : in[0]) : in[channel];
    }
    return result;
}

// The reverse of GetChannel for one byte per pixel; the other bytes stay as they are. The source
// must be 8-bit and of exactly this size, and there is no luminance form, so -1 is refused. A
// refusal is silent.
void LockedBitmap::SetChannel(int channel, const CBaseBitmap* source)
{
    const LONG bpp = GetBytesPerPixel();
    if (!source || channel < 0 || channel >= bpp || source->GetBitsPerPixel() != 8 || source->Width() != Width() ||
        source->Height() != Height() || !GetBits() || !source->GetBits())
        return;
    for (LONG y = 0; y < Height(); ++y) {
        const BYTE* in = RowOf(*source, y);
        BYTE* out = GetBits(CPoint(0, y));
        for (LONG x = 0; x < Width(); ++x, out += bpp)
            out[channel] = in[x];
    }
}

// Adds to the counts without resetting them, so the caller zeroes the array first, or leaves it to
// gather several bitmaps into one histogram.
bool LockedBitmap::GetHistogram(DWORD counts[256], int channel) const
{
    const LONG bpp = GetBytesPerPixel();
    if (!counts || !GetBits() || channel < -1 || channel >= bpp)
        return false;
    for (LONG y = 0; y < Height(); ++y) {
        const BYTE* p = RowOf(*this, y);
        for (LONG x = 0; x < Width(); ++x, p += bpp) {
            // Pixels of two or more bytes with alpha 0 (the last byte) are not counted.
            if (bpp >= 2 && p[bpp - 1] == 0)
                continue;
            const BYTE v = channel == -1 ? (bpp >= 3 ? Luminance(p[2], p[1], p[0]) : p[0]) : p[channel];
            ++counts[v];
        }
    }
    return true;
}

// The transform runs from this bitmap to the source: each destination pixel inside the clip looks
// up one source pixel. Only the two scales and the offsets are read. Destination pixels that land
// outside the source keep their old content.
void LockedBitmap::ResampleFrom(const CBaseBitmap* source, const CLtBase& transform)
{
    const LONG depth = GetBitsPerPixel();
    if (!source || source->GetBitsPerPixel() != depth || (depth != 8 && depth != 32) || !GetBits() ||
        !source->GetBits())
        return;
    const LONG bpp = depth / 8;
    const double a = transform.GetXX(), d = transform.GetYY();
    const double tx = transform.GetXOffset(), ty = transform.GetYOffset();
    CRect clip = GetClipRect();
    clip &= WholeOf(*this);
    for (LONG j = clip.top; j < clip.bottom; ++j) {
        // Halfway goes to the higher pixel.
        const double sy = std::floor((j + 0.5) * d + ty - 0.5 + 0.5);
        // Tested while still a double, before the conversion to LONG, which could not hold a very
        // large value.
        if (sy < 0 || sy >= source->Height())
            continue;
        BYTE* out = GetBits(CPoint(clip.left, j));
        const BYTE* in = RowOf(*source, LONG(sy));
        for (LONG i = clip.left; i < clip.right; ++i, out += bpp) {
            const double sx = std::floor((i + 0.5) * a + tx - 0.5 + 0.5);
            if (sx < 0 || sx >= source->Width())
                continue;
            std::memcpy(out, in + size_t(sx) * size_t(bpp), size_t(bpp));
        }
    }
}

void LockedBitmap::Combine8(LONG x, LONG y, LONG width, LONG height, const CBaseBitmap* source, LONG sourceX,
                            LONG sourceY, int operation)
{
    if (!source || GetBitsPerPixel() != 8 || source->GetBitsPerPixel() != 8 || !GetBits() || !source->GetBits() ||
        !ClipTransfer(*this, *source, x, y, width, height, sourceX, sourceY))
        return;
    for (LONG row = 0; row < height; ++row) {
        BYTE* out = GetBits(CPoint(x, y + row));
        const BYTE* in = RowOf(*source, sourceY + row) + sourceX;
        for (LONG i = 0; i < width; ++i) {
            const int d = out[i], s = in[i];
            int r = d;
            switch (operation) {
            // Operation 0 fades the destination where the source is high, 1 where it is low, 2
            // lightens it and 7 multiplies. For d = 200 and s = 128, Mul gives 100, so 0 and 7
            // both yield 100; operation 2 adds Mul(55, 128) = 28 and yields 228. An unknown number
            // leaves d unchanged.
            case 0: r = d - Mul(s, d); break;
            case 1: r = d - Mul(255 - s, d); break;
            case 2: r = d + Mul(255 - d, s); break;
            case 3: r = (s + d) / 2; break;
            case 4: r = d & s; break;
            case 5: r = d | s; break;
            case 6: r = d ^ s; break;
            case 7: r = Mul(s, d); break;
            default: break;
            }
            out[i] = BYTE(std::clamp(r, 0, 255));
        }
    }
}

// Two separate modes. Without a mask every pixel gets the value as its alpha, whatever the clip;
// with a mask the value is not used and alpha is reduced inside the clip.
void LockedBitmap::ApplyAlphaMask(const CBaseBitmap* mask, BYTE value)
{
    if (GetBitsPerPixel() != 32 || !GetBits())
        return;
    if (!mask) {
        for (LONG y = 0; y < Height(); ++y) {
            BYTE* p = GetBits(CPoint(0, y));
            for (LONG x = 0; x < Width(); ++x, p += 4)
                p[3] = value;
        }
        return;
    }
    CRect clip = GetClipRect();
    clip &= WholeOf(*this);
    CRect maskClip = mask->GetClipRect();
    maskClip &= WholeOf(*mask);
    // The two clips are walked in step with a single pair of counters, so their sizes must match
    // after clipping; their positions may differ.
    if (mask->GetBitsPerPixel() != 8 || !mask->GetBits() || maskClip.Size() != clip.Size())
        return;
    for (LONG j = 0; j < clip.Height(); ++j) {
        BYTE* p = GetBits(CPoint(clip.left, clip.top + j));
        const BYTE* m = RowOf(*mask, maskClip.top + j) + maskClip.left;
        for (LONG i = 0; i < clip.Width(); ++i, p += 4)
            if (m[i])
                p[3] = BYTE(Mul(255 - m[i], p[3]));
    }
}

void LockedBitmap::SetAlpha(const CRect& rect, BYTE value)
{
    if (GetBitsPerPixel() != 32 || !GetBits())
        return;
    CRect area = rect;
    area &= WholeOf(*this);
    for (LONG y = area.top; y < area.bottom; ++y) {
        BYTE* p = GetBits(CPoint(area.left, y));
        for (LONG x = area.left; x < area.right; ++x, p += 4)
            p[3] = value;
    }
}

CRect LockedBitmap::GetContentBounds(BYTE value) const
{
    return GetContentBounds(value, nullptr);
}

// Finds the first content row from the top, then the last from the bottom, and lets the rows
// between only widen the sides. With content at (3,2), (1,4) and (5,6), the outer rows give
// columns 3 to 6, row 4 moves left to 1, and the result is (1, 2, 6, 7), right and bottom
// exclusive.
CRect LockedBitmap::GetContentBounds(BYTE value, const CRect* rect) const
{
    CRect area = WholeOf(*this);
    if (rect) {
        area = *rect;
        area.left = std::max(area.left, LONG(0));
        area.top = std::max(area.top, LONG(0));
        area.right = std::min(area.right, Width());
        area.bottom = std::min(area.bottom, Height());
    }
    if (area.IsRectEmpty() || !GetBits())
        return CRect(0, 0, 0, 0);
    const LONG bpp = GetBytesPerPixel();
    const LONG at = bpp == 4 ? 3 : 0;
    const BYTE* bits = GetBits();
    const size_t rowStep = size_t(GetBytesPerRow());
    auto content = [&](LONG x, LONG y) { return bits[size_t(y) * rowStep + size_t(x) * size_t(bpp) + at] != value; };
    // The sides start crossed over, so the first content pixel sets both of them through min and
    // max.
    LONG top = -1, bottom = -1, left = area.right, right = area.left;
    auto scanRow = [&](LONG y) {
        bool any = false;
        for (LONG x = area.left; x < area.right; ++x)
            if (content(x, y)) {
                any = true;
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
        return any;
    };
    for (LONG y = area.top; y < area.bottom && top < 0; ++y)
        if (scanRow(y))
            top = y;
    if (top < 0)
        return CRect(0, 0, 0, 0);
    for (LONG y = area.bottom - 1; y > top && bottom < 0; --y)
        if (scanRow(y))
            bottom = y + 1;
    // The upward scan stops short of the top row, so finding nothing means that the top row is the
    // only one with content.
    if (bottom < 0)
        bottom = top + 1;
    // The rows between refine only the left and right bounds.
    for (LONG y = top + 1; y < bottom - 1; ++y) {
        for (LONG x = area.left; x < left; ++x)
            if (content(x, y)) {
                left = x;
                break;
            }
        for (LONG x = area.right - 1; x >= right; --x)
            if (content(x, y)) {
                right = x + 1;
                break;
            }
    }
    return CRect(left, top, right, bottom);
}

DWORD LockedBitmap::GetPixel(LONG x, LONG y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height() || !GetBits())
        return 0;
    const BYTE* p = GetBits(CPoint(x, y));
    BYTE b[4] = { 0, 0, 0, 0 };
    // Only the pixel's own bytes: a row's last pixel may end the block.
    std::memcpy(b, p, size_t(std::clamp(GetBytesPerPixel(), LONG(1), LONG(4))));
    // With blue first in memory, bytes 0 and 2 change places to put red lowest: the hex bytes 10
    // 20 30 40 become 0x40102030. In the other order the same bytes read 0x40302010.
    if (GetBytesPerPixel() >= 3 && GetColourOrder() == Kernel::ColourOrder_BGR)
        return DWORD(b[3]) << 24 | DWORD(b[0]) << 16 | DWORD(b[1]) << 8 | DWORD(b[2]);
    return DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
}

bool LockedBitmap::IsFullyOpaque() const
{
    // A bitmap without an alpha byte answers false, not true.
    if (GetBitsPerPixel() != 32 || !GetBits())
        return false;
    for (LONG y = 0; y < Height(); ++y) {
        const BYTE* p = RowOf(*this, y);
        for (LONG x = 0; x < Width(); ++x, p += 4)
            if (p[3] != 255)
                return false;
    }
    return true;
}

void LockedBitmap::MapLuminance(const CBaseBitmap* source, BYTE low, BYTE high)
{
    if (!source || GetBitsPerPixel() != 8 || !GetBits() || !source->GetBits())
        return;
    // Anything but a 32-bit source must have 3 bytes per pixel, so 8-bit sources are turned away
    // here.
    const LONG sbpp = source->GetBitsPerPixel() == 32 ? 4 : 3;
    if (source->GetBytesPerPixel() != sbpp)
        return;
    BYTE ramp[256];
    // Signed arithmetic lets low exceed high for a falling ramp. From 100 to 200, index 128 gives
    // 100 + 12800 / 255 = 150.
    for (int i = 0; i < 256; ++i)
        ramp[i] = BYTE(low + i * (high - low) / 255);
    CRect clip = GetClipRect();
    clip &= WholeOf(*this);
    CRect sourceClip = source->GetClipRect();
    sourceClip &= WholeOf(*source);
    // The clips need not match: both start at their own top left corner and the smaller extent
    // decides.
    const LONG width = std::min(clip.Width(), sourceClip.Width());
    const LONG height = std::min(clip.Height(), sourceClip.Height());
    for (LONG j = 0; j < height; ++j) {
        BYTE* out = GetBits(CPoint(clip.left, clip.top + j));
        const BYTE* in = RowOf(*source, sourceClip.top + j) + size_t(sourceClip.left) * size_t(sbpp);
        for (LONG i = 0; i < width; ++i, in += sbpp)
            out[i] = ramp[(in[0] * 1530 + in[1] * 2550 + in[2] * 1275) / 5355];
    }
}

CArchive& AFXAPI operator>>(CArchive& ar, LockedBitmap*& bitmap)
{
    // ReadObject checks the stored class against this one and throws on a mismatch, so the static
    // cast only ever sees a LockedBitmap or null.
    bitmap = static_cast<LockedBitmap*>(ar.ReadObject(RUNTIME_CLASS(LockedBitmap)));
    return ar;
}
