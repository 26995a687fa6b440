// Windows metafiles played back: one small handler per record kind, found
// through a table by the record's function number. Every parameter read is
// bounded by its record; a record that cannot be used answers FALSE.
#include "GdiInternal.h"

#include <vntext.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <string_view>

namespace VnGdi {

namespace {

// The parameter words of a record.
struct WmfParams {
    // Points into the caller's record, just past its six-byte header. Nothing is copied, so the
    // parameters are good only while that buffer lives.
    const BYTE *p;
    size_t n;  // words
    // A word past the end reads as 0 instead of touching memory beyond the record. Handlers that
    // must tell a missing word from a real zero ask Has first.
    WORD W(size_t i) const { return i < n ? Le16(p + 2 * i) : 0; }
    SHORT S(size_t i) const { return (SHORT)W(i); }
    // Two words, low half first: words 0x2211 and 0x0033 give 0x00332211. If only the first word
    // is there, the upper half is 0.
    DWORD D(size_t i) const { return (DWORD)W(i) | ((DWORD)W(i + 1) << 16); }
    bool Has(size_t words) const { return n >= words; }
};

// One record being played, with the DC and the metafile's object table.
struct WmfRecord {
    HDC hdc;
    HANDLETABLE *ht;
    // Number of slots in ht; every index taken from a record is checked against it before the
    // table is touched.
    UINT nObjs;
    WORD function;
    WmfParams pr;

