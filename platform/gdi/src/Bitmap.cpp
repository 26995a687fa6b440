// Bitmaps, DIB sections and the blits between device contexts.
#include "GdiInternal.h"

#include <errhandlingapi.h>
#include <winerror.h>

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace VnGdi {
// Creates bitmaps and DIB sections, moves their bits in and out as DIBs, and carries out block
// transfers between device contexts. BitBlt, PatBlt, StretchBlt and the calls that draw DIBs map
// their rectangles to device pixels, record the operation if the destination has a recorder, and
// otherwise end in BltFromPixels. That writes pixels directly or, on targets without any, draws
// through a QPainter. MaskBlt, AlphaBlend and TransparentBlt mix pixels in loops of their own. DIB
// input is first decoded into a temporary PixelBuffer, which then serves as the source.
HBITMAP DefaultBitmap();

HBITMAP NewBitmap(std::shared_ptr<Bitmap> bm) { return (HBITMAP)AddHandle(std::move(bm)); }

// The table makes bit 0 black and bit 1 white, but monoDDB marks a bitmap whose bits take the
// destination's text and background colours when it is blitted.
static std::shared_ptr<Bitmap> MakeMono(int w, int h)
{
    auto bm = std::make_shared<Bitmap>();
    if (!bm->px.Allocate(w, h, 1, false)) return nullptr;
    bm->px.monoDDB = true;
    bm->px.colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    return bm;
}

// The store of device bitmaps in colour: CreateBitmap uses it for any depth other than 1.
static std::shared_ptr<Bitmap> MakeColor(int w, int h)
{
    auto bm = std::make_shared<Bitmap>();
    if (!bm->px.Allocate(w, h, 32, false)) return nullptr;
    return bm;
}

// The standard colour tables GetDIBits hands out for a bitmap without its own.
static std::vector<RGBQUAD> DefaultColors(int bpp)
{
    std::vector<RGBQUAD> c;
    if (bpp == 1) return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    if (bpp == 4) {
        static const BYTE vga[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},
                                        {128, 0, 128}, {0, 128, 128}, {128, 128, 128}, {192, 192, 192},
                                        {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255},
                                        {0, 255, 255}, {255, 255, 255}};
        // The table above lists red, green, blue, while RGBQUAD begins with blue, hence the
        // reversed order.
        for (auto &v : vga) c.push_back(RGBQUAD{v[2], v[1], v[0], 0});
        return c;
    }
    // A 6 by 6 by 6 colour cube in steps of 51, with blue running fastest. Red 1, green 2, blue 3
    // is entry 36 + 12 + 3 = 51 and has the levels 51, 102, 153.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) c.push_back(RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
    // The cube fills 216 entries; the other 40 become greys from 0 (i = 0) to 255 (i = 39).
    for (int i = 0; c.size() < 256; ++i) {
        BYTE v = BYTE(i * 255 / 39);
        c.push_back(RGBQUAD{v, v, v, 0});
    }
    return c;
}

}  // namespace VnGdi

using namespace VnGdi;

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const VOID *bits)
{
    if (w < 0 || h < 0 || planes != 1 || bpp > 32) {
        SetBadParam();
        return nullptr;
    }
    // An empty size is not an error: the caller gets the default bitmap instead of a new one.
    if (w == 0 || h == 0) return DefaultBitmap();
    std::shared_ptr<Bitmap> bm = bpp == 1 ? MakeMono(w, h) : MakeColor(w, h);
    if (!bm) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HBITMAP h_ = NewBitmap(bm);
    // Rows are packed to 16-bit boundaries: an 8 by 8 bitmap at 1 bit takes ((8 + 15) / 16) * 2 =
    // 2 bytes a row, 16 in all.
    if (bits) SetBitmapBits(h_, (DWORD)(((w * (bpp ? bpp : 1) + 15) / 16) * 2 * h), bits);
    return h_;
}

