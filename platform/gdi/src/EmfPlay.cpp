// Enhanced metafiles: checking bits handed in, and playing records back
// through the drawing calls. Every field read is bounded by its record,
// every record by the data; records that cannot be used are skipped.
#include "GdiInternal.h"

#include <errhandlingapi.h>
#include <winerror.h>

#include <algorithm>
#include <cmath>

namespace VnGdi {


static bool Bad()
{
    SetLastError(ERROR_INVALID_DATA);
    return false;
}

// The whole file checked: header, then each record's size against what is left, up to EMR_EOF.
bool CheckEmf(const BYTE *p, size_t n, EmfHeader &h)
{
    if (!p || n < 88) return Bad();
    Reader r(p, n);
    if (r.U32() != EMR_HEADER) return Bad();
    h.headerSize = r.U32();
    h.bounds = r.Rect();
    h.frame = r.Rect();
    if (r.U32() != ENHMETA_SIGNATURE) return Bad();
    r.U32();  // version
    h.bytes = r.U32();
    h.records = r.U32();
    h.handles = r.U16();
    r.U16();
    h.nDescription = r.U32();
    h.offDescription = r.U32();
    h.nPalEntries = r.U32();
    h.device.cx = r.I32();
    h.device.cy = r.I32();
    h.mm.cx = r.I32();
    h.mm.cy = r.I32();
    if (h.headerSize < 88 || h.headerSize % 4 || h.headerSize > n) return Bad();
    if (h.bytes < h.headerSize || h.bytes > n) return Bad();
    if (h.nDescription && ((uint64_t)h.offDescription + 2ull * h.nDescription > h.bytes || h.offDescription < 88))
        return Bad();
    size_t pos = h.headerSize;
    bool eof = false;
    while (pos < h.bytes) {
        if (h.bytes - pos < 8) return Bad();
        DWORD type = Le32(p + pos), size = Le32(p + pos + 4);
        if (size < 8 || size % 4 || size > h.bytes - pos) return Bad();
        pos += size;
        if (type == EMR_EOF) {
            eof = true;
            break;
        }
    }
    if (!eof) return Bad();
    h.bytes = (DWORD)pos;
    return true;
}

std::shared_ptr<MetaFileData> GetEmf(HENHMETAFILE h)
{
    auto m = Get<MetaFileData>(h, OBJ_ENHMETAFILE);
    if (!m) SetBadHandle();
    return m;
}

namespace {

struct Player {
    HDC hdc = nullptr;
    HANDLETABLE *ht = nullptr;
    UINT nHandles = 0;
    int saveFloor = 0;  // the player's own SaveDC level: records never restore past it
};
thread_local Player *t_player = nullptr;

void Store(HANDLETABLE *ht, UINT n, DWORD idx, HGDIOBJ obj)
{
    if (!obj) return;
    if (idx == 0 || idx >= n || !ht) {
        DeleteObject(obj);
        return;
    }
    if (ht->objectHandle[idx]) DeleteObject(ht->objectHandle[idx]);
    ht->objectHandle[idx] = obj;
}

HGDIOBJ Lookup(HANDLETABLE *ht, UINT n, DWORD idx)
{
    if (idx & ENHMETA_STOCK_OBJECT) return GetStockObject((int)(idx & 0x7FFFFFFF));
    if (!ht || idx >= n) return nullptr;
    return ht->objectHandle[idx];
}

// A DIB inside a record: both parts within the record, the header sound and the bits long enough.
bool RecordDib(const BYTE *rec, size_t size, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits, UINT usage,
               DibInfo &info, HDC hdc)
{
    if (!cbBmi || (uint64_t)offBmi + cbBmi > size || (uint64_t)offBits + cbBits > size) return false;
    auto dc = hdc ? GetDc(hdc) : nullptr;
    if (!ParseDibHeader(rec + offBmi, cbBmi, usage, info, dc.get())) return false;
    return cbBits >= info.imageBytes;
}

std::vector<POINT> Points(Reader &r, bool small, DWORD count)
{
    std::vector<POINT> v;
    size_t each = small ? 4 : 8;
    if (count > (r.n - r.pos) / each) return v;
    v.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        if (small) {
            LONG x = r.I16(), y = r.I16();
            v.push_back(POINT{x, y});
        } else {
            LONG x = r.I32(), y = r.I32();
            v.push_back(POINT{x, y});
        }
    }
    return v;
}

QRegion RegionData(Reader &r, DWORD cb)
{
    QRegion rgn;
    if (cb < 32 || !r.Has(cb)) return rgn;
    size_t start = r.pos;
    DWORD hs = r.U32();
    r.U32();
    DWORD count = r.U32();
    if (hs < 32 || hs > cb || count > (cb - hs) / 16) {
        r.pos = start + cb;
        return rgn;
    }
    r.pos = start + hs;
    std::vector<QRect> rects;
    for (DWORD i = 0; i < count; ++i) {
        RECT q = r.Rect();
        if (q.right > q.left && q.bottom > q.top) rects.emplace_back(q.left, q.top, q.right - q.left, q.bottom - q.top);
    }
    for (const QRect &q : rects) rgn += q;
    r.pos = start + cb;
    return rgn;
}

HRGN NewRgn(const QRegion &q)
{
    auto o = std::make_shared<Region>();
    o->rgn = q;
    return (HRGN)AddHandle(o);
}

}  // namespace

