// Recording device contexts: each call becomes a record of the enhanced
// form. The enhanced recorder keeps them as they are; the Windows-metafile
// recorder (WmfRecord.cpp) translates them.
#include "GdiInternal.h"

#include <errhandlingapi.h>
#include <winerror.h>

#include <algorithm>
#include <cmath>

namespace VnGdi {
// Turns calls on a recording DC into enhanced-metafile records. The Record helpers build a payload
// with Writer and pass it to dc.rec, some through Emit, which first shifts the bounds by the DC
// origin; without a recorder they do nothing. Selecting an object goes through Recorder::IndexOf,
// which may write deletion and creation records first, so the index exists before it is used.
// EmfRecorder appends records to a body while it gathers their count and bounds, and Close puts
// the header in front once those totals are known. CreateEnhMetaFileW attaches the recorder to a
// new DC; CloseEnhMetaFile finishes it and removes the handle.
HDC NewDc(std::shared_ptr<Dc> dc);
void InitDisplayCaps(Dc &dc);

RECTL InclusiveRect(const QRectF &r)
{
    return RECTL{DeviceInt(std::floor(r.left())), DeviceInt(std::floor(r.top())), DeviceInt(std::ceil(r.right())) - 1,
                 DeviceInt(std::ceil(r.bottom())) - 1};
}

// The bounds arrive relative to the DC origin and are shifted here, so the recorder can unite them
// in one coordinate space. Null bounds mean the record marks no area.
void Emit(Dc &dc, DWORD type, const std::vector<BYTE> &payload, const QRectF *bounds)
{
    if (!dc.rec) return;
    if (bounds) {
        QRectF b = bounds->translated(dc.org.x, dc.org.y);
        dc.rec->Add(type, payload, &b);
    } else {
        dc.rec->Add(type, payload, nullptr);
    }
}

void RecordSimple(Dc &dc, DWORD type, std::initializer_list<DWORD> values)
{
    if (!dc.rec) return;
    Writer w;
    for (DWORD v : values) w.U32(v);
    dc.rec->Add(type, w.b, nullptr);
}

// The record that modifies the transform carries a mode after the six floats; the one that sets it
// has no such field, so mode is ignored there.
void RecordXform(Dc &dc, DWORD type, const XFORM &x, DWORD mode)
{
    if (!dc.rec) return;
    Writer w;
    w.F32(x.eM11); w.F32(x.eM12); w.F32(x.eM21); w.F32(x.eM22); w.F32(x.eDx); w.F32(x.eDy);
    if (type == EMR_MODIFYWORLDTRANSFORM) w.U32(mode);
    dc.rec->Add(type, w.b, nullptr);
}

void RecordSelect(Dc &dc, HGDIOBJ h, const ObjectPtr &obj)
{
    if (!dc.rec) return;
    // This must come before the select record: on first use IndexOf writes the creation record,
    // and a player has to meet that one first.
    int idx = dc.rec->IndexOf(h, obj);
    RecordSimple(dc, EMR_SELECTOBJECT, {(DWORD)idx});
}

void RecordSelectPalette(Dc &dc, HPALETTE h, const ObjectPtr &obj)
{
    if (!dc.rec) return;
    int idx = dc.rec->IndexOf(h, obj);
    RecordSimple(dc, EMR_SELECTPALETTE, {(DWORD)idx});
}

// Writes the RGNDATA layout: a 32-byte header with type, rectangle count, data size at 16 bytes a
// rectangle, and bounds, then the rectangles. QRect's right() and bottom() name the last pixel
// inside, so one is added for the exclusive edges of RECT.
static void WriteRegionData(Writer &w, const QRegion &rgn)
{
    QRect b = rgn.boundingRect();
    w.U32(32);
    w.U32(RDH_RECTANGLES);
    w.U32((DWORD)rgn.rectCount());
    w.U32((DWORD)rgn.rectCount() * 16);
    if (rgn.isEmpty()) w.Rect(RECT{0, 0, 0, 0});
    else w.Rect(RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1});
    for (const QRect &r : rgn) w.Rect(RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

// A null region leaves the data empty, so the record holds a size of 0 and the mode alone. That
// differs from an empty region, which still writes its 32-byte header with a count of 0.
void RecordClipRgn(Dc &dc, const QRegion *rgn, int mode)
{
    if (!dc.rec) return;
    Writer data;
    if (rgn) WriteRegionData(data, *rgn);
    Writer w;
    w.U32((DWORD)data.Size());
    w.U32((DWORD)mode);
    w.Bytes(data.b.data(), data.Size());
    dc.rec->Add(EMR_EXTSELECTCLIPRGN, w.b, nullptr);
}

// The pixels of `r` (clamped to the store) as a store of their own.
static PixelBuffer Extract(const PixelBuffer &src, const QRect &r)
{
    PixelBuffer out;
    QRect c = r.intersected(QRect(0, 0, src.width, src.height));
    // What lies outside the source has no pixels to record.
    int w = std::max(1, std::min(r.width(), src.width)), h = std::max(1, std::min(r.height(), src.height));
    // The copy is never larger than the source, yet at least 1x1 so there is a DIB to write.
    // Pixels keep their offset from r's corner, and those landing past w or h are dropped. With a
    // source 10 wide and r starting at -8 with width 20, w is 10 and source columns 0 and 1 land
    // in columns 8 and 9.
    out.Allocate(w, h, src.bpp, false);
    out.colors = src.colors;
    out.monoDDB = src.monoDDB;
    std::memcpy(out.masks, src.masks, sizeof out.masks);
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x)
            if (x - r.left() < w && y - r.top() < h) out.Write(x - r.left(), y - r.top(), src.Read(x, y));
    return out;
}

// Records a blit with its source embedded as a packed DIB. The part inside srcRect is cut out
// first, so the source origin is written as 0,0. With a null src there is no DIB, and the offsets
// and sizes are all 0.
void RecordBlt(Dc &dc, DWORD emr, int x, int y, int w, int h, const PixelBuffer *src, const QRect &srcRect,
               COLORREF srcBk, DWORD rop, const QRectF &bounds)
{
    std::vector<BYTE> dib;
    size_t bmiSize = 0;
    if (src) {
        PixelBuffer part = Extract(*src, srcRect);
        dib = WritePackedDib(part);
        // Splits the packed DIB into its header part and its pixels, so this sum must match what
        // WritePackedDib puts before the pixels: 40 bytes, 12 for masks, 4 for each colour table
        // entry. At 8 bpp that is 40 + 1024 = 1064, at 1 bpp 48, and at 24 bpp 40.
        bmiSize = 40 + (part.masks[0] && (part.bpp == 16 || part.bpp == 32) ? 12 : 0) +
                  (part.bpp <= 8 ? (size_t(4) << part.bpp) : 0);
    }
    // Size of the record before the DIB. Offsets count from the start of the record, so the 8
    // bytes of type and size that Add writes are included. The second number must equal what the
    // matching branch below writes. An 8 bpp EMR_BITBLT has its header at 100 and its pixels at
    // 100 + 1064 = 1164.
    size_t fixed;
    switch (emr) {
    case EMR_BITBLT: fixed = 8 + 92; break;
    case EMR_STRETCHBLT:
    case EMR_ALPHABLEND: fixed = 8 + 100; break;
    case EMR_STRETCHDIBITS: fixed = 8 + 72; break;
    default: fixed = 8 + 68; break;  // EMR_SETDIBITSTODEVICE
    }
    DWORD offBmi = src ? (DWORD)fixed : 0, cbBmi = (DWORD)bmiSize;
    DWORD offBits = src ? (DWORD)(fixed + bmiSize) : 0, cbBits = src ? (DWORD)(dib.size() - bmiSize) : 0;
    int sw = srcRect.width(), sh = srcRect.height();
    Writer wr;
    // An empty inclusive rectangle as placeholder; EmfRecorder::Add overwrites it when the bounds
    // are not empty.
    wr.Rect(RECT{0, 0, -1, -1});
    if (emr == EMR_STRETCHDIBITS) {
        wr.I32(x); wr.I32(y); wr.I32(0); wr.I32(0); wr.I32(sw); wr.I32(sh);
        wr.U32(offBmi); wr.U32(cbBmi); wr.U32(offBits); wr.U32(cbBits);
        wr.U32(DIB_RGB_COLORS); wr.U32(rop); wr.I32(w); wr.I32(h);
    } else if (emr == EMR_SETDIBITSTODEVICE) {
        wr.I32(x); wr.I32(y); wr.I32(0); wr.I32(0); wr.I32(sw); wr.I32(sh);
        wr.U32(offBmi); wr.U32(cbBmi); wr.U32(offBits); wr.U32(cbBits);
        // The scans start at 0 and number sh. This record has no destination size or raster
        // operation, so w, h and rop go unused here.
        wr.U32(DIB_RGB_COLORS); wr.U32(0); wr.U32((DWORD)sh);
    } else {
        // In an EMR_ALPHABLEND record the slot after the size holds the blend function, so the
        // caller passes it as rop.
        wr.I32(x); wr.I32(y); wr.I32(w); wr.I32(h); wr.U32(rop);
        wr.I32(0); wr.I32(0);
        // An identity source transform, since the source has already been cut out.
        for (FLOAT f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) wr.F32(f);
        wr.U32(srcBk); wr.U32(DIB_RGB_COLORS);
        wr.U32(offBmi); wr.U32(cbBmi); wr.U32(offBits); wr.U32(cbBits);
        if (emr != EMR_BITBLT) { wr.I32(sw); wr.I32(sh); }
    }
    wr.Bytes(dib.data(), dib.size());
    Emit(dc, emr, wr.b, &bounds);
}

// Writes the text as UTF-16 and counts the units, which can exceed n where wchar_t holds a whole
// code point. U+1F600 becomes D83D DE00 and counts as 2. Values above 10FFFF are replaced by FFFD.
// When dx is given it gains one advance per unit; the second half of a pair gets 0, so the total
// advance stays the same. Advances missing from dxIn become 0.
static void PutUtf16(Writer &w, const wchar_t *s, size_t n, std::vector<INT> *dx, const std::vector<INT> &dxIn,
                     size_t &units)
{
    units = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = (uint32_t)s[i];
        if (c > 0x10FFFF) c = 0xFFFD;
        if (c >= 0x10000) {
            c -= 0x10000;
            w.U16(WORD(0xD800 + (c >> 10)));
            w.U16(WORD(0xDC00 + (c & 0x3FF)));
            if (dx) { dx->push_back(i < dxIn.size() ? dxIn[i] : 0); dx->push_back(0); }
            units += 2;
        } else {
            w.U16(WORD(c));
            if (dx) dx->push_back(i < dxIn.size() ? dxIn[i] : 0);
            units += 1;
        }
    }
}