HBITMAP CreateBitmapIndirect(const BITMAP *b)
{
    if (!b) return nullptr;
    return CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h)
{
    auto dc = GetDc(hdc);
    if (!dc) return nullptr;
    if (w < 0 || h < 0) {
        SetBadParam();
        return nullptr;
    }
    if (w == 0 || h == 0) return DefaultBitmap();
    // A memory DC answers with the format of its selected bitmap. With a monochrome one selected
    // the result is monochrome too, so callers who want colour must pass a DC that has colour.
    if (dc->kind == DcKind::Memory && dc->st.bitmap) {
        const Bitmap &cur = *dc->st.bitmap;
        if (cur.px.monoDDB) return NewBitmap(MakeMono(w, h));
        if (cur.dibSection) {
            // A DIB section's format carries over.
            auto bm = std::make_shared<Bitmap>();
            if (!bm->px.Allocate(w, h, cur.px.bpp, cur.px.bottomUp)) return nullptr;
            bm->px.colors = cur.px.colors;
            std::memcpy(bm->px.masks, cur.px.masks, sizeof bm->px.masks);
            bm->dibSection = true;
            bm->dibHeader = cur.dibHeader;
            bm->dibHeader.biWidth = w;
            // The sign has to agree with the row order just allocated: positive is bottom-up,
            // negative top-down.
            bm->dibHeader.biHeight = cur.px.bottomUp ? h : -h;
            bm->dibHeader.biSizeImage = (DWORD)(bm->px.stride * h);
            return NewBitmap(bm);
        }
    }
    auto bm = MakeColor(w, h);
    if (!bm) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return NewBitmap(bm);
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int w, int h) { return CreateCompatibleBitmap(hdc, w, h); }

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO *bmi, UINT usage, VOID **ppv, HANDLE, DWORD)
{
    // Cleared before any check, so a failed call leaves the caller a null pointer rather than an
    // old one.
    if (ppv) *ppv = nullptr;
    if (!bmi) {
        SetBadParam();
        return nullptr;
    }
    // The DC is optional and serves only to read the header.
    auto dc = hdc ? GetDc(hdc) : nullptr;
    DibInfo info;
    // The header's own size and colour table are all the caller passes.
    if (!ParseDibHeader(reinterpret_cast<const BYTE *>(bmi), size_t(1) << 20, usage, info, dc.get()) ||
        (info.compression != BI_RGB && info.compression != BI_BITFIELDS)) {
        SetBadParam();
        return nullptr;
    }
    auto bm = std::make_shared<Bitmap>();
    // The sign of the header's height decides the row order of the memory, which the caller will
    // see through ppv.
    if (!bm->px.Allocate(info.width, info.height, info.bpp, !info.topDown)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bm->px.colors = info.colors;
    std::memcpy(bm->px.masks, info.masks, sizeof bm->px.masks);
    bm->dibSection = true;
    BITMAPINFOHEADER hdr{};
    hdr.biSize = 40;
    hdr.biWidth = info.width;
    hdr.biHeight = info.topDown ? -info.height : info.height;
    hdr.biPlanes = 1;
    hdr.biBitCount = (WORD)info.bpp;
    hdr.biCompression = info.compression;
    hdr.biSizeImage = (DWORD)((size_t)bm->px.stride * info.height);
    // Only depths up to 8 bits have a colour table to count.
    hdr.biClrUsed = info.bpp <= 8 ? (DWORD)info.colorCount : 0;
    bm->dibHeader = hdr;
    // Points into the bitmap's own memory: the caller must not free it, nor use it once the bitmap
    // is gone.
    if (ppv) *ppv = bm->px.bits;
    return NewBitmap(bm);
}

LONG GetBitmapBits(HBITMAP h, LONG cb, LPVOID out)
{
    auto bm = Get<Bitmap>(h, OBJ_BITMAP);
    if (!bm) return 0;
    const PixelBuffer &px = bm->px;
    // The caller's rows end on 16-bit boundaries, which may differ from the bitmap's own stride.
    // At 24 bits a row of 3 pixels takes ((72 + 15) / 16) * 2 = 10 bytes.
    LONG rowBytes = ((px.width * px.bpp + 15) / 16) * 2;
    LONG total = rowBytes * px.height;
    if (!out) return total;
    // Only whole rows are copied: a buffer of 25 bytes with 10-byte rows gets 2 rows, and 20 is
    // returned.
    LONG rows = std::min<LONG>(px.height, cb / rowBytes);
    for (LONG y = 0; y < rows; ++y)
        std::memcpy(static_cast<BYTE *>(out) + (size_t)y * rowBytes, px.Row(y), std::min<size_t>(rowBytes, px.stride));
    return rows * rowBytes;
}

LONG SetBitmapBits(HBITMAP h, DWORD cb, const VOID *in)
{
    auto bm = Get<Bitmap>(h, OBJ_BITMAP);
    // Stock bitmaps are shared, so their bits are never written.
    if (!bm || !in || bm->stock) return 0;
    PixelBuffer &px = bm->px;
    LONG rowBytes = ((px.width * px.bpp + 15) / 16) * 2;
    LONG rows = std::min<LONG>(px.height, (LONG)(cb / (DWORD)rowBytes));
    for (LONG y = 0; y < rows; ++y)
        std::memcpy(px.Row(y), static_cast<const BYTE *>(in) + (size_t)y * rowBytes, std::min<size_t>(rowBytes, px.stride));
    return rows * rowBytes;
}

BOOL GetBitmapDimensionEx(HBITMAP h, LPSIZE s)
{
    auto bm = Get<Bitmap>(h, OBJ_BITMAP);
    if (!bm || !s) return FALSE;
    *s = bm->dimension;
    return TRUE;
}

BOOL SetBitmapDimensionEx(HBITMAP h, int w, int hh, LPSIZE old)
{
    auto bm = Get<Bitmap>(h, OBJ_BITMAP);
    if (!bm) return FALSE;
    if (old) *old = bm->dimension;
    bm->dimension = SIZE{w, hh};
    return TRUE;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT usage)
{
    auto dc = GetDc(hdc);
    auto bm = Get<Bitmap>(hbm, OBJ_BITMAP);
    if (!dc || !bm || !bmi || bmi->bmiHeader.biSize < 12) {
        SetBadParam();
        return 0;
    }
    const PixelBuffer &px = bm->px;
    BITMAPINFOHEADER &h = bmi->bmiHeader;
    if (h.biSize == 12) {
        SetBadParam();
        return 0;
    }
    // A zero bit count is a query: the header is filled in from the bitmap and no pixels are
    // copied, even if a buffer was passed.
    if (h.biBitCount == 0) {
        // Describe the bitmap.
        h.biWidth = px.width;
        h.biHeight = bm->dibSection ? bm->dibHeader.biHeight : px.height;
        h.biPlanes = 1;
        h.biBitCount = (WORD)px.bpp;
        h.biCompression = px.masks[0] ? BI_BITFIELDS : BI_RGB;
        h.biSizeImage = (DWORD)(DibStride(px.width, px.bpp) * px.height);
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        // The three masks go right behind the header, so the caller needs room for them there.
        if (h.biCompression == BI_BITFIELDS && h.biSize >= 40) {
            DWORD *m = reinterpret_cast<DWORD *>(bmi->bmiColors);
            for (int i = 0; i < 3; ++i) m[i] = px.masks[i];
        }
        return px.height;
    }
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        SetBadParam();
        return 0;
    }
    if (h.biWidth <= 0 || h.biHeight == 0) {
        // Callers commonly leave the size for us to fill.
        h.biWidth = px.width;
        h.biHeight = px.height;
    }
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) {
        SetBadParam();
        return 0;
    }
    PixelBuffer out;
    bool topDown = h.biHeight < 0;
    int height = std::abs(h.biHeight);
    int width = h.biWidth;
    out.width = width;
    out.height = height;
    out.bpp = bpp;
    if (h.biCompression == BI_BITFIELDS) {
        const DWORD *m = reinterpret_cast<const DWORD *>(bmi->bmiColors);
        for (int i = 0; i < 3; ++i) out.masks[i] = m[i];
        // A 16-bit request with a mask missing falls back to 5 bits of red, 6 of green and 5 of
        // blue.
        if (bpp == 16 && (!out.masks[0] || !out.masks[1] || !out.masks[2])) {
            out.masks[0] = 0xF800; out.masks[1] = 0x07E0; out.masks[2] = 0x001F;
        }
    }
    if (bpp <= 8) {
        // The bitmap's own table is used only when the depths agree, since indices of another
        // depth would not fit it. Otherwise pixels are matched to a standard table.
        out.colors = (px.bpp == bpp && !px.colors.empty() && !px.monoDDB) ? px.colors : DefaultColors(bpp);
        if (px.monoDDB && bpp == 1) out.colors = DefaultColors(1);
        // The table is written into the caller's structure, which must have room for it, up to 256
        // entries at 8 bits. The other usage takes 16-bit indices, here simply 0, 1, 2 and so on.
        if (usage == DIB_RGB_COLORS) {
            for (size_t i = 0; i < out.colors.size(); ++i) bmi->bmiColors[i] = out.colors[i];
        } else {
            WORD *idx = reinterpret_cast<WORD *>(bmi->bmiColors);
            for (size_t i = 0; i < out.colors.size(); ++i) idx[i] = (WORD)i;
        }
    }
    size_t stride = DibStride(width, bpp);
    h.biSizeImage = (DWORD)(stride * height);
    // With no buffer, the header and colour table have been filled in and the call ends here,
    // which lets callers learn biSizeImage before they allocate.
    if (!bits) return height;
    if (start >= (UINT)height) return 0;
    // Cut to the scans that exist: with a height of 10 and a start of 6, a request for 8 gives 4.
    lines = std::min<UINT>(lines, (UINT)height - start);
    out.stride = (int)stride;
    out.bottomUp = false;
    BYTE *base = static_cast<BYTE *>(bits);
    for (UINT r = 0; r < lines; ++r) {
        UINT scan = start + r;
        // Scan 0 is the bottom row of a bottom-up DIB.
        int srcY = topDown ? (int)scan : height - 1 - (int)scan;
        out.bits = base + (size_t)r * stride - 0;
        out.height = 1;
        BYTE *row = base + (size_t)r * stride;
        // Cleared first, so padding and anything beyond the bitmap's width or height come out as
        // zero.
        std::memset(row, 0, stride);
        // The output buffer is moved along one row at a time, which is why Write below uses row 0.
        out.bits = row;
        if (srcY < 0 || srcY >= px.height) continue;
        // Identical formats are copied as bytes; otherwise each pixel goes through its colour into
        // the nearest form the output has.
        if (bpp == px.bpp && px.SameFormat(out)) {
            std::memcpy(row, px.Row(srcY), std::min<size_t>(stride, px.stride));
            continue;
        }
        for (int x = 0; x < std::min(width, px.width); ++x) out.Write(x, 0, out.FromColor(px.ToColor(px.Read(x, srcY))));
    }
    return (int)lines;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const VOID *bits, const BITMAPINFO *bmi, UINT usage)
{
    auto dc = hdc ? GetDc(hdc) : nullptr;
    auto bm = Get<Bitmap>(hbm, OBJ_BITMAP);
    if (!bm || !bits || !bmi || bm->stock) {
        SetBadParam();
        return 0;
    }
    DibInfo info;
    if (!ParseDibHeader(reinterpret_cast<const BYTE *>(bmi), size_t(1) << 20, usage, info, dc.get())) return 0;
    PixelBuffer native;
    // Compressed data has no fixed row size, so its length comes from the header. Uncompressed
    // data holds just the scans passed, each padded to the DIB stride.
    size_t bitsSize = info.compression == BI_RLE8 || info.compression == BI_RLE4 ? info.imageBytes
                                                                                    : DibStride(info.width, info.bpp) * lines;
    if (!DecodeDibBits(info, static_cast<const BYTE *>(bits), bitsSize, native, (int)start,
                       info.compression == BI_RGB || info.compression == BI_BITFIELDS ? (int)lines : -1))
        return 0;
    PixelBuffer &px = bm->px;
    // Scans past the end of the DIB are not counted: with a height of 10, start 6 and 8 lines, 4
    // are used.
    int rows = std::min((int)lines, info.height - (int)start);
    for (int r = 0; r < rows; ++r) {
        int scan = (int)start + r;
        // Rows are numbered from the top here, so scan 0 of a bottom-up DIB of height 10 is row 9.
        int y = info.topDown ? scan : info.height - 1 - scan;
        if (y < 0 || y >= px.height || y >= native.height) continue;
        for (int x = 0; x < std::min(px.width, native.width); ++x) {
            DWORD v = native.Read(x, y);
            // Stored values are copied as they are when the formats agree, which also keeps
            // palette indices exact.
            px.Write(x, y, native.SameFormat(px) ? v : px.FromColor(native.ToColor(v)));
        }
    }
    return rows;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *h, DWORD init, const VOID *bits, const BITMAPINFO *bmi,
                       UINT usage)
{
    if (!h || h->biSize < 12) {
        SetBadParam();
        return nullptr;
    }
    // The 12-byte core header has narrower size fields at other offsets, so it must be read
    // through its own type.
    LONG w = h->biSize == 12 ? (LONG) reinterpret_cast<const BITMAPCOREHEADER *>(h)->bcWidth : h->biWidth;
    LONG ht = h->biSize == 12 ? (LONG) reinterpret_cast<const BITMAPCOREHEADER *>(h)->bcHeight : std::abs(h->biHeight);
    // Without a DC the bitmap is monochrome; with one it takes whatever format
    // CreateCompatibleBitmap picks for it.
    HBITMAP out = hdc ? CreateCompatibleBitmap(hdc, w, ht) : CreateBitmap(w, ht, 1, 1, nullptr);
    if (!out) return nullptr;
    if ((init & CBM_INIT) && bits && bmi) SetDIBits(hdc, out, 0, (UINT)ht, bits, bmi, usage);
    return out;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT n, RGBQUAD *out)
{
    auto dc = GetDc(hdc);
    // Works only through a memory DC with a DIB section selected; anything else returns 0.
    if (!dc || dc->kind != DcKind::Memory || !dc->st.bitmap || !dc->st.bitmap->dibSection || !out) return 0;
    auto &c = dc->st.bitmap->px.colors;
    if (start >= c.size()) return 0;
    UINT k = std::min<UINT>(n, (UINT)c.size() - start);
    std::copy(c.begin() + start, c.begin() + start + k, out);
    return k;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT n, const RGBQUAD *in)
{
    auto dc = GetDc(hdc);
    if (!dc || dc->kind != DcKind::Memory || !dc->st.bitmap || !dc->st.bitmap->dibSection || !in) return 0;
    // A reference to the bitmap's own table. Pixels store indices, so new entries change the
    // colour of what is already drawn. The table never grows: entries past its end are ignored.
    auto &c = dc->st.bitmap->px.colors;
    if (start >= c.size()) return 0;
    UINT k = std::min<UINT>(n, (UINT)c.size() - start);
    std::copy(in, in + k, c.begin() + start);
    return k;
}

