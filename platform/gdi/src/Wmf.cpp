// Windows metafiles: the recorder (records of the enhanced form translated
// to 16-bit ones), the checker and the file calls. The player is WmfPlay.cpp.
#include "GdiInternal.h"

#include <errhandlingapi.h>
#include <vntext.h>
#include <winerror.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace VnGdi {
HDC NewDc(std::shared_ptr<Dc> dc);
void InitDisplayCaps(Dc &dc);

namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would turn it into a
// negative coordinate.
WORD S16(LONG v) { return (WORD)(SHORT)std::clamp<LONG>(v, -32768, 32767); }

// Keeps a growing body of 16-bit records plus the bookkeeping that the translation needs: which
// slot each enhanced object index landed in, what is selected, the text code page and the current
// position. Add appends to the body, and Close puts the header in front once the totals are known.
class WmfRecorder : public Recorder {
public:
    explicit WmfRecorder(std::wstring file) : m_file(std::move(file)) {}
    bool IsWinMeta() const override { return true; }

    // The payload is the enhanced record without its eight-byte type and size. Parameters are
    // mostly written in reverse order, last argument first, as the 16-bit form stores them. What
    // has no counterpart is rebuilt from simpler records or dropped.
    void Add(DWORD type, const std::vector<BYTE> &payload, const QRectF *) override
    {
        Reader r(payload.data(), payload.size());
        switch (type) {
        case EMR_SETMAPMODE: Rec(META_SETMAPMODE, {WORD(r.U32())}); break;
        case EMR_SETBKMODE: Rec(META_SETBKMODE, {WORD(r.U32())}); break;
        case EMR_SETROP2: Rec(META_SETROP2, {WORD(r.U32())}); break;
        case EMR_SETPOLYFILLMODE: Rec(META_SETPOLYFILLMODE, {WORD(r.U32())}); break;
        case EMR_SETSTRETCHBLTMODE: Rec(META_SETSTRETCHBLTMODE, {WORD(r.U32())}); break;
        case EMR_SETTEXTALIGN: Rec(META_SETTEXTALIGN, {WORD(r.U32())}); break;
        case EMR_SETBKCOLOR: { DWORD c = r.U32(); Rec(META_SETBKCOLOR, {LOWORD(c), HIWORD(c)}); break; }
        case EMR_SETTEXTCOLOR: { DWORD c = r.U32(); Rec(META_SETTEXTCOLOR, {LOWORD(c), HIWORD(c)}); break; }
        case EMR_SETMAPPERFLAGS: { DWORD c = r.U32(); Rec(META_SETMAPPERFLAGS, {LOWORD(c), HIWORD(c)}); break; }
        case EMR_SETWINDOWEXTEX: XY(META_SETWINDOWEXT, r); break;
        case EMR_SETWINDOWORGEX: XY(META_SETWINDOWORG, r); break;
        case EMR_SETVIEWPORTEXTEX: XY(META_SETVIEWPORTEXT, r); break;
        case EMR_SETVIEWPORTORGEX: XY(META_SETVIEWPORTORG, r); break;
        case EMR_OFFSETCLIPRGN: XY(META_OFFSETCLIPRGN, r); break;
        case EMR_SCALEVIEWPORTEXTEX:
        case EMR_SCALEWINDOWEXTEX: {
            // The enhanced record holds numerator before denominator, x before y; the list below
            // is that sequence reversed.
            LONG xn = r.I32(), xd = r.I32(), yn = r.I32(), yd = r.I32();
            Rec(type == EMR_SCALEVIEWPORTEXTEX ? META_SCALEVIEWPORTEXT : META_SCALEWINDOWEXT,
                {S16(yd), S16(yn), S16(xd), S16(xn)});
            break;
        }
        // The position is tracked because the "to" forms of polylines and curves have to be
        // rewritten with an explicit starting point.
        case EMR_MOVETOEX: m_cur = XY(META_MOVETO, r); break;
        case EMR_LINETO: m_cur = XY(META_LINETO, r); break;
        case EMR_SETPIXELV: {
            LONG x = r.I32(), y = r.I32();
            DWORD c = r.U32();
            Rec(META_SETPIXEL, {LOWORD(c), HIWORD(c), S16(y), S16(x)});
            break;
        }
        case EMR_SAVEDC:
            Rec(META_SAVEDC, {});
            // One page is pushed for each SaveDC record, so the stack depth matches the save level
            // that RestorePage counts with.
            m_savedPages.push_back(m_textPage);
            break;
        case EMR_RESTOREDC: {
            LONG level = r.I32();
            Rec(META_RESTOREDC, {S16(level)});
            RestorePage(level);
            break;
        }
        case EMR_INTERSECTCLIPRECT: Box(META_INTERSECTCLIPRECT, r, {}); break;
        case EMR_EXCLUDECLIPRECT: Box(META_EXCLUDECLIPRECT, r, {}); break;
        case EMR_RECTANGLE: Box(META_RECTANGLE, r, {}); break;
        case EMR_ELLIPSE: Box(META_ELLIPSE, r, {}); break;
        case EMR_ROUNDRECT: {
            RECT q = r.Rect();
            LONG w = r.I32(), h = r.I32();
            Rec(META_ROUNDRECT, {S16(h), S16(w), S16(q.bottom), S16(q.right), S16(q.top), S16(q.left)});
            break;
        }
        case EMR_ARC: case EMR_ARCTO: case EMR_CHORD: case EMR_PIE: {
            RECT q = r.Rect();
            LONG x1 = r.I32(), y1 = r.I32(), x2 = r.I32(), y2 = r.I32();
            WORD f = type == EMR_CHORD ? META_CHORD : type == EMR_PIE ? META_PIE : META_ARC;
            Rec(f, {S16(y2), S16(x2), S16(y1), S16(x1), S16(q.bottom), S16(q.right), S16(q.top), S16(q.left)});
            break;
        }
        case EMR_POLYLINE16: case EMR_POLYLINE: case EMR_POLYGON16: case EMR_POLYGON: {
            // The bounding rectangle in front of the points has no place in the 16-bit record.
            r.Skip(16);
            std::vector<POINT> v = Pts(r, r.U32(), type == EMR_POLYLINE16 || type == EMR_POLYGON16);
            Poly(type == EMR_POLYLINE16 || type == EMR_POLYLINE ? META_POLYLINE : META_POLYGON, v);
            break;
        }
        case EMR_POLYLINETO16: case EMR_POLYLINETO: {
            r.Skip(16);
            std::vector<POINT> v = Pts(r, r.U32(), type == EMR_POLYLINETO16);
            if (v.empty()) break;
            // There is no PolylineTo in 16 bits: the current position becomes the first point, and
            // a MoveTo follows because Polyline does not move the position. From (10,10) with
            // points (20,10) and (20,30), this gives a three-point polyline and a MoveTo to
            // (20,30).
            v.insert(v.begin(), m_cur);
            Poly(META_POLYLINE, v);
            m_cur = v.back();
            Rec(META_MOVETO, {S16(m_cur.y), S16(m_cur.x)});
            break;
        }
        case EMR_POLYBEZIER16: case EMR_POLYBEZIER: case EMR_POLYBEZIERTO16: case EMR_POLYBEZIERTO: {
            r.Skip(16);
            bool to = type == EMR_POLYBEZIERTO16 || type == EMR_POLYBEZIERTO;
            std::vector<POINT> v = Pts(r, r.U32(), type == EMR_POLYBEZIER16 || type == EMR_POLYBEZIERTO16);
            if (to) v.insert(v.begin(), m_cur);
            // One curve needs a start, two control points and an end. For the "to" forms the start
            // was just inserted, so three points from the record are enough.
            if (v.size() < 4) break;
            // No curves in this form: the flattened line.
            QPainterPath p;
            p.moveTo(v[0].x, v[0].y);
            // Each curve takes three more points and starts where the last one ended: seven points
            // give curves at i = 1 and i = 4. An incomplete group at the end is left out.
            for (size_t i = 1; i + 2 < v.size(); i += 3)
                p.cubicTo(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, v[i + 2].x, v[i + 2].y);
            std::vector<POINT> flat;
            for (const QPolygonF &poly : p.toSubpathPolygons())
                for (const QPointF &q : poly) flat.push_back(POINT{DeviceInt(q.x()), DeviceInt(q.y())});
            Poly(META_POLYLINE, flat);
            if (to) {
                // The curve's own end point is kept, not the last flattened one, so rounding does
                // not shift the position that later records start from.
                m_cur = v.back();
                Rec(META_MOVETO, {S16(m_cur.y), S16(m_cur.x)});
            }
            break;
        }
        case EMR_POLYPOLYGON16: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYLINE: {
            r.Skip(16);
            DWORD n = r.U32(), total = r.U32();
            std::vector<DWORD> counts;
            // The count comes from the record, so the loop also ends when the reader runs out of
            // data.
            for (DWORD i = 0; i < n && r.ok; ++i) counts.push_back(r.U32());
            std::vector<POINT> v = Pts(r, total, type == EMR_POLYPOLYGON16 || type == EMR_POLYPOLYLINE16);
            if (type == EMR_POLYPOLYGON16 || type == EMR_POLYPOLYGON) {
                Writer w;
                // Layout of the record: the number of polygons, the point count of each, then all
                // points in one run.
                w.U16((WORD)counts.size());
                for (DWORD c : counts) w.U16((WORD)c);
                for (const POINT &p : v) { w.U16(S16(p.x)); w.U16(S16(p.y)); }
                RecBytes(META_POLYPOLYGON, w.b);
            } else {
                // There is no 16-bit record for several polylines, so each one gets its own. A
                // count that reaches past the points actually read ends the loop.
                size_t at = 0;
                for (DWORD c : counts) {
                    if (at + c > v.size()) break;
                    Poly(META_POLYLINE, std::vector<POINT>(v.begin() + at, v.begin() + at + c));
                    at += c;
                }
            }
            break;
        }
        case EMR_CREATEPEN: case EMR_EXTCREATEPEN: case EMR_CREATEBRUSHINDIRECT: case EMR_CREATEDIBPATTERNBRUSHPT:
        case EMR_CREATEMONOBRUSH: case EMR_EXTCREATEFONTINDIRECTW: case EMR_CREATEPALETTE: {
            if (payload.size() < 4) break;  // records from files may stop short
            DWORD emfIdx = Le32(payload.data());
            // The new object takes its slot while the old one still holds its own, so the two
            // differ. If index 5 was in slot 0 and is created again, the new object goes to slot 1
            // or higher, and slot 0 is then deleted and free.
            int slot = Create(type, payload);
            // A slot the object replaces in the enhanced table is free again here.
            auto old = m_map.find(emfIdx);
            if (old != m_map.end() && old->second >= 0 && old->second != slot) {
                Rec(META_DELETEOBJECT, {WORD(old->second)});
                m_used[(size_t)old->second] = false;
            }
            m_map[emfIdx] = slot;
            break;
        }
        case EMR_SELECTOBJECT:
        case EMR_SELECTPALETTE: {
            DWORD idx = r.U32();
            WORD f = type == EMR_SELECTOBJECT ? META_SELECTOBJECT : META_SELECTPALETTE;
            // The high bit marks a stock object; the rest of the value is the number for
            // GetStockObject.
            if (idx & ENHMETA_STOCK_OBJECT) {
                SelectStock((int)(idx & 0x7FFFFFFF));
            } else if (Mapped(idx) >= 0) {
                Rec(f, {WORD(Mapped(idx))});
                Note(Mapped(idx), Kind(idx));
            }
            break;
        }
        case EMR_DELETEOBJECT: {
            DWORD idx = r.U32();
            if (Mapped(idx) >= 0) {
                Rec(META_DELETEOBJECT, {WORD(Mapped(idx))});
                m_used[(size_t)Mapped(idx)] = false;
                m_map.erase(idx);
            }
            break;
        }
        case EMR_REALIZEPALETTE: Rec(META_REALIZEPALETTE, {}); break;
        case EMR_EXTTEXTOUTW: Text(payload); break;
        case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_ALPHABLEND: case EMR_STRETCHDIBITS: case EMR_SETDIBITSTODEVICE:
            Bitmap(type, payload);
            break;
        case EMR_FILLRGN: case EMR_PAINTRGN: case EMR_INVERTRGN: Region(type, payload); break;
        case EMR_GDICOMMENT: {
            DWORD n = r.U32();
            // The byte count is checked against the data that is left, and a comment too long for
            // the 16-bit length field is dropped whole rather than cut.
            if (!r.Has(n) || n > 0x7FF0) break;
            Writer w;
            w.U16(15);  // MFCOMMENT
            w.U16((WORD)n);
            w.Bytes(payload.data() + 4, n);
            if (w.Size() % 2) w.U8(0);
            RecBytes(META_ESCAPE, w.b);
            break;
        }
        default:
            break;  // world transforms, paths and device clip regions have no 16-bit form
        }
    }

