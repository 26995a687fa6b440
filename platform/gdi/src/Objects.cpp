// Pens, brushes, fonts and palettes.
#include "GdiInternal.h"

#include <algorithm>
#include <climits>

using namespace VnGdi;

namespace VnGdi {
// Creates pens, brushes and palettes, and answers palette and nearest-colour queries. The creators
// check or normalise their input, fill a shared object and register it with AddHandle, which gives
// the caller the handle. Pattern brushes hold their own pixels. A selected palette is kept in the
// DC state as handle and object, and selecting or realizing one is also passed to the DC's
// recorder. Realizing maps no colours, as the display is treated as true colour.
bool ReadPackedDib(const BYTE *data, size_t size, UINT usage, PixelBuffer &px32, const Dc *dcForPal);
}

// Never rejects its input: an unknown style becomes solid and a negative width loses its sign, so
// -3 gives 3. The colour is stored in the brush as well, which lets plain and extended pens be
// read the same way.
HPEN CreatePen(int style, int width, COLORREF color)
{
    if (style < 0 || style > PS_INSIDEFRAME) style = PS_SOLID;
    auto p = std::make_shared<Pen>();
    p->style = (DWORD)style;
    // A width from a file may be any value; the most negative has no positive twin.
    p->width = width >= 0 ? width : width == INT_MIN ? INT_MAX : -width;
    p->color = color;
    p->brush = LOGBRUSH{BS_SOLID, color, 0};
    return (HPEN)AddHandle(p);
}

HPEN CreatePenIndirect(const LOGPEN *lp)
{
    if (!lp) return nullptr;
    // The width is a point, of which x is used and y ignored.
    return CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH *lb, DWORD cStyle, const DWORD *pstyle)
{
    if (!lb) {
        SetBadParam();
        return nullptr;
    }
    bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    DWORD kind = style & PS_STYLE_MASK;
    // Cosmetic pens are one pixel wide and solid-coloured; user styles need their entries.
    if (!geometric && (width != 1 || lb->lbStyle != BS_SOLID)) {
        SetBadParam();
        return nullptr;
    }
    // A user style needs 1 to 16 entries and a pointer to them; for the other styles a count other
    // than 0 is an error.
    if (kind == PS_USERSTYLE ? (cStyle == 0 || cStyle > 16 || !pstyle) : cStyle != 0) {
        SetBadParam();
        return nullptr;
    }
    // The alternate style exists for cosmetic pens alone.
    if (geometric && kind == PS_ALTERNATE) {
        SetBadParam();
        return nullptr;
    }
    auto p = std::make_shared<Pen>();
    p->ext = true;
    // The type picks the branch in CreationRecord, so without it this pen would be recorded as a
    // plain one, losing its user style.
    p->type = OBJ_EXTPEN;
    p->style = style;
    // The field is signed, so a width above INT_MAX is capped instead of turning negative.
    p->width = (int)std::min<DWORD>(width, INT_MAX);
    p->color = lb->lbColor;
    p->brush = *lb;
    if (kind == PS_USERSTYLE) p->userStyle.assign(pstyle, pstyle + cStyle);
    return (HPEN)AddHandle(p);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_shared<Brush>();
    b->style = BS_SOLID;
    b->color = color;
    return (HBRUSH)AddHandle(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetBadParam();
        return nullptr;
    }
    auto b = std::make_shared<Brush>();
    b->style = BS_HATCHED;
    b->color = color;
    b->hatch = (ULONG_PTR)hatch;
    return (HBRUSH)AddHandle(b);
}

HBRUSH CreatePatternBrush(HBITMAP hbm)
{
    auto bm = Get<Bitmap>(hbm, OBJ_BITMAP);
    if (!bm) {
        SetBadHandle();
        return nullptr;
    }
    auto b = std::make_shared<Brush>();
    b->style = BS_PATTERN;
    b->hatch = (ULONG_PTR)hbm;
    // The brush keeps its own copy: the bitmap may be deleted afterwards.
    auto copy = std::make_shared<PixelBuffer>(bm->px);
    copy->store.assign(bm->px.bits, bm->px.bits + (size_t)bm->px.stride * bm->px.height);
    copy->bits = copy->store.data();
    copy->alphaOr = 0;
    b->pattern = copy;
    return (HBRUSH)AddHandle(b);
}