// ---- blits ----------------------------------------------------------------------------------
namespace VnGdi {
void RecordBlt(Dc &dst, DWORD emr, int x, int y, int w, int h, const PixelBuffer *src, const QRect &srcRect,
               COLORREF srcBk, DWORD rop, const QRectF &bounds);

// Where a logical rectangle lands on the device: position and signed size.
static void DeviceRect(const Dc &dc, double x, double y, double w, double h, int &dx, int &dy, int &dw, int &dh)
{
    QPointF a = dc.ToDevice(x, y), b = dc.ToDevice(x + w, y + h);
    // Both corners are made whole before the subtraction, so rectangles that share a logical edge
    // also share the device edge. The DC's origin is not added here, and sizes may be negative.
    dx = DeviceInt(a.x());
    dy = DeviceInt(a.y());
    dw = DeviceInt(b.x()) - dx;
    dh = DeviceInt(b.y()) - dy;
}

// Nearest-neighbour source index for each destination step; mirrored when the signs differ.
// Only the steps `from` .. `from + count` are made: the visible part of the destination.
static std::vector<int> StretchMap(int dn, int s0, int sn, int from = 0, int count = -1)
{
    int64_t n = std::abs((int64_t)dn);
    if (count < 0) count = (int)std::min<int64_t>(n, kMaxDimension);
    std::vector<int> m((size_t)std::max(0, count));
    // Each sign means a direction; two negative ones cancel out and the picture is not mirrored.
    bool mirror = (dn < 0) != (sn < 0);
    int64_t an = std::abs((int64_t)sn);
    // A negative span runs back from s0, so its lowest pixel is s0 + sn: a start of 4 with a span
    // of -4 covers 0 to 3.
    int64_t base = sn < 0 ? (int64_t)s0 + sn : s0;
    for (int j = 0; j < count; ++j) {
        int64_t i = from + j;
        // Samples at the middle of each destination step. Two pixels onto four steps give 0, 0, 1,
        // 1; four onto two give 1 and 3. Mirroring turns the latter into 2 and 0.
        int64_t k = n ? ((2 * i + 1) * an) / (2 * n) : 0;
        if (mirror) k = an - 1 - k;
        int64_t v = base + k;
        // Far-off positions become -1, which callers reject like any index outside the source.
        m[(size_t)j] = v < INT_MIN / 2 || v > INT_MAX / 2 ? -1 : (int)v;
    }
    return m;
}

// The ternary raster operation from a source store onto the DC's target.
// Source coordinates are pixels of `src` (top-down).
BOOL BltFromPixels(Dc &dst, int dx, int dy, int dw, int dh, const SourceView *view, int sx, int sy, int sw, int sh,
                   DWORD rop)
{
    // The top byte holds flags, not part of the operation.
    rop &= 0x00FFFFFF;
    if (dw == 0 || dh == 0) return TRUE;
    PatternSource pat;
    bool usesPattern = RopUsesPattern(rop);
    bool havePattern = usesPattern && MakePattern(dst, dst.st.brush.get(), pat);
    if (usesPattern && !havePattern) {
        // A null brush leaves pattern bits at zero.
        pat.solid = true;
        pat.value = 0;
        havePattern = true;
    }
    if (PixelBuffer *px = dst.Pixels()) {
        // Negative sizes reach to the left or upwards, so the rectangle is built from the smaller
        // corner. The origin is added only now, because callers pass coordinates without it.
        QRect full(QPoint(std::min(dx, dx + dw), std::min(dy, dy + dh)), QSize(std::abs(dw), std::abs(dh)));
        full.translate(dst.org.x, dst.org.y);
        QRegion clip = dst.TargetClip();
        // Work on the visible part only: sizes from outside can be huge.
        QRect area = full.intersected(clip.boundingRect());
        if (area.isEmpty()) return TRUE;
        // How much of the rectangle was cut off at the left and top; source positions must move on
        // by the same amount.
        int offX = area.left() - full.left(), offY = area.top() - full.top();
        bool useSrc = view && RopUsesSource(rop);
        std::vector<int> xm, ym;
        BltSource bs;
        if (useSrc) {
            bs.view = view;
            const PixelBuffer &s = *view->src;
            // Equal sizes with equal directions need no scaling, even if both are negative.
            bool stretched = std::abs(dw) != std::abs(sw) || std::abs(dh) != std::abs(sh) || (dw < 0) != (sw < 0) ||
                             (dh < 0) != (sh < 0);
            if (!stretched) {
                int ssx = std::min(sx, sx + sw), ssy = std::min(sy, sy + sh);
                // Only where the source has pixels.
                QRect valid = QRect(0, 0, s.width, s.height).translated(full.left() - ssx, full.top() - ssy);
                clip = clip.intersected(valid);
                // The source pixel that belongs to the left edge of the visible area. With sx = 5
                // and 3 columns clipped away, reading starts at 8.
                bs.sx = ssx + offX;
                bs.sy = ssy + offY;
            } else {
                xm = StretchMap(dw, sx, sw, offX, area.width());
                ym = StretchMap(dh, sy, sh, offY, area.height());
                // Columns and rows that fall outside the source are left alone; the
                // maps are monotonic, so the valid ones form one range each way.
                auto range = [](const std::vector<int> &m, int limit, int &lo, int &hi) {
                    // These values stay when nothing matches: lo below zero then leaves the region
                    // empty, and nothing is drawn.
                    lo = -1;
                    hi = -2;
                    for (int i = 0; i < (int)m.size(); ++i)
                        if (m[(size_t)i] >= 0 && m[(size_t)i] < limit) {
                            if (lo < 0) lo = i;
                            hi = i;
                        }
                };
                int xl, xh, yl, yh;
                range(xm, s.width, xl, xh);
                range(ym, s.height, yl, yh);
                QRegion ok;
                if (xl >= 0 && yl >= 0) ok = QRect(area.left() + xl, area.top() + yl, xh - xl + 1, yh - yl + 1);
                clip = clip.intersected(ok);
                bs.xMap = &xm;
                bs.yMap = &ym;
            }
        }
        // Smoothing is kept to plain copies onto 32-bit pixels, as averaged colours would spoil
        // other operations. The two size limits stop huge rectangles from allocating huge images;
        // beyond them the nearest-pixel path does the work.
        if (dst.st.stretchMode == HALFTONE && useSrc && bs.xMap && (rop >> 16 & 0xFF) == 0xCC && px->bpp == 32 &&
            (int64_t)std::abs(sw) * std::abs(sh) <= (int64_t)view->src->width * view->src->height &&
            (int64_t)full.width() * full.height() <= kMaxPixels) {
            // Smooth scaling: resample the source region, then copy it.
            const PixelBuffer &s = *view->src;
            QImage srcImg(std::abs(sw), std::abs(sh), QImage::Format_RGB32);
            int bx = std::min(sx, sx + sw), by = std::min(sy, sy + sh);
            for (int y = 0; y < srcImg.height(); ++y)
                for (int x = 0; x < srcImg.width(); ++x) {
                    int qx = bx + x, qy = by + y;
                    // Parts of the rectangle outside the source are read as black. The clip
                    // already leaves out destination pixels that map there.
                    DWORD v = (qx >= 0 && qy >= 0 && qx < s.width && qy < s.height) ? view->Get(qx, qy) : 0;
                    srcImg.setPixel(x, y, 0xFF000000 | v);
                }
            // Scaled to the full rectangle, not just the visible part, so a partial repaint gives
            // the same pixels as a complete one.
            QImage scaled = srcImg.mirrored((dw < 0) != (sw < 0), (dh < 0) != (sh < 0))
                                .scaled(full.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (scaled.isNull()) return FALSE;
            for (const QRect &cr : clip) {
                QRect r = cr.intersected(area);
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        px->Write(x, y, scaled.pixel(x - full.left(), y - full.top()) & 0x00FFFFFF);
            }
            dst.Damaged(area);
            return TRUE;
        }
        // The area's top left corner is where bs.sx, bs.sy and the maps begin, so all of them must
        // be worked out from the same area.
        RasterBlt(*px, clip, area, bs, havePattern ? &pat : nullptr, rop);
        dst.Damaged(area);
        return TRUE;
    }
    if (QPainter *p = dst.VectorPainter()) {
        // Vector targets: copies and fills; other operations become their nearest painter mode.
        QRect target(QPoint(std::min(dx, dx + dw), std::min(dy, dy + dh)), QSize(std::abs(dw), std::abs(dh)));
        // The clip, offset and composition mode set below must not leak into later drawing, hence
        // the save and the matching restore.
        p->save();
        if (auto c = dst.DeviceClip()) p->setClipRegion(c->translated(dst.org.x, dst.org.y));
        p->translate(dst.org.x, dst.org.y);
        BYTE code = BYTE(rop >> 16);
        if (view && RopUsesSource(rop)) {
            const PixelBuffer &s = *view->src;
            int bx = std::min(sx, sx + sw), by = std::min(sy, sy + sh);
            QImage img(std::abs(sw), std::abs(sh), QImage::Format_RGB32);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    int qx = bx + x, qy = by + y;
                    COLORREF c = (qx >= 0 && qy >= 0 && qx < s.width && qy < s.height) ? s.ToColor(s.Read(qx, qy)) : 0;
                    if (s.monoDDB) c = s.Read(qx < s.width ? qx : 0, qy < s.height ? qy : 0) ? view->dstBk : view->dstText;
                    img.setPixel(x, y, ToQRgb(c) | 0xFF000000);
                }
            img = img.mirrored((dw < 0) != (sw < 0), (dh < 0) != (sh < 0));
            // For black and white masks these modes agree with the bit operations. Under multiply,
            // white keeps the destination and black gives black; under lighten, black keeps it and
            // white gives white. Codes not listed are drawn as a plain copy.
            if (code == 0x88) p->setCompositionMode(QPainter::CompositionMode_Multiply);
            else if (code == 0xEE) p->setCompositionMode(QPainter::CompositionMode_Lighten);
            else if (code == 0x66) p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            else if (code == 0x33) img.invertPixels();
            p->drawImage(target, img);
        } else if (code == 0x00 || code == 0xFF) {
            // BLACKNESS and WHITENESS need neither source nor brush.
            p->fillRect(target, code ? Qt::white : Qt::black);
        } else if (code == 0x55) {
            p->setCompositionMode(QPainter::RasterOp_NotDestination);
            p->fillRect(target, Qt::black);
        } else if (code == 0xF0 || code == 0x5A) {
            QBrush qb;
            // When no brush can be made, the target is left untouched.
            if (MakeQBrush(dst, dst.st.brush.get(), qb)) {
                if (code == 0x5A) p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p->fillRect(target, qb);
            }
        }
        p->restore();
    }
    return TRUE;
}

static BOOL StretchCore(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws, int hs,
                        DWORD rop, bool stretch)
{
    // The source DC is only looked up when the operation reads it, so fills may pass null.
    const bool needSrc = RopUsesSource(rop);
    DcRef dst, src;
    GetDcPair(hdcDest, needSrc ? hdcSrc : nullptr, dst, src);
    if (!dst) return FALSE;
    if (needSrc && !src) return FALSE;
    PixelBuffer *spx = src ? src->Pixels() : nullptr;
    if (needSrc && !spx) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;  // a source that cannot be read (printer, metafile)
    }
    int sdx = 0, sdy = 0, sdw = 0, sdh = 0;
    if (src) {
        DeviceRect(*src, xs, ys, ws, hs, sdx, sdy, sdw, sdh);
        // The source origin is added here, while the destination's is left to BltFromPixels;
        // adding it in both places would shift the picture twice.
        sdx += src->org.x;
        sdy += src->org.y;
    }
    // A recording destination gets the logical rectangle, to be mapped on playback, and the source
    // as pixels. Only the bounds are worked out in device units.
    if (dst->rec) {
        QRect srcRect(QPoint(std::min(sdx, sdx + sdw), std::min(sdy, sdy + sdh)), QSize(std::abs(sdw), std::abs(sdh)));
        // Added as doubles, so a large position plus a large size cannot overflow an int.
        QPointF a = dst->ToDevice(xd, yd), b = dst->ToDevice((double)xd + wd, (double)yd + hd);
        RecordBlt(*dst, stretch ? EMR_STRETCHBLT : EMR_BITBLT, xd, yd, wd, hd, needSrc ? spx : nullptr, srcRect,
                  src ? src->st.bkColor : 0, rop, QRectF(a, b).normalized());
        return TRUE;
    }
    int dx, dy, dw, dh;
    DeviceRect(*dst, xd, yd, wd, hd, dx, dy, dw, dh);
    if (!needSrc) return BltFromPixels(*dst, dx, dy, dw, dh, nullptr, 0, 0, 0, 0, rop);
    SourceView view = MakeSourceView(*dst, *src, *spx);
    // No destination pixels means no format to convert to, so the source stands in as its own
    // destination format.
    if (!view.dst) {
        view.dst = spx;  // vector targets take colours as they are
        view.same = true;
    }
    return BltFromPixels(*dst, dx, dy, dw, dh, &view, sdx, sdy, sdw, sdh, rop);
}

}  // namespace VnGdi

