/*
 * Walks the records of an enhanced metafile and adds drawing objects for the shapes, texts and
 * bitmaps it takes. Import resets the mapping, builds m_base and starts the enumeration;
 * EnumRecord passes each record to HandleRecord, which consumes it or plays it into hdc.
 * UpdateTransform must follow a change to m_state or m_world, because Map, MapRect, ConvertLength
 * and AddTextEntry read only the combined m_current. Pen, brush, font and current position are
 * read back from hdc, so the records that set them have to be played.
 */
#include "model/objects/metafile/ImportEnhMetafile.h"

#include "model/pictures/DIBitmap.h"
#include "model/pictures/EnhMetafile.h"

#include <Q2DDblPoint.h>
#include <Q2DDblSize.h>
#include <Q2DLtScale.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

// The fields of a record, read only within its own size.
class CEmrFields
{
public:
    explicit CEmrFields(const ENHMETARECORD* pRecord)
        : m_p(reinterpret_cast<const BYTE*>(pRecord)), m_size(pRecord->nSize)
    {
    }
    size_t Size() const { return m_size; }
    // The offset is compared first so that the subtraction cannot wrap. In a record of 28 bytes, 4
    // bytes at 24 fit, and an offset of 30 fails before 28 - 30 is formed. The readers below do no
    // check themselves, so callers ask here first.
    bool Has(size_t offset, size_t bytes) const { return offset <= m_size && bytes <= m_size - offset; }
    LONG L(size_t offset) const
    {
        LONG v;
        // Copied bytewise, since an offset taken from a record need not be aligned for the type.
        std::memcpy(&v, m_p + offset, 4);
        return v;
    }
    DWORD D(size_t offset) const { return static_cast<DWORD>(L(offset)); }
    SHORT S(size_t offset) const
    {
        SHORT v;
        std::memcpy(&v, m_p + offset, 2);
        return v;
    }
    float F(size_t offset) const
    {
        float v;
        std::memcpy(&v, m_p + offset, 4);
        return v;
    }
    const BYTE* At(size_t offset) const { return m_p + offset; }

private:
    const BYTE* m_p;
    size_t m_size;
};

// A text entry: reference point, character count, string offset, options,
// rectangle, advance-list offset.
constexpr size_t kTextEntryBytes = 40;

int CALLBACK EnumRecord(HDC hdc, HANDLETABLE* pTable, const ENHMETARECORD* pRecord, int handles, LPARAM param)
{
    // The parameter is the importer that Import passed as this.
    auto* pImport = reinterpret_cast<CImportEnhMetafile*>(param);
    pImport->HandleRecord(hdc, pTable, pRecord, handles);
    if (pRecord != nullptr)
        pImport->AdvanceProgress(static_cast<int>(std::min<DWORD>(pRecord->nSize, INT_MAX)));
    // A zero would end the enumeration, so a record that was refused still lets the next ones
    // through.
    return 1;
}

LONG ClampToLong(double v)
{
    if (!std::isfinite(v))
        return 0;
    // Clamped while still a double, because llround has no defined result for a value beyond long
    // long.
    const double limit = static_cast<double>(ImportCoordinateLimit);
    return ClampImportCoordinate(std::llround(std::clamp(v, -limit, limit)));
}

// A world transform from a record's XFORM, as GDI applies it:
// x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy. False for values
// that are not finite.
bool ReadXform(const CEmrFields& f, size_t offset, Q2DLtGeneral& t)
{
    if (!f.Has(offset, 24))
        return false;
    const double m11 = f.F(offset), m12 = f.F(offset + 4), m21 = f.F(offset + 8), m22 = f.F(offset + 12),
                 dx = f.F(offset + 16), dy = f.F(offset + 20);
    for (double v : { m11, m12, m21, m22, dx, dy })
        if (!std::isfinite(v))
            return false;
    // Set takes the row for x' and then the row for y', while the record stores eM12 before eM21;
    // hence the changed order. On failure t is left untouched and the callers keep the old world
    // transform.
    t.Set(m11, m21, dx, m12, m22, dy);
    return true;
}