    WORD W(size_t i) const { return pr.W(i); }
    SHORT S(size_t i) const { return pr.S(i); }
    DWORD D(size_t i) const { return pr.D(i); }
    bool Has(size_t words) const { return pr.Has(words); }
    // Null covers three cases alike: no table, an index out of range, and an empty slot. Callers
    // have one test to make.
    HGDIOBJ Obj(WORD i) const { return ht && i < nObjs ? ht->objectHandle[i] : nullptr; }
    // Puts a new object into the first free slot of the table.
    void Store(HGDIOBJ obj) const
    {
        // Store takes ownership of obj. With no table nobody could ever delete it later, so it is
        // destroyed here.
        if (!ht) {
            if (obj) DeleteObject(obj);
            return;
        }
        // The lowest free slot must win, because records name objects by the index this order
        // gives them. With slots 0 to 2 taken and 1 then deleted, the next creation lands in 1,
        // not 3.
        for (UINT i = 0; i < nObjs; ++i)
            if (!ht->objectHandle[i]) {
                // A creation that failed still takes its slot, as later indices count on it.
                ht->objectHandle[i] = obj ? obj : (HGDIOBJ)CreateRectRgn(0, 0, 0, 0);
                return;
            }
        // The table is full: the object is dropped rather than leaked, and the record creating it
        // is not told.
        if (obj) DeleteObject(obj);
    }
    // A DIB at word `at` to the record's end, checked.
    bool DibAt(size_t at, UINT usage, const BITMAPINFO *&bmi, const BYTE *&bits, DibInfo &info) const
    {
        // This also keeps the subtraction below from wrapping, as both values are unsigned.
        if (at >= pr.n) return false;
        const BYTE *d = pr.p + at * 2;
        size_t size = (pr.n - at) * 2;
        auto dc = hdc ? GetDc(hdc) : nullptr;
        if (!ParseDibHeader(d, size, usage, info, dc.get())) return false;
        size_t off = info.headerSize + info.colorBytes;
        // The whole image has to be present, because the GDI calls that get these pointers are not
        // told how many bytes follow.
        if (size - off < info.imageBytes) return false;
        bmi = reinterpret_cast<const BITMAPINFO *>(d);
        bits = d + off;
        return true;
    }
    // Text of the record: bytes in the code page of the selected font.
    std::wstring Text(size_t atWord, size_t bytes) const
    {
        return VnCodePageToWide(TextCodePage(hdc), std::string_view(reinterpret_cast<const char *>(pr.p + atWord * 2), bytes));
    }
};

using WmfHandler = BOOL (*)(const WmfRecord &);

struct WmfEntry {
    WORD function;
    WmfHandler handler;
};

// ---- the larger handlers

BOOL PolyRecord(const WmfRecord &m)
{
    WORD n = m.W(0);
    // One count word and two words a point: a triangle needs 1 + 2 * 3 = 7 words. Checking first
    // means a false count cannot make up points from the zeros that S gives past the end.
    if (!m.Has(1 + 2 * (size_t)n)) return FALSE;
    std::vector<POINT> v;
    // Points are stored x first, unlike the separate coordinates in most other records, which run
    // y before x.
    for (WORD i = 0; i < n; ++i) v.push_back(POINT{m.S(1 + 2 * i), m.S(2 + 2 * i)});
    return m.function == META_POLYLINE ? Polyline(m.hdc, v.data(), n) : Polygon(m.hdc, v.data(), n);
}

BOOL PolyPolygonRecord(const WmfRecord &m)
{
    WORD np = m.W(0);
    // Two checks are needed: the counts must be known to be present before their sum can tell how
    // many points to expect.
    if (!m.Has(1 + (size_t)np)) return FALSE;
    std::vector<INT> counts;
    size_t total = 0;
    for (WORD i = 0; i < np; ++i) {
        counts.push_back(m.W(1 + i));
        total += counts.back();
    }
    // The points follow the counts directly. For two polygons of 3 and 4 points, total is 7, the
    // points start at word 3 and the record needs 1 + 2 + 14 = 17 words.
    if (!m.Has(1 + np + 2 * total)) return FALSE;
    std::vector<POINT> v;
    for (size_t i = 0; i < total; ++i) v.push_back(POINT{m.S(1 + np + 2 * i), m.S(2 + np + 2 * i)});
    return PolyPolygon(m.hdc, v.data(), counts.data(), np);
}

BOOL TextOutRecord(const WmfRecord &m)
{
    WORD n = m.W(0);
    // The string is padded to whole words, so 5 bytes take 3 words. The position comes after it: y
    // in word 4 and x in word 5, which makes 6 words in all.
    size_t strWords = ((size_t)n + 1) / 2;
    if (!m.Has(1 + strWords + 2)) return FALSE;
    std::wstring s = m.Text(1, n);
    return TextOutW(m.hdc, m.S(2 + strWords), m.S(1 + strWords), s.c_str(), (int)s.size());
}

BOOL ExtTextOutRecord(const WmfRecord &m)
{
    if (!m.Has(4)) return FALSE;
    // The fixed part is y, x, byte count and options. A rectangle follows only if an option calls
    // for it, then the string, then optional spacing.
    SHORT y = m.S(0), x = m.S(1);
    WORD n = m.W(2), opts = m.W(3);
    size_t at = 4;
    RECT rc{};
    // The rectangle's four words are present only with one of these flags. Reading it without them
    // would take the start of the string for coordinates and misplace all that follows.
    if (opts & (ETO_OPAQUE | ETO_CLIPPED)) {
        if (!m.Has(8)) return FALSE;
        rc = RECT{m.S(4), m.S(5), m.S(6), m.S(7)};
        at = 8;
    }
    size_t strWords = ((size_t)n + 1) / 2;
    if (!m.Has(at + strWords)) return FALSE;
    std::wstring s = m.Text(at, n);
    std::vector<INT> dx;
    // Spacing is optional, so its absence is no error and the font's own widths are used. With 5
    // bytes and no rectangle, the string fills words 4 to 6 and the spacing words 7 to 11, so 12
    // words are needed.
    if (m.Has(at + strWords + n))
        for (WORD i = 0; i < n; ++i) dx.push_back(m.S(at + strWords + i));
    // Other option bits are dropped. ETO_GLYPH_INDEX, for one, would make GDI read the converted
    // characters as glyph numbers.
    return ExtTextOutW(m.hdc, x, y, opts & (ETO_OPAQUE | ETO_CLIPPED), (opts & (ETO_OPAQUE | ETO_CLIPPED)) ? &rc : nullptr,
                       s.c_str(), (UINT)s.size(), dx.empty() ? nullptr : dx.data());
}

BOOL DeleteObjectRecord(const WmfRecord &m)
{
    WORD i = m.W(0);
    if (!m.ht || i >= m.nObjs || !m.ht->objectHandle[i]) return FALSE;
    DeleteObject(m.ht->objectHandle[i]);
    // Clearing the slot is what lets Store use it again; a handle left here would also be found by
    // later records after its object is gone.
    m.ht->objectHandle[i] = nullptr;
    return TRUE;
}

BOOL CreatePenRecord(const WmfRecord &m)
{
    LOGPEN lp{m.W(0), POINT{m.S(1), m.S(2)}, m.D(3)};
    HPEN p = nullptr;
    // Style values beyond PS_INSIDEFRAME become a solid pen. Only x of the width is used, as a pen
    // has a single width. A record that is too short leaves p null, yet still goes through Store
    // so that the numbering holds.
    if (m.Has(5)) p = CreatePen((int)(lp.lopnStyle & PS_STYLE_MASK) <= PS_INSIDEFRAME ? (int)(lp.lopnStyle & PS_STYLE_MASK) : PS_SOLID,
                                lp.lopnWidth.x, lp.lopnColor);
    m.Store(p);
    return p != nullptr;
}

BOOL CreateBrushRecord(const WmfRecord &m)
{
    LOGBRUSH lb{m.W(0), m.D(1), m.W(3)};
    // Pattern styles would make CreateBrushIndirect take lbHatch as a handle or pointer, and here
    // it is just a number from the file. Such styles become a solid brush of the given colour.
    if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL) lb.lbStyle = BS_SOLID;
    HBRUSH b = m.Has(4) ? CreateBrushIndirect(&lb) : nullptr;
    m.Store(b);
    return b != nullptr;
}

BOOL DibPatternBrushRecord(const WmfRecord &m)
{
    const BITMAPINFO *bmi;
    const BYTE *bits;
    DibInfo info;
    // Word 1 says how the colour table is to be read; a value that is neither of the two known
    // ones counts as RGB. The DIB starts at word 2.
    WORD usage = m.W(1) <= DIB_PAL_COLORS ? m.W(1) : DIB_RGB_COLORS;
    HBRUSH b = nullptr;
    if (m.DibAt(2, usage, bmi, bits, info)) {
        // Header, colours and pixels lie next to each other in the record, so one range from bmi
        // to the end of the image gives the packed form the call expects.
        std::vector<BYTE> packed((const BYTE *)bmi, bits + info.imageBytes);
        b = CreateDIBPatternBrushPt(packed.data(), usage);
    }
    m.Store(b);
    return b != nullptr;
}

BOOL CreateFontRecord(const WmfRecord &m)
{
    // Five words of measures and eight single bytes make 18 bytes, or 9 words. This minimum also
    // keeps the face length below from going under zero.
    if (!m.Has(9)) {
        m.Store(nullptr);
        return FALSE;
    }
    LOGFONTW lf{};
    lf.lfHeight = m.S(0); lf.lfWidth = m.S(1); lf.lfEscapement = m.S(2); lf.lfOrientation = m.S(3);
    lf.lfWeight = m.S(4);
    const BYTE *b = m.pr.p + 10;
    lf.lfItalic = b[0]; lf.lfUnderline = b[1]; lf.lfStrikeOut = b[2]; lf.lfCharSet = b[3];
    lf.lfOutPrecision = b[4]; lf.lfClipPrecision = b[5]; lf.lfQuality = b[6]; lf.lfPitchAndFamily = b[7];
    // The face name is in the font's own character set.
    size_t faceBytes = std::min<size_t>(32, m.pr.n * 2 - 18);
    const char *face = reinterpret_cast<const char *>(b + 8);
    std::wstring name = VnCodePageToWide(CodePageOfCharset(lf.lfCharSet), std::string_view(face, strnlen(face, faceBytes)));
    // copy adds no terminator. Stopping at LF_FACESIZE - 1 keeps the last zero of the cleared
    // structure.
    name.copy(lf.lfFaceName, std::min<size_t>(name.size(), LF_FACESIZE - 1));
    HFONT font = CreateFontIndirectW(&lf);
    m.Store(font);
    return TRUE;
}

BOOL CreatePaletteRecord(const WmfRecord &m)
{
    WORD n = m.W(1);
    HPALETTE h = nullptr;
    // Word 0 is passed over; the count is in word 1 and each entry takes two words. 16 entries
    // therefore need 34 words. An empty or cut-off palette fails but still takes its slot.
    if (n && m.Has(2 + 2 * (size_t)n)) {
        std::vector<BYTE> buf(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
        auto *lp = reinterpret_cast<LOGPALETTE *>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = n;
        std::memcpy(lp->palPalEntry, m.pr.p + 4, (size_t)n * 4);
        h = CreatePalette(lp);
    }
    m.Store(h);
    return h != nullptr;
}

// Old-style bitmaps and region records: their slot is kept with a stand-in.
BOOL StandInObjectRecord(const WmfRecord &m)
{
    // The kind matters: the region handlers expect a region in the slot, while a pattern brush
    // gets selected like any other brush.
    m.Store(m.function == META_CREATEREGION ? (HGDIOBJ)CreateRectRgn(0, 0, 0, 0) : CreateSolidBrush(0));
    return TRUE;
}

BOOL StretchDibRecord(const WmfRecord &m)
{
    if (!m.Has(11)) return FALSE;
    DWORD rop = m.D(0);
    WORD usage = m.W(2) <= DIB_PAL_COLORS ? m.W(2) : DIB_RGB_COLORS;
    const BITMAPINFO *bmi;
    const BYTE *bits;
    DibInfo info;
    if (!m.DibAt(11, usage, bmi, bits, info)) return FALSE;
    // The record holds its parameters in the reverse of the call's order, so the indices run down
    // from 10 to 3. The source y goes through unchanged, unlike in DibBltRecord.
    return StretchDIBits(m.hdc, m.S(10), m.S(9), m.S(8), m.S(7), m.S(6), m.S(5), m.S(4), m.S(3), bits, bmi, usage, rop) != 0;
}

BOOL DibBltRecord(const WmfRecord &m)
{
    bool stretch = m.function == META_DIBSTRETCHBLT;
    DWORD rop = m.D(0);
    // The high byte of the function number is the parameter count of the form without a bitmap: 9
    // words for META_DIBBITBLT, 11 for META_DIBSTRETCHBLT. That form has a spare word before the
    // destination, so its indices are one higher than those below.
    if (m.pr.n == (size_t)(m.function >> 8)) {
        // No bitmap: a pattern operation.
        if (stretch) return PatBlt(m.hdc, m.S(10), m.S(9), m.S(8), m.S(7), rop);
        return PatBlt(m.hdc, m.S(8), m.S(7), m.S(6), m.S(5), rop);
    }
    size_t dibAt = stretch ? 10 : 8;
    const BITMAPINFO *bmi;
    const BYTE *bits;
    DibInfo info;
    if (!m.DibAt(dibAt, DIB_RGB_COLORS, bmi, bits, info)) return FALSE;
    SHORT ySrc = m.S(stretch ? 4 : 2), xSrc = m.S(stretch ? 5 : 3);
    SHORT hs, ws, hd, wd, yd, xd;
    if (stretch) { hs = m.S(2); ws = m.S(3); hd = m.S(6); wd = m.S(7); yd = m.S(8); xd = m.S(9); }
    else { hd = hs = m.S(4); wd = ws = m.S(5); yd = m.S(6); xd = m.S(7); }
    // The record counts source rows from the top, StretchDIBits from the bottom of a bottom-up
    // DIB. For a height of 100, a source y of 10 and 20 rows, the call needs 100 - 10 - 20 = 70.
    int dibY = info.topDown ? ySrc : info.height - ySrc - hs;
    return StretchDIBits(m.hdc, xd, yd, wd, hd, xSrc, dibY, ws, hs, bits, bmi, DIB_RGB_COLORS, rop) != 0;
}

BOOL SetDibToDevRecord(const WmfRecord &m)
{
    if (!m.Has(9)) return FALSE;
    WORD usage = m.W(0) <= DIB_PAL_COLORS ? m.W(0) : DIB_RGB_COLORS;
    const BITMAPINFO *bmi;
    const BYTE *bits;
    DibInfo info;
    if (!m.DibAt(9, usage, bmi, bits, info)) return FALSE;
    // DibAt vouched for the pixels of the image's own height only, so a larger scan count from the
    // record must not get through.
    UINT scans = std::min<UINT>(m.W(1), (UINT)info.height);
    // Negative sizes are raised to 0 first, since -1 turned into a DWORD would ask for over four
    // billion pixels.
    return SetDIBitsToDevice(m.hdc, m.S(8), m.S(7), (DWORD)std::max<SHORT>(0, m.S(6)), (DWORD)std::max<SHORT>(0, m.S(5)), m.S(4),
                             m.S(3), m.W(2), scans, bits, bmi, usage) != 0;
}

// Answers TRUE so that a record with nothing to do here counts as played, unlike an unknown one.
BOOL Ignored(const WmfRecord &) { return TRUE; }

// clang-format off
const WmfEntry kWmfHandlers[] = {
    {0, Ignored},  // the end record
    {META_SETBKCOLOR, [](const WmfRecord &m) -> BOOL { return SetBkColor(m.hdc, m.D(0)) != CLR_INVALID; }},
    {META_SETTEXTCOLOR, [](const WmfRecord &m) -> BOOL { return SetTextColor(m.hdc, m.D(0)) != CLR_INVALID; }},
    {META_SETBKMODE, [](const WmfRecord &m) -> BOOL { return SetBkMode(m.hdc, m.W(0)) != 0; }},
    {META_SETMAPMODE, [](const WmfRecord &m) -> BOOL { return SetMapMode(m.hdc, m.W(0)) != 0; }},
    {META_SETROP2, [](const WmfRecord &m) -> BOOL { return SetROP2(m.hdc, m.W(0)) != 0; }},
    {META_SETPOLYFILLMODE, [](const WmfRecord &m) -> BOOL { return SetPolyFillMode(m.hdc, m.W(0)) != 0; }},
    {META_SETSTRETCHBLTMODE, [](const WmfRecord &m) -> BOOL { return SetStretchBltMode(m.hdc, m.W(0)) != 0; }},
    {META_SETTEXTALIGN, [](const WmfRecord &m) -> BOOL { return SetTextAlign(m.hdc, m.W(0)) != GDI_ERROR; }},
    {META_SETTEXTCHAREXTRA, [](const WmfRecord &m) -> BOOL { SetTextCharacterExtra(m.hdc, m.S(0)); return TRUE; }},
    {META_SETTEXTJUSTIFICATION, [](const WmfRecord &m) -> BOOL { return SetTextJustification(m.hdc, m.S(1), m.S(0)); }},
    {META_SETMAPPERFLAGS, [](const WmfRecord &m) -> BOOL { return SetMapperFlags(m.hdc, m.D(0)) != GDI_ERROR; }},
    {META_SETRELABS, Ignored},
    {META_SETLAYOUT, [](const WmfRecord &m) -> BOOL { return SetLayout(m.hdc, m.D(0)) != GDI_ERROR; }},
    {META_SETWINDOWORG, [](const WmfRecord &m) -> BOOL { return SetWindowOrgEx(m.hdc, m.S(1), m.S(0), nullptr); }},
    {META_SETWINDOWEXT, [](const WmfRecord &m) -> BOOL { return SetWindowExtEx(m.hdc, m.S(1), m.S(0), nullptr); }},
    {META_SETVIEWPORTORG, [](const WmfRecord &m) -> BOOL { return SetViewportOrgEx(m.hdc, m.S(1), m.S(0), nullptr); }},
    {META_SETVIEWPORTEXT, [](const WmfRecord &m) -> BOOL { return SetViewportExtEx(m.hdc, m.S(1), m.S(0), nullptr); }},
    {META_OFFSETWINDOWORG, [](const WmfRecord &m) -> BOOL { return OffsetWindowOrgEx(m.hdc, m.S(1), m.S(0), nullptr); }},
    {META_OFFSETVIEWPORTORG, [](const WmfRecord &m) -> BOOL { return OffsetViewportOrgEx(m.hdc, m.S(1), m.S(0), nullptr); }},
    {META_SCALEWINDOWEXT, [](const WmfRecord &m) -> BOOL { return ScaleWindowExtEx(m.hdc, m.S(3), m.S(2), m.S(1), m.S(0), nullptr); }},
    {META_SCALEVIEWPORTEXT, [](const WmfRecord &m) -> BOOL { return ScaleViewportExtEx(m.hdc, m.S(3), m.S(2), m.S(1), m.S(0), nullptr); }},
    {META_LINETO, [](const WmfRecord &m) -> BOOL { return LineTo(m.hdc, m.S(1), m.S(0)); }},
    {META_MOVETO, [](const WmfRecord &m) -> BOOL { return MoveToEx(m.hdc, m.S(1), m.S(0), nullptr); }},
    {META_EXCLUDECLIPRECT, [](const WmfRecord &m) -> BOOL { return ExcludeClipRect(m.hdc, m.S(3), m.S(2), m.S(1), m.S(0)) != ERROR; }},
    {META_INTERSECTCLIPRECT, [](const WmfRecord &m) -> BOOL { return IntersectClipRect(m.hdc, m.S(3), m.S(2), m.S(1), m.S(0)) != ERROR; }},
    {META_OFFSETCLIPRGN, [](const WmfRecord &m) -> BOOL { return OffsetClipRgn(m.hdc, m.S(1), m.S(0)) != ERROR; }},
    {META_ARC, [](const WmfRecord &m) -> BOOL { return Arc(m.hdc, m.S(7), m.S(6), m.S(5), m.S(4), m.S(3), m.S(2), m.S(1), m.S(0)); }},
    {META_CHORD, [](const WmfRecord &m) -> BOOL { return Chord(m.hdc, m.S(7), m.S(6), m.S(5), m.S(4), m.S(3), m.S(2), m.S(1), m.S(0)); }},
    {META_PIE, [](const WmfRecord &m) -> BOOL { return Pie(m.hdc, m.S(7), m.S(6), m.S(5), m.S(4), m.S(3), m.S(2), m.S(1), m.S(0)); }},
    {META_ELLIPSE, [](const WmfRecord &m) -> BOOL { return Ellipse(m.hdc, m.S(3), m.S(2), m.S(1), m.S(0)); }},
    {META_RECTANGLE, [](const WmfRecord &m) -> BOOL { return Rectangle(m.hdc, m.S(3), m.S(2), m.S(1), m.S(0)); }},
    {META_ROUNDRECT, [](const WmfRecord &m) -> BOOL { return RoundRect(m.hdc, m.S(5), m.S(4), m.S(3), m.S(2), m.S(1), m.S(0)); }},
    {META_PATBLT, [](const WmfRecord &m) -> BOOL { return PatBlt(m.hdc, m.S(5), m.S(4), m.S(3), m.S(2), m.D(0)); }},
    {META_SAVEDC, [](const WmfRecord &m) -> BOOL { return SaveDC(m.hdc) != 0; }},
    {META_RESTOREDC, [](const WmfRecord &m) -> BOOL { return RestoreDC(m.hdc, m.S(0)); }},
    {META_SETPIXEL, [](const WmfRecord &m) -> BOOL { return SetPixelV(m.hdc, m.S(3), m.S(2), m.D(0)); }},
    {META_FLOODFILL, [](const WmfRecord &m) -> BOOL { return FloodFill(m.hdc, m.S(3), m.S(2), m.D(0)); }},
    {META_EXTFLOODFILL, [](const WmfRecord &m) -> BOOL { return ExtFloodFill(m.hdc, m.S(4), m.S(3), m.D(1), m.W(0)); }},
    {META_POLYLINE, PolyRecord},
    {META_POLYGON, PolyRecord},
    {META_POLYPOLYGON, PolyPolygonRecord},
    {META_TEXTOUT, TextOutRecord},
    {META_EXTTEXTOUT, ExtTextOutRecord},
    {META_SELECTOBJECT, [](const WmfRecord &m) -> BOOL {
        HGDIOBJ o = m.Obj(m.W(0));
        return o && SelectObject(m.hdc, o) != nullptr;
    }},
    {META_SELECTPALETTE, [](const WmfRecord &m) -> BOOL {
        HGDIOBJ o = m.Obj(m.W(0));
        return o && SelectPalette(m.hdc, (HPALETTE)o, FALSE) != nullptr;
    }},
    {META_REALIZEPALETTE, [](const WmfRecord &m) -> BOOL { return RealizePalette(m.hdc) != GDI_ERROR; }},
    {META_SELECTCLIPREGION, [](const WmfRecord &m) -> BOOL {
        HGDIOBJ o = m.Obj(m.W(0));
        // An empty slot or an object that is no region passes null, which removes the clipping
        // instead of failing the record.
        return SelectClipRgn(m.hdc, o && GetObjectType(o) == OBJ_REGION ? (HRGN)o : nullptr) != ERROR;
    }},
    {META_DELETEOBJECT, DeleteObjectRecord},
    {META_CREATEPENINDIRECT, CreatePenRecord},
    {META_CREATEBRUSHINDIRECT, CreateBrushRecord},
    {META_DIBCREATEPATTERNBRUSH, DibPatternBrushRecord},
    {META_CREATEFONTINDIRECT, CreateFontRecord},
    {META_CREATEPALETTE, CreatePaletteRecord},
    {META_CREATEPATTERNBRUSH, StandInObjectRecord},
    {META_CREATEREGION, StandInObjectRecord},
    {META_FILLREGION, [](const WmfRecord &m) -> BOOL {
        HGDIOBJ r = m.Obj(m.W(1)), b = m.Obj(m.W(0));
        return r && b && FillRgn(m.hdc, (HRGN)r, (HBRUSH)b);
    }},
    {META_FRAMEREGION, [](const WmfRecord &m) -> BOOL {
        HGDIOBJ r = m.Obj(m.W(3)), b = m.Obj(m.W(2));
        return r && b && FrameRgn(m.hdc, (HRGN)r, (HBRUSH)b, m.S(1), m.S(0));
    }},
    {META_INVERTREGION, [](const WmfRecord &m) -> BOOL {
        HGDIOBJ r = m.Obj(m.W(0));
        return r && InvertRgn(m.hdc, (HRGN)r);
    }},
    {META_PAINTREGION, [](const WmfRecord &m) -> BOOL {
        HGDIOBJ r = m.Obj(m.W(0));
        return r && PaintRgn(m.hdc, (HRGN)r);
    }},
    {META_STRETCHDIB, StretchDibRecord},
    {META_DIBSTRETCHBLT, DibBltRecord},
    {META_DIBBITBLT, DibBltRecord},
    {META_SETDIBTODEV, SetDibToDevRecord},
    {META_ESCAPE, Ignored},
    {META_SETPALENTRIES, Ignored},
    {META_ANIMATEPALETTE, Ignored},
    {META_RESIZEPALETTE, Ignored},
};
// clang-format on

// The handler of a function number, or null. A record's low byte is its
// number in the format (the high byte says how many parameters it usually
// has), so a table of 256 finds it at once.
WmfHandler WmfHandlerFor(WORD function)
{
    // Built once, on the first call, and only read afterwards.
    static const std::array<WmfEntry, 256> table = [] {
        std::array<WmfEntry, 256> t{};
        for (const WmfEntry &e : kWmfHandlers) {
            // Two entries with the same low byte would share a slot and the later would replace
            // the earlier. In builds without assert that happens silently, so check this when
            // adding a record kind.
            assert(!t[e.function & 0xFF].handler);
            t[e.function & 0xFF] = e;
        }
        return t;
    }();
    const WmfEntry &e = table[function & 0xFF];
    // The low byte only finds the slot; the full number must match too. 0x0513 lands on the slot
    // of META_LINETO, 0x0213, and is refused, so its parameters are not read in the wrong layout.
    return e.handler && e.function == function ? e.handler : nullptr;
}

}  // namespace

BOOL PlayWmfRecord(HDC hdc, HANDLETABLE *ht, UINT nObjs, const BYTE *rec, size_t bytes)
{
    // Six bytes are the header: a four-byte size and a two-byte function number.
    if (!rec || bytes < 6) return FALSE;
    DWORD words = Le32(rec);
    // The size counts words and includes the 3 of the header, so less than 3 would make words - 3
    // wrap. The product is taken in 64 bits because 0x80000000 * 2 would be 0 in 32 and pass the
    // test.
    if (words < 3 || (uint64_t)words * 2 > bytes) return FALSE;
    // The parameter count comes from the record's own size, not from bytes, so data after the
    // record stays out of reach. A size of 5 words leaves 2 parameters, just enough for
    // META_LINETO.
    WmfRecord m{hdc, ht, nObjs, Le16(rec + 4), WmfParams{rec + 6, words - 3}};
    WmfHandler handler = WmfHandlerFor(m.function);
    return handler ? handler(m) : FALSE;
}

}  // namespace VnGdi