// The same logical size is used on both sides, so the copy can still scale when the two DCs have
// different mappings.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    return StretchCore(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop, false);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    // There is no source DC to read, so an operation that needs one is refused here.
    if (RopUsesSource(rop)) {
        SetBadParam();
        return FALSE;
    }
    return StretchCore(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop, false);
}

// Differs from BitBlt by the separate source size; the final flag only selects which record a
// metafile gets.
BOOL StretchBlt(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws, int hs, DWORD rop)
{
    return StretchCore(hdcDest, xd, yd, wd, hd, hdcSrc, xs, ys, ws, hs, rop, true);
}

BOOL MaskBlt(HDC hdcDest, int xd, int yd, int w, int h, HDC hdcSrc, int xs, int ys, HBITMAP hbmMask, int xm, int ym,
             DWORD rop4)
{
    DWORD fore = rop4 & 0x00FFFFFF;
    // The top byte of rop4 is the background's operation code, moved down to where a ternary code
    // sits. 0xAACC0020 gives 0xCC0020 (copy) where the mask is 1 and 0xAA0020 (keep the
    // destination) where it is 0.
    DWORD back = ((rop4 >> 8) & 0x00FF0000) | (fore & 0xFFFF);
    if (!hbmMask) return BitBlt(hdcDest, xd, yd, w, h, hdcSrc, xs, ys, fore);
    // One operation that reads the source is enough to need it, as the mask picks between them
    // pixel by pixel.
    const bool needSrc = RopUsesSource(fore) || RopUsesSource(back);
    DcRef dst, src;
    GetDcPair(hdcDest, needSrc ? hdcSrc : nullptr, dst, src);
    auto mask = Get<Bitmap>(hbmMask, OBJ_BITMAP);
    if (!dst || !mask || mask->px.bpp != 1) {
        SetBadParam();
        return FALSE;
    }
    // The part of the mask that is used must lie wholly on it; otherwise the call fails and draws
    // nothing.
    if (xm < 0 || ym < 0 || xm + w > mask->px.width || ym + h > mask->px.height) {
        SetBadParam();
        return FALSE;
    }
    PixelBuffer *spx = nullptr;
    if (needSrc && (!src || !(spx = src->Pixels()))) return FALSE;
    PixelBuffer *px = dst->Pixels();
    if (!px) {
        // Without pixels to mix, the foreground operation stands in.
        return BitBlt(hdcDest, xd, yd, w, h, hdcSrc, xs, ys, fore);
    }
    int dx, dy, dw, dh;
    DeviceRect(*dst, xd, yd, w, h, dx, dy, dw, dh);
    int sx = 0, sy = 0;
    if (src) {
        QPoint s = src->ToDevicePt(xs, ys);
        sx = s.x() + src->org.x;
        sy = s.y() + src->org.y;
    }
    SourceView view;
    if (src) view = MakeSourceView(*dst, *src, *spx);
    PatternSource pat;
    bool havePat = MakePattern(*dst, dst->st.brush.get(), pat);
    QRect area(dx + dst->org.x, dy + dst->org.y, std::abs(dw), std::abs(dh));
    QRegion clip = dst->TargetClip();
    DWORD pmask = px->PixelMask();
    for (const QRect &cr : clip) {
        QRect r = cr.intersected(area);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                // Mask and source advance one pixel for each destination pixel; nothing is scaled
                // here.
                int ox = x - area.left(), oy = y - area.top();
                if (xm + ox >= mask->px.width || ym + oy >= mask->px.height) continue;
                bool m = mask->px.Read(xm + ox, ym + oy) != 0;
                DWORD rop = m ? fore : back;
                DWORD s = 0;
                if (spx && RopUsesSource(rop)) {
                    int qx = sx + ox, qy = sy + oy;
                    // Pixels whose source lies outside the bitmap are skipped, so the destination
                    // keeps its content there.
                    if (qx < 0 || qy < 0 || qx >= spx->width || qy >= spx->height) continue;
                    s = view.Get(qx, qy);
                }
                DWORD p = havePat ? pat.At(x, y) : 0;
                // The result may have bits set above the pixel's depth, for instance after an
                // inversion, and the mask removes them.
                px->Write(x, y, Rop3(rop, p, s, px->Read(x, y)) & pmask);
            }
    }
    dst->Damaged(area);
    return TRUE;
}