void RecordTextOut(Dc &dc, int x, int y, UINT options, const RECT *rc, LPCWSTR str, UINT n, const std::vector<INT> &dx,
                   const QRectF &bounds)
{
    Writer text;
    std::vector<INT> dx16;
    size_t units = 0;
    PutUtf16(text, str, n, &dx16, dx, units);
    // The advances follow the text and must start on a 4-byte boundary. Three units take 6 bytes
    // and are padded to 8, which puts the advances at 76 + 8 = 84.
    text.Pad4();
    Writer w;
    w.Rect(RECT{0, 0, -1, -1});
    w.U32((DWORD)dc.st.graphicsMode);
    // Hundredths of a millimetre per pixel, about 26.46 at 96 dpi. The scale is written in
    // compatible mode; other modes store 0.
    float ex = 100.0f * 25.4f / (float)dc.dpiX, ey = 100.0f * 25.4f / (float)dc.dpiY;
    w.F32(dc.st.graphicsMode == GM_COMPATIBLE ? ex : 0.0f);
    w.F32(dc.st.graphicsMode == GM_COMPATIBLE ? ey : 0.0f);
    w.I32(x);
    w.I32(y);
    w.U32((DWORD)units);
    // Offset of the string from the record start: 8 for type and size, 28 for bounds, mode and
    // scales, and 40 for the text fields.
    w.U32(76);
    w.U32(options);
    w.Rect(rc ? *rc : RECT{0, 0, -1, -1});
    w.U32((DWORD)(76 + text.Size()));
    w.Bytes(text.b.data(), text.Size());
    for (INT d : dx16) w.I32(d);
    Emit(dc, EMR_EXTTEXTOUTW, w.b, &bounds);
}