// Records that are drawn neither as objects nor into the device context.
bool IsSkipped(DWORD type)
{
    // A type listed here leaves HandleRecord before the play call. One that is neither listed nor
    // handled there is played into hdc, which Import gets from GetDC(nullptr) and is therefore the
    // screen's.
    switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYBEZIERTO: case EMR_POLYLINETO: case EMR_POLYPOLYLINE: case EMR_SETPIXELV:
    case EMR_ANGLEARC: case EMR_ROUNDRECT: case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_EXTFLOODFILL:
    case EMR_ARCTO: case EMR_POLYDRAW: case EMR_STROKEANDFILLPATH: case EMR_STROKEPATH: case EMR_FILLRGN:
    case EMR_FRAMERGN: case EMR_INVERTRGN: case EMR_PAINTRGN: case EMR_BITBLT: case EMR_MASKBLT: case EMR_PLGBLT:
    case EMR_SETDIBITSTODEVICE: case EMR_POLYBEZIER16: case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16:
    case EMR_POLYPOLYLINE16: case EMR_POLYDRAW16:
        return true;
    default:
        return false;
    }
}

}  // namespace

POINT CImportEnhMetafile::Map(double x, double y) const
{
    Q2DDblPoint p(x, y);
    m_current.ApplyTo(p);
    return POINT { ClampToLong(p.x), ClampToLong(p.y) };
}