BOOL PlgBlt(HDC hdcDest, const POINT *pts, HDC hdcSrc, int xs, int ys, int w, int h, HBITMAP, int, int)
{
    DcRef dst, src;
    GetDcPair(hdcDest, hdcSrc, dst, src);
    if (!dst || !src || !pts || w <= 0 || h <= 0 || (int64_t)w * h > kMaxPixels) return FALSE;
    PixelBuffer *spx = src->Pixels();
    if (!spx) return FALSE;
    // The source is copied out first, so drawing cannot disturb it when both DCs share a bitmap.
    QImage img(w, h, QImage::Format_RGB32);
    QPoint s = src->ToDevicePt(xs, ys);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int qx = s.x() + x, qy = s.y() + y;
            COLORREF c = (qx >= 0 && qy >= 0 && qx < spx->width && qy < spx->height) ? spx->ToColor(spx->Read(qx, qy)) : 0;
            img.setPixel(x, y, ToQRgb(c) | 0xFF000000);
        }
    QPointF a = dst->ToDevice(pts[0].x, pts[0].y), b = dst->ToDevice(pts[1].x, pts[1].y),
            c = dst->ToDevice(pts[2].x, pts[2].y);
    // Maps the image so that (0, 0) lands on the first point, (w, 0) on the second and (0, h) on
    // the third; the fourth corner follows from these. With w = 10 and the first two points 20
    // apart horizontally, the x scale is 2.
    QTransform t((b.x() - a.x()) / w, (b.y() - a.y()) / w, (c.x() - a.x()) / h, (c.y() - a.y()) / h, a.x(), a.y());
    QPolygonF poly = t.map(QPolygonF(QRectF(0, 0, w, h)));
    PaintShape(*dst, poly.boundingRect(), [&](QPainter &p) {
        p.setTransform(t, true);
        p.drawImage(0, 0, img);
    });
    return TRUE;
}