// ---- object table -----------------------------------------------------------------------------
bool CreationRecord(const Object &obj, DWORD index, DWORD &type, std::vector<BYTE> &payload)
{
    Writer w;
    w.U32(index);
    switch (obj.type) {
    case OBJ_PEN: {
        auto &p = static_cast<const Pen &>(obj);
        type = EMR_CREATEPEN;
        // LOGPEN stores the width as a point; its y is written as 0.
        w.U32(p.style); w.I32(p.width); w.I32(0); w.U32(p.color);
        break;
    }
    case OBJ_EXTPEN: {
        auto &p = static_cast<const Pen &>(obj);
        type = EMR_EXTCREATEPEN;
        // The four zeros are the offsets and sizes of a brush DIB, which this record does not
        // carry.
        w.U32(0); w.U32(0); w.U32(0); w.U32(0);
        w.U32(p.style); w.U32((DWORD)p.width); w.U32(p.brush.lbStyle); w.U32(p.color); w.U32((DWORD)p.brush.lbHatch);
        w.U32((DWORD)p.userStyle.size());
        for (DWORD d : p.userStyle) w.U32(d);
        break;
    }
    case OBJ_BRUSH: {
        auto &b = static_cast<const Brush &>(obj);
        if ((b.style == BS_PATTERN || b.style == BS_DIBPATTERN || b.style == BS_DIBPATTERNPT) && b.pattern) {
            std::vector<BYTE> dib = WritePackedDib(*b.pattern);
            const PixelBuffer &p = *b.pattern;
            // The same split as in RecordBlt. The DIB starts at 32, after type, size, index, usage
            // and the four offset fields; at 24 bpp the pixels follow at 32 + 40 = 72.
            size_t bmi = 40 + (p.masks[0] && (p.bpp == 16 || p.bpp == 32) ? 12 : 0) + (p.bpp <= 8 ? (size_t(4) << p.bpp) : 0);
            type = p.monoDDB ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT;
            w.U32(DIB_RGB_COLORS);
            w.U32(32); w.U32((DWORD)bmi); w.U32((DWORD)(32 + bmi)); w.U32((DWORD)(dib.size() - bmi));
            w.Bytes(dib.data(), dib.size());
        } else {
            type = EMR_CREATEBRUSHINDIRECT;
            // Styles other than hatched and null are written as solid, which includes a pattern
            // brush that has no pixels.
            UINT style = b.style == BS_HATCHED || b.style == BS_NULL ? b.style : BS_SOLID;
            w.U32(style); w.U32(b.color); w.U32((DWORD)b.hatch);
        }
        break;
    }
    case OBJ_FONT: {
        const LOGFONTW &lf = static_cast<const Font &>(obj).lf;
        type = EMR_EXTCREATEFONTINDIRECTW;
        w.I32(lf.lfHeight); w.I32(lf.lfWidth); w.I32(lf.lfEscapement); w.I32(lf.lfOrientation); w.I32(lf.lfWeight);
        w.U8(lf.lfItalic); w.U8(lf.lfUnderline); w.U8(lf.lfStrikeOut); w.U8(lf.lfCharSet);
        w.U8(lf.lfOutPrecision); w.U8(lf.lfClipPrecision); w.U8(lf.lfQuality); w.U8(lf.lfPitchAndFamily);
        for (int i = 0; i < LF_FACESIZE; ++i) {
            uint32_t c = (uint32_t)lf.lfFaceName[i];
            // The face name is a fixed field of LF_FACESIZE units, so a character beyond 16 bits
            // becomes FFFD rather than a pair, which would shift the rest.
            w.U16(c > 0xFFFF ? 0xFFFD : WORD(c));
        }
        break;
    }
    case OBJ_PAL: {
        auto &p = static_cast<const Palette &>(obj);
        type = EMR_CREATEPALETTE;
        w.U16(0x300);
        w.U16((WORD)p.entries.size());
        for (const PALETTEENTRY &e : p.entries) { w.U8(e.peRed); w.U8(e.peGreen); w.U8(e.peBlue); w.U8(e.peFlags); }
        break;
    }
    default: return false;
    }
    payload = std::move(w.b);
    return true;
}

