// Enhanced metafiles: checking bits handed in, and playing records back
// through the drawing calls, one small handler per record kind found
// through a table by the record's type. Every field read is bounded by its
// record, every record by the data; records that cannot be used are skipped.
#include "GdiInternal.h"

#include <errhandlingapi.h>
#include <vntext.h>
#include <winerror.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <string_view>

namespace VnGdi {


// Lets a failed check set the error code and return in one statement.
static bool Bad()
{
    SetLastError(ERROR_INVALID_DATA);
    return false;
}

// The whole file checked: header, then each record's size against what is left, up to EMR_EOF.
bool CheckEmf(const BYTE *p, size_t n, EmfHeader &h)
{
    // 88 bytes is the sum of the fixed fields read below, so once this test passes none of those
    // reads can run out of data.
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
    // The header is itself a record, so its size must be a multiple of four. It also gives the
    // place where the walk over the other records starts, and so has to lie inside the data.
    if (h.headerSize < 88 || h.headerSize % 4 || h.headerSize > n) return Bad();
    if (h.bytes < h.headerSize || h.bytes > n) return Bad();
    if (h.nDescription && ((uint64_t)h.offDescription + 2ull * h.nDescription > h.bytes || h.offDescription < 88))
        return Bad();
    size_t pos = h.headerSize;
    bool eof = false;
    while (pos < h.bytes) {
        // Here pos is below h.bytes, so the subtraction cannot wrap. Fewer than eight bytes left
        // could not hold a type and a size.
        if (h.bytes - pos < 8) return Bad();
        DWORD type = Le32(p + pos), size = Le32(p + pos + 4);
        // The lower limit of eight also guarantees progress, since a size of zero would keep the
        // loop on the same record for ever. Comparing with the remainder avoids adding an
        // unchecked size to pos.
        if (size < 8 || size % 4 || size > h.bytes - pos) return Bad();
        pos += size;
        if (type == EMR_EOF) {
            eof = true;
            break;
        }
    }
    if (!eof) return Bad();
    // Callers receive the length up to the end of EMR_EOF, not the declared one: if 500 bytes are
    // declared and EMR_EOF ends at 480, h.bytes becomes 480. NewEmf cuts its copy there and
    // Enumerate stops there.
    h.bytes = (DWORD)pos;
    return true;
}

// Looks the handle up by type and sets the bad-handle error on failure, so callers only need to
// return their own failure value.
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
// The innermost playback with a DC on this thread. Enumerate sets it and afterwards puts back the
// previous value, so a picture played from inside another one's callback keeps its own save floor.
// It is null when a record is played outside any enumeration.
thread_local Player *t_player = nullptr;

// Takes ownership of obj. An object that cannot be placed is deleted at once, and one already in
// the slot is deleted before it is replaced, so neither leaks. Slot 0 is refused because Enumerate
// keeps the metafile's own handle there. A null obj leaves the slot as it was.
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
    // The top bit marks a stock object and the other bits are its number: 0x80000005 asks
    // GetStockObject for 5. This must be tested before the range check, which such an index would
    // fail.
    if (idx & ENHMETA_STOCK_OBJECT) return GetStockObject((int)(idx & 0x7FFFFFFF));
    if (!ht || idx >= n) return nullptr;
    return ht->objectHandle[idx];
}

// A DIB inside a record: both parts within the record, the header sound and the bits long enough.
bool RecordDib(const BYTE *rec, size_t size, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits, UINT usage,
               DibInfo &info, HDC hdc)
{
    // Both offsets count from the start of the record, not from its payload. The sums are made in
    // 64 bits because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass.
    if (!cbBmi || (uint64_t)offBmi + cbBmi > size || (uint64_t)offBits + cbBits > size) return false;
    auto dc = hdc ? GetDc(hdc) : nullptr;
    if (!ParseDibHeader(rec + offBmi, cbBmi, usage, info, dc.get())) return false;
    // More bytes than the image needs are accepted; only a shortage is refused.
    return cbBits >= info.imageBytes;
}

