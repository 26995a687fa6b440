// Pixel stores and the raster operations computed on their raw pixel values.
#include "GdiInternal.h"

#include <QPainter>

#include <algorithm>
#include <climits>

namespace VnGdi {

bool IsDcBrush(HGDIOBJ h);

// Rounds a row of pixels up to whole 32-bit words and returns its size in bytes. Five pixels at 24
// bpp are 120 bits, which round up to 4 words, so 16 bytes. Refused arguments give 0, and so does
// a width of 0, so a caller can't tell the two apart by the result.
size_t DibStride(LONG width, int bpp)
{
    if (width < 0 || width > kMaxDimension || bpp <= 0 || bpp > 32) return 0;
    // Multiplied in 64 bits so the bit count can't overflow before it is rounded.
    uint64_t bitsPerRow = (uint64_t)width * (uint64_t)bpp;
    return (size_t)(((bitsPerRow + 31) / 32) * 4);
}

// Sets the geometry and a zeroed store. rowAlign is in bytes: three pixels at 24 bpp are 72 bits,
// giving a stride of 10 with rowAlign 2 and 12 with rowAlign 4. The size checks come first and
// leave the buffer untouched when they fail. If the allocation fails, the new geometry is already
// in place, so the buffer must not be used after a false result.
bool PixelBuffer::Allocate(int w, int h, int b, bool bottom, int rowAlign)
{
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension || (int64_t)w * h > kMaxPixels) return false;
    uint64_t rowBits = (uint64_t)w * (uint64_t)b;
    uint64_t alignBits = (uint64_t)rowAlign * 8;
    uint64_t s = ((rowBits + alignBits - 1) / alignBits) * rowAlign;
    width = w;
    height = h;
    bpp = b;
    stride = (int)s;
    bottomUp = bottom;
    try {
        store.Zeroed((size_t)s * (size_t)h);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Taken after Zeroed, because the pointer has to refer to the storage just made.
    bits = store.data();
    return true;
}

// Tells whether a raw value means the same colour in both buffers, so that SourceView::Get and
// MakePattern can pass values through unconverted. Palettes decide up to 8 bpp, channel masks
// above that. A monochrome DDB never matches an ordinary 1 bpp bitmap, since its bits stand for
// the DC's text and background colours.
bool PixelBuffer::SameFormat(const PixelBuffer &o) const
{
    if (bpp != o.bpp || monoDDB != o.monoDDB) return false;
    if (bpp <= 8) {
        if (colors.size() != o.colors.size()) return false;
        // Three bytes are compared: blue, green and red. The reserved fourth byte of an RGBQUAD
        // has no say in the colour.
        for (size_t i = 0; i < colors.size(); ++i)
            if (std::memcmp(&colors[i], &o.colors[i], 3) != 0) return false;
        return true;
    }
    return std::memcmp(masks, o.masks, sizeof masks) == 0;
}

// Returns the raw pixel value, not a colour; ToColor does that step. Coordinates aren't checked
// here, so callers clip first.
DWORD PixelBuffer::Read(int x, int y) const
{
    const BYTE *r = Row(y);
    switch (bpp) {
    // The value is copied by bytes, so the row needs no particular alignment. readMask drops the
    // bits that must not reach raster operations or comparisons.
    case 32: { DWORD v; std::memcpy(&v, r + x * 4, 4); return v & readMask; }
    case 24: return r[x * 3] | (r[x * 3 + 1] << 8) | (r[x * 3 + 2] << 16);
    case 16: return r[x * 2] | (r[x * 2 + 1] << 8);
    case 8: return r[x];
    // The even pixel sits in the high half of the byte: x = 2 is the high nibble of byte 1, x = 3
    // the low one.
    case 4: return (r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    // The leftmost pixel is the top bit. For x = 10 that is byte 1, shifted right by 5.
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    default: return 0;
    }
}

// Counterpart of Read: takes a raw value in the buffer's own format and does no bounds check.
// Below 8 bpp the byte is read, changed and stored again, so that the neighbouring pixels sharing
// it survive.
void PixelBuffer::Write(int x, int y, DWORD v)
{
    BYTE *r = Row(y);
    switch (bpp) {
    // alphaOr forces its bits on in every stored pixel, whatever the raster operation left there.
    case 32: v |= alphaOr; std::memcpy(r + x * 4, &v, 4); break;
    case 24: r[x * 3] = BYTE(v); r[x * 3 + 1] = BYTE(v >> 8); r[x * 3 + 2] = BYTE(v >> 16); break;
    case 16: r[x * 2] = BYTE(v); r[x * 2 + 1] = BYTE(v >> 8); break;
    case 8: r[x] = BYTE(v); break;
    case 4: {
        int sh = (x & 1) ? 0 : 4;
        r[x >> 1] = BYTE((r[x >> 1] & ~(0xF << sh)) | ((v & 0xF) << sh));
        break;
    }
    case 1: {
        int sh = 7 - (x & 7);
        r[x >> 3] = BYTE((r[x >> 3] & ~(1 << sh)) | ((v & 1) << sh));
        break;
    }
    default: break;
    }
}

static int MaskShift(DWORD m)
{
    int s = 0;
    // Without this test a zero mask would keep the loop below running forever.
    if (!m) return 0;
    while (!(m & 1)) { m >>= 1; ++s; }
    return s;
}

// Counts the unbroken run of ones from the lowest set bit; 0x07E0 gives 6. A mask with a gap
// counts up to the gap.
static int MaskBits(DWORD m)
{
    int n = 0;
    m >>= MaskShift(m);
    while (m & 1) { m >>= 1; ++n; }
    return n;
}

// Scales an 8-bit channel to the width of the mask and moves it into place. With 0x7C00, five bits
// wide, 255 becomes 31 and lands as 0x7C00. A channel wider than 8 bits is filled from the top,
// with zeros below.
static DWORD PutChannel(BYTE v, DWORD mask)
{
    int bits = MaskBits(mask);
    if (!bits) return 0;
    DWORD c = bits >= 8 ? (DWORD)v << (bits - 8) : (DWORD)v >> (8 - bits);
    return (c << MaskShift(mask)) & mask;
}

// Reverse of PutChannel. Narrow channels are shifted up with zeros below, so a full five-bit 31
// comes back as 248. Converting that again gives 31, so the round trip keeps the pixel value.
static BYTE GetChannel(DWORD v, DWORD mask)
{
    int bits = MaskBits(mask);
    if (!bits) return 0;
    DWORD c = (v & mask) >> MaskShift(mask);
    if (bits >= 8) return BYTE(c >> (bits - 8));
    return BYTE(c << (8 - bits));
}

// Converts a colour to the buffer's raw pixel value. The byte order changes on the way: a COLORREF
// has red in its low byte, while a default 24 or 32 bpp pixel has blue there, so RGB(1, 2, 3)
// becomes 0x010203. Masks count at 16 and 32 bpp when the first one is nonzero.
DWORD PixelBuffer::FromColor(COLORREF c) const
{
    BYTE r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (bpp == 32 || bpp == 24) {
        if (bpp == 32 && masks[0]) return PutChannel(r, masks[0]) | PutChannel(g, masks[1]) | PutChannel(b, masks[2]);
        return ((DWORD)r << 16) | ((DWORD)g << 8) | b;
    }
    if (bpp == 16) {
        if (masks[0]) return PutChannel(r, masks[0]) | PutChannel(g, masks[1]) | PutChannel(b, masks[2]);
        // The default 16-bit layout is 5-5-5: RGB(255, 128, 0) gives 31, 16 and 0, which is
        // 0x7E00.
        return ((DWORD)(r >> 3) << 10) | ((DWORD)(g >> 3) << 5) | (b >> 3);
    }
    // Palette: the nearest entry.
    if (colors.empty()) return 0;
    // Squared distance over the three channels, at most 195075, which fits an int. The strict
    // comparison keeps the lowest index when two entries are equally near, and an exact match ends
    // the search.
    DWORD best = 0;
    int bestD = INT_MAX;
    for (size_t i = 0; i < colors.size(); ++i) {
        int dr = colors[i].rgbRed - r, dg = colors[i].rgbGreen - g, db = colors[i].rgbBlue - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = (DWORD)i;
            if (!d) break;
        }
    }
    return best;
}

// Mirrors the format choices of FromColor, so both have to change together. A palette index past
// the end of the table gives black.
COLORREF PixelBuffer::ToColor(DWORD v) const
{
    if (bpp == 32 || bpp == 24) {
        if (bpp == 32 && masks[0]) return RGB(GetChannel(v, masks[0]), GetChannel(v, masks[1]), GetChannel(v, masks[2]));
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    if (bpp == 16) {
        if (masks[0]) return RGB(GetChannel(v, masks[0]), GetChannel(v, masks[1]), GetChannel(v, masks[2]));
        return RGB(GetChannel(v, 0x7C00), GetChannel(v, 0x03E0), GetChannel(v, 0x001F));
    }
    if (v < colors.size()) return RGB(colors[v].rgbRed, colors[v].rgbGreen, colors[v].rgbBlue);
    return 0;
}

// ---- raster operations --------------------------------------------------------------------
// Bit i of the operation's index byte is the result for pattern, source and
// destination bits (P << 2 | S << 1 | D) equal to i.
DWORD Rop3(DWORD rop, DWORD p, DWORD s, DWORD d)
{
    // The index byte is bits 16 to 23 of the operation code. The listed cases are shortcuts with
    // the same result as the loop below. The inverting ones also set bits above the pixel's depth,
    // so callers working at smaller depths mask the result.
    BYTE code = BYTE(rop >> 16);
    switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFF;
    case 0xCC: return s;
    case 0x33: return ~s;
    case 0xF0: return p;
    case 0x0F: return ~p;
    case 0xAA: return d;
    case 0x55: return ~d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d;
    case 0x11: return ~(s | d);
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0xFB: return p | ~s | d;
    case 0x5A: return p ^ d;
    case 0x22: return ~s & d;
    case 0xA0: return p & d;
    // The source chooses bit by bit: 1 keeps the destination, 0 takes the pattern. The next case
    // chooses the other way round, pattern for 1 and destination for 0.
    case 0xB8: return ((p ^ d) & s) ^ p;
    case 0xE2: return ((p ^ d) & s) ^ d;
    case 0x99: return ~(s ^ d);
    case 0xA5: return ~(p ^ d);
    default: break;
    }
    DWORD r = 0;
    // Each set bit of the code adds the positions where pattern, source and destination match its
    // number, for all 32 bits at once. Code 0x96 has bits 1, 2, 4 and 7 set, the combinations with
    // an odd number of ones, so it yields p ^ s ^ d.
    for (int i = 0; i < 8; ++i) {
        if (!(code & (1 << i))) continue;
        DWORD t = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= t;
    }
    return r;
}

// The two-operand form for pens and shapes. As with Rop3, inversions fill all 32 bits and the
// caller masks them. An unknown mode behaves like R2_COPYPEN.
DWORD Rop2(int rop2, DWORD p, DWORD d)
{
    switch (rop2) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d);
    case R2_MASKNOTPEN: return ~p & d;
    case R2_NOTCOPYPEN: return ~p;
    case R2_MASKPENNOT: return p & ~d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return p ^ d;
    case R2_NOTMASKPEN: return ~(p & d);
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return ~p | d;
    case R2_COPYPEN: return p;
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return 0xFFFFFFFF;
    default: return p;
    }
}