// Gives the table index to record for h, writing the creation record on first use. Stock objects
// need no slot: their number is returned with the stock flag set. Slot 0 is never handed out,
// because index 0 belongs to the metafile itself; it is also the result for an object that has no
// creation record.
int Recorder::IndexOf(HGDIOBJ h, const ObjectPtr &obj)
{
    int stock = StockIndex(h);
    if (stock >= 0) return (int)(ENHMETA_STOCK_OBJECT | (DWORD)stock);
    // Both handle and object must match, since a handle value can be used again for another
    // object.
    for (size_t i = 1; i < m_slots.size(); ++i)
        if (m_slots[i].handle == h && m_slots[i].obj.lock() == obj) return (int)i;
    // The lowest free slot; objects that have died since are deleted first.
    size_t idx = 0;
    for (size_t i = 1; i < m_slots.size() && !idx; ++i) {
        if (!m_slots[i].handle) idx = i;
        else if (m_slots[i].obj.expired()) {
            // The dead object still occupies this index in the file, so its deletion is recorded
            // before the new creation. If slot 2 has died, the file gets delete 2 and then create
            // 2.
            Writer w;
            w.U32((DWORD)i);
            Add(EMR_DELETEOBJECT, w.b, nullptr);
            m_slots[i] = Slot{};
            idx = i;
        }
    }
    if (!idx) {
        if (m_slots.empty()) m_slots.resize(1);
        idx = m_slots.size();
        m_slots.emplace_back();
    }
    DWORD type;
    std::vector<BYTE> payload;
    if (!CreationRecord(*obj, (DWORD)idx, type, payload)) return 0;
    Add(type, payload, nullptr);
    m_slots[idx] = Slot{h, obj};
    return (int)idx;
}