// Reads count points as pairs of 16-bit or 32-bit values. If the record cannot hold that many, the
// result is empty, so callers compare its size with count to detect failure.
std::vector<POINT> Points(Reader &r, bool small, DWORD count)
{
    std::vector<POINT> v;
    size_t each = small ? 4 : 8;
    // Dividing the bytes left avoids an overflowing product, and testing before reserve keeps a
    // huge count from causing a huge allocation. With 40 bytes left, up to 10 small points or 5
    // large ones fit.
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

// Reads a RGNDATA block of cb bytes. Unusable data gives an empty region instead of an error, so
// callers still have a region to work with. Once the block is known to lie within the record, the
// reader ends up just past it, whether or not its contents made sense.
QRegion RegionData(Reader &r, DWORD cb)
{
    QRegion rgn;
    if (cb < 32 || !r.Has(cb)) return rgn;
    size_t start = r.pos;
    DWORD hs = r.U32();
    r.U32();
    DWORD count = r.U32();
    // The header takes at least 32 bytes and each rectangle 16: a block of 64 bytes with a 32-byte
    // header can hold at most two.
    if (hs < 32 || hs > cb || count > (cb - hs) / 16) {
        r.pos = start + cb;
        return rgn;
    }
    // The header may be longer than the fields read here, so its own stated size decides where the
    // rectangles begin.
    r.pos = start + hs;
    std::vector<QRect> rects;
    for (DWORD i = 0; i < count; ++i) {
        RECT q = r.Rect();
        // Empty and inverted rectangles are left out, so they add nothing to the region.
        if (q.right > q.left && q.bottom > q.top) rects.emplace_back(q.left, q.top, q.right - q.left, q.bottom - q.top);
    }
    for (const QRect &q : rects) rgn += q;
    r.pos = start + cb;
    return rgn;
}

// Wraps a region in a handle because the drawing calls take an HRGN. The caller owns the handle
// and must delete it.
HRGN NewRgn(const QRegion &q)
{
    auto o = std::make_shared<Region>();
    o->rgn = q;
    return (HRGN)AddHandle(o);
}

// One record being played, with the DC and the metafile's object table; the
// reader stands at the payload after the record's eight-byte header.
struct EmfRecord {
    HDC hdc;
    HANDLETABLE *ht;
    UINT nHandles;
    DWORD type;
    // Offsets stored in a record count from here, while r.pos counts from the payload. The byte
    // the reader stands at is therefore rec + 8 + r.pos.
    const BYTE *rec;
    // The size the record states for itself, already checked against the bytes available, and not
    // the size of the surrounding buffer.
    size_t size;
    Reader r;

    // The qualified name is needed here and in Store below: inside the struct the member hides the
    // free function of the same name.
    HGDIOBJ Lookup(DWORD idx) const { return VnGdi::Lookup(ht, nHandles, idx); }
    void Store(DWORD idx, HGDIOBJ obj) const { VnGdi::Store(ht, nHandles, idx, obj); }
    POINT Point()
    {
        LONG x = r.I32(), y = r.I32();
        return POINT{x, y};
    }
};

using EmfHandler = BOOL (*)(EmfRecord &);

struct EmfEntry {
    DWORD type;
    EmfHandler handler;
};

// ---- state

BOOL SetMiterLimitRecord(EmfRecord &m)
{
    // The bits are tried as a float first. An integer 10 seen that way is about 1.4e-44, fails the
    // range test and is read again as 10. The test is negated so that a NaN fails it too.
    FLOAT f = m.r.F32();
    // Some writers store the limit as an integer.
    if (!(f >= 1.0f && f < 1e6f)) f = (FLOAT)Le32(m.rec + 8);
    return SetMiterLimit(m.hdc, f, nullptr);
}

BOOL ScaleExtRecord(EmfRecord &m)
{
    LONG a = m.r.I32(), b = m.r.I32(), c = m.r.I32(), d = m.r.I32();
    return m.type == EMR_SCALEVIEWPORTEXTEX ? ScaleViewportExtEx(m.hdc, a, b, c, d, nullptr)
                                            : ScaleWindowExtEx(m.hdc, a, b, c, d, nullptr);
}

BOOL SetPixelRecord(EmfRecord &m)
{
    POINT p = m.Point();
    COLORREF c = m.r.U32();
    return SetPixelV(m.hdc, p.x, p.y, c);
}

BOOL RestoreDcRecord(EmfRecord &m)
{
    LONG rel = m.r.I32();
    auto dc = GetDc(m.hdc);
    if (!dc) return FALSE;
    // A negative argument counts back from the newest save and a positive one names a level. With
    // three saved states, -1 means level 3 and -3 means level 1.
    int target = rel < 0 ? (int)dc->saved.size() + 1 + rel : rel;
    // Level saveFloor is the state Enumerate saved for itself. Going back to it or below would
    // undo the placement of the picture and disturb the caller's own saves, so the record is
    // refused. Outside an enumeration there is no such floor.
    if (t_player && target <= t_player->saveFloor) return FALSE;
    return RestoreDC(m.hdc, rel);
}

BOOL WorldTransformRecord(EmfRecord &m)
{
    XFORM x;
    x.eM11 = m.r.F32(); x.eM12 = m.r.F32(); x.eM21 = m.r.F32(); x.eM22 = m.r.F32(); x.eDx = m.r.F32(); x.eDy = m.r.F32();
    // The transform is checked before use so that a truncated record cannot set a half-read
    // matrix.
    if (!m.r.ok) return FALSE;
    if (m.type == EMR_SETWORLDTRANSFORM) return SetWorldTransform(m.hdc, &x);
    return ModifyWorldTransform(m.hdc, &x, m.r.U32());
}

BOOL ClipRectRecord(EmfRecord &m)
{
    RECT q = m.r.Rect();
    if (!m.r.ok) return FALSE;
    // The clip calls return the kind of region that results, not a BOOL, so success is anything
    // but ERROR. An empty clip region still counts as success.
    return (m.type == EMR_INTERSECTCLIPRECT ? IntersectClipRect(m.hdc, q.left, q.top, q.right, q.bottom)
                                            : ExcludeClipRect(m.hdc, q.left, q.top, q.right, q.bottom)) != ERROR;
}

BOOL SelectClipRgnRecord(EmfRecord &m)
{
    DWORD cb = m.r.U32();
    int mode = (int)m.r.U32();
    if (!m.r.ok) return FALSE;
    // No region data means a null region, which is different from an empty one: with RGN_COPY it
    // removes the clip region, while an empty region would clip everything away.
    if (cb == 0) return ExtSelectClipRgn(m.hdc, nullptr, mode) != ERROR;
    HRGN h = NewRgn(RegionData(m.r, cb));
    int res = ExtSelectClipRgn(m.hdc, h, mode);
    // The handle is only needed for the call above and is deleted whether or not that call
    // succeeded.
    DeleteObject(h);
    return res != ERROR;
}

// ---- objects

BOOL DeleteObjectRecord(EmfRecord &m)
{
    DWORD idx = m.r.U32();
    // Slot 0, the metafile itself, cannot be deleted by a record.
    if (!m.ht || idx == 0 || idx >= m.nHandles || !m.ht->objectHandle[idx]) return FALSE;
    DeleteObject(m.ht->objectHandle[idx]);
    // The slot must be cleared, or Enumerate's final clean-up would delete the same handle a
    // second time.
    m.ht->objectHandle[idx] = nullptr;
    return TRUE;
}

BOOL CreatePenRecord(EmfRecord &m)
{
    DWORD idx = m.r.U32();
    LOGPEN lp;
    lp.lopnStyle = m.r.U32();
    // Widths from a file are bounded as for the extended pen: no width of
    // any use is larger, and the pen code may negate it.
    lp.lopnWidth.x = std::clamp<LONG>(m.r.I32(), -(1 << 20), 1 << 20);
    lp.lopnWidth.y = m.r.I32();
    lp.lopnColor = m.r.U32();
    if (!m.r.ok) return FALSE;
    // Store takes the new pen over and ignores a null one, so a failed creation leaves the slot
    // unchanged. The other creating handlers rely on the same rule.
    m.Store(idx, CreatePenIndirect(&lp));
    return TRUE;
}

BOOL ExtCreatePenRecord(EmfRecord &m)
{
    DWORD idx = m.r.U32();
    m.r.Skip(16);  // a brush bitmap, if any, is not used for lines here
    DWORD style = m.r.U32(), width = m.r.U32();
    LOGBRUSH lb;
    lb.lbStyle = m.r.U32();
    lb.lbColor = m.r.U32();
    lb.lbHatch = m.r.U32();
    DWORD n = m.r.U32();
    // The number of style entries is limited before any are read, and all of them must be present
    // in the record.
    if (!m.r.ok || n > 16 || !m.r.Has((size_t)n * 4)) return FALSE;
    std::vector<DWORD> entries;
    for (DWORD i = 0; i < n; ++i) entries.push_back(m.r.U32());
    // In the pattern styles lbHatch would be a handle or pointer, which means nothing when read
    // from a file. Such pens are drawn solid in lbColor.
    if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL) lb.lbStyle = BS_SOLID;
    // The entry count is passed on only for PS_USERSTYLE, the one style that defines its own
    // dashes.
    HPEN p = ExtCreatePen(style, width, &lb, (style & PS_STYLE_MASK) == PS_USERSTYLE ? n : 0,
                          entries.empty() ? nullptr : entries.data());
    // If the extended pen is refused, a plain one takes its place so that lines still appear.
    // Styles up to PS_INSIDEFRAME are kept and later ones, such as PS_USERSTYLE, become solid. The
    // width is limited to 1048576.
    if (!p) p = CreatePen((int)(style & PS_STYLE_MASK) <= PS_INSIDEFRAME ? (int)(style & PS_STYLE_MASK) : PS_SOLID,
                          (int)std::min<DWORD>(width, 1 << 20), lb.lbColor);
    m.Store(idx, p);
    return TRUE;
}