    // Writes the end record, builds the header from the totals and returns a handle to the
    // finished bytes. If a file was asked for and can't be written, the result is null and no
    // handle is made.
    HANDLE Close(Dc &) override
    {
        Rec(0, {});  // end of file
        Writer h;
        h.U16(1);
        h.U16(9);
        h.U16(0x0300);
        // Sizes are counted in 16-bit words, header included. A recording with nothing but its end
        // record has 18 + 6 bytes, so 12 is written.
        h.U32((DWORD)((18 + m_body.Size()) / 2));
        // The slot list never shrinks, so its length is the largest number of objects alive at
        // once. A player sizes its handle table from it.
        h.U16((WORD)m_used.size());
        h.U32(m_maxRecord);
        h.U16(0);
        h.Bytes(m_body.b.data(), m_body.Size());
        if (!m_file.empty() && !WriteWholeFile(m_file, h.b)) return nullptr;
        auto mf = std::make_shared<MetaFileData>(OBJ_METAFILE);
        mf->bytes = std::move(h.b);
        return AddHandle(mf);
    }

private:
    // Appends one record: its size in words, the function number and the parameters. The size
    // covers its own two words and the function word, and an odd byte is padded: five parameter
    // bytes give 3 + 3 = 6 words.
    void RecBytes(WORD f, const std::vector<BYTE> &params)
    {
        DWORD words = (DWORD)(3 + (params.size() + 1) / 2);
        m_body.U32(words);
        m_body.U16(f);
        m_body.Bytes(params.data(), params.size());
        if (params.size() % 2) m_body.U8(0);
        m_maxRecord = std::max(m_maxRecord, words);
    }
    void Rec(WORD f, std::initializer_list<WORD> params)
    {
        Writer w;
        for (WORD p : params) w.U16(p);
        RecBytes(f, w.b);
    }
    // Writes y before x and returns the point unclamped, so the caller can keep the exact
    // position.
    POINT XY(WORD f, Reader &r)
    {
        LONG x = r.I32(), y = r.I32();
        Rec(f, {S16(y), S16(x)});
        return POINT{x, y};
    }
    void Box(WORD f, Reader &r, std::initializer_list<WORD>)
    {
        RECT q = r.Rect();
        Rec(f, {S16(q.bottom), S16(q.right), S16(q.top), S16(q.left)});
    }
    // Stops as soon as the reader fails, so a huge count in a damaged record costs no more than
    // the data present. A point that was only half read is not added.
    static std::vector<POINT> Pts(Reader &r, DWORD n, bool small)
    {
        std::vector<POINT> v;
        for (DWORD i = 0; i < n && r.ok; ++i) {
            LONG x = small ? r.I16() : r.I32();
            LONG y = small ? r.I16() : r.I32();
            if (r.ok) v.push_back(POINT{x, y});
        }
        return v;
    }
    // Fewer than two points draw nothing, and more than 0x7FF0 are refused as a whole; in both
    // cases no record is written.
    void Poly(WORD f, const std::vector<POINT> &v)
    {
        if (v.size() < 2 || v.size() > 0x7FF0) return;
        Writer w;
        w.U16((WORD)v.size());
        for (const POINT &p : v) { w.U16(S16(p.x)); w.U16(S16(p.y)); }
        RecBytes(f, w.b);
    }