// Compares the results for source 1 with those for source 0; if they agree, the source has no
// influence. 0xCC gives 0x33 against 0, so it needs a source; 0x5A gives 0x12 on both sides, so it
// doesn't.
bool RopUsesSource(DWORD rop)
{
    BYTE c = BYTE(rop >> 16);
    return ((c >> 2) & 0x33) != (c & 0x33);
}

// The pattern is the top bit of the index, so the two halves of the byte are compared: 0x5A
// differs (5 and A), 0xCC doesn't.
bool RopUsesPattern(DWORD rop)
{
    BYTE c = BYTE(rop >> 16);
    return ((c >> 4) & 0x0F) != (c & 0x0F);
}

// ---- sources ----------------------------------------------------------------------------------
DWORD SourceView::Get(int x, int y) const
{
    DWORD v = src->Read(x, y);
    // Comes first because equal formats need no trip through a colour, which could lose precision
    // or pick another palette entry.
    if (same) return v;
    if (src->monoDDB && src->bpp == 1) return monoLut[v & 1];
    COLORREF c = src->ToColor(v);
    // Colour into monochrome: a pixel exactly equal to the source DC's background becomes 1, every
    // other colour 0. There is no nearest match here.
    if (dst->monoDDB && dst->bpp == 1) return c == srcBk ? 1 : 0;
    return dst->FromColor(c);
}