BOOL CreateBrushRecord(EmfRecord &m)
{
    DWORD idx = m.r.U32();
    LOGBRUSH lb;
    lb.lbStyle = m.r.U32();
    lb.lbColor = m.r.U32();
    lb.lbHatch = m.r.U32();
    if (!m.r.ok) return FALSE;
    // As with the extended pen, a style whose lbHatch would be a handle or pointer becomes solid.
    // Bitmap patterns arrive in records of their own, handled by PatternBrushRecord.
    if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL) lb.lbStyle = BS_SOLID;
    m.Store(idx, CreateBrushIndirect(&lb));
    return TRUE;
}

BOOL PatternBrushRecord(EmfRecord &m)
{
    DWORD idx = m.r.U32(), usage = m.r.U32(), offBmi = m.r.U32(), cbBmi = m.r.U32(), offBits = m.r.U32(), cbBits = m.r.U32();
    if (!m.r.ok) return FALSE;
    DibInfo info;
    // An unknown colour usage is read as plain RGB instead of rejecting the record.
    if (usage > DIB_PAL_COLORS) usage = DIB_RGB_COLORS;
    if (!RecordDib(m.rec, m.size, offBmi, cbBmi, offBits, cbBits, usage, info, m.hdc)) return FALSE;
    // The brush keeps header and bits in one block, whereas a record may hold them apart. Only
    // imageBytes of the bits are copied, which leaves out any padding behind them.
    std::vector<BYTE> packed(m.rec + offBmi, m.rec + offBmi + cbBmi);
    packed.insert(packed.end(), m.rec + offBits, m.rec + offBits + info.imageBytes);
    // The joined block is parsed afresh, so that decoding uses sizes that belong to the copy.
    DibInfo again;
    if (!ParseDibHeader(packed.data(), packed.size(), usage, again)) return FALSE;
    auto pat = std::make_shared<PixelBuffer>();
    if (!DecodeDibBits(again, packed.data() + again.headerSize + again.colorBytes,
                       packed.size() - again.headerSize - again.colorBytes, *pat))
        return FALSE;
    // The record type alone is not enough: a deeper bitmap in a mono record still becomes a
    // BS_PATTERN brush, but without this mark.
    if (m.type == EMR_CREATEMONOBRUSH && pat->bpp == 1) pat->monoDDB = true;
    auto b = std::make_shared<Brush>();
    b->style = m.type == EMR_CREATEMONOBRUSH ? BS_PATTERN : BS_DIBPATTERNPT;
    b->pattern = pat;
    b->packedDib = std::move(packed);
    m.Store(idx, AddHandle(b));
    return TRUE;
}

BOOL CreateFontRecord(EmfRecord &m)
{
    DWORD idx = m.r.U32();
    // 92 bytes are the fixed part of a LOGFONTW in the file: five 32-bit values, eight single
    // bytes and a face name of 32 two-byte units, 20 + 8 + 64. Anything after that in the record
    // is not read.
    if (!m.r.Has(92)) return FALSE;
    LOGFONTW lf{};
    lf.lfHeight = m.r.I32(); lf.lfWidth = m.r.I32(); lf.lfEscapement = m.r.I32(); lf.lfOrientation = m.r.I32();
    lf.lfWeight = m.r.I32();
    lf.lfItalic = m.r.U8(); lf.lfUnderline = m.r.U8(); lf.lfStrikeOut = m.r.U8(); lf.lfCharSet = m.r.U8();
    lf.lfOutPrecision = m.r.U8(); lf.lfClipPrecision = m.r.U8(); lf.lfQuality = m.r.U8(); lf.lfPitchAndFamily = m.r.U8();
    // The name is taken straight from the record, since the reader has no call for text. At this
    // point r.pos is 32, so the name starts 40 bytes into the record.
    std::wstring face = VnUtf16LeToWide(m.rec + 8 + m.r.pos, LF_FACESIZE);
    // The field has a fixed length, and what follows the first terminator is not part of the name.
    size_t z = face.find(L'\0');
    if (z != std::wstring::npos) face.resize(z);
    // Copying one character less than the array holds leaves its last element at the zero set by
    // lf{}, so the name is terminated even when it fills the field.
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    m.Store(idx, CreateFontIndirectW(&lf));
    return TRUE;
}

BOOL CreatePaletteRecord(EmfRecord &m)
{
    DWORD idx = m.r.U32();
    WORD ver = m.r.U16(), n = m.r.U16();
    if (!m.r.ok || !m.r.Has((size_t)n * 4) || n == 0) return FALSE;
    // LOGPALETTE already contains one entry, so the buffer has room for one more than n.
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(buf.data());
    lp->palVersion = ver ? 0x300 : 0x300;
    lp->palNumEntries = n;
    for (WORD i = 0; i < n; ++i) {
        lp->palPalEntry[i].peRed = m.r.U8();
        lp->palPalEntry[i].peGreen = m.r.U8();
        lp->palPalEntry[i].peBlue = m.r.U8();
        lp->palPalEntry[i].peFlags = m.r.U8();
    }
    m.Store(idx, CreatePalette(lp));
    return TRUE;
}

// ---- shapes

BOOL BoxRecord(EmfRecord &m)
{
    RECT q = m.r.Rect();
    if (!m.r.ok) return FALSE;
    return m.type == EMR_RECTANGLE ? Rectangle(m.hdc, q.left, q.top, q.right, q.bottom)
                                   : Ellipse(m.hdc, q.left, q.top, q.right, q.bottom);
}

BOOL RoundRectRecord(EmfRecord &m)
{
    RECT q = m.r.Rect();
    LONG w = m.r.I32(), h = m.r.I32();
    if (!m.r.ok) return FALSE;
    return RoundRect(m.hdc, q.left, q.top, q.right, q.bottom, w, h);
}