    // Hands out the lowest free slot. Creation records do not say where their object goes: a
    // player puts it in the first free table entry, so this must follow the same rule or later
    // select and delete records would name the wrong object.
    int Slot()
    {
        for (size_t i = 0; i < m_used.size(); ++i)
            if (!m_used[i]) {
                m_used[i] = true;
                return (int)i;
            }
        m_used.push_back(true);
        return (int)m_used.size() - 1;
    }

    // The first three values index m_stockTemp, and tests such as kind <= KFont rely on this
    // order.
    enum { KPen, KBrush, KFont, KPal, KOther };
    int Kind(DWORD emfIdx) const
    {
        auto it = m_kind.find(emfIdx);
        return it == m_kind.end() ? KOther : it->second;
    }
    // Gives -1 for an index that has no slot, so callers test for >= 0 before they write a record.
    int Mapped(DWORD emfIdx) const
    {
        auto it = m_map.find(emfIdx);
        return it == m_map.end() ? -1 : it->second;
    }

    // The 16-bit creation record of an object given in the enhanced form; its slot.
    int Create(DWORD type, const std::vector<BYTE> &payload)
    {
        Reader r(payload.data(), payload.size());
        DWORD emfIdx = r.U32();
        int kind = KOther;
        UINT fontPage = 0;
        Writer w;
        WORD f = 0;
        switch (type) {
        case EMR_CREATEPEN: {
            DWORD style = r.U32();
            LONG wx = r.I32();
            // The width is a point in the record, and its y part is read only to get past it.
            r.I32();
            DWORD c = r.U32();
            f = META_CREATEPENINDIRECT;
            w.U16(WORD(style)); w.U16(S16(wx)); w.U16(0); w.U32(c);
            kind = KPen;
            break;
        }
        case EMR_EXTCREATEPEN: {
            // Steps over the offsets and sizes of the pen's bitmap. The brush style read further
            // down is dropped too, as the 16-bit pen holds only style, width and colour.
            r.Skip(16);
            DWORD style = r.U32(), width = r.U32();
            r.U32();
            DWORD c = r.U32();
            f = META_CREATEPENINDIRECT;
            // The low word keeps the line style, end cap and join and loses the geometric flag
            // above them. The width is limited while still unsigned, since as a signed value a
            // very large one would turn negative.
            w.U16(WORD(style & 0xFFFF)); w.U16(S16((LONG)std::min<DWORD>(width, 32767))); w.U16(0); w.U32(c);
            kind = KPen;
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            DWORD style = r.U32(), c = r.U32(), hatch = r.U32();
            f = META_CREATEBRUSHINDIRECT;
            w.U16(WORD(style)); w.U32(c); w.U16(WORD(hatch));
            kind = KBrush;
            break;
        }
        case EMR_CREATEDIBPATTERNBRUSHPT:
        case EMR_CREATEMONOBRUSH: {
            r.U32();
            DWORD offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
            f = META_DIBCREATEPATTERNBRUSH;
            w.U16(BS_DIBPATTERN);
            w.U16(DIB_RGB_COLORS);
            // Offsets count from the record's start, eight bytes before the payload.
            if (offBmi >= 8 && offBits >= 8 && offBmi - 8 + (size_t)cbBmi <= payload.size() &&
                offBits - 8 + (size_t)cbBits <= payload.size()) {
                w.Bytes(payload.data() + offBmi - 8, cbBmi);
                w.Bytes(payload.data() + offBits - 8, cbBits);
            }
            kind = KBrush;
            break;
        }
        case EMR_EXTCREATEFONTINDIRECTW: {
            LONG h = r.I32(), wd = r.I32(), esc = r.I32(), ori = r.I32(), weight = r.I32();
            f = META_CREATEFONTINDIRECT;
            w.U16(S16(h)); w.U16(S16(wd)); w.U16(S16(esc)); w.U16(S16(ori)); w.U16(S16(weight));
            BYTE style[8];
            // Copies the eight single-byte fields of the font and keeps them, because the fourth
            // is the character set that decides the code page of the face name.
            for (BYTE &b : style) w.U8(b = r.U8());
            fontPage = CodePageOfCharset(style[3]);
            std::wstring face = r.Has(64) ? VnUtf16LeToWide(payload.data() + r.pos, 32) : std::wstring();
            // The field is 32 UTF-16 units long whatever the name's length; anything after the
            // first null is cut off before conversion.
            face.resize(wcsnlen(face.c_str(), face.size()));
            // The face name is in the font's own character set.
            std::string n = VnWideToCodePage(fontPage, face);
            n.resize(32, '\0');
            // The 16-bit field is 32 bytes long, and a name that fills it after conversion loses
            // its last byte to the terminator.
            n[31] = '\0';
            w.Bytes(n.data(), 32);
            kind = KFont;
            break;
        }
        case EMR_CREATEPALETTE: {
            WORD ver = r.U16(), n = r.U16();
            f = META_CREATEPALETTE;
            w.U16(ver); w.U16(n);
            for (WORD i = 0; i < n && r.ok; ++i) w.U32(r.U32());
            kind = KPal;
            break;
        }
        default: return -1;
        }
        RecBytes(f, w.b);
        m_kind[emfIdx] = kind;
        // Exactly one slot is taken for each creation record written. Taking one without a record,
        // or the reverse, would shift every later slot number against the player's table.
        int slot = Slot();
        if (kind == KFont) m_fontPages[slot] = fontPage;
        return slot;
    }