// Gathers what Get needs, once per blit. The view holds plain pointers to both pixel stores, so it
// must not outlive them. A target DC without pixels leaves dst null, and Get must not be called on
// such a view.
SourceView MakeSourceView(Dc &dst, Dc &src, const PixelBuffer &srcPx)
{
    SourceView v;
    v.src = &srcPx;
    v.dst = dst.Pixels();
    v.srcBk = ResolveColor(src, src.st.bkColor);
    v.dstText = ResolveColor(dst, dst.st.textColor);
    v.dstBk = ResolveColor(dst, dst.st.bkColor);
    v.same = v.dst && srcPx.SameFormat(*v.dst);
    if (v.dst && srcPx.monoDDB) {
        // Monochrome into colour: 0 bits take the text colour, 1 bits the background.
        if (v.dst->monoDDB) {
            v.monoLut[0] = 0;
            v.monoLut[1] = 1;
        } else {
            // Converted once here, since FromColor may search a whole palette and would otherwise
            // run for each pixel.
            v.monoLut[0] = v.dst->FromColor(v.dstText);
            v.monoLut[1] = v.dst->FromColor(v.dstBk);
        }
    }
    return v;
}

// ---- patterns -----------------------------------------------------------------------------------
static const BYTE kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0xFF},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// Tests one bit of the 8 by 8 hatch cell, the leftmost pixel being the top bit. The & 7 also wraps
// negative coordinates properly: -1 lands on 7. An unknown hatch has no bits set.
bool HatchBit(int hatch, int x, int y)
{
    if (hatch < 0 || hatch > 5) return false;
    return (kHatch[hatch][y & 7] >> (7 - (x & 7))) & 1;
}