BOOL PlayEmfRecord(HDC hdc, HANDLETABLE *ht, UINT nHandles, const BYTE *rec, size_t size)
{
    if (!rec || size < 8) return FALSE;
    DWORD type = Le32(rec);
    DWORD nSize = Le32(rec + 4);
    if (nSize < 8 || nSize > size) return FALSE;
    size = nSize;
    Reader r(rec + 8, size - 8);
    switch (type) {
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT:
    case EMR_SETICMMODE:
    case EMR_SETCOLORADJUSTMENT:
        return TRUE;
    case EMR_SETMAPMODE: return SetMapMode(hdc, (int)r.U32()) != 0;
    case EMR_SETBKMODE: return SetBkMode(hdc, (int)r.U32()) != 0;
    case EMR_SETPOLYFILLMODE: return SetPolyFillMode(hdc, (int)r.U32()) != 0;
    case EMR_SETROP2: return SetROP2(hdc, (int)r.U32()) != 0;
    case EMR_SETSTRETCHBLTMODE: return SetStretchBltMode(hdc, (int)r.U32()) != 0;
    case EMR_SETTEXTALIGN: return SetTextAlign(hdc, r.U32()) != GDI_ERROR;
    case EMR_SETTEXTCOLOR: return SetTextColor(hdc, r.U32()) != CLR_INVALID;
    case EMR_SETBKCOLOR: return SetBkColor(hdc, r.U32()) != CLR_INVALID;
    case EMR_SETARCDIRECTION: return SetArcDirection(hdc, (int)r.U32()) != 0;
    case EMR_SETMAPPERFLAGS: return SetMapperFlags(hdc, r.U32()) != GDI_ERROR;
    case EMR_SETLAYOUT: return SetLayout(hdc, r.U32()) != GDI_ERROR;
    case EMR_SETMITERLIMIT: {
        FLOAT f = r.F32();
        // Some writers store the limit as an integer.
        if (!(f >= 1.0f && f < 1e6f)) f = (FLOAT)Le32(rec + 8);
        return SetMiterLimit(hdc, f, nullptr);
    }
    case EMR_SETWINDOWEXTEX: { LONG x = r.I32(), y = r.I32(); return SetWindowExtEx(hdc, x, y, nullptr); }
    case EMR_SETWINDOWORGEX: { LONG x = r.I32(), y = r.I32(); return SetWindowOrgEx(hdc, x, y, nullptr); }
    case EMR_SETVIEWPORTEXTEX: { LONG x = r.I32(), y = r.I32(); return SetViewportExtEx(hdc, x, y, nullptr); }
    case EMR_SETVIEWPORTORGEX: { LONG x = r.I32(), y = r.I32(); return SetViewportOrgEx(hdc, x, y, nullptr); }
    case EMR_SETBRUSHORGEX: { LONG x = r.I32(), y = r.I32(); return SetBrushOrgEx(hdc, x, y, nullptr); }
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
        LONG a = r.I32(), b = r.I32(), c = r.I32(), d = r.I32();
        return type == EMR_SCALEVIEWPORTEXTEX ? ScaleViewportExtEx(hdc, a, b, c, d, nullptr)
                                              : ScaleWindowExtEx(hdc, a, b, c, d, nullptr);
    }
    case EMR_MOVETOEX: { LONG x = r.I32(), y = r.I32(); return MoveToEx(hdc, x, y, nullptr); }
    case EMR_LINETO: { LONG x = r.I32(), y = r.I32(); return LineTo(hdc, x, y); }
    case EMR_SETPIXELV: { LONG x = r.I32(), y = r.I32(); COLORREF c = r.U32(); return SetPixelV(hdc, x, y, c); }
    case EMR_SAVEDC: return SaveDC(hdc) != 0;
    case EMR_RESTOREDC: {
        LONG rel = r.I32();
        auto dc = GetDc(hdc);
        if (!dc) return FALSE;
        int target = rel < 0 ? (int)dc->saved.size() + 1 + rel : rel;
        if (t_player && target <= t_player->saveFloor) return FALSE;
        return RestoreDC(hdc, rel);
    }
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
        XFORM x;
        x.eM11 = r.F32(); x.eM12 = r.F32(); x.eM21 = r.F32(); x.eM22 = r.F32(); x.eDx = r.F32(); x.eDy = r.F32();
        if (!r.ok) return FALSE;
        if (type == EMR_SETWORLDTRANSFORM) return SetWorldTransform(hdc, &x);
        return ModifyWorldTransform(hdc, &x, r.U32());
    }
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT: {
        RECT q = r.Rect();
        if (!r.ok) return FALSE;
        return (type == EMR_INTERSECTCLIPRECT ? IntersectClipRect(hdc, q.left, q.top, q.right, q.bottom)
                                              : ExcludeClipRect(hdc, q.left, q.top, q.right, q.bottom)) != ERROR;
    }
    case EMR_OFFSETCLIPRGN: { LONG x = r.I32(), y = r.I32(); return OffsetClipRgn(hdc, x, y) != ERROR; }
    case EMR_SETMETARGN: return SetMetaRgn(hdc) != ERROR;
    case EMR_EXTSELECTCLIPRGN: {
        DWORD cb = r.U32();
        int mode = (int)r.U32();
        if (!r.ok) return FALSE;
        if (cb == 0) return ExtSelectClipRgn(hdc, nullptr, mode) != ERROR;
        HRGN h = NewRgn(RegionData(r, cb));
        int res = ExtSelectClipRgn(hdc, h, mode);
        DeleteObject(h);
        return res != ERROR;
    }
    case EMR_SELECTCLIPPATH: return SelectClipPath(hdc, (int)r.U32());
    case EMR_BEGINPATH: return BeginPath(hdc);
    case EMR_ENDPATH: return EndPath(hdc);
    case EMR_CLOSEFIGURE: return CloseFigure(hdc);
    case EMR_ABORTPATH: return AbortPath(hdc);
    case EMR_FILLPATH: return FillPath(hdc);
    case EMR_STROKEPATH: return StrokePath(hdc);
    case EMR_STROKEANDFILLPATH: return StrokeAndFillPath(hdc);
    case EMR_FLATTENPATH: return FlattenPath(hdc);
    case EMR_WIDENPATH: return WidenPath(hdc);
    case EMR_REALIZEPALETTE: return RealizePalette(hdc) != GDI_ERROR;

    // ---- objects
    case EMR_SELECTOBJECT: {
        HGDIOBJ o = Lookup(ht, nHandles, r.U32());
        return o && SelectObject(hdc, o) != nullptr;
    }
    case EMR_SELECTPALETTE: {
        HGDIOBJ o = Lookup(ht, nHandles, r.U32());
        return o && SelectPalette(hdc, (HPALETTE)o, FALSE) != nullptr;
    }
    case EMR_DELETEOBJECT: {
        DWORD idx = r.U32();
        if (!ht || idx == 0 || idx >= nHandles || !ht->objectHandle[idx]) return FALSE;
        DeleteObject(ht->objectHandle[idx]);
        ht->objectHandle[idx] = nullptr;
        return TRUE;
    }
    case EMR_CREATEPEN: {
        DWORD idx = r.U32();
        LOGPEN lp;
        lp.lopnStyle = r.U32();
        lp.lopnWidth.x = r.I32();
        lp.lopnWidth.y = r.I32();
        lp.lopnColor = r.U32();
        if (!r.ok) return FALSE;
        Store(ht, nHandles, idx, CreatePenIndirect(&lp));
        return TRUE;
    }
    case EMR_EXTCREATEPEN: {
        DWORD idx = r.U32();
        r.Skip(16);  // a brush bitmap, if any, is not used for lines here
        DWORD style = r.U32(), width = r.U32();
        LOGBRUSH lb;
        lb.lbStyle = r.U32();
        lb.lbColor = r.U32();
        lb.lbHatch = r.U32();
        DWORD n = r.U32();
        if (!r.ok || n > 16 || !r.Has((size_t)n * 4)) return FALSE;
        std::vector<DWORD> entries;
        for (DWORD i = 0; i < n; ++i) entries.push_back(r.U32());
        if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL) lb.lbStyle = BS_SOLID;
        HPEN p = ExtCreatePen(style, width, &lb, (style & PS_STYLE_MASK) == PS_USERSTYLE ? n : 0,
                              entries.empty() ? nullptr : entries.data());
        if (!p) p = CreatePen((int)(style & PS_STYLE_MASK) <= PS_INSIDEFRAME ? (int)(style & PS_STYLE_MASK) : PS_SOLID,
                              (int)std::min<DWORD>(width, 1 << 20), lb.lbColor);
        Store(ht, nHandles, idx, p);
        return TRUE;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        DWORD idx = r.U32();
        LOGBRUSH lb;
        lb.lbStyle = r.U32();
        lb.lbColor = r.U32();
        lb.lbHatch = r.U32();
        if (!r.ok) return FALSE;
        if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL) lb.lbStyle = BS_SOLID;
        Store(ht, nHandles, idx, CreateBrushIndirect(&lb));
        return TRUE;
    }
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: {
        DWORD idx = r.U32(), usage = r.U32(), offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        if (!r.ok) return FALSE;
        DibInfo info;
        if (usage > DIB_PAL_COLORS) usage = DIB_RGB_COLORS;
        if (!RecordDib(rec, size, offBmi, cbBmi, offBits, cbBits, usage, info, hdc)) return FALSE;
        std::vector<BYTE> packed(rec + offBmi, rec + offBmi + cbBmi);
        packed.insert(packed.end(), rec + offBits, rec + offBits + info.imageBytes);
        PixelBuffer px;
        DibInfo again;
        if (!ParseDibHeader(packed.data(), packed.size(), usage, again)) return FALSE;
        auto pat = std::make_shared<PixelBuffer>();
        if (!DecodeDibBits(again, packed.data() + again.headerSize + again.colorBytes,
                           packed.size() - again.headerSize - again.colorBytes, *pat))
            return FALSE;
        if (type == EMR_CREATEMONOBRUSH && pat->bpp == 1) pat->monoDDB = true;
        auto b = std::make_shared<Brush>();
        b->style = type == EMR_CREATEMONOBRUSH ? BS_PATTERN : BS_DIBPATTERNPT;
        b->pattern = pat;
        b->packedDib = std::move(packed);
        Store(ht, nHandles, idx, AddHandle(b));
        return TRUE;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        DWORD idx = r.U32();
        if (!r.Has(92)) return FALSE;
        LOGFONTW lf{};
        lf.lfHeight = r.I32(); lf.lfWidth = r.I32(); lf.lfEscapement = r.I32(); lf.lfOrientation = r.I32();
        lf.lfWeight = r.I32();
        lf.lfItalic = r.U8(); lf.lfUnderline = r.U8(); lf.lfStrikeOut = r.U8(); lf.lfCharSet = r.U8();
        lf.lfOutPrecision = r.U8(); lf.lfClipPrecision = r.U8(); lf.lfQuality = r.U8(); lf.lfPitchAndFamily = r.U8();
        std::wstring face = FromUtf16(rec + 8 + r.pos, LF_FACESIZE);
        size_t z = face.find(L'\0');
        if (z != std::wstring::npos) face.resize(z);
        wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        Store(ht, nHandles, idx, CreateFontIndirectW(&lf));
        return TRUE;
    }
    case EMR_CREATEPALETTE: {
        DWORD idx = r.U32();
        WORD ver = r.U16(), n = r.U16();
        if (!r.ok || !r.Has((size_t)n * 4) || n == 0) return FALSE;
        std::vector<BYTE> buf(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
        auto *lp = reinterpret_cast<LOGPALETTE *>(buf.data());
        lp->palVersion = ver ? 0x300 : 0x300;
        lp->palNumEntries = n;
        for (WORD i = 0; i < n; ++i) {
            lp->palPalEntry[i].peRed = r.U8();
            lp->palPalEntry[i].peGreen = r.U8();
            lp->palPalEntry[i].peBlue = r.U8();
            lp->palPalEntry[i].peFlags = r.U8();
        }
        Store(ht, nHandles, idx, CreatePalette(lp));
        return TRUE;
    }
    case EMR_SETPALETTEENTRIES:
    case EMR_RESIZEPALETTE:
        return TRUE;

    // ---- shapes
    case EMR_RECTANGLE:
    case EMR_ELLIPSE: {
        RECT q = r.Rect();
        if (!r.ok) return FALSE;
        return type == EMR_RECTANGLE ? Rectangle(hdc, q.left, q.top, q.right, q.bottom)
                                     : Ellipse(hdc, q.left, q.top, q.right, q.bottom);
    }
    case EMR_ROUNDRECT: {
        RECT q = r.Rect();
        LONG w = r.I32(), h = r.I32();
        if (!r.ok) return FALSE;
        return RoundRect(hdc, q.left, q.top, q.right, q.bottom, w, h);
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: {
        RECT q = r.Rect();
        LONG x1 = r.I32(), y1 = r.I32(), x2 = r.I32(), y2 = r.I32();
        if (!r.ok) return FALSE;
        switch (type) {
        case EMR_ARC: return Arc(hdc, q.left, q.top, q.right, q.bottom, x1, y1, x2, y2);
        case EMR_CHORD: return Chord(hdc, q.left, q.top, q.right, q.bottom, x1, y1, x2, y2);
        case EMR_PIE: return Pie(hdc, q.left, q.top, q.right, q.bottom, x1, y1, x2, y2);
        default: return ArcTo(hdc, q.left, q.top, q.right, q.bottom, x1, y1, x2, y2);
        }
    }
    case EMR_ANGLEARC: {
        LONG x = r.I32(), y = r.I32();
        DWORD rad = r.U32();
        FLOAT a = r.F32(), s = r.F32();
        if (!r.ok || !std::isfinite(a) || !std::isfinite(s)) return FALSE;
        return AngleArc(hdc, x, y, rad, a, s);
    }
    case EMR_POLYLINE: case EMR_POLYLINE16: case EMR_POLYGON: case EMR_POLYGON16: case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: case EMR_POLYLINETO: case EMR_POLYLINETO16: case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: {
        r.Skip(16);
        DWORD count = r.U32();
        bool small = type >= EMR_POLYBEZIER16;
        std::vector<POINT> v = Points(r, small, count);
        if (v.size() != count) return FALSE;
        switch (type) {
        case EMR_POLYLINE: case EMR_POLYLINE16: return Polyline(hdc, v.data(), (int)v.size());
        case EMR_POLYGON: case EMR_POLYGON16: return Polygon(hdc, v.data(), (int)v.size());
        case EMR_POLYBEZIER: case EMR_POLYBEZIER16: return PolyBezier(hdc, v.data(), (DWORD)v.size());
        case EMR_POLYLINETO: case EMR_POLYLINETO16: return PolylineTo(hdc, v.data(), (DWORD)v.size());
        default: return PolyBezierTo(hdc, v.data(), (DWORD)v.size());
        }
    }
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON: case EMR_POLYPOLYGON16: {
        r.Skip(16);
        DWORD nPolys = r.U32(), total = r.U32();
        if (!r.ok || nPolys == 0 || nPolys > (r.n - r.pos) / 4) return FALSE;
        std::vector<DWORD> counts;
        uint64_t sum = 0;
        for (DWORD i = 0; i < nPolys; ++i) {
            counts.push_back(r.U32());
            sum += counts.back();
        }
        if (sum != total) return FALSE;
        bool small = type == EMR_POLYPOLYLINE16 || type == EMR_POLYPOLYGON16;
        std::vector<POINT> v = Points(r, small, total);
        if (v.size() != total) return FALSE;
        if (type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYLINE16)
            return PolyPolyline(hdc, v.data(), counts.data(), nPolys);
        std::vector<INT> ic(counts.begin(), counts.end());
        return PolyPolygon(hdc, v.data(), ic.data(), (int)nPolys);
    }
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16: {
        r.Skip(16);
        DWORD count = r.U32();
        bool small = type == EMR_POLYDRAW16;
        std::vector<POINT> v = Points(r, small, count);
        if (v.size() != count || !r.Has(count)) return FALSE;
        std::vector<BYTE> types(rec + 8 + r.pos, rec + 8 + r.pos + count);
        return PolyDraw(hdc, v.data(), types.data(), (int)count);
    }
    case EMR_EXTFLOODFILL: {
        LONG x = r.I32(), y = r.I32();
        COLORREF c = r.U32();
        DWORD mode = r.U32();
        return ExtFloodFill(hdc, x, y, c, mode);
    }
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: {
        r.Skip(16);
        DWORD cb = r.U32();
        HGDIOBJ brush = nullptr;
        LONG w = 0, h = 0;
        if (type == EMR_FILLRGN || type == EMR_FRAMERGN) brush = Lookup(ht, nHandles, r.U32());
        if (type == EMR_FRAMERGN) { w = r.I32(); h = r.I32(); }
        if (!r.ok) return FALSE;
        HRGN rgn = NewRgn(RegionData(r, cb));
        BOOL ok = FALSE;
        switch (type) {
        case EMR_FILLRGN: ok = brush && FillRgn(hdc, rgn, (HBRUSH)brush); break;
        case EMR_FRAMERGN: ok = brush && FrameRgn(hdc, rgn, (HBRUSH)brush, w, h); break;
        case EMR_INVERTRGN: ok = InvertRgn(hdc, rgn); break;
        default: ok = PaintRgn(hdc, rgn); break;
        }
        DeleteObject(rgn);
        return ok;
    }

    // ---- text
    case EMR_EXTTEXTOUTW:
    case EMR_EXTTEXTOUTA: {
        r.Skip(16);
        r.U32();  // graphics mode
        r.F32();
        r.F32();
        LONG x = r.I32(), y = r.I32();
        DWORD nChars = r.U32(), offString = r.U32(), options = r.U32();
        RECT rc = r.Rect();
        DWORD offDx = r.U32();
        if (!r.ok) return FALSE;
        size_t unit = type == EMR_EXTTEXTOUTW ? 2 : 1;
        if (nChars > size || (uint64_t)offString + (uint64_t)nChars * unit > size) return FALSE;
        bool haveDx = offDx && (uint64_t)offDx + (uint64_t)nChars * 4 <= size;
        std::wstring s;
        std::vector<INT> dx;
        if (unit == 2) {
            for (DWORD i = 0; i < nChars; ++i) {
                uint32_t c = Le16(rec + offString + 2 * i);
                INT d = haveDx ? (INT)Le32(rec + offDx + 4 * i) : 0;
                if (c >= 0xD800 && c < 0xDC00 && i + 1 < nChars) {
                    uint32_t lo = Le16(rec + offString + 2 * (i + 1));
                    if (lo >= 0xDC00 && lo < 0xE000) {
                        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                        if (haveDx) d += (INT)Le32(rec + offDx + 4 * (i + 1));
                        ++i;
                    }
                }
                s.push_back((wchar_t)c);
                dx.push_back(d);
            }
        } else {
            for (DWORD i = 0; i < nChars; ++i) {
                s.push_back((wchar_t)rec[offString + i]);
                dx.push_back(haveDx ? (INT)Le32(rec + offDx + 4 * i) : 0);
            }
        }
        const RECT *prc = (options & (ETO_OPAQUE | ETO_CLIPPED)) ? &rc : nullptr;
        return ExtTextOutW(hdc, x, y, options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING), prc, s.c_str(),
                           (UINT)s.size(), haveDx ? dx.data() : nullptr);
    }

    // ---- bitmaps
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_ALPHABLEND:
    case EMR_TRANSPARENTBLT: {
        r.Skip(16);
        LONG xd = r.I32(), yd = r.I32(), wd = r.I32(), hd = r.I32();
        DWORD rop = r.U32();
        LONG xs = r.I32(), ys = r.I32();
        r.Skip(24);  // the source transform: sources are recorded in their own pixels
        COLORREF bk = r.U32();
        DWORD usage = r.U32(), offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        LONG ws = wd, hs = hd;
        if (type != EMR_BITBLT) { ws = r.I32(); hs = r.I32(); }
        if (!r.ok) return FALSE;
        if (cbBmi == 0) {
            if (type != EMR_BITBLT && type != EMR_STRETCHBLT) return FALSE;
            return PatBlt(hdc, xd, yd, wd, hd, rop);
        }
        DibInfo info;
        if (usage > DIB_PAL_COLORS) usage = DIB_RGB_COLORS;
        if (!RecordDib(rec, size, offBmi, cbBmi, offBits, cbBits, usage, info, hdc)) return FALSE;
        auto bm = std::make_shared<Bitmap>();
        if (!DecodeDibBits(info, rec + offBits, cbBits, bm->px)) return FALSE;
        HBITMAP hbm = NewBitmap(bm);
        HDC mem = CreateCompatibleDC(hdc);
        SelectObject(mem, hbm);
        SetBkColor(mem, bk);
        BOOL ok;
        if (type == EMR_ALPHABLEND) {
            BLENDFUNCTION bf{BYTE(rop), BYTE(rop >> 8), BYTE(rop >> 16), BYTE(rop >> 24)};
            ok = AlphaBlend(hdc, xd, yd, wd, hd, mem, xs, ys, ws, hs, bf);
        } else if (type == EMR_TRANSPARENTBLT) {
            ok = TransparentBlt(hdc, xd, yd, wd, hd, mem, xs, ys, ws, hs, rop);
        } else {
            ok = StretchBlt(hdc, xd, yd, wd, hd, mem, xs, ys, ws, hs, rop);
        }
        DeleteDC(mem);
        DeleteObject(hbm);
        return ok;
    }
    case EMR_STRETCHDIBITS: {
        r.Skip(16);
        LONG xd = r.I32(), yd = r.I32(), xs = r.I32(), ys = r.I32(), ws = r.I32(), hs = r.I32();
        DWORD offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32(), usage = r.U32(), rop = r.U32();
        LONG wd = r.I32(), hd = r.I32();
        if (!r.ok) return FALSE;
        if (!cbBmi) return PatBlt(hdc, xd, yd, wd, hd, rop);
        DibInfo info;
        if (usage > DIB_PAL_COLORS) usage = DIB_RGB_COLORS;
        if (!RecordDib(rec, size, offBmi, cbBmi, offBits, cbBits, usage, info, hdc)) return FALSE;
        return StretchDIBits(hdc, xd, yd, wd, hd, xs, ys, ws, hs, rec + offBits,
                             reinterpret_cast<const BITMAPINFO *>(rec + offBmi), usage, rop) != 0;
    }
    case EMR_SETDIBITSTODEVICE: {
        r.Skip(16);
        LONG xd = r.I32(), yd = r.I32(), xs = r.I32(), ys = r.I32(), ws = r.I32(), hs = r.I32();
        DWORD offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32(), usage = r.U32();
        DWORD start = r.U32(), scans = r.U32();
        if (!r.ok || ws < 0 || hs < 0) return FALSE;
        DibInfo info;
        if (usage > DIB_PAL_COLORS) usage = DIB_RGB_COLORS;
        if (!cbBmi || (uint64_t)offBmi + cbBmi > size || (uint64_t)offBits + cbBits > size) return FALSE;
        auto dc = GetDc(hdc);
        if (!ParseDibHeader(rec + offBmi, cbBmi, usage, info, dc.get())) return FALSE;
        bool rle = info.compression == BI_RLE8 || info.compression == BI_RLE4;
        size_t need = rle ? info.imageBytes : DibStride(info.width, info.bpp) * (size_t)scans;
        if (cbBits < need || scans > (DWORD)info.height) return FALSE;
        return SetDIBitsToDevice(hdc, xd, yd, (DWORD)ws, (DWORD)hs, xs, ys, start, scans, rec + offBits,
                                 reinterpret_cast<const BITMAPINFO *>(rec + offBmi), usage) != 0;
    }
    default:
        return FALSE;  // not drawn here; enumeration still hands it over
    }
}

}  // namespace VnGdi