// Clears the slots holding h, so IndexOf no longer matches them and may reuse them. No record is
// written here.
void Recorder::Forget(HGDIOBJ h)
{
    for (auto &s : m_slots)
        if (s.handle == h) s = Slot{};
}

// ---- the enhanced recorder -------------------------------------------------------------------
namespace {
// Lists the record types whose payload starts with a bounds rectangle. Add overwrites the first 16
// payload bytes of these types, so a type with other data there must not be added.
bool HasBounds(DWORD type)
{
    switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16:
    case EMR_FILLRGN: case EMR_FRAMERGN: case EMR_INVERTRGN: case EMR_PAINTRGN: case EMR_BITBLT:
    case EMR_STRETCHBLT: case EMR_STRETCHDIBITS: case EMR_SETDIBITSTODEVICE: case EMR_EXTTEXTOUTW:
    case EMR_ALPHABLEND: case EMR_FILLPATH: case EMR_STROKEPATH: case EMR_STROKEANDFILLPATH:
        return true;
    default: return false;
    }
}

// Keeps records as they come, in one growing buffer. The resolution is copied at construction, so
// the DC's values must be set before; both dpi values are divisors in Close and must not be 0.
class EmfRecorder : public Recorder {
public:
    EmfRecorder(Dc &dc, const RECT *frame, std::wstring desc, std::wstring file)
        : m_desc(std::move(desc)), m_file(std::move(file)), m_dpiX(dc.dpiX), m_dpiY(dc.dpiY),
          m_devW(dc.horzRes), m_devH(dc.vertRes)
    {
        if (frame) {
            m_frame = *frame;
            m_haveFrame = true;
        }
    }
    bool IsWinMeta() const override { return false; }