BOOL ArcRecord(EmfRecord &m)
{
    RECT q = m.r.Rect();
    LONG x1 = m.r.I32(), y1 = m.r.I32(), x2 = m.r.I32(), y2 = m.r.I32();
    if (!m.r.ok) return FALSE;
    switch (m.type) {
    case EMR_ARC: return Arc(m.hdc, q.left, q.top, q.right, q.bottom, x1, y1, x2, y2);
    case EMR_CHORD: return Chord(m.hdc, q.left, q.top, q.right, q.bottom, x1, y1, x2, y2);
    case EMR_PIE: return Pie(m.hdc, q.left, q.top, q.right, q.bottom, x1, y1, x2, y2);
    // The table sends only four types here, so what remains is EMR_ARCTO.
    default: return ArcTo(m.hdc, q.left, q.top, q.right, q.bottom, x1, y1, x2, y2);
    }
}

BOOL AngleArcRecord(EmfRecord &m)
{
    LONG x = m.r.I32(), y = m.r.I32();
    DWORD rad = m.r.U32();
    FLOAT a = m.r.F32(), s = m.r.F32();
    // A NaN or infinite angle is refused here, before it can reach the arc calculation.
    if (!m.r.ok || !std::isfinite(a) || !std::isfinite(s)) return FALSE;
    return AngleArc(m.hdc, x, y, rad, a, s);
}

BOOL PolyRecord(EmfRecord &m)
{
    // The 16 bytes skipped are the recorded bounding rectangle, which playback does not need.
    // Several handlers below begin the same way.
    m.r.Skip(16);
    DWORD count = m.r.U32();
    // The 16-bit variants have higher type numbers than all the 32-bit ones routed here, and
    // EMR_POLYBEZIER16 is the lowest of them. A new type added to this handler must keep to that
    // order.
    bool small = m.type >= EMR_POLYBEZIER16;
    std::vector<POINT> v = Points(m.r, small, count);
    // Points returns an empty list when the record is too short for count, and the mismatch shows
    // up here.
    if (v.size() != count) return FALSE;
    switch (m.type) {
    case EMR_POLYLINE: case EMR_POLYLINE16: return Polyline(m.hdc, v.data(), (int)v.size());
    case EMR_POLYGON: case EMR_POLYGON16: return Polygon(m.hdc, v.data(), (int)v.size());
    case EMR_POLYBEZIER: case EMR_POLYBEZIER16: return PolyBezier(m.hdc, v.data(), (DWORD)v.size());
    case EMR_POLYLINETO: case EMR_POLYLINETO16: return PolylineTo(m.hdc, v.data(), (DWORD)v.size());
    default: return PolyBezierTo(m.hdc, v.data(), (DWORD)v.size());
    }
}

BOOL PolyPolyRecord(EmfRecord &m)
{
    m.r.Skip(16);
    DWORD nPolys = m.r.U32(), total = m.r.U32();
    // Every polygon needs a four-byte count, so the bytes left limit nPolys before the list is
    // filled.
    if (!m.r.ok || nPolys == 0 || nPolys > (m.r.n - m.r.pos) / 4) return FALSE;
    std::vector<DWORD> counts;
    uint64_t sum = 0;
    for (DWORD i = 0; i < nPolys; ++i) {
        counts.push_back(m.r.U32());
        sum += counts.back();
    }
    // The drawing calls walk the points by these counts, so the counts must add up to exactly the
    // points read: 3 and 4 need a total of 7. The 64-bit sum keeps two counts of 0x80000000 from
    // wrapping to zero.
    if (sum != total) return FALSE;
    bool small = m.type == EMR_POLYPOLYLINE16 || m.type == EMR_POLYPOLYGON16;
    std::vector<POINT> v = Points(m.r, small, total);
    if (v.size() != total) return FALSE;
    if (m.type == EMR_POLYPOLYLINE || m.type == EMR_POLYPOLYLINE16)
        return PolyPolyline(m.hdc, v.data(), counts.data(), nPolys);
    // PolyPolygon wants signed counts, unlike PolyPolyline. The conversion loses nothing, because
    // a record with a 32-bit size holds fewer than 2^30 points.
    std::vector<INT> ic(counts.begin(), counts.end());
    return PolyPolygon(m.hdc, v.data(), ic.data(), (int)nPolys);
}

BOOL PolyDrawRecord(EmfRecord &m)
{
    m.r.Skip(16);
    DWORD count = m.r.U32();
    bool small = m.type == EMR_POLYDRAW16;
    std::vector<POINT> v = Points(m.r, small, count);
    // One type byte per point follows the points, so count more bytes must be there.
    if (v.size() != count || !m.r.Has(count)) return FALSE;
    std::vector<BYTE> types(m.rec + 8 + m.r.pos, m.rec + 8 + m.r.pos + count);
    return PolyDraw(m.hdc, v.data(), types.data(), (int)count);
}

BOOL ExtFloodFillRecord(EmfRecord &m)
{
    LONG x = m.r.I32(), y = m.r.I32();
    COLORREF c = m.r.U32();
    DWORD mode = m.r.U32();
    return ExtFloodFill(m.hdc, x, y, c, mode);
}

BOOL RegionRecord(EmfRecord &m)
{
    m.r.Skip(16);
    DWORD cb = m.r.U32();
    HGDIOBJ brush = nullptr;
    LONG w = 0, h = 0;
    // The brush index and, for a frame, the stroke size stand between the byte count and the
    // region data. They have to be read in this order for RegionData to start at the right place.
    if (m.type == EMR_FILLRGN || m.type == EMR_FRAMERGN) brush = m.Lookup(m.r.U32());
    if (m.type == EMR_FRAMERGN) { w = m.r.I32(); h = m.r.I32(); }
    if (!m.r.ok) return FALSE;
    HRGN rgn = NewRgn(RegionData(m.r, cb));
    BOOL ok = FALSE;
    switch (m.type) {
    // A missing brush makes the record fail without drawing, but control still reaches the
    // DeleteObject below, so the temporary region is not leaked.
    case EMR_FILLRGN: ok = brush && FillRgn(m.hdc, rgn, (HBRUSH)brush); break;
    case EMR_FRAMERGN: ok = brush && FrameRgn(m.hdc, rgn, (HBRUSH)brush, w, h); break;
    case EMR_INVERTRGN: ok = InvertRgn(m.hdc, rgn); break;
    default: ok = PaintRgn(m.hdc, rgn); break;
    }
    DeleteObject(rgn);
    return ok;
}

// ---- text