CRect CImportEnhMetafile::MapRect(LONG left, LONG top, LONG right, LONG bottom) const
{
    // All four corners are needed because the world transform may turn the rectangle. A 10 by 10
    // square turned 45 degrees about its first corner maps to (0,0), (7,7), (0,14) and (-7,7); the
    // first and third alone would give a box of no width.
    const POINT corners[4] = { Map(left, top), Map(right, top), Map(right, bottom), Map(left, bottom) };
    CRect box(corners[0], corners[0]);
    for (const POINT& p : corners) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

double CImportEnhMetafile::ConvertLength(double length) const
{
    Q2DDblSize size(length, length);
    m_current.ApplyTo(size);
    // The geometric mean of both axes, as a pen has a single width here. With x scaled by 2 and y
    // by 8, a length of 3 becomes 6 by 24 and answers 12. ApplyGdiStyle relies on this for line
    // widths.
    const double v = std::sqrt(std::fabs(size.cx * size.cy));
    return std::isfinite(v) ? v : 0.0;
}

void CImportEnhMetafile::UpdateTransform()
{
    // World, then the window onto the viewport, then device units onto the
    // target. An extent of 0 maps as 1.
    const double wx = m_state.windowExtX != 0 ? m_state.windowExtX : 1;
    const double wy = m_state.windowExtY != 0 ? m_state.windowExtY : 1;
    // Window origin 100 and extent 200 onto viewport origin 0 and extent 400 give sx = 2 and a
    // shift of -200, so x = 150 lands on 100.
    const double sx = m_state.viewportExtX / wx, sy = m_state.viewportExtY / wy;
    // Each += applies its operand after what is already there, so the order of these three steps
    // matters.
    m_current = m_world;
    m_current += Q2DLtGeneral(sx, 0, m_state.viewportOrgX - m_state.windowOrgX * sx, 0, sy,
                              m_state.viewportOrgY - m_state.windowOrgY * sy);
    m_current += m_base;
    ++m_rebuilds;
}

void CImportEnhMetafile::Import(const CEnhMetafile& picture, const CRect& target)
{
    if (!picture.IsValid())
        return;
    ENHMETAHEADER header {};
    // The device size and millimetres used below end at byte 88 of the header; a shorter one would
    // not contain them.
    if (::GetEnhMetaFileHeader(picture.GetHandle(), sizeof header, &header) < 88)
        return;
    CRect to(target);
    if (to.IsRectEmpty()) {
        // An empty target keeps its top left corner and takes the picture's natural size at 72000
        // units to the inch: 96 pixels at 96 per inch become 72000.
        const RECT& b = picture.GetBounds();
        const LONG w = ClampImportCoordinate(static_cast<long long>(b.right) - b.left);
        const LONG h = ClampImportCoordinate(static_cast<long long>(b.bottom) - b.top);
        to = CRect(target.TopLeft(), CSize(ImportMulDiv(w, 72000, picture.GetUnitsPerInch()),
                                           ImportMulDiv(h, 72000, picture.GetUnitsPerInch())));
    }
    // Device pixels to hundredths of a millimetre, then the frame onto the
    // target.
    const double devW = header.szlDevice.cx != 0 ? header.szlDevice.cx : 1;
    const double devH = header.szlDevice.cy != 0 ? header.szlDevice.cy : 1;
    // A device 1920 pixels and 480 mm wide gives 48000 / 1920 = 25 hundredths of a millimetre per
    // pixel, the unit rclFrame is in.
    m_base = Q2DLtScale(header.szlMillimeters.cx * 100.0 / devW, header.szlMillimeters.cy * 100.0 / devH);
    const RECTL& frame = header.rclFrame;
    const double fw = static_cast<double>(frame.right) - frame.left, fh = static_cast<double>(frame.bottom) - frame.top;
    const double tx = fw != 0 ? (static_cast<double>(to.right) - to.left) / fw : 1;
    const double ty = fh != 0 ? (static_cast<double>(to.bottom) - to.top) / fh : 1;
    // The shift puts the frame's corner on the target's: a frame from 100 to 300 onto 0 to 7200
    // has tx = 36 and shift -3600, so 100 goes to 0 and 300 to 7200.
    m_base += Q2DLtGeneral(tx, 0, to.left - frame.left * tx, 0, ty, to.top - frame.top * ty);

    const RECTL& bounds = header.rclBounds;
    // Window and viewport start out equal, so with non-zero extents this step changes nothing
    // until a record alters one of them. The device context below gets the same values and must
    // stay in step with m_state.
    m_state = MappingState();
    m_state.windowOrgX = m_state.viewportOrgX = bounds.left;
    m_state.windowOrgY = m_state.viewportOrgY = bounds.top;
    m_state.windowExtX = m_state.viewportExtX = ClampImportCoordinate(static_cast<long long>(bounds.right) - bounds.left);
    m_state.windowExtY = m_state.viewportExtY = ClampImportCoordinate(static_cast<long long>(bounds.bottom) - bounds.top);
    m_saved.clear();
    m_world.SetToIdentity();
    m_rebuilds = 0;
    UpdateTransform();

    // The mapping mode is set before the extents because GDI ignores extent calls in its fixed
    // modes.
    HDC hdc = ::GetDC(nullptr);
    if (hdc == nullptr)
        return;
    ::SetMapMode(hdc, MM_ANISOTROPIC);
    ::SetWindowOrgEx(hdc, m_state.windowOrgX, m_state.windowOrgY, nullptr);
    ::SetWindowExtEx(hdc, m_state.windowExtX, m_state.windowExtY, nullptr);
    ::SetViewportOrgEx(hdc, m_state.viewportOrgX, m_state.viewportOrgY, nullptr);
    ::SetViewportExtEx(hdc, m_state.viewportExtX, m_state.viewportExtY, nullptr);
    const RECT output { bounds.left, bounds.top, bounds.right, bounds.bottom };
    // Progress counts bytes: the end is the metafile's size, and EnumRecord advances by the size
    // of each record.
    BeginProgress(static_cast<int>(std::min<DWORD>(header.nBytes, INT_MAX)));
    ::EnumEnhMetaFile(hdc, picture.GetHandle(), EnumRecord, this, &output);
    ::ReleaseDC(nullptr, hdc);
    EndProgress();
}

void CImportEnhMetafile::AddPoints(const ENHMETARECORD* pRecord, HDC hdc, bool small, bool closed)
{
    // Bounds, then the point count and the points.
    const CEmrFields f(pRecord);
    if (!f.Has(24, 4))
        return;
    const size_t count = f.D(24), step = small ? 4 : 8;
    if (count < (closed ? 3u : 2u) || count > (f.Size() - 28) / step)
        return;
    // The buffer is shared by all shapes and a later, larger request may move it, so p must not be
    // kept past this call.
    POINT* p = Points(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 28 + i * step;
        p[i] = small ? Map(f.S(at), f.S(at + 2)) : Map(f.L(at), f.L(at + 4));
    }
    AddPolyline(p, static_cast<int>(count), hdc, closed);
}

void CImportEnhMetafile::AddPolyPolygon(const ENHMETARECORD* pRecord, HDC hdc, bool small)
{
    // Bounds, polygon count, total point count, the counts, the points.
    const CEmrFields f(pRecord);
    if (!f.Has(24, 8))
        return;
    const size_t polygons = f.D(24), total = f.D(28), step = small ? 4 : 8;
    // Has(24, 8) has shown the size to be at least 32, and this limit keeps pointsAt within the
    // record, so neither subtraction can wrap.
    if (polygons == 0 || polygons > (f.Size() - 32) / 4)
        return;
    const size_t pointsAt = 32 + polygons * 4;
    if (total > (f.Size() - pointsAt) / step)
        return;
    std::vector<int> counts(polygons);
    size_t sum = 0;
    for (size_t i = 0; i < polygons; ++i) {
        const DWORD n = f.D(32 + i * 4);
        // Comparing with what remains keeps sum at or below total. With a total of 10, counts of 4
        // and 7 are refused at the second, as 7 exceeds 6.
        if (n > total - sum)
            return;
        counts[i] = static_cast<int>(n);
        sum += n;
    }
    POINT* p = Points(sum);
    for (size_t i = 0; i < sum; ++i) {
        const size_t at = pointsAt + i * step;
        p[i] = small ? Map(f.S(at), f.S(at + 2)) : Map(f.L(at), f.L(at + 4));
    }
    CImportGdi::AddPolyPolygon(p, counts.data(), static_cast<int>(polygons), hdc);
}

void CImportEnhMetafile::AddStretched(const ENHMETARECORD* pRecord, bool dibits)
{
    const CEmrFields f(pRecord);
    // The destination, and where the header and bits of the bitmap lie.
    size_t bmiAt, bitsAt;
    LONG x, y, cx, cy;
    // The two record types keep the destination size and the bitmap offsets in different places; x
    // and y are at 24 and 28 in both.
    if (dibits) {
        if (!f.Has(0, 80))
            return;
        x = f.L(24), y = f.L(28), cx = f.L(72), cy = f.L(76);
        bmiAt = 48, bitsAt = 56;
    } else {
        if (!f.Has(0, 100))
            return;
        x = f.L(24), y = f.L(28), cx = f.L(32), cy = f.L(36);
        bmiAt = 84, bitsAt = 92;
    }
    const size_t offBmi = f.D(bmiAt), cbBmi = f.D(bmiAt + 4), offBits = f.D(bitsAt), cbBits = f.D(bitsAt + 4);
    if (cbBmi == 0 || !f.Has(offBmi, cbBmi) || !f.Has(offBits, cbBits))
        return;
    // The header with its colour table, then the bits: a packed DIB.
    std::vector<BYTE> packed(f.At(offBmi), f.At(offBmi) + cbBmi);
    // Header and bits have separate offsets and may lie apart in the record, while the loader
    // takes one contiguous block.
    packed.insert(packed.end(), f.At(offBits), f.At(offBits) + cbBits);
    CDIBitmap picture;
    if (!picture.LoadFromPacked(packed.data(), packed.size()))
        return;
    // Summed in 64 bits since x + cx can exceed a LONG. A negative width puts right before left,
    // which MapRect sorts out.
    const long long right = static_cast<long long>(x) + cx, bottom = static_cast<long long>(y) + cy;
    AddDib(MapRect(x, y, static_cast<LONG>(std::clamp<long long>(right, INT32_MIN, INT32_MAX)),
                   static_cast<LONG>(std::clamp<long long>(bottom, INT32_MIN, INT32_MAX))),
           picture);
}

void CImportEnhMetafile::HandleRecord(HDC hdc, HANDLETABLE* pTable, const ENHMETARECORD* pRecord, int handles)
{
    if (pRecord == nullptr)
        return;
    const CEmrFields f(pRecord);
    const DWORD type = pRecord->iType;
    // A case that returns has consumed its record; one that breaks goes on to the play call at the
    // end, so that hdc follows the same change.
    switch (type) {
    case EMR_POLYGON: case EMR_POLYGON16:
        AddPoints(pRecord, hdc, type == EMR_POLYGON16, true);
        return;
    case EMR_POLYLINE: case EMR_POLYLINE16:
        AddPoints(pRecord, hdc, type == EMR_POLYLINE16, false);
        return;
    case EMR_POLYPOLYGON: case EMR_POLYPOLYGON16:
        AddPolyPolygon(pRecord, hdc, type == EMR_POLYPOLYGON16);
        return;
    case EMR_RECTANGLE: case EMR_ELLIPSE:
        if (f.Has(8, 16))
            AddQuickShape(MapRect(f.L(8), f.L(12), f.L(16), f.L(20)), type == EMR_ELLIPSE ? ShapeEllipse : ShapeRectangle,
                          hdc);
        return;
    case EMR_LINETO:
        if (f.Has(8, 8)) {
            // This record is not played, so the start is read from hdc and the position moved by
            // hand below. Both are in logical units, which is why the start goes through Map as
            // well.
            POINT from {};
            ::GetCurrentPositionEx(hdc, &from);
            POINT* p = Points(2);
            p[0] = Map(from.x, from.y);
            p[1] = Map(f.L(8), f.L(12));
            AddPolyline(p, 2, hdc, false);
            // The next line starts here; nothing is drawn.
            ::MoveToEx(hdc, f.L(8), f.L(12), nullptr);
        }
        return;
    case EMR_STRETCHBLT: case EMR_STRETCHDIBITS:
        AddStretched(pRecord, type == EMR_STRETCHDIBITS);
        return;
    // Bounds, graphics mode and two scales, then the text entries: one for
    // the single forms, a count and that many for the poly forms.
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW:
        AddTextEntry(pRecord, 36, hdc, type == EMR_EXTTEXTOUTW);
        return;
    case EMR_POLYTEXTOUTA: case EMR_POLYTEXTOUTW: {
        if (!f.Has(36, 4))
            return;
        const size_t count = f.D(36);
        // The count is not trusted for the length of the loop: it stops at the first entry that
        // does not fit in the record.
        for (size_t i = 0; i < count && f.Has(40 + i * kTextEntryBytes, kTextEntryBytes); ++i)
            AddTextEntry(pRecord, 40 + i * kTextEntryBytes, hdc, type == EMR_POLYTEXTOUTW);
        return;
    }
    case EMR_SETWINDOWEXTEX: case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTEXTEX: case EMR_SETVIEWPORTORGEX: {
        if (!f.Has(8, 8))
            return;
        LONG* pX = &m_state.viewportOrgX;
        LONG* pY = &m_state.viewportOrgY;
        if (type == EMR_SETWINDOWEXTEX)
            pX = &m_state.windowExtX, pY = &m_state.windowExtY;
        else if (type == EMR_SETWINDOWORGEX)
            pX = &m_state.windowOrgX, pY = &m_state.windowOrgY;
        else if (type == EMR_SETVIEWPORTEXTEX)
            pX = &m_state.viewportExtX, pY = &m_state.viewportExtY;
        // Metafiles often repeat a setting; an unchanged pair skips the rebuild but is still
        // played.
        if (*pX != f.L(8) || *pY != f.L(12)) {
            *pX = f.L(8);
            *pY = f.L(12);
            UpdateTransform();
        }
        break;
    }
    case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX: {
        // x numerator, x denominator, y numerator, y denominator; a zero
        // denominator leaves that axis as it is.
        if (!f.Has(8, 16))
            return;
        const LONG xNum = f.L(8), xDen = f.L(12), yNum = f.L(16), yDen = f.L(20);
        // Equal numerator and denominator on both axes is a scale of 1. Otherwise 1 over 2 turns
        // an extent of 300 into 150.
        if (xNum != xDen || yNum != yDen) {
            LONG& ex = type == EMR_SCALEWINDOWEXTEX ? m_state.windowExtX : m_state.viewportExtX;
            LONG& ey = type == EMR_SCALEWINDOWEXTEX ? m_state.windowExtY : m_state.viewportExtY;
            if (xDen != 0)
                ex = ImportMulDiv(ex, xNum, xDen);
            if (yDen != 0)
                ey = ImportMulDiv(ey, yNum, yDen);
            UpdateTransform();
        }
        break;
    }
    case EMR_SAVEDC:
        // Mapping and world are saved as a pair, and the record is also played, so this stack and
        // that of hdc grow together.
        m_saved.push_back(SavedState { m_state, m_world });
        break;
    case EMR_RESTOREDC:
        // One level, whatever the record names; with nothing saved the
        // state stays.
        if (!m_saved.empty()) {
            m_state = m_saved.back().mapping;
            m_world = m_saved.back().world;
            m_saved.pop_back();
            UpdateTransform();
        }
        break;
    case EMR_SETWORLDTRANSFORM: {
        Q2DLtGeneral t;
        if (ReadXform(f, 8, t)) {
            m_world = t;
            UpdateTransform();
        }
        break;
    }
    case EMR_MODIFYWORLDTRANSFORM: {
        Q2DLtGeneral t;
        if (!ReadXform(f, 8, t) || !f.Has(32, 4))
            break;
        switch (f.D(32)) {
        case MWT_IDENTITY:
            m_world.SetToIdentity();
            break;
        case MWT_LEFTMULTIPLY:
            // Left multiply applies the record's transform before the current world, right
            // multiply after it. A scale by 2 put before a shift by 10 sends 5 to 20; put after
            // it, to 30.
            t += m_world;
            m_world = t;
            break;
        case MWT_RIGHTMULTIPLY:
            m_world += t;
            break;
        default:
            break;
        }
        UpdateTransform();
        break;
    }
    default:
        if (IsSkipped(type))
            return;
        break;
    }
    ::PlayEnhMetaFileRecord(hdc, pTable, pRecord, static_cast<UINT>(handles));
}

void CImportEnhMetafile::AddTextEntry(const ENHMETARECORD* pRecord, size_t entry, HDC hdc, bool wide)
{
    const CEmrFields f(pRecord);
    if (!f.Has(entry, kTextEntryBytes))
        return;
    const size_t count = f.D(entry + 8);
    const size_t offString = f.D(entry + 12);
    const size_t offDx = f.D(entry + 36);
    // Offsets count from the record's start; the string and advances must
    // lie wholly inside it.
    if (count == 0 || count > f.Size() || !f.Has(offString, count * (wide ? 2 : 1)))
        return;
    CString text;
    if (wide) {
        for (size_t i = 0; i < count; ++i)
            text += static_cast<wchar_t>(static_cast<WORD>(f.S(offString + 2 * i)));
    } else {
        text = TextFromBytes(f.At(offString), count, hdc);
    }
    std::vector<double> advances;
    // Without a list that fits the record the vector stays empty, and AddText then spaces the text
    // by the context's own character extra.
    if (count > 1 && offDx != 0 && f.Has(offDx, count * 4)) {
        advances.resize(count);
        for (size_t i = 0; i < count; ++i)
            advances[i] = f.L(offDx + 4 * i);
    }
    POINT at { f.L(entry), f.L(entry + 4) };
    // Under TA_UPDATECP GDI ignores the reference point and writes from the current position.
    if (::GetTextAlign(hdc) & TA_UPDATECP)
        ::GetCurrentPositionEx(hdc, &at);
    // The current transform's axes give the scale of the font and advances
    // and any turn of the world transform.
    const Q2DLtGeneral& t = m_current;
    // The x axis lands on (M11, M21), whose length is the scale along the text. For (0, -2) that
    // is 2, and the turn is atan2(2, 0), or 90 degrees; the minus is there because y grows
    // downwards.
    const double sx = std::hypot(t.GetM11(), t.GetM21()), sy = std::hypot(t.GetM12(), t.GetM22());
    const double turn = std::atan2(-t.GetM21(), t.GetM11()) * 180 / std::numbers::pi;
    AddText(text, advances.empty() ? nullptr : &advances, Map(at.x, at.y), hdc, sx, sy, turn);
}