// Prepares a brush for RasterBlt as one value or as a tile of raw pixels in the destination's
// format, so the loops need no colour conversion. False means there is nothing to paint with: no
// brush, a null brush, a missing pattern or an unknown style. Without destination pixels the
// values are 0.
bool MakePattern(Dc &dc, const Brush *brush, PatternSource &out, bool)
{
    if (!brush || brush->style == BS_NULL) return false;
    PixelBuffer *dst = dc.Pixels();
    auto toPixel = [&](COLORREF c) -> DWORD { return dst ? dst->FromColor(ResolveColor(dc, c)) : 0; };
    // The brush origin goes through the DC's base transform and then gets the DC's offset, which
    // places the tile in the target's own pixel coordinates.
    QPointF o = dc.base.map(QPointF(dc.st.brushOrg.x, dc.st.brushOrg.y));
    out.orgX = DeviceInt(std::floor(o.x())) + dc.org.x;
    out.orgY = DeviceInt(std::floor(o.y())) + dc.org.y;
    COLORREF color = brush->color;
    // The stock DC brush takes its colour from the DC, but only while it is the brush selected
    // there; another brush passed in keeps its own colour.
    if (dc.st.hBrush && IsDcBrush(dc.st.hBrush) && brush == dc.st.brush.get()) color = dc.st.dcBrushColor;
    switch (brush->style) {
    case BS_SOLID:
        out.solid = true;
        out.value = toPixel(color);
        return true;
    case BS_HATCHED: {
        out.solid = false;
        out.tw = out.th = 8;
        out.tile.resize(64);
        DWORD fg = toPixel(color), bg = toPixel(dc.st.bkColor);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) out.tile[y * 8 + x] = HatchBit((int)brush->hatch, x, y) ? fg : bg;
        return true;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
        const PixelBuffer *pat = brush->pattern.get();
        if (!pat || pat->width <= 0 || pat->height <= 0) return false;
        out.solid = false;
        out.tw = pat->width;
        out.th = pat->height;
        out.tile.resize((size_t)out.tw * out.th);
        DWORD fg = toPixel(dc.st.textColor), bg = toPixel(dc.st.bkColor);
        for (int y = 0; y < out.th; ++y)
            for (int x = 0; x < out.tw; ++x) {
                DWORD v = pat->Read(x, y);
                // As in MakeSourceView, 1 bits of a monochrome bitmap take the background colour
                // and 0 bits the text colour.
                if (pat->monoDDB) out.tile[(size_t)y * out.tw + x] = v ? bg : fg;
                else if (dst && pat->SameFormat(*dst)) out.tile[(size_t)y * out.tw + x] = v;
                else out.tile[(size_t)y * out.tw + x] = dst ? dst->FromColor(pat->ToColor(v)) : 0;
            }
        return true;
    }
    default: return false;
    }
}