BOOL ExtTextOutRecord(EmfRecord &m)
{
    m.r.Skip(16);
    m.r.U32();  // graphics mode
    m.r.F32();
    m.r.F32();
    LONG x = m.r.I32(), y = m.r.I32();
    DWORD nChars = m.r.U32(), offString = m.r.U32(), options = m.r.U32();
    RECT rc = m.r.Rect();
    DWORD offDx = m.r.U32();
    if (!m.r.ok) return FALSE;
    const BYTE *rec = m.rec;
    size_t size = m.size;
    size_t unit = m.type == EMR_EXTTEXTOUTW ? 2 : 1;
    // The string offset counts from the start of the record. Its end is computed in 64 bits so
    // that a large offset cannot wrap round and pass.
    if (nChars > size || (uint64_t)offString + (uint64_t)nChars * unit > size) return FALSE;
    // The spacing array is optional. If it is absent or does not fit in the record, the text is
    // still drawn, with the font's own advances.
    bool haveDx = offDx && (uint64_t)offDx + (uint64_t)nChars * 4 <= size;
    std::wstring s;
    std::vector<INT> dx;
    if (unit == 2) {
        for (DWORD i = 0; i < nChars; ++i) {
            uint32_t c = Le16(rec + offString + 2 * i);
            INT d = haveDx ? (INT)Le32(rec + offDx + 4 * i) : 0;
            // A surrogate pair is joined into one character, since s holds one element per code
            // point: D83D DE00 becomes 0x1F600. A surrogate without its partner is passed on
            // unchanged.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < nChars) {
                uint32_t lo = Le16(rec + offString + 2 * (i + 1));
                if (lo >= 0xDC00 && lo < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                    // The joined character takes both advances, so the text after it stays in
                    // place and dx keeps the same length as s.
                    if (haveDx) d += (INT)Le32(rec + offDx + 4 * (i + 1));
                    ++i;
                }
            }
            s.push_back((wchar_t)c);
            dx.push_back(d);
        }
    } else {
        // Bytes in the code page of the selected font, one character each.
        s = VnCodePageToWide(TextCodePage(m.hdc), std::string_view(reinterpret_cast<const char *>(rec + offString), nChars));
        for (DWORD i = 0; i < nChars; ++i) dx.push_back(haveDx ? (INT)Le32(rec + offDx + 4 * i) : 0);
    }
    // The rectangle is handed on only if an option makes use of it; otherwise the field is
    // ignored.
    const RECT *prc = (options & (ETO_OPAQUE | ETO_CLIPPED)) ? &rc : nullptr;
    return ExtTextOutW(m.hdc, x, y, options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING), prc, s.c_str(), (UINT)s.size(),
                       haveDx ? dx.data() : nullptr);
}

// ---- bitmaps

BOOL BltRecord(EmfRecord &m)
{
    m.r.Skip(16);
    LONG xd = m.r.I32(), yd = m.r.I32(), wd = m.r.I32(), hd = m.r.I32();
    // This field has three uses: a raster operation for the plain copies, a packed blend function
    // for EMR_ALPHABLEND and the transparent colour for EMR_TRANSPARENTBLT.
    DWORD rop = m.r.U32();
    LONG xs = m.r.I32(), ys = m.r.I32();
    m.r.Skip(24);  // the source transform: sources are recorded in their own pixels
    COLORREF bk = m.r.U32();
    DWORD usage = m.r.U32(), offBmi = m.r.U32(), cbBmi = m.r.U32(), offBits = m.r.U32(), cbBits = m.r.U32();
    // EMR_BITBLT carries no source size because it copies one to one. The other types have two
    // more fields at this point.
    LONG ws = wd, hs = hd;
    if (m.type != EMR_BITBLT) { ws = m.r.I32(); hs = m.r.I32(); }
    if (!m.r.ok) return FALSE;
    // Without a source bitmap only a pattern operation is possible. Blending and transparent
    // copying need a source, so they fail.
    if (cbBmi == 0) {
        if (m.type != EMR_BITBLT && m.type != EMR_STRETCHBLT) return FALSE;
        return PatBlt(m.hdc, xd, yd, wd, hd, rop);
    }
    DibInfo info;
    if (usage > DIB_PAL_COLORS) usage = DIB_RGB_COLORS;
    if (!RecordDib(m.rec, m.size, offBmi, cbBmi, offBits, cbBits, usage, info, m.hdc)) return FALSE;
    // The drawing calls take their source from a DC, so the bits are decoded into a temporary
    // bitmap and selected into a memory DC.
    auto bm = std::make_shared<Bitmap>();
    if (!DecodeDibBits(info, m.rec + offBits, cbBits, bm->px)) return FALSE;
    HBITMAP hbm = NewBitmap(bm);
    HDC mem = CreateCompatibleDC(m.hdc);
    SelectObject(mem, hbm);
    // GDI uses the source DC's background colour when it turns colour pixels into monochrome, so
    // the recorded colour belongs on the memory DC and not on the target.
    SetBkColor(mem, bk);
    BOOL ok;
    if (m.type == EMR_ALPHABLEND) {
        // The bytes are unpacked from the lowest up: 0x01800000 gives operation 0, flags 0, a
        // constant alpha of 128 and alpha format 1.
        BLENDFUNCTION bf{BYTE(rop), BYTE(rop >> 8), BYTE(rop >> 16), BYTE(rop >> 24)};
        ok = AlphaBlend(m.hdc, xd, yd, wd, hd, mem, xs, ys, ws, hs, bf);
    } else if (m.type == EMR_TRANSPARENTBLT) {
        ok = TransparentBlt(m.hdc, xd, yd, wd, hd, mem, xs, ys, ws, hs, rop);
    } else {
        ok = StretchBlt(m.hdc, xd, yd, wd, hd, mem, xs, ys, ws, hs, rop);
    }
    // The DC goes first, because the bitmap is still selected into it.
    DeleteDC(mem);
    DeleteObject(hbm);
    return ok;
}

BOOL StretchDibitsRecord(EmfRecord &m)
{
    m.r.Skip(16);
    LONG xd = m.r.I32(), yd = m.r.I32(), xs = m.r.I32(), ys = m.r.I32(), ws = m.r.I32(), hs = m.r.I32();
    // The field order differs from BltRecord: usage comes after the offsets and sizes, and the
    // destination size comes last, after the raster operation.
    DWORD offBmi = m.r.U32(), cbBmi = m.r.U32(), offBits = m.r.U32(), cbBits = m.r.U32(), usage = m.r.U32(), rop = m.r.U32();
    LONG wd = m.r.I32(), hd = m.r.I32();
    if (!m.r.ok) return FALSE;
    if (!cbBmi) return PatBlt(m.hdc, xd, yd, wd, hd, rop);
    DibInfo info;
    if (usage > DIB_PAL_COLORS) usage = DIB_RGB_COLORS;
    if (!RecordDib(m.rec, m.size, offBmi, cbBmi, offBits, cbBits, usage, info, m.hdc)) return FALSE;
    // The result is a number of scan lines, so zero counts as failure.
    return StretchDIBits(m.hdc, xd, yd, wd, hd, xs, ys, ws, hs, m.rec + offBits,
                         reinterpret_cast<const BITMAPINFO *>(m.rec + offBmi), usage, rop) != 0;
}