BOOL AlphaBlend(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws, int hs, BLENDFUNCTION bf)
{
    DcRef dst, src;
    GetDcPair(hdcDest, hdcSrc, dst, src);
    if (!dst || !src || wd < 0 || hd < 0 || ws < 0 || hs < 0 || bf.BlendOp != AC_SRC_OVER) {
        SetBadParam();
        return FALSE;
    }
    PixelBuffer *spx = src->Pixels();
    if (!spx) return FALSE;
    int sdx, sdy, sdw, sdh;
    DeviceRect(*src, xs, ys, ws, hs, sdx, sdy, sdw, sdh);
    sdx += src->org.x;
    sdy += src->org.y;
    // The source rectangle must lie within the source.
    if (sdx < 0 || sdy < 0 || sdx + sdw > spx->width || sdy + sdh > spx->height) {
        SetBadParam();
        return FALSE;
    }
    if (dst->rec) {
        // The blend settings packed into one DWORD in the order of BLENDFUNCTION: a constant alpha
        // of 128 with per-pixel alpha gives 0x01800000.
        DWORD op = bf.BlendOp | (bf.BlendFlags << 8) | (bf.SourceConstantAlpha << 16) | ((DWORD)bf.AlphaFormat << 24);
        QPointF a = dst->ToDevice(xd, yd), b = dst->ToDevice((double)xd + wd, (double)yd + hd);
        RecordBlt(*dst, EMR_ALPHABLEND, xd, yd, wd, hd, spx, QRect(sdx, sdy, sdw, sdh), 0, op, QRectF(a, b).normalized());
        return TRUE;
    }
    int dx, dy, dw, dh;
    DeviceRect(*dst, xd, yd, wd, hd, dx, dy, dw, dh);
    if (dw == 0 || dh == 0 || sdw == 0 || sdh == 0) return TRUE;
    const int sca = bf.SourceConstantAlpha;
    // Without 32-bit pixels there is no alpha to read, so the flag is ignored and only the
    // constant alpha counts.
    const bool perPixel = (bf.AlphaFormat & AC_SRC_ALPHA) && spx->bpp == 32;
    auto blend = [&](DWORD s, DWORD d) -> DWORD {
        int sa = perPixel ? (int)(s >> 24) : 255;
        // Source channels scaled by the constant alpha; the destination by what is left.
        int a = sa * sca / 255;
        DWORD out = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            int sc = (int)((s >> sh) & 0xFF), dc_ = (int)((d >> sh) & 0xFF);
            if (sh == 24 && !perPixel) sc = 255;
            // Source colours are expected to be already multiplied by their alpha, so only the
            // constant is applied to them. With an opaque source of 200, a constant of 128 and a
            // destination of 50: 100 + 24 = 124. The limit of 255 catches sources that were not
            // multiplied beforehand.
            int v = sc * sca / 255 + dc_ * (255 - a) / 255;
            out |= (DWORD)std::min(v, 255) << sh;
        }
        return out;
    };
    if (PixelBuffer *px = dst->Pixels()) {
        QRect full(QPoint(std::min(dx, dx + dw), std::min(dy, dy + dh)), QSize(std::abs(dw), std::abs(dh)));
        full.translate(dst->org.x, dst->org.y);
        QRegion clip = dst->TargetClip();
        QRect area = full.intersected(clip.boundingRect());
        if (area.isEmpty()) return TRUE;
        std::vector<int> xm = StretchMap(dw, sdx, sdw, area.left() - full.left(), area.width());
        std::vector<int> ym = StretchMap(dh, sdy, sdh, area.top() - full.top(), area.height());
        for (const QRect &cr : clip) {
            QRect r = cr.intersected(area);
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    int qx = xm[(size_t)(x - area.left())], qy = ym[(size_t)(y - area.top())];
                    if (qx < 0 || qy < 0 || qx >= spx->width || qy >= spx->height) continue;
                    // Plain 32-bit pixels are taken whole to keep their alpha. Others are rebuilt
                    // as 0x00RRGGBB, since a COLORREF has red in its low byte.
                    DWORD s = spx->bpp == 32 && !spx->masks[0] ? spx->Read(qx, qy) : [&] {
                        COLORREF c = spx->ToColor(spx->Read(qx, qy));
                        return (DWORD)((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
                    }();
                    // Here the destination's top byte is blended along with the colours; other
                    // formats are blended as colours and converted back.
                    if (px->bpp == 32 && !px->masks[0]) {
                        px->Write(x, y, blend(s, px->Read(x, y)));
                    } else {
                        COLORREF dcol = px->ToColor(px->Read(x, y));
                        DWORD d = (GetRValue(dcol) << 16) | (GetGValue(dcol) << 8) | GetBValue(dcol);
                        DWORD o = blend(s, d);
                        px->Write(x, y, px->FromColor(RGB((o >> 16) & 0xFF, (o >> 8) & 0xFF, o & 0xFF)));
                    }
                }
        }
        dst->Damaged(area);
        return TRUE;
    }
    if (QPainter *p = dst->VectorPainter()) {
        QImage img(std::abs(sdw), std::abs(sdh), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                DWORD s = spx->Read(sdx + x, sdy + y);
                if (!perPixel) s |= 0xFF000000;
                img.setPixel(x, y, s);
            }
        p->save();
        if (auto c = dst->DeviceClip()) p->setClipRegion(c->translated(dst->org.x, dst->org.y));
        p->setOpacity(sca / 255.0);
        p->drawImage(QRect(dx + dst->org.x, dy + dst->org.y, dw, dh), img);
        p->restore();
    }
    return TRUE;
}