// ---- blits -------------------------------------------------------------------------------------
namespace {
// Rows of 32-bit pixels: the operation applied with a function the compiler can inline.
template <typename Op>
void Rows32(PixelBuffer &dst, const QRect &r, const QRect &area, const BltSource &src, const PatternSource *pat,
            bool useS, Op op)
{
    // A null source pointer makes every source value 0, for operations that ignore the source.
    const PixelBuffer *sp = useS ? src.view->src : nullptr;
    const DWORD sMask = sp ? sp->readMask : 0;
    const DWORD orBits = dst.alphaOr;
    // QRect's bottom and right are inclusive, hence the <= in both loops.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        DWORD *d = reinterpret_cast<DWORD *>(dst.Row(y));
        const DWORD *srow = nullptr;
        if (sp) {
            int sy = src.yMap ? (*src.yMap)[y - area.top()] : src.sy + (y - area.top());
            srow = reinterpret_cast<const DWORD *>(sp->Row(sy));
        }
        for (int x = r.left(); x <= r.right(); ++x) {
            DWORD s = 0;
            if (srow) {
                // Maps and offsets count from the unclipped area, not from the clipped rectangle.
                // With area starting at 100 and a clip at 130, the first index is 30, so clipping
                // never shifts a stretched picture.
                int sx = src.xMap ? (*src.xMap)[x - area.left()] : src.sx + (x - area.left());
                s = srow[sx] & sMask;
            }
            DWORD p = pat ? pat->At(x, y) : 0;
            d[x] = op(p, s, d[x]) | orBits;
        }
    }
}

template <typename Op> void Dispatch32(PixelBuffer &dst, const QRect &r, const QRect &area, const BltSource &src,
                                       const PatternSource *pat, bool useS, Op op)
{
    // A solid pattern is passed as a constant: no tile lookups in the loop.
    if (pat && pat->solid) {
        const DWORD pv = pat->value;
        Rows32(dst, r, area, src, nullptr, useS, [&](DWORD, DWORD s, DWORD d) { return op(pv, s, d); });
    } else {
        Rows32(dst, r, area, src, pat, useS, op);
    }
}
}  // namespace