BOOL SetDibitsRecord(EmfRecord &m)
{
    m.r.Skip(16);
    LONG xd = m.r.I32(), yd = m.r.I32(), xs = m.r.I32(), ys = m.r.I32(), ws = m.r.I32(), hs = m.r.I32();
    DWORD offBmi = m.r.U32(), cbBmi = m.r.U32(), offBits = m.r.U32(), cbBits = m.r.U32(), usage = m.r.U32();
    DWORD start = m.r.U32(), scans = m.r.U32();
    // The sizes are passed on as DWORD, where a negative value would turn into a huge one.
    if (!m.r.ok || ws < 0 || hs < 0) return FALSE;
    DibInfo info;
    if (usage > DIB_PAL_COLORS) usage = DIB_RGB_COLORS;
    // RecordDib is not used because it demands the bits of the whole image, while this record may
    // carry only a band of it.
    if (!cbBmi || (uint64_t)offBmi + cbBmi > m.size || (uint64_t)offBits + cbBits > m.size) return FALSE;
    auto dc = GetDc(m.hdc);
    if (!ParseDibHeader(m.rec + offBmi, cbBmi, usage, info, dc.get())) return FALSE;
    bool rle = info.compression == BI_RLE8 || info.compression == BI_RLE4;
    // Uncompressed rows have a fixed length, so only the rows sent are required: 10 scans of a
    // 24-bit image 100 pixels wide need 10 × 300 = 3000 bytes. Run-length rows vary in length, so
    // the full image size is required for them.
    size_t need = rle ? info.imageBytes : DibStride(info.width, info.bpp) * (size_t)scans;
    if (cbBits < need || scans > (DWORD)info.height) return FALSE;
    return SetDIBitsToDevice(m.hdc, xd, yd, (DWORD)ws, (DWORD)hs, xs, ys, start, scans, m.rec + offBits,
                             reinterpret_cast<const BITMAPINFO *>(m.rec + offBmi), usage) != 0;
}

// Reports success for record types that are known but have no effect here. A type missing from the
// table has no handler at all, and PlayEmfRecord returns FALSE for it.
BOOL Ignored(EmfRecord &) { return TRUE; }