// Copies the packed DIB into the brush, then decodes that copy into the pattern pixels. The caller
// must provide as many bytes as the header asks for, because no length is passed.
HBRUSH CreateDIBPatternBrushPt(const VOID *dib, UINT usage)
{
    if (!dib) {
        SetBadParam();
        return nullptr;
    }
    const BYTE *p = static_cast<const BYTE *>(dib);
    // The caller's DIB has no stated size: take what its header says it needs.
    DibInfo info;
    // The size given to the header parser in place of a real one: 2^28 bytes, or 256 MiB.
    constexpr size_t kTrust = size_t(1) << 28;
    if (!ParseDibHeader(p, kTrust, usage, info)) {
        SetBadParam();
        return nullptr;
    }
    size_t total = info.headerSize + info.colorBytes + info.imageBytes;
    auto b = std::make_shared<Brush>();
    b->style = BS_DIBPATTERNPT;
    b->dibUsage = usage;
    b->packedDib.assign(p, p + total);
    auto px = std::make_shared<PixelBuffer>();
    if (!ReadPackedDib(b->packedDib.data(), total, DIB_RGB_COLORS, *px, nullptr)) {
        SetBadParam();
        return nullptr;
    }
    b->pattern = px;
    return (HBRUSH)AddHandle(b);
}

// The meaning of lbHatch depends on the style: a hatch number, a bitmap handle or a pointer to a
// packed DIB. In the last case lbColor carries the colour usage rather than a colour.
HBRUSH CreateBrushIndirect(const LOGBRUSH *lb)
{
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    case BS_NULL: {
        auto b = std::make_shared<Brush>();
        b->style = BS_NULL;
        return (HBRUSH)AddHandle(b);
    }
    case BS_PATTERN: return CreatePatternBrush((HBITMAP)lb->lbHatch);
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt((const void *)lb->lbHatch, lb->lbColor);
    default: SetBadParam(); return nullptr;
    }
}

// Does no work beyond checking that the handle exists.
BOOL UnrealizeObject(HGDIOBJ h) { return LookupHandle(h) != nullptr; }

// ---- palettes -----------------------------------------------------------------------------
HPALETTE CreatePalette(const LOGPALETTE *lp)
{
    if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) {
        SetBadParam();
        return nullptr;
    }
    auto p = std::make_shared<Palette>();
    // The caller's structure must really be followed by palNumEntries entries, since that many are
    // read.
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return (HPALETTE)AddHandle(p);
}

HPALETTE CreateHalftonePalette(HDC)
{
    // The 6x6x6 colour cube with the twenty static colours' greys around it.
    auto p = std::make_shared<Palette>();
    // Six levels per channel in steps of 51 give 216 entries, with red, green and blue at index r
    // * 36 + g * 6 + b.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p->entries.push_back(PALETTEENTRY{BYTE(r * 51), BYTE(g * 51), BYTE(b * 51), 0});
    // Fills the remaining 40 places with greys. The divisor 39 makes the last one, i = 39, exactly
    // 255; i = 1 gives 6.
    for (int i = 0; p->entries.size() < 256; ++i) {
        BYTE v = BYTE(i * 255 / 39);
        p->entries.push_back(PALETTEENTRY{v, v, v, 0});
    }
    return (HPALETTE)AddHandle(p);
}

namespace VnGdi {
void RecordSelectPalette(Dc &dc, HPALETTE h, const ObjectPtr &obj);
void RecordSimple(Dc &dc, DWORD type, std::initializer_list<DWORD> values);
}

// Returns the previous palette's handle, or null with nothing changed if either handle is bad. The
// third argument is ignored.
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL)
{
    auto dc = GetDc(hdc);
    auto p = Get<Palette>(hPal, OBJ_PAL);
    if (!dc || !p) return nullptr;
    HPALETTE old = dc->st.hPal;
    dc->st.hPal = hPal;
    dc->st.pal = p;
    RecordSelectPalette(*dc, hPal, p);
    return old;
}

UINT RealizePalette(HDC hdc)
{
    auto dc = GetDc(hdc);
    if (!dc) return GDI_ERROR;
    RecordSimple(*dc, EMR_REALIZEPALETTE, {});
    return 0;  // a true-colour display maps nothing
}