BOOL TransparentBlt(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws, int hs,
                    UINT crTransparent)
{
    DcRef dst, src;
    GetDcPair(hdcDest, hdcSrc, dst, src);
    if (!dst || !src || wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0) return FALSE;
    PixelBuffer *spx = src->Pixels();
    PixelBuffer *px = dst->Pixels();
    if (!spx) return FALSE;
    int sdx, sdy, sdw, sdh, dx, dy, dw, dh;
    DeviceRect(*src, xs, ys, ws, hs, sdx, sdy, sdw, sdh);
    DeviceRect(*dst, xd, yd, wd, hd, dx, dy, dw, dh);
    if (!px) return StretchBlt(hdcDest, xd, yd, wd, hd, hdcSrc, xs, ys, ws, hs, SRCCOPY);
    SourceView view = MakeSourceView(*dst, *src, *spx);
    // The colour is converted once to the source's own format, so the loop can compare stored
    // values.
    DWORD key = spx->FromColor(crTransparent & 0xFFFFFF);
    QRect full(QPoint(std::min(dx, dx + dw), std::min(dy, dy + dh)), QSize(std::abs(dw), std::abs(dh)));
    full.translate(dst->org.x, dst->org.y);
    QRegion clip = dst->TargetClip();
    QRect area = full.intersected(clip.boundingRect());
    if (area.isEmpty()) return TRUE;
    std::vector<int> xm = StretchMap(dw, sdx + src->org.x, sdw, area.left() - full.left(), area.width());
    std::vector<int> ym = StretchMap(dh, sdy + src->org.y, sdh, area.top() - full.top(), area.height());
    for (const QRect &cr : clip) {
        QRect r = cr.intersected(area);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                int qx = xm[(size_t)(x - area.left())], qy = ym[(size_t)(y - area.top())];
                if (qx < 0 || qy < 0 || qx >= spx->width || qy >= spx->height) continue;
                // Tested on the nearest source pixel itself. Smoothed pixels would mix the key
                // with its neighbours and no longer match it.
                if (spx->Read(qx, qy) == key) continue;
                px->Write(x, y, view.Get(qx, qy));
            }
    }
    dst->Damaged(area);
    return TRUE;
}

// ---- DIBs straight to a device ---------------------------------------------------------------

// One axis of a DIB drawn from numbers that may come from outside (a
// metafile's): the source span from s over sn (negative: mirrored) onto the
// destination span from d over dn, worked out in 64 bits. Keeps the part of
// the source on the bitmap (0 .. limit) and the part of the destination it
// lands on, so that what follows works with numbers of the bitmap's size;
// false when nothing of the source is on the bitmap.
static bool ClipDibAxis(int64_t &s, int64_t &sn, int64_t &d, int64_t &dn, int64_t limit)
{
    // Put in order first, since a mirrored span has its start above its end.
    const int64_t lo = std::min(s, s + sn), hi = std::max(s, s + sn);
    if (sn == 0) return s >= 0 && s < limit;
    const int64_t keptLo = std::max<int64_t>(lo, 0), keptHi = std::min(hi, limit);
    if (keptLo >= keptHi) return false;
    // A span wholly on the bitmap is left exactly as given, without any rounding.
    if (keptLo == lo && keptHi == hi) return true;
    // Where source position p falls on the destination. For s = -10, sn = 20, d = 0, dn = 40 on a
    // bitmap of 100, source 0 lands at 20 and source 10 at 40, so the result is s = 0, sn = 10, d
    // = 20, dn = 20.
    auto landing = [&](int64_t p) { return d + (int64_t)std::llround((long double)(p - s) * dn / sn); };
    // A mirrored span starts at its upper end, which keeps sn negative and the picture mirrored.
    const int64_t from = sn > 0 ? keptLo : keptHi, to = sn > 0 ? keptHi : keptLo;
    const int64_t dFrom = landing(from), dTo = landing(to);
    s = from;
    sn = to - from;
    d = dFrom;
    dn = dTo - dFrom;
    return true;
}