    // The text page comes back with the DC state it was saved with, as the
    // font does (a level below zero counts back from the last save).
    void RestorePage(LONG level)
    {
        // With three saves, level -1 gives 3 + 1 - 1 = 3, the newest entry, and level 1 gives the
        // oldest. The entry and all above it are then dropped, as RestoreDC does with its saved
        // states. Levels outside the stack, zero included, change nothing.
        LONG target = level < 0 ? (LONG)m_savedPages.size() + 1 + level : level;
        if (target < 1 || target > (LONG)m_savedPages.size()) return;
        m_textPage = m_savedPages[(size_t)target - 1];
        m_savedPages.resize((size_t)target - 1);
    }

    // Remembers what is selected of each kind; a stock stand-in is deleted once replaced.
    void Note(int slot, int kind)
    {
        if (kind > KFont) return;
        // Text records hold bytes in the code page of the font in use, so each font selection
        // switches the page. A slot with no known page falls back to 1252.
        if (kind == KFont) {
            auto it = m_fontPages.find(slot);
            m_textPage = it == m_fontPages.end() ? 1252 : it->second;
        }
        if (m_stockTemp[kind] >= 0 && m_stockTemp[kind] != slot) {
            Rec(META_DELETEOBJECT, {WORD(m_stockTemp[kind])});
            m_used[(size_t)m_stockTemp[kind]] = false;
            m_stockTemp[kind] = -1;
        }
        if (kind == KBrush) m_brush = slot;
    }