// clang-format off
const EmfEntry kEmfHandlers[] = {
    {EMR_HEADER, Ignored},
    {EMR_EOF, Ignored},
    {EMR_GDICOMMENT, Ignored},
    {EMR_SETICMMODE, Ignored},
    {EMR_SETCOLORADJUSTMENT, Ignored},
    {EMR_SETMAPMODE, [](EmfRecord &m) -> BOOL { return SetMapMode(m.hdc, (int)m.r.U32()) != 0; }},
    {EMR_SETBKMODE, [](EmfRecord &m) -> BOOL { return SetBkMode(m.hdc, (int)m.r.U32()) != 0; }},
    {EMR_SETPOLYFILLMODE, [](EmfRecord &m) -> BOOL { return SetPolyFillMode(m.hdc, (int)m.r.U32()) != 0; }},
    {EMR_SETROP2, [](EmfRecord &m) -> BOOL { return SetROP2(m.hdc, (int)m.r.U32()) != 0; }},
    {EMR_SETSTRETCHBLTMODE, [](EmfRecord &m) -> BOOL { return SetStretchBltMode(m.hdc, (int)m.r.U32()) != 0; }},
    {EMR_SETTEXTALIGN, [](EmfRecord &m) -> BOOL { return SetTextAlign(m.hdc, m.r.U32()) != GDI_ERROR; }},
    {EMR_SETTEXTCOLOR, [](EmfRecord &m) -> BOOL { return SetTextColor(m.hdc, m.r.U32()) != CLR_INVALID; }},
    {EMR_SETBKCOLOR, [](EmfRecord &m) -> BOOL { return SetBkColor(m.hdc, m.r.U32()) != CLR_INVALID; }},
    {EMR_SETARCDIRECTION, [](EmfRecord &m) -> BOOL { return SetArcDirection(m.hdc, (int)m.r.U32()) != 0; }},
    {EMR_SETMAPPERFLAGS, [](EmfRecord &m) -> BOOL { return SetMapperFlags(m.hdc, m.r.U32()) != GDI_ERROR; }},
    {EMR_SETLAYOUT, [](EmfRecord &m) -> BOOL { return SetLayout(m.hdc, m.r.U32()) != GDI_ERROR; }},
    {EMR_SETMITERLIMIT, SetMiterLimitRecord},
    {EMR_SETWINDOWEXTEX, [](EmfRecord &m) -> BOOL { POINT p = m.Point(); return SetWindowExtEx(m.hdc, p.x, p.y, nullptr); }},
    {EMR_SETWINDOWORGEX, [](EmfRecord &m) -> BOOL { POINT p = m.Point(); return SetWindowOrgEx(m.hdc, p.x, p.y, nullptr); }},
    {EMR_SETVIEWPORTEXTEX, [](EmfRecord &m) -> BOOL { POINT p = m.Point(); return SetViewportExtEx(m.hdc, p.x, p.y, nullptr); }},
    {EMR_SETVIEWPORTORGEX, [](EmfRecord &m) -> BOOL { POINT p = m.Point(); return SetViewportOrgEx(m.hdc, p.x, p.y, nullptr); }},
    {EMR_SETBRUSHORGEX, [](EmfRecord &m) -> BOOL { POINT p = m.Point(); return SetBrushOrgEx(m.hdc, p.x, p.y, nullptr); }},
    {EMR_SCALEVIEWPORTEXTEX, ScaleExtRecord},
    {EMR_SCALEWINDOWEXTEX, ScaleExtRecord},
    {EMR_MOVETOEX, [](EmfRecord &m) -> BOOL { POINT p = m.Point(); return MoveToEx(m.hdc, p.x, p.y, nullptr); }},
    {EMR_LINETO, [](EmfRecord &m) -> BOOL { POINT p = m.Point(); return LineTo(m.hdc, p.x, p.y); }},
    {EMR_SETPIXELV, SetPixelRecord},
    {EMR_SAVEDC, [](EmfRecord &m) -> BOOL { return SaveDC(m.hdc) != 0; }},
    {EMR_RESTOREDC, RestoreDcRecord},
    {EMR_SETWORLDTRANSFORM, WorldTransformRecord},
    {EMR_MODIFYWORLDTRANSFORM, WorldTransformRecord},
    {EMR_INTERSECTCLIPRECT, ClipRectRecord},
    {EMR_EXCLUDECLIPRECT, ClipRectRecord},
    {EMR_OFFSETCLIPRGN, [](EmfRecord &m) -> BOOL { POINT p = m.Point(); return OffsetClipRgn(m.hdc, p.x, p.y) != ERROR; }},
    {EMR_SETMETARGN, [](EmfRecord &m) -> BOOL { return SetMetaRgn(m.hdc) != ERROR; }},
    {EMR_EXTSELECTCLIPRGN, SelectClipRgnRecord},
    {EMR_SELECTCLIPPATH, [](EmfRecord &m) -> BOOL { return SelectClipPath(m.hdc, (int)m.r.U32()); }},
    {EMR_BEGINPATH, [](EmfRecord &m) -> BOOL { return BeginPath(m.hdc); }},
    {EMR_ENDPATH, [](EmfRecord &m) -> BOOL { return EndPath(m.hdc); }},
    {EMR_CLOSEFIGURE, [](EmfRecord &m) -> BOOL { return CloseFigure(m.hdc); }},
    {EMR_ABORTPATH, [](EmfRecord &m) -> BOOL { return AbortPath(m.hdc); }},
    {EMR_FILLPATH, [](EmfRecord &m) -> BOOL { return FillPath(m.hdc); }},
    {EMR_STROKEPATH, [](EmfRecord &m) -> BOOL { return StrokePath(m.hdc); }},
    {EMR_STROKEANDFILLPATH, [](EmfRecord &m) -> BOOL { return StrokeAndFillPath(m.hdc); }},
    {EMR_FLATTENPATH, [](EmfRecord &m) -> BOOL { return FlattenPath(m.hdc); }},
    {EMR_WIDENPATH, [](EmfRecord &m) -> BOOL { return WidenPath(m.hdc); }},
    {EMR_REALIZEPALETTE, [](EmfRecord &m) -> BOOL { return RealizePalette(m.hdc) != GDI_ERROR; }},
    {EMR_SELECTOBJECT, [](EmfRecord &m) -> BOOL {
        // An empty or out-of-range slot gives null. The record then fails and the DC keeps its
        // current object.
        HGDIOBJ o = m.Lookup(m.r.U32());
        return o && SelectObject(m.hdc, o) != nullptr;
    }},
    {EMR_SELECTPALETTE, [](EmfRecord &m) -> BOOL {
        HGDIOBJ o = m.Lookup(m.r.U32());
        return o && SelectPalette(m.hdc, (HPALETTE)o, FALSE) != nullptr;
    }},
    {EMR_DELETEOBJECT, DeleteObjectRecord},
    {EMR_CREATEPEN, CreatePenRecord},
    {EMR_EXTCREATEPEN, ExtCreatePenRecord},
    {EMR_CREATEBRUSHINDIRECT, CreateBrushRecord},
    {EMR_CREATEDIBPATTERNBRUSHPT, PatternBrushRecord},
    {EMR_CREATEMONOBRUSH, PatternBrushRecord},
    {EMR_EXTCREATEFONTINDIRECTW, CreateFontRecord},
    {EMR_CREATEPALETTE, CreatePaletteRecord},
    {EMR_SETPALETTEENTRIES, Ignored},
    {EMR_RESIZEPALETTE, Ignored},
    {EMR_RECTANGLE, BoxRecord},
    {EMR_ELLIPSE, BoxRecord},
    {EMR_ROUNDRECT, RoundRectRecord},
    {EMR_ARC, ArcRecord},
    {EMR_CHORD, ArcRecord},
    {EMR_PIE, ArcRecord},
    {EMR_ARCTO, ArcRecord},
    {EMR_ANGLEARC, AngleArcRecord},
    {EMR_POLYLINE, PolyRecord},
    {EMR_POLYLINE16, PolyRecord},
    {EMR_POLYGON, PolyRecord},
    {EMR_POLYGON16, PolyRecord},
    {EMR_POLYBEZIER, PolyRecord},
    {EMR_POLYBEZIER16, PolyRecord},
    {EMR_POLYLINETO, PolyRecord},
    {EMR_POLYLINETO16, PolyRecord},
    {EMR_POLYBEZIERTO, PolyRecord},
    {EMR_POLYBEZIERTO16, PolyRecord},
    {EMR_POLYPOLYLINE, PolyPolyRecord},
    {EMR_POLYPOLYLINE16, PolyPolyRecord},
    {EMR_POLYPOLYGON, PolyPolyRecord},
    {EMR_POLYPOLYGON16, PolyPolyRecord},
    {EMR_POLYDRAW, PolyDrawRecord},
    {EMR_POLYDRAW16, PolyDrawRecord},
    {EMR_EXTFLOODFILL, ExtFloodFillRecord},
    {EMR_FILLRGN, RegionRecord},
    {EMR_FRAMERGN, RegionRecord},
    {EMR_INVERTRGN, RegionRecord},
    {EMR_PAINTRGN, RegionRecord},
    {EMR_EXTTEXTOUTW, ExtTextOutRecord},
    {EMR_EXTTEXTOUTA, ExtTextOutRecord},
    {EMR_BITBLT, BltRecord},
    {EMR_STRETCHBLT, BltRecord},
    {EMR_ALPHABLEND, BltRecord},
    {EMR_TRANSPARENTBLT, BltRecord},
    {EMR_STRETCHDIBITS, StretchDibitsRecord},
    {EMR_SETDIBITSTODEVICE, SetDibitsRecord},
};
// clang-format on

// The handler of a record type, or null for one not drawn here.
EmfHandler EmfHandlerFor(DWORD type)
{
    // Built once, on the first call, from the readable list above, so that finding a handler is a
    // single array access. Types not in the list stay null.
    static const std::array<EmfHandler, EMR_MAX + 1> table = [] {
        std::array<EmfHandler, EMR_MAX + 1> t{};
        for (const EmfEntry &e : kEmfHandlers) {
            // Catches a type listed twice, where the later entry would silently replace the
            // earlier one.
            assert(!t[e.type]);
            t[e.type] = e.handler;
        }
        return t;
    }();
    return type <= EMR_MAX ? table[type] : nullptr;
}

}  // namespace

BOOL PlayEmfRecord(HDC hdc, HANDLETABLE *ht, UINT nHandles, const BYTE *rec, size_t size)
{
    if (!rec || size < 8) return FALSE;
    DWORD type = Le32(rec);
    DWORD nSize = Le32(rec + 4);
    // nSize must be at least eight, or the payload length nSize - 8 below would wrap. The reader
    // is limited by the record's own size: one of 24 bytes in a buffer of 100 gets a 16-byte
    // payload.
    if (nSize < 8 || nSize > size) return FALSE;
    EmfHandler handler = EmfHandlerFor(type);
    if (!handler) return FALSE;  // not drawn here; enumeration still hands it over
    EmfRecord m{hdc, ht, nHandles, type, rec, nSize, Reader(rec + 8, nSize - 8)};
    return handler(m);
}

}  // namespace VnGdi