// Applies a ternary operation to area within clip. Direct loops serve plain 32-bit targets;
// everything else goes pixel by pixel through Read, SourceView::Get and Write. Coordinates aren't
// checked against dst, so the clip has to lie inside it. The source and pattern are consulted only
// if the operation depends on them.
void RasterBlt(PixelBuffer &dst, const QRegion &clip, const QRect &area, const BltSource &src,
               const PatternSource *pat, DWORD rop)
{
    const DWORD mask = dst.PixelMask();
    const bool useS = RopUsesSource(rop) && src.view;
    const bool useP = RopUsesPattern(rop) && pat;
    const BYTE code = BYTE(rop >> 16);
    // 32-bit targets whose source, if any, is 32-bit in the same layout: straight loops.
    const bool fast32 = dst.bpp == 32 && !dst.masks[0] &&
                        (!useS || (src.view->same && src.view->src->bpp == 32 && !src.view->src->masks[0]));
    // The rectangles of a QRegion don't overlap, so each pixel is processed once. An XOR or
    // inversion would undo itself on a second visit.
    for (const QRect &cr : clip) {
        QRect r = cr.intersected(area);
        if (r.isEmpty()) continue;
        if (fast32) {
            const PatternSource *pp = useP ? pat : nullptr;
            // Whole rows can be copied when columns aren't stretched, no bits need forcing on and
            // none need masking off. Row stretching through yMap is still fine. A plain copy
            // expects src.view to be set.
            if (code == 0xCC && !src.xMap && dst.alphaOr == 0 && src.view->src->readMask == 0xFFFFFFFF) {
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    int sy = src.yMap ? (*src.yMap)[y - area.top()] : src.sy + (y - area.top());
                    int sx = src.sx + (r.left() - area.left());
                    // memmove copes with overlapping ranges within a row, which occur when a
                    // bitmap is blitted onto itself.
                    std::memmove(dst.Row(y) + r.left() * 4, src.view->src->Row(sy) + sx * 4, (size_t)r.width() * 4);
                }
                continue;
            }
            // Each frequent operation gets its own lambda and thus its own compiled loop; the rest
            // pay for a Rop3 call per pixel.
            switch (code) {
            case 0xCC: Dispatch32(dst, r, area, src, pp, useS, [](DWORD, DWORD s, DWORD) { return s; }); break;
            case 0xF0: Dispatch32(dst, r, area, src, pp, useS, [](DWORD p, DWORD, DWORD) { return p; }); break;
            case 0x66: Dispatch32(dst, r, area, src, pp, useS, [](DWORD, DWORD s, DWORD d) { return s ^ d; }); break;
            case 0x88: Dispatch32(dst, r, area, src, pp, useS, [](DWORD, DWORD s, DWORD d) { return s & d; }); break;
            case 0xEE: Dispatch32(dst, r, area, src, pp, useS, [](DWORD, DWORD s, DWORD d) { return s | d; }); break;
            case 0x55: Dispatch32(dst, r, area, src, pp, useS, [](DWORD, DWORD, DWORD d) { return ~d; }); break;
            case 0x5A: Dispatch32(dst, r, area, src, pp, useS, [](DWORD p, DWORD, DWORD d) { return p ^ d; }); break;
            case 0x22: Dispatch32(dst, r, area, src, pp, useS, [](DWORD, DWORD s, DWORD d) { return ~s & d; }); break;
            case 0x33: Dispatch32(dst, r, area, src, pp, useS, [](DWORD, DWORD s, DWORD) { return ~s; }); break;
            case 0x00: Dispatch32(dst, r, area, src, pp, useS, [](DWORD, DWORD, DWORD) { return 0u; }); break;
            case 0xFF: Dispatch32(dst, r, area, src, pp, useS, [](DWORD, DWORD, DWORD) { return 0xFFFFFFFFu; }); break;
            default: Dispatch32(dst, r, area, src, pp, useS, [rop](DWORD p, DWORD s, DWORD d) { return Rop3(rop, p, s, d); }); break;
            }
            continue;
        }
        for (int y = r.top(); y <= r.bottom(); ++y) {
            int sy = src.yMap ? (*src.yMap)[y - area.top()] : src.sy + (y - area.top());
            for (int x = r.left(); x <= r.right(); ++x) {
                DWORD s = 0, p = 0;
                if (useS) {
                    int sx = src.xMap ? (*src.xMap)[x - area.left()] : src.sx + (x - area.left());
                    s = src.view->Get(sx, sy);
                }
                if (useP) p = pat->At(x, y);
                DWORD d = dst.Read(x, y);
                // Cuts off the bits that an inverting operation sets above the pixel's depth.
                dst.Write(x, y, Rop3(rop, p, s, d) & mask);
            }
        }
    }
}