    // This form has no stock objects: an equal object is made and selected.
    void SelectStock(int index)
    {
        HGDIOBJ h = GetStockObject(index);
        ObjectPtr o = LookupHandle(h);
        if (!o) return;
        DWORD type;
        std::vector<BYTE> payload;
        // The index 0 only fills the field in the payload. The object is known by its slot alone
        // and gets no entry in m_map.
        if (!CreationRecord(*o, 0, type, payload)) return;
        int kind = o->type == OBJ_PEN ? KPen : o->type == OBJ_BRUSH ? KBrush : o->type == OBJ_FONT ? KFont : KPal;
        int slot = Create(type, payload);
        if (slot < 0) return;
        Rec(kind == KPal ? META_SELECTPALETTE : META_SELECTOBJECT, {WORD(slot)});
        Note(slot, kind);
        if (kind <= KFont) m_stockTemp[kind] = slot;
    }

    // Turns a UTF-16 text record into one with bytes. The order is fixed: position, byte count,
    // options, the rectangle if the options call for one, the string padded to a word, then the
    // advances.
    void Text(const std::vector<BYTE> &payload)
    {
        Reader r(payload.data(), payload.size());
        // Passes over the bounds, then the graphics mode and the two scale factors.
        r.Skip(16 + 12);
        LONG x = r.I32(), y = r.I32();
        DWORD n = r.U32(), offString = r.U32(), options = r.U32();
        RECT rc = r.Rect();
        DWORD offDx = r.U32();
        // Offsets count from the record's start, hence the 8. The sum is made in 64 bits so that a
        // large character count can't wrap round and pass the test.
        if (!r.ok || offString < 8 || (uint64_t)offString - 8 + 2ull * n > payload.size()) return;
        // One byte for each character, in the code page of the selected font.
        std::wstring s = VnUtf16LeToWide(payload.data() + offString - 8, n);
        std::string a = VnWideToCodePage(m_textPage, s);
        Writer w;
        // The length is that of the converted string, not n, as the two can differ once a pair of
        // surrogates or a multi-byte code page is involved.
        w.U16(S16(y)); w.U16(S16(x)); w.U16((WORD)a.size()); w.U16(WORD(options & (ETO_OPAQUE | ETO_CLIPPED)));
        // The rectangle is present only with one of these options; a reader tells from them
        // whether the string starts here or eight bytes later.
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
            w.U16(S16(rc.left)); w.U16(S16(rc.top)); w.U16(S16(rc.right)); w.U16(S16(rc.bottom));
        }
        w.Bytes(a.data(), a.size());
        if (a.size() % 2) w.U8(0);
        // Without usable advances the record simply ends after the string.
        if (offDx >= 8 && (uint64_t)offDx - 8 + 4ull * n <= payload.size()) {
            // One advance per character; a surrogate pair's second half adds to its first.
            size_t k = 0;
            for (DWORD i = 0; i < n && k < a.size(); ++i) {
                LONG d = (LONG)Le32(payload.data() + offDx - 8 + 4 * i);
                uint32_t c = Le16(payload.data() + offString - 8 + 2 * i);
                // For the units A, high half, low half with advances 10, 12 and 0, this writes the
                // two words 10 and 12.
                if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) {
                    d += (LONG)Le32(payload.data() + offDx - 8 + 4 * (i + 1));
                    ++i;
                }
                w.U16(S16(d));
                ++k;
            }
        }
        RecBytes(META_EXTTEXTOUT, w.b);
    }

    // Brings five kinds of bitmap record to one set of values and writes a StretchDIB, a
    // SetDIBitsToDevice or, when there is no source bitmap, a PatBlt.
    void Bitmap(DWORD type, const std::vector<BYTE> &payload)
    {
        Reader r(payload.data(), payload.size());
        r.Skip(16);
        LONG xd, yd, wd, hd, xs = 0, ys = 0, ws, hs;
        DWORD rop = SRCCOPY, offBmi, cbBmi, offBits, cbBits;
        // These two records place the source rectangle and the bitmap offsets ahead of the target
        // size, unlike the blit records handled in the other branch.
        if (type == EMR_STRETCHDIBITS || type == EMR_SETDIBITSTODEVICE) {
            xd = r.I32(); yd = r.I32(); xs = r.I32(); ys = r.I32(); ws = r.I32(); hs = r.I32();
            offBmi = r.U32(); cbBmi = r.U32(); offBits = r.U32(); cbBits = r.U32();
            r.U32();
            if (type == EMR_STRETCHDIBITS) { rop = r.U32(); wd = r.I32(); hd = r.I32(); }
            else { wd = ws; hd = hs; }
        } else {
            xd = r.I32(); yd = r.I32(); wd = r.I32(); hd = r.I32(); rop = r.U32();
            xs = r.I32(); ys = r.I32();
            // The source transform takes 24 bytes, and the background colour and colour usage take
            // the other eight.
            r.Skip(24 + 8);
            offBmi = r.U32(); cbBmi = r.U32(); offBits = r.U32(); cbBits = r.U32();
            ws = wd; hs = hd;
            // Only the stretching records carry a source size of their own; a plain BitBlt copies
            // at the target's size.
            if (type != EMR_BITBLT) { ws = r.I32(); hs = r.I32(); }
            // An alpha blend keeps its blend function where the others keep the raster operation,
            // so that value can't be used as one. The picture is written as a plain copy.
            if (type == EMR_ALPHABLEND) rop = SRCCOPY;
        }
        if (!r.ok) return;
        // A blit with no bitmap only combines the brush with the target, which PatBlt expresses
        // with the same raster operation.
        if (!cbBmi) {
            Rec(META_PATBLT, {LOWORD(rop), HIWORD(rop), S16(hd), S16(wd), S16(yd), S16(xd)});
            return;
        }
        if (offBmi < 8 || offBits < 8 || offBmi - 8 + (size_t)cbBmi > payload.size() ||
            offBits - 8 + (size_t)cbBits > payload.size())
            return;
        Writer w;
        if (type == EMR_SETDIBITSTODEVICE) {
            w.U16(DIB_RGB_COLORS); w.U16(S16(hs)); w.U16(0); w.U16(S16(ys)); w.U16(S16(xs));
            w.U16(S16(hs)); w.U16(S16(ws)); w.U16(S16(yd)); w.U16(S16(xd));
        } else {
            w.U32(rop); w.U16(DIB_RGB_COLORS);
            w.U16(S16(hs)); w.U16(S16(ws)); w.U16(S16(ys)); w.U16(S16(xs));
            w.U16(S16(hd)); w.U16(S16(wd)); w.U16(S16(yd)); w.U16(S16(xd));
        }
        // The header and the pixels may lie apart in the enhanced record. Here they are joined
        // with no gap, since the 16-bit record has no offsets and the pixels are expected right
        // behind the header and colours.
        w.Bytes(payload.data() + offBmi - 8, cbBmi);
        w.Bytes(payload.data() + offBits - 8, cbBits);
        RecBytes(type == EMR_SETDIBITSTODEVICE ? META_SETDIBTODEV : META_STRETCHDIB, w.b);
    }

    // Region records are replaced by one PatBlt per rectangle, so no region object has to exist in
    // the 16-bit file.
    void Region(DWORD type, const std::vector<BYTE> &payload)
    {
        Reader r(payload.data(), payload.size());
        r.Skip(16);
        DWORD cb = r.U32();
        DWORD brush = type == EMR_FILLRGN ? r.U32() : 0;
        if (!r.ok || !r.Has(cb) || cb < 32) return;
        size_t start = r.pos;
        DWORD hs = r.U32();
        r.U32();
        DWORD count = r.U32();
        // Dividing the space instead of multiplying the count avoids overflow: with 64 bytes of
        // data and a 32-byte header, at most two 16-byte rectangles are accepted.
        if (hs < 32 || hs > cb || count > (cb - hs) / 16) return;
        // Jumps by the size the header states, which also passes over its bounding rectangle.
        r.pos = start + hs;
        DWORD rop = type == EMR_INVERTRGN ? DSTINVERT : PATCOPY;
        int restore = -1;
        if (type == EMR_FILLRGN && Mapped(brush) >= 0) {
            Rec(META_SELECTOBJECT, {WORD(Mapped(brush))});
            // This selection goes round Note, so m_brush still names the brush that was in use
            // before, and it is selected again after the fill. With -1, no brush had been noted
            // and nothing is restored.
            restore = m_brush;
        }
        // The region's rectangles filled one by one.
        for (DWORD i = 0; i < count; ++i) {
            RECT q = r.Rect();
            Rec(META_PATBLT, {LOWORD(rop), HIWORD(rop), S16(q.bottom - q.top), S16(q.right - q.left), S16(q.top),
                              S16(q.left)});
        }
        if (restore >= 0) Rec(META_SELECTOBJECT, {WORD(restore)});
    }

    Writer m_body;
    // Starts at three words, the size of the end record, which is the smallest there is.
    DWORD m_maxRecord = 3;
    // Tells which slots hold an object; freed ones are only marked, never removed.
    std::vector<bool> m_used;
    std::unordered_map<DWORD, int> m_map;  // enhanced index to slot
    // Kinds by enhanced index, needed because a select record doesn't say what sort of object it
    // selects.
    std::unordered_map<DWORD, int> m_kind;
    int m_stockTemp[3] = {-1, -1, -1};
    // The code page of the selected font's character set, for text records;
    // the stock font is ANSI.
    UINT m_textPage = 1252;
    std::vector<UINT> m_savedPages;
    std::unordered_map<int, UINT> m_fontPages;  // slot to code page
    int m_brush = -1;
    POINT m_cur{0, 0};
    // Empty when the recording stays in memory.
    std::wstring m_file;
};

}  // namespace