// Holds a 64-bit value at the limits of int, where a plain cast could turn a large position into
// one of the opposite sign.
static int SaturatedInt(int64_t v) { return (int)std::clamp<int64_t>(v, INT_MIN, INT_MAX); }

int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const VOID *bits,
                  const BITMAPINFO *bmi, UINT usage, DWORD rop)
{
    auto dc = GetDc(hdc);
    if (!dc || !bmi) return 0;
    DibInfo info;
    if (!ParseDibHeader(reinterpret_cast<const BYTE *>(bmi), size_t(1) << 20, usage, info, dc.get())) return 0;
    PixelBuffer native;
    // DIB coordinates start at the bottom-left of a bottom-up DIB.
    int64_t sx = xs, sw = ws, sy = info.topDown ? (int64_t)ys : (int64_t)info.height - ys - hs, sh = hs;
    // For a bottom-up DIB the source start was turned round to count from the top: with a height
    // of 100, ys = 0 and hs = 30 it is row 70, the first of the bottom 30 rows.
    int64_t dx = xd, dw = wd, dy = yd, dh = hd;
    if (RopUsesSource(rop)) {
        // Bits are required only if the operation reads them; a pattern fill works with the header
        // alone.
        if (!bits) return 0;
        if (!DecodeDibBits(info, static_cast<const BYTE *>(bits), info.imageBytes, native)) return 0;
        // Nothing of the source on the bitmap: nothing to draw.
        if (!ClipDibAxis(sx, sw, dx, dw, native.width) || !ClipDibAxis(sy, sh, dy, dh, native.height))
            return std::abs(hs);
    }
    if (dc->rec) {
        QPointF a = dc->ToDevice((double)dx, (double)dy), b = dc->ToDevice((double)dx + dw, (double)dy + dh);
        // By now the source span has been cut to the bitmap and fits an int, but the destination
        // may still be out of range, so it is clamped.
        RecordBlt(*dc, EMR_STRETCHDIBITS, SaturatedInt(dx), SaturatedInt(dy), SaturatedInt(dw), SaturatedInt(dh),
                  RopUsesSource(rop) ? &native : nullptr,
                  RopUsesSource(rop) ? QRect((int)sx, (int)sy, (int)sw, (int)sh) : QRect(), 0, rop,
                  QRectF(a, b).normalized());
        return hs;
    }
    int ddx, ddy, ddw, ddh;
    DeviceRect(*dc, (double)dx, (double)dy, (double)dw, (double)dh, ddx, ddy, ddw, ddh);
    if (!RopUsesSource(rop)) {
        BltFromPixels(*dc, ddx, ddy, ddw, ddh, nullptr, 0, 0, 0, 0, rop);
        return hs;
    }
    SourceView view;
    // There is no source DC, so the view is put together by hand: the decoded bits as source, and
    // the target's pixels, or the bits themselves on a vector target, as the format to convert to.
    view.src = &native;
    view.dst = dc->Pixels() ? dc->Pixels() : &native;
    view.same = native.SameFormat(*view.dst);
    view.dstText = dc->st.textColor;
    view.dstBk = dc->st.bkColor;
    BltFromPixels(*dc, ddx, ddy, ddw, ddh, &view, (int)sx, (int)sy, (int)sw, (int)sh, rop);
    return std::abs(hs);
}

// Draws a DIB without scaling; the caller may pass it in bands of cLines scans beginning at
// startScan. Returns cLines when the input was valid, even if none of it was visible, and 0 on
// failure.
int SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT cLines,
                      const VOID *bits, const BITMAPINFO *bmi, UINT usage)
{
    auto dc = GetDc(hdc);
    if (!dc || !bmi || !bits) return 0;
    DibInfo info;
    if (!ParseDibHeader(reinterpret_cast<const BYTE *>(bmi), size_t(1) << 20, usage, info, dc.get())) return 0;
    // Checked while still unsigned: a huge value would turn negative in the casts to int below.
    if (w > (DWORD)kMaxDimension || h > (DWORD)kMaxDimension) return 0;
    PixelBuffer native;
    bool rle = info.compression == BI_RLE8 || info.compression == BI_RLE4;
    // A band of uncompressed scans has a known size. Run-length data is decoded as a whole from
    // its first scan, so the band arguments are not used for it.
    size_t bitsSize = rle ? info.imageBytes : DibStride(info.width, info.bpp) * cLines;
    if (!DecodeDibBits(info, static_cast<const BYTE *>(bits), bitsSize, native, rle ? 0 : (int)startScan,
                       rle ? -1 : (int)cLines))
        return 0;
    // Worked out in 64 bits: a source off the bitmap draws nothing, and one
    // on it has numbers of the bitmap's size.
    const int64_t sy64 = info.topDown ? (int64_t)ys : (int64_t)info.height - ys - (int64_t)h;
    if ((int64_t)xs >= info.width || (int64_t)xs + w <= 0 || sy64 >= std::abs((int64_t)info.height) || sy64 + h <= 0)
        return (int)cLines;
    // Counted from the top: in a bottom-up DIB of height 100, ys = 10 with h = 20 gives row 70.
    // The check above has shown that the value fits an int.
    int sy = (int)sy64;
    if (dc->rec) {
        QPoint a = dc->ToDevicePt(xd, yd);
        RecordBlt(*dc, EMR_SETDIBITSTODEVICE, xd, yd, (int)w, (int)h, &native, QRect(xs, sy, (int)w, (int)h), 0, SRCCOPY,
                  QRectF(a, QSizeF(w, h)));
        return (int)cLines;
    }
    // No scaling: device pixels at the mapped point.
    QPoint p = dc->ToDevicePt(xd, yd);
    SourceView view;
    view.src = &native;
    view.dst = dc->Pixels() ? dc->Pixels() : &native;
    view.same = native.SameFormat(*view.dst);
    // Source and destination sizes are the same, so BltFromPixels takes its unscaled path and
    // leaves alone whatever the bitmap does not cover.
    BltFromPixels(*dc, p.x(), p.y(), (int)w, (int)h, &view, xs, sy, (int)w, (int)h, SRCCOPY);
    return (int)cLines;
}