// Puts a shape drawn in a 32-bit image onto the destination at the given point, through a binary
// raster operation. Pixels with zero alpha leave the destination alone, and parts outside it are
// skipped. Colours with partial alpha are taken as premultiplied.
void CompositeShape(PixelBuffer &dst, const QImage &shape, const QPoint &at, int rop2, bool blendEdges)
{
    const DWORD mask = dst.PixelMask();
    const QRect bounds(0, 0, dst.width, dst.height);
    if (dst.bpp == 32 && !dst.masks[0] && !blendEdges) {
        // Opaque shapes on 32 bits: the drawn colour is the pixel.
        QRect r = QRect(at, shape.size()).intersected(bounds);
        for (int ty = r.top(); ty <= r.bottom(); ++ty) {
            const QRgb *line = reinterpret_cast<const QRgb *>(shape.constScanLine(ty - at.y()));
            DWORD *d = reinterpret_cast<DWORD *>(dst.Row(ty));
            for (int tx = r.left(); tx <= r.right(); ++tx) {
                QRgb c = line[tx - at.x()];
                if (!qAlpha(c)) continue;
                DWORD p = c & 0x00FFFFFF;
                // A plain copy needn't read the destination. Other modes read it through readMask,
                // as Read would.
                d[tx] = (rop2 == R2_COPYPEN ? p : Rop2(rop2, p, d[tx] & dst.readMask)) | dst.alphaOr;
            }
        }
        return;
    }
    // Remembers the last conversion, since neighbouring pixels often share a colour and a palette
    // search is slow. The starting value can't match a real colour, because RGB leaves the top
    // byte 0.
    DWORD lastColor = 0xFFFFFFFF, lastPixel = 0;
    for (int y = 0; y < shape.height(); ++y) {
        int ty = y + at.y();
        if (ty < 0 || ty >= dst.height) continue;
        const QRgb *line = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < shape.width(); ++x) {
            QRgb c = line[x];
            int a = qAlpha(c);
            if (!a) continue;
            int tx = x + at.x();
            if (!bounds.contains(tx, ty)) continue;
            COLORREF col;
            if (a == 255 || !blendEdges) {
                // Without blending, a partly covered pixel is drawn in its full colour, so the
                // premultiplication has to be undone.
                QRgb u = a == 255 ? c : qUnpremultiply(c);
                col = RGB(qRed(u), qGreen(u), qBlue(u));
            } else {
                // Anti-aliased glyph edges blend with what is there.
                COLORREF under = dst.ToColor(dst.Read(tx, ty));
                // The shape's channel already includes its alpha, so just the background is
                // scaled. Black at alpha 128 over 255 gives 0 + 255 * 127 / 255 = 127. The limit
                // of 255 below stops a sum from wrapping around when it is cut to a byte.
                int r = qRed(c) + GetRValue(under) * (255 - a) / 255;
                int g = qGreen(c) + GetGValue(under) * (255 - a) / 255;
                int b = qBlue(c) + GetBValue(under) * (255 - a) / 255;
                col = RGB(std::min(r, 255), std::min(g, 255), std::min(b, 255));
            }
            DWORD p;
            if (col == lastColor) p = lastPixel;
            else {
                p = dst.FromColor(col);
                lastColor = col;
                lastPixel = p;
            }
            if (rop2 == R2_COPYPEN) dst.Write(tx, ty, p);
            else dst.Write(tx, ty, Rop2(rop2, p, dst.Read(tx, ty)) & mask);
        }
    }
}

}  // namespace VnGdi