std::unique_ptr<Recorder> MakeWmfRecorder(const std::wstring &file) { return std::make_unique<WmfRecorder>(file); }

// ---- checking ---------------------------------------------------------------------------------
static bool BadData()
{
    // Returns false so that each failing check can set the error and leave in a single statement.
    SetLastError(ERROR_INVALID_DATA);
    return false;
}

// Header and every record against the data, up to the end record.
bool CheckWmf(const BYTE *p, size_t n, size_t &used, WORD &objects)
{
    // The header takes 18 bytes. The used output is set only on success, so callers must not read
    // it after a failure.
    if (!p || n < 18) return BadData();
    WORD type = Le16(p), hs = Le16(p + 2), ver = Le16(p + 4);
    DWORD words = Le32(p + 6);
    objects = Le16(p + 10);
    if ((type != 1 && type != 2) || hs != 9 || (ver != 0x0100 && ver != 0x0300)) return BadData();
    // Doubled in 64 bits, so a large word count can't wrap to a small one. Data beyond the stated
    // size is allowed and ignored.
    if ((uint64_t)words * 2 > n || words < 9) return BadData();
    size_t end = (size_t)words * 2;
    size_t pos = 18;
    while (pos < end) {
        if (end - pos < 6) return BadData();
        DWORD size = Le32(p + pos);
        WORD f = Le16(p + pos + 4);
        // Three words are the least a record can have; a size of zero would also keep the loop on
        // the same spot for good.
        if (size < 3 || (uint64_t)size * 2 > end - pos) return BadData();
        pos += (size_t)size * 2;
        if (f == 0) {
            // The end record may come before the size given in the header, and what lies behind it
            // is not counted as used.
            used = pos;
            return true;
        }
    }
    // Reaching the stated end without an end record counts as bad data, even if each record was
    // sound.
    return BadData();
}

}  // namespace VnGdi