using namespace VnGdi;

BOOL PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE pht, const ENHMETARECORD *pmr, UINT cht)
{
    if (!pmr) return FALSE;
    const BYTE *p = reinterpret_cast<const BYTE *>(pmr);
    // The call has no length argument, so the record's own size field sets the limit. The caller
    // must pass a pointer to a complete record.
    DWORD size = Le32(p + 4);
    return PlayEmfRecord(hdc, pht, cht, p, size);
}

// Sets the DC up to place the picture's frame on `rect`, runs `each` over the
// records and puts the DC back as it was.
static BOOL Enumerate(HDC hdc, HENHMETAFILE hemf, const RECT *rect,
                      const std::function<bool(HANDLETABLE *, UINT, const BYTE *, size_t)> &each)
{
    // Holding this pointer keeps the bytes alive until the walk ends, even if the callback deletes
    // the metafile handle.
    auto mf = GetEmf(hemf);
    if (!mf) return FALSE;
    EmfHeader h;
    // Besides filling in the header fields needed for placement, this confirms every record size
    // up to EMR_EOF. The loop below depends on that and steps without checks of its own.
    if (!CheckEmf(mf->bytes.data(), mf->bytes.size(), h)) return FALSE;
    // At least one slot is needed even if the header states no handles, because slot 0 is written
    // just below.
    UINT nHandles = std::max<UINT>(1, h.handles);
    std::vector<HGDIOBJ> table(nHandles, nullptr);
    auto *ht = reinterpret_cast<HANDLETABLE *>(table.data());
    ht->objectHandle[0] = hemf;
    // The records lock the DC's pixels each as it draws: no lock is held while
    // the caller's procedure runs.
    std::shared_ptr<Dc> dc = hdc ? GetDc(hdc).Shared() : nullptr;
    if (hdc && !dc) return FALSE;
    Player player;
    Player *outer = t_player;
    DcState savedState;
    QTransform savedBase;
    if (dc) {
        // With a DC there must be somewhere to place the picture. Without one the records are only
        // handed to the callback and rect is not needed.
        if (!rect) return FALSE;
        // The state is copied aside in addition to SaveDC, so that it can be put back directly at
        // the end, whatever saves the records leave behind.
        savedState = dc->st;
        savedBase = dc->base;
        SaveDC(hdc);
        // Taken after SaveDC, so the floor includes that save: a DC with no earlier saves gets a
        // floor of 1.
        player.saveFloor = (int)dc->saved.size();
        // Frame in .01 mm to reference-device pixels, then onto the rectangle on this device.
        double pxPerMmX = h.mm.cx > 0 ? (double)h.device.cx / h.mm.cx : dc->dpiX / 25.4;
        double pxPerMmY = h.mm.cy > 0 ? (double)h.device.cy / h.mm.cy : dc->dpiY / 25.4;
        double fx0 = h.frame.left * pxPerMmX / 100.0, fy0 = h.frame.top * pxPerMmY / 100.0;
        // The frame's edges are inclusive, hence the + 1. On a device of 1920 pixels over 480 mm,
        // which is 4 pixels per mm, a frame from 0 to 9999 is 10000 × 4 / 100 = 400 pixels wide.
        double fw = ((double)h.frame.right - h.frame.left + 1) * pxPerMmX / 100.0;
        double fh = ((double)h.frame.bottom - h.frame.top + 1) * pxPerMmY / 100.0;
        // An empty or inverted frame gives nothing to scale by, so the recorded bounds are used
        // instead, at least one unit in each direction to avoid dividing by zero.
        if (!(fw > 0) || !(fh > 0)) {
            fx0 = h.bounds.left;
            fy0 = h.bounds.top;
            fw = std::max(1.0, (double)h.bounds.right - h.bounds.left + 1);
            fh = std::max(1.0, (double)h.bounds.bottom - h.bounds.top + 1);
        }
        // The rectangle is in the caller's logical units, so it must be converted before the
        // mapping is reset below.
        QTransform toDev = dc->LogicalToDevice();
        QPointF a = toDev.map(QPointF(rect->left, rect->top)), b = toDev.map(QPointF(rect->right, rect->bottom));
        // The steps apply from left to right: move the frame's corner to the origin, scale, then
        // move to the target. If a frame 400 wide starting at 0 goes onto device columns 100 to
        // 300, the factor is 0.5 and x = 200 lands on 200.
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
        // The placement is kept in base, apart from the mapping and world transform, so records
        // can set those freely without moving the picture off its rectangle.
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
        // The callback decides whether to go on. EMR_EOF is handed to it as well before the loop
        // ends.
        go = each(ht, nHandles, mf->bytes.data() + pos, size);
        pos += size;
        if (type == EMR_EOF) break;
    }
    // Frees the objects the records created but did not delete. Counting starts at 1 because slot
    // 0 is the metafile, which belongs to the caller.
    for (UINT i = 1; i < nHandles; ++i)
        if (table[i]) DeleteObject(table[i]);
    if (dc) {
        t_player = outer;
        dc->st = savedState;
        // Drops the save made above together with any that the records left unmatched: a floor of
        // 1 leaves none, as before the call.
        dc->saved.resize((size_t)std::max(0, player.saveFloor - 1));
        dc->base = savedBase;
        dc->pathOpen = dc->pathReady = false;
    }
    // FALSE here means that the callback stopped the walk early.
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
        // Returning true whatever the record's result lets the rest of the picture be drawn after
        // a record that failed.
        return true;
    });
    return r && allOk;
}

BOOL EnumEnhMetaFile(HDC hdc, HENHMETAFILE hemf, ENHMFENUMPROC proc, LPVOID param, const RECT *rect)
{
    if (!proc) return FALSE;
    // Without a DC the rectangle has no meaning and is dropped. With one, the DC is already set up
    // when proc runs, so proc can pass records to PlayEnhMetaFileRecord, and the save floor holds
    // for them if it does so on the same thread.
    return Enumerate(hdc, hemf, hdc ? rect : nullptr, [&](HANDLETABLE *ht, UINT n, const BYTE *rec, size_t) {
        // A zero from proc ends the enumeration and makes the whole call return FALSE.
        return proc(hdc, ht, reinterpret_cast<const ENHMETARECORD *>(rec), (int)n, (LPARAM)param) != 0;
    });
}