    void Add(DWORD type, const std::vector<BYTE> &payload, const QRectF *bounds) override
    {
        size_t at = m_body.Size();
        m_body.U32(type);
        // The size covers the 8 bytes of type and size plus the padded payload: 6 bytes of payload
        // give 8 + 8 = 16.
        m_body.U32((DWORD)(8 + ((payload.size() + 3) & ~size_t(3))));
        m_body.Bytes(payload.data(), payload.size());
        m_body.Pad4();
        ++m_records;
        // Empty bounds neither widen the drawing's bounds nor replace the placeholder in the
        // payload.
        if (bounds && !bounds->isEmpty()) {
            m_bounds = m_haveBounds ? m_bounds.united(*bounds) : *bounds;
            m_haveBounds = true;
            if (HasBounds(type) && payload.size() >= 16) {
                RECTL r = InclusiveRect(*bounds);
                // Skips type and size to reach the rectangle at the start of the payload.
                m_body.Put32(at + 8, (DWORD)r.left);
                m_body.Put32(at + 12, (DWORD)r.top);
                m_body.Put32(at + 16, (DWORD)r.right);
                m_body.Put32(at + 20, (DWORD)r.bottom);
            }
        }
    }

    HANDLE Close(Dc &) override
    {
        // End of file: no palette.
        Writer eof;
        // No palette entries, their offset, and the record's own size again: 8 + 12 = 20. It goes
        // through Add so that it is counted like the rest.
        eof.U32(0);
        eof.U32(16);
        eof.U32(20);
        Add(EMR_EOF, eof.b, nullptr);

        Writer desc;
        size_t descChars = 0;
        if (!m_desc.empty()) {
            std::vector<INT> none;
            PutUtf16(desc, m_desc.c_str(), m_desc.size(), nullptr, none, descChars);
            desc.Pad4();
        }
        // Without any drawing the bounds are the empty inclusive rectangle 0,0,-1,-1.
        RECTL b = m_haveBounds ? InclusiveRect(m_bounds) : RECTL{0, 0, -1, -1};
        int mmW = (int)std::lround(m_devW * 25.4 / m_dpiX), mmH = (int)std::lround(m_devH * 25.4 / m_dpiY);
        RECT frame = m_frame;
        // The bounds include their last pixel, so one is added before scaling and taken off after.
        // At 96 dpi, pixels 0..95 give 0..2539.
        if (!m_haveFrame) {
            // The drawing's bounds in .01 mm.
            frame = RECT{(LONG)std::lround(b.left * 2540.0 / m_dpiX), (LONG)std::lround(b.top * 2540.0 / m_dpiY),
                         (LONG)std::lround((b.right + 1) * 2540.0 / m_dpiX) - 1,
                         (LONG)std::lround((b.bottom + 1) * 2540.0 / m_dpiY) - 1};
        }
        Writer h;
        // The fixed header is 108 bytes and the padded description follows it, so the first record
        // starts on a 4-byte boundary.
        DWORD headerSize = (DWORD)(108 + desc.Size());
        h.U32(EMR_HEADER);
        h.U32(headerSize);
        h.I32(b.left); h.I32(b.top); h.I32(b.right); h.I32(b.bottom);
        h.Rect(frame);
        h.U32(ENHMETA_SIGNATURE);
        h.U32(0x10000);
        h.U32((DWORD)(headerSize + m_body.Size()));
        // m_records already includes the end record; the one added is the header.
        h.U32(m_records + 1);
        // The handle count includes slot 0, so it is at least 1 even if no object was selected.
        // The field has 16 bits, hence the cap.
        h.U16((WORD)std::min<size_t>(0xFFFF, std::max<size_t>(1, m_slots.size())));
        h.U16(0);
        h.U32((DWORD)(m_desc.empty() ? 0 : descChars));
        h.U32(m_desc.empty() ? 0 : 108);
        h.U32(0);
        h.I32(m_devW); h.I32(m_devH);
        h.I32(mmW); h.I32(mmH);
        h.U32(0); h.U32(0); h.U32(0);
        h.I32(mmW * 1000); h.I32(mmH * 1000);
        h.Bytes(desc.b.data(), desc.Size());
        h.Bytes(m_body.b.data(), m_body.Size());
        // The file is written before the bytes are moved into the handle's data, which leaves h.b
        // without them. A failed write yields no handle.
        if (!m_file.empty() && !WriteWholeFile(m_file, h.b)) return nullptr;
        auto mf = std::make_shared<MetaFileData>(OBJ_ENHMETAFILE);
        mf->bytes = std::move(h.b);
        return AddHandle(mf);
    }

private:
    Writer m_body;
    DWORD m_records = 0;
    QRectF m_bounds;
    bool m_haveBounds = false;
    RECT m_frame{};
    bool m_haveFrame = false;
    std::wstring m_desc, m_file;
    int m_dpiX, m_dpiY, m_devW, m_devH;
};
}  // namespace