using namespace VnGdi;

// With a null name the recording stays in memory. Otherwise the file is not written until the
// recorder is closed.
HDC CreateMetaFileW(LPCWSTR file)
{
    auto dc = std::make_shared<Dc>(DcKind::WinMeta);
    InitDisplayCaps(*dc);
    dc->rec = MakeWmfRecorder(file ? std::wstring(file) : std::wstring());
    return NewDc(dc);
}

HMETAFILE CloseMetaFile(HDC hdc)
{
    auto dc = GetDc(hdc);
    if (!dc || dc->kind != DcKind::WinMeta || !dc->rec) return nullptr;
    HANDLE h = dc->rec->Close(*dc);
    // The DC is given up whatever Close returned, so after a failed write the recording can't be
    // closed a second time.
    dc->rec.reset();
    RemoveHandle(hdc);
    return (HMETAFILE)h;
}

static std::shared_ptr<MetaFileData> GetWmf(HMETAFILE h)
{
    auto m = Get<MetaFileData>(h, OBJ_METAFILE);
    if (!m) SetBadHandle();
    return m;
}

static HMETAFILE NewWmf(const BYTE *p, size_t n)
{
    size_t used = 0;
    WORD objects = 0;
    if (!CheckWmf(p, n, used, objects)) return nullptr;
    auto mf = std::make_shared<MetaFileData>(OBJ_METAFILE);
    // Keeps only the part up to the end record, so a stored metafile carries no trailing bytes.
    mf->bytes.assign(p, p + used);
    return (HMETAFILE)AddHandle(mf);
}

HMETAFILE SetMetaFileBitsEx(UINT n, const BYTE *p) { return NewWmf(p, n); }

UINT GetMetaFileBitsEx(HMETAFILE h, UINT cb, LPVOID out)
{
    auto m = GetWmf(h);
    if (!m) return 0;
    // A null buffer asks for the size. One that is too small gets nothing, not a partial copy.
    if (!out) return (UINT)m->bytes.size();
    if (cb < m->bytes.size()) return 0;
    std::memcpy(out, m->bytes.data(), m->bytes.size());
    return (UINT)m->bytes.size();
}

HMETAFILE GetMetaFileW(LPCWSTR name)
{
    std::vector<BYTE> data;
    if (!name || !ReadWholeFile(name, data, size_t(1) << 30)) return nullptr;
    const BYTE *p = data.data();
    size_t n = data.size();
    // Files with a placeable header: the metafile follows its 22 bytes.
    if (n >= 22 && Le32(p) == VN_PLACEABLE_KEY) {
        p += 22;
        n -= 22;
    }
    return NewWmf(p, n);
}

HMETAFILE CopyMetaFileW(HMETAFILE h, LPCWSTR file)
{
    auto m = GetWmf(h);
    if (!m) return nullptr;
    // The file is written first, and a failure there means no handle. On success the caller gets a
    // new handle with its own bytes, separate from the source.
    if (file && !WriteWholeFile(file, m->bytes)) return nullptr;
    return NewWmf(m->bytes.data(), m->bytes.size());
}

BOOL DeleteMetaFile(HMETAFILE h)
{
    if (!GetWmf(h)) return FALSE;
    return RemoveHandle(h);
}

// Shared by playing and enumerating: checks the data, provides the handle table, and passes each
// record to the callback until it returns false or the end record has been handed over. The result
// is false when the callback stopped the walk.
static BOOL WalkWmf(HDC hdc, HMETAFILE h, const std::function<bool(HANDLETABLE *, UINT, METARECORD *)> &each)
{
    auto m = GetWmf(h);
    if (!m) return FALSE;
    size_t used = 0;
    WORD objects = 0;
    if (!CheckWmf(m->bytes.data(), m->bytes.size(), used, objects)) return FALSE;
    // At least one entry, so the table pointer is valid even for a metafile without objects.
    UINT n = std::max<UINT>(1, objects);
    std::vector<HGDIOBJ> table(n, nullptr);
    auto *ht = reinterpret_cast<HANDLETABLE *>(table.data());
    // Records are handed out from a copy: a callback may not change the metafile.
    std::vector<BYTE> bytes = m->bytes;
    int level = hdc ? SaveDC(hdc) : 0;
    size_t pos = 18;
    bool go = true;
    while (go && pos + 6 <= used) {
        // Read before the callback runs, because the callback gets a writable record and the step
        // must follow the size that was checked.
        DWORD words = Le32(bytes.data() + pos);
        go = each(ht, n, reinterpret_cast<METARECORD *>(bytes.data() + pos));
        if (Le16(bytes.data() + pos + 4) == 0) break;
        pos += (size_t)words * 2;
    }
    // The saved state comes back first: it takes the metafile's objects out of the DC, so the loop
    // below can delete those the records left behind.
    if (hdc && level) RestoreDC(hdc, level);
    for (HGDIOBJ o : table)
        if (o) DeleteObject(o);
    return go;
}