// With a null out it returns the palette's size and ignores start and n. Otherwise the count is
// cut at the end: 10 entries from 250 in a palette of 256 copy 6.
UINT GetPaletteEntries(HPALETTE h, UINT start, UINT n, LPPALETTEENTRY out)
{
    auto p = Get<Palette>(h, OBJ_PAL);
    if (!p) return 0;
    UINT size = (UINT)p->entries.size();
    if (!out) return size;
    if (start >= size) return 0;
    UINT k = std::min(n, size - start);
    std::copy(p->entries.begin() + start, p->entries.begin() + start + k, out);
    return k;
}

// Stock palettes are refused, as they are shared. The range is cut at the end as in
// GetPaletteEntries.
UINT SetPaletteEntries(HPALETTE h, UINT start, UINT n, const PALETTEENTRY *in)
{
    auto p = Get<Palette>(h, OBJ_PAL);
    if (!p || !in || p->stock) return 0;
    UINT size = (UINT)p->entries.size();
    if (start >= size) return 0;
    UINT k = std::min(n, size - start);
    std::copy(in, in + k, p->entries.begin() + start);
    return k;
}

BOOL AnimatePalette(HPALETTE h, UINT start, UINT n, const PALETTEENTRY *in)
{
    auto p = Get<Palette>(h, OBJ_PAL);
    if (!p || !in) return FALSE;
    UINT size = (UINT)p->entries.size();
    for (UINT i = 0; i < n && start + i < size; ++i)
        if (p->entries[start + i].peFlags & PC_RESERVED) p->entries[start + i] = in[i];
    return TRUE;
}

// Accepts 1 to 1024 entries. Growing adds black entries at the end, and shrinking drops the last
// ones.
BOOL ResizePalette(HPALETTE h, UINT n)
{
    auto p = Get<Palette>(h, OBJ_PAL);
    if (!p || p->stock || n == 0 || n > 1024) return FALSE;
    p->entries.resize(n, PALETTEENTRY{0, 0, 0, 0});
    return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF c)
{
    auto p = Get<Palette>(h, OBJ_PAL);
    if (!p || p->entries.empty()) return CLR_INVALID;
    // A top byte of 1 marks a palette index in the low word, not a colour. An index past the end
    // falls back to 0.
    if ((c >> 24) == 0x01) return LOWORD(c) < p->entries.size() ? LOWORD(c) : 0;
    int best = INT_MAX;
    UINT idx = 0;
    for (UINT i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY &e = p->entries[i];
        int dr = e.peRed - GetRValue(c), dg = e.peGreen - GetGValue(c), db = e.peBlue - GetBValue(c);
        // Squared distance, at most 3 * 255 * 255 = 195075, so it fits an int. For RGB(200, 0, 0),
        // black is 40000 away and pure red 3025, so red wins. On a tie the strict comparison below
        // keeps the lower index.
        int d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            idx = i;
        }
    }
    return idx;
}

COLORREF GetNearestColor(HDC hdc, COLORREF c)
{
    auto dc = GetDc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF r = ResolveColor(*dc, c);
    // A top byte of 2 asks for the nearest entry of the selected palette. That answer is returned
    // at once, without regard to the bitmap's depth.
    if ((c >> 24) == 0x02 && dc->st.pal) {
        UINT i = GetNearestPaletteIndex(dc->st.hPal, c & 0xFFFFFF);
        // Also catches CLR_INVALID, the result when the stored handle no longer leads to a
        // palette.
        if (i < dc->st.pal->entries.size()) {
            const PALETTEENTRY &e = dc->st.pal->entries[i];
            return RGB(e.peRed, e.peGreen, e.peBlue);
        }
    }
    // A palette-based bitmap answers with its nearest colour; true colour keeps it.
    if (PixelBuffer *px = dc->Pixels())
        if (px->bpp <= 8) return px->ToColor(px->FromColor(r));
    return r;
}

// The result is 0 for a valid and an invalid DC alike, and out is left untouched.
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT n, LPPALETTEENTRY out)
{
    auto dc = GetDc(hdc);
    if (!dc) return 0;
    return 0;  // no system palette on a true-colour display
}

UINT GetSystemPaletteUse(HDC) { return SYSPAL_STATIC; }
UINT SetSystemPaletteUse(HDC, UINT) { return SYSPAL_ERROR; }
BOOL UpdateColors(HDC hdc) { return GetDc(hdc) != nullptr; }