std::unique_ptr<Recorder> MakeEmfRecorder(Dc &dc, const RECT *frame, const std::wstring &desc, const std::wstring &file)
{
    return std::make_unique<EmfRecorder>(dc, frame, desc, file);
}

}  // namespace VnGdi

using namespace VnGdi;

// Starts recording on a new DC. Resolution and size come from hdcRef, or from the display defaults
// when it is null; an invalid hdcRef fails. They must be settled before the recorder is made,
// because it copies them.
HDC CreateEnhMetaFileW(HDC hdcRef, LPCWSTR file, const RECT *frame, LPCWSTR desc)
{
    auto dc = std::make_shared<Dc>(DcKind::EnhMeta);
    InitDisplayCaps(*dc);
    if (hdcRef) {
        auto ref = GetDc(hdcRef);
        if (!ref) return nullptr;
        dc->dpiX = ref->dpiX;
        dc->dpiY = ref->dpiY;
        dc->horzRes = ref->horzRes;
        dc->vertRes = ref->vertRes;
    }
    std::wstring d;
    if (desc) {
        // "Application\0Title\0\0": both strings and their nulls.
        const wchar_t *p = desc;
        // Stops early at an empty string, so a description with one part still needs its second
        // null. "App" and "Title" give 4 + 6 characters, and the closing null makes 11.
        for (int part = 0; part < 2 && *p; ++part) {
            size_t n = wcslen(p);
            d.append(p, n + 1);
            p += n + 1;
        }
        if (!d.empty()) d.push_back(L'\0');
    }
    // An inverted frame counts as none, and Close then derives it from the drawing.
    if (frame && (frame->right < frame->left || frame->bottom < frame->top)) frame = nullptr;
    dc->rec = MakeEmfRecorder(*dc, frame, d, file ? std::wstring(file) : std::wstring());
    return NewDc(dc);
}

// The DC's handle is removed even when Close fails, so the caller cannot try again with it.
HENHMETAFILE CloseEnhMetaFile(HDC hdc)
{
    auto dc = GetDc(hdc);
    if (!dc || dc->kind != DcKind::EnhMeta || !dc->rec) return nullptr;
    HANDLE h = dc->rec->Close(*dc);
    dc->rec.reset();
    RemoveHandle(hdc);
    return (HENHMETAFILE)h;
}

// On a DC that does not record, a valid call succeeds without effect. The stored count is the
// unpadded n, which lets a reader tell the data from the padding.
BOOL GdiComment(HDC hdc, UINT n, const BYTE *data)
{
    auto dc = GetDc(hdc);
    if (!dc || (n && !data)) return FALSE;
    if (dc->rec) {
        Writer w;
        w.U32(n);
        w.Bytes(data, n);
        w.Pad4();
        dc->rec->Add(EMR_GDICOMMENT, w.b, nullptr);
    }
    return TRUE;
}