BOOL PlayMetaFile(HDC hdc, HMETAFILE h)
{
    if (!GetDc(hdc)) return FALSE;
    return WalkWmf(hdc, h, [&](HANDLETABLE *ht, UINT n, METARECORD *r) {
        const BYTE *rec = reinterpret_cast<const BYTE *>(r);  // records are only 16-bit aligned
        PlayWmfRecord(hdc, ht, n, rec, (size_t)Le32(rec) * 2);
        return true;
    });
}

BOOL EnumMetaFile(HDC hdc, HMETAFILE h, MFENUMPROC proc, LPARAM param)
{
    if (!proc) return FALSE;
    // Unlike playing, enumerating needs no valid DC; with a null one, WalkWmf neither saves nor
    // restores a state.
    return WalkWmf(hdc, h, [&](HANDLETABLE *ht, UINT n, METARECORD *r) { return proc(hdc, ht, r, (int)n, param) != 0; });
}

BOOL PlayMetaFileRecord(HDC hdc, LPHANDLETABLE ht, LPMETARECORD mr, UINT n)
{
    if (!mr) return FALSE;
    const BYTE *rec = reinterpret_cast<const BYTE *>(mr);
    return PlayWmfRecord(hdc, ht, n, rec, (size_t)Le32(rec) * 2);
}

// ---- conversions --------------------------------------------------------------------------------
HENHMETAFILE SetWinMetaFileBits(UINT n, const BYTE *p, HDC hdcRef, const METAFILEPICT *mfp)
{
    HMETAFILE wmf = SetMetaFileBitsEx(n, p);
    if (!wmf) return nullptr;
    // Played into an enhanced recording DC, with the picture's mapping when it has one.
    RECT frame{0, 0, 0, 0};
    const RECT *pf = nullptr;
    if (mfp && (mfp->mm == MM_ANISOTROPIC || mfp->mm == MM_ISOTROPIC) && mfp->xExt > 0 && mfp->yExt > 0) {
        // The frame's edges are inclusive, hence one less than the extent.
        frame = RECT{0, 0, mfp->xExt - 1, mfp->yExt - 1};  // .01 mm
        pf = &frame;
    }
    HDC rec = CreateEnhMetaFileW(hdcRef, nullptr, pf, nullptr);
    if (pf) {
        auto dc = GetDc(rec);
        SetMapMode(rec, MM_ANISOTROPIC);
        // Extents are in hundredths of a millimetre and an inch has 2540 of them: at 96 dpi an
        // extent of 5080 becomes 192 pixels. The window extent is left to the metafile's own
        // records.
        SetViewportExtEx(rec, (int)std::lround(mfp->xExt * dc->dpiX / 2540.0),
                         (int)std::lround(mfp->yExt * dc->dpiY / 2540.0), nullptr);
    } else if (mfp && mfp->mm >= MM_MIN && mfp->mm < MM_ISOTROPIC) {
        SetMapMode(rec, mfp->mm);
    }
    PlayMetaFile(rec, wmf);
    // The 16-bit metafile was only a step on the way; the caller receives and owns the enhanced
    // one.
    DeleteMetaFile(wmf);
    return CloseEnhMetaFile(rec);
}

UINT GetWinMetaFileBits(HENHMETAFILE hemf, UINT cb, LPBYTE out, INT mapMode, HDC)
{
    auto m = Get<MetaFileData>(hemf, OBJ_ENHMETAFILE);
    if (!m) {
        SetBadHandle();
        return 0;
    }
    // Each enhanced record through the translating recorder.
    auto dc = std::make_shared<Dc>(DcKind::WinMeta);
    InitDisplayCaps(*dc);
    dc->rec = MakeWmfRecorder(std::wstring());
    if (mapMode >= MM_MIN && mapMode <= MM_MAX) {
        Writer w;
        w.U32((DWORD)mapMode);
        // The mapping mode goes in first, so it applies to all the records translated after it.
        dc->rec->Add(EMR_SETMAPMODE, w.b, nullptr);
    }
    const std::vector<BYTE> &b = m->bytes;
    // The second value in the data is the size of the header record, so the walk starts behind it.
    // Data too short to hold that value skips the loop.
    size_t pos = b.size() >= 8 ? Le32(b.data() + 4) : b.size();
    while (pos + 8 <= b.size()) {
        DWORD type = Le32(b.data() + pos), size = Le32(b.data() + pos + 4);
        // A size below eight would not get past the record's own header, and one beyond the data
        // would read outside it. What was translated up to there is kept.
        if (size < 8 || size > b.size() - pos) break;
        std::vector<BYTE> payload(b.begin() + (ptrdiff_t)pos + 8, b.begin() + (ptrdiff_t)(pos + size));
        // Not passed on, since Close writes the end record of the 16-bit form itself.
        if (type == EMR_EOF) break;
        dc->rec->Add(type, payload, nullptr);
        pos += size;
    }
    HMETAFILE h = (HMETAFILE)dc->rec->Close(*dc);
    auto wmf = Get<MetaFileData>(h, OBJ_METAFILE);
    UINT size = wmf ? (UINT)wmf->bytes.size() : 0;
    if (wmf && out && cb >= size) std::memcpy(out, wmf->bytes.data(), size);
    // The handle was needed only to fetch the bytes; wmf still holds the data. A null buffer
    // returns the needed size, and one that is too small returns 0.
    if (h) RemoveHandle(h);
    if (out && cb < size) return 0;
    return size;
}