using namespace VnGdi;

BOOL PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE pht, const ENHMETARECORD *pmr, UINT cht)
{
    if (!pmr) return FALSE;
    const BYTE *p = reinterpret_cast<const BYTE *>(pmr);
    DWORD size = Le32(p + 4);
    return PlayEmfRecord(hdc, pht, cht, p, size);
}

// Sets the DC up to place the picture's frame on `rect`, runs `each` over the
// records and puts the DC back as it was.
static BOOL Enumerate(HDC hdc, HENHMETAFILE hemf, const RECT *rect,
                      const std::function<bool(HANDLETABLE *, UINT, const BYTE *, size_t)> &each)
{
    auto mf = GetEmf(hemf);
    if (!mf) return FALSE;
    EmfHeader h;
    if (!CheckEmf(mf->bytes.data(), mf->bytes.size(), h)) return FALSE;
    UINT nHandles = std::max<UINT>(1, h.handles);
    std::vector<HGDIOBJ> table(nHandles, nullptr);
    auto *ht = reinterpret_cast<HANDLETABLE *>(table.data());
    ht->objectHandle[0] = hemf;
    std::shared_ptr<Dc> dc = hdc ? GetDc(hdc) : nullptr;
    if (hdc && !dc) return FALSE;
    Player player;
    Player *outer = t_player;
    DcState savedState;
    QTransform savedBase;
    if (dc) {
        if (!rect) return FALSE;
        savedState = dc->st;
        savedBase = dc->base;
        SaveDC(hdc);
        player.saveFloor = (int)dc->saved.size();
        // Frame in .01 mm to reference-device pixels, then onto the rectangle on this device.
        double pxPerMmX = h.mm.cx > 0 ? (double)h.device.cx / h.mm.cx : dc->dpiX / 25.4;
        double pxPerMmY = h.mm.cy > 0 ? (double)h.device.cy / h.mm.cy : dc->dpiY / 25.4;
        double fx0 = h.frame.left * pxPerMmX / 100.0, fy0 = h.frame.top * pxPerMmY / 100.0;
        double fw = ((double)h.frame.right - h.frame.left + 1) * pxPerMmX / 100.0;
        double fh = ((double)h.frame.bottom - h.frame.top + 1) * pxPerMmY / 100.0;
        if (!(fw > 0) || !(fh > 0)) {
            fx0 = h.bounds.left;
            fy0 = h.bounds.top;
            fw = std::max(1.0, (double)h.bounds.right - h.bounds.left + 1);
            fh = std::max(1.0, (double)h.bounds.bottom - h.bounds.top + 1);
        }
        QTransform toDev = dc->LogicalToDevice();
        QPointF a = toDev.map(QPointF(rect->left, rect->top)), b = toDev.map(QPointF(rect->right, rect->bottom));
        QTransform place = QTransform::fromTranslate(-fx0, -fy0) *
                           QTransform::fromScale((b.x() - a.x()) / fw, (b.y() - a.y()) / fh) *
                           QTransform::fromTranslate(a.x(), a.y());
        // The caller's clip bounds the picture; the picture's own clipping starts afresh.
        if (auto c = dc->DeviceClip()) dc->st.metaRgn = *c;
        dc->st.clip.reset();
        dc->st.mapMode = MM_TEXT;
        dc->st.wndOrg = dc->st.vpOrg = POINT{0, 0};
        dc->st.wndExt = dc->st.vpExt = SIZE{1, 1};
        dc->st.graphicsMode = GM_ADVANCED;
        dc->st.world = XFORM{1, 0, 0, 1, 0, 0};
        dc->base = place;
        player.hdc = hdc;
        player.ht = ht;
        player.nHandles = nHandles;
        t_player = &player;
    }
    size_t pos = 0;
    bool go = true;
    while (go && pos + 8 <= h.bytes) {
        DWORD type = Le32(mf->bytes.data() + pos), size = Le32(mf->bytes.data() + pos + 4);
        go = each(ht, nHandles, mf->bytes.data() + pos, size);
        pos += size;
        if (type == EMR_EOF) break;
    }
    for (UINT i = 1; i < nHandles; ++i)
        if (table[i]) DeleteObject(table[i]);
    if (dc) {
        t_player = outer;
        dc->st = savedState;
        dc->saved.resize((size_t)std::max(0, player.saveFloor - 1));
        dc->base = savedBase;
        dc->pathOpen = dc->pathReady = false;
    }
    return go ? TRUE : FALSE;
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hemf, const RECT *rect)
{
    if (!hdc || !rect) {
        SetBadParam();
        return FALSE;
    }
    bool allOk = true;
    BOOL r = Enumerate(hdc, hemf, rect, [&](HANDLETABLE *ht, UINT n, const BYTE *rec, size_t size) {
        if (!PlayEmfRecord(hdc, ht, n, rec, size)) {
            DWORD t = Le32(rec);
            // Unknown or unusable records are skipped, as on Windows.
            (void)t;
        }
        return true;
    });
    return r && allOk;
}

BOOL EnumEnhMetaFile(HDC hdc, HENHMETAFILE hemf, ENHMFENUMPROC proc, LPVOID param, const RECT *rect)
{
    if (!proc) return FALSE;
    return Enumerate(hdc, hemf, hdc ? rect : nullptr, [&](HANDLETABLE *ht, UINT n, const BYTE *rec, size_t) {
        return proc(hdc, ht, reinterpret_cast<const ENHMETARECORD *>(rec), (int)n, (LPARAM)param) != 0;
    });
}
