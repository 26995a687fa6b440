/*
 * Plays a metafile through a memory device context and turns its drawing records into objects
 * scaled into a target rectangle. Import sets up the target and window and starts the enumeration;
 * the callback hands each record to HandleRecord, which reads its parameters, builds an object or
 * updates the window state, and mostly plays the record too. Two states run side by side: m_state
 * holds the window that maps coordinates, while the device context holds pen, brush, font and
 * current position, which the builders read. A record's object must therefore be built before the
 * record is played.
 */
#include "model/objects/metafile/ImportMetafile.h"

#include <algorithm>
#include <climits>

#include "model/pictures/DIBitmap.h"
#include "model/pictures/Metafile.h"

#include <windows.h>

#include <cmath>
#include <cstring>

namespace {

// The parameters of a record: 16-bit words after the three-word header,
// read only within the record's own size. Records lie on 16-bit bounds, so
// every field is read byte by byte.
class CMetaParams
{
public:
    // The parameters start 6 bytes in, after a 4-byte size and a 2-byte function number.
    explicit CMetaParams(const METARECORD* pRecord) : m_p(reinterpret_cast<const BYTE*>(pRecord) + 6)
    {
        DWORD size;
        std::memcpy(&size, pRecord, 4);
        std::memcpy(&m_function, reinterpret_cast<const BYTE*>(pRecord) + 4, 2);
        // The size counts words and includes the three of the header: a size of 7 leaves 4
        // parameters. A size below 3 gives 0 instead of wrapping round to a huge count.
        m_count = size >= 3 ? static_cast<size_t>(size) - 3 : 0;
    }
    WORD Function() const { return m_function; }
    size_t Count() const { return m_count; }
    bool Has(size_t words) const { return words <= m_count; }
    // Low byte first, and without a bounds check: callers must ask Has for the highest word they
    // read plus one.
    WORD W(size_t i) const { return static_cast<WORD>(m_p[2 * i] | (m_p[2 * i + 1] << 8)); }
    SHORT S(size_t i) const { return static_cast<SHORT>(W(i)); }
    const BYTE* Bytes(size_t i) const { return m_p + 2 * i; }

private:
    const BYTE* m_p;
    size_t m_count;
    WORD m_function { 0 };
};

// Progress advances by the record's size in words, held to INT_MAX so that the cast stays
// positive. Returning 1 keeps the enumeration going.
int CALLBACK EnumRecord(HDC hdc, HANDLETABLE* pTable, METARECORD* pRecord, int objects, LPARAM param)
{
    auto* pImport = reinterpret_cast<CImportMetafile*>(param);
    pImport->HandleRecord(hdc, pTable, pRecord, objects);
    if (pRecord != nullptr) {
        // Records lie on 16-bit boundaries: the size is copied out, not read in place.
        DWORD size = 0;
        std::memcpy(&size, pRecord, sizeof size);
        pImport->AdvanceProgress(static_cast<int>(std::min<DWORD>(size, INT_MAX)));
    }
    return 1;
}

}  // namespace

// Takes off the window origin, scales by target width over window extent, then adds the target's
// left edge. With origin 100, extent 1000 and a target from 0 to 72000, x = 600 gives 500 x 72000
// / 1000 = 36000. The differences and sums are taken in 64 bits and clamped, so they can't
// overflow a LONG.
LONG CImportMetafile::MapX(LONG x) const
{
    return ClampImportCoordinate(static_cast<long long>(ImportMulDiv(ClampImportCoordinate(static_cast<long long>(x) - m_state.windowOrgX),
                                                                      m_target.right - m_target.left, m_state.windowExtX)) +
                                 m_target.left);
}

LONG CImportMetafile::MapY(LONG y) const
{
    return ClampImportCoordinate(static_cast<long long>(ImportMulDiv(ClampImportCoordinate(static_cast<long long>(y) - m_state.windowOrgY),
                                                                      m_target.bottom - m_target.top, m_state.windowExtY)) +
                                 m_target.top);
}

CRect CImportMetafile::MapRect(LONG left, LONG top, LONG right, LONG bottom) const
{
    return CRect(MapX(left), MapY(top), MapX(right), MapY(bottom));
}

double CImportMetafile::ConvertLength(double length) const
{
    const double ex = m_state.windowExtX != 0 ? m_state.windowExtX : 1;
    const double ey = m_state.windowExtY != 0 ? m_state.windowExtY : 1;
    const double sx = (static_cast<double>(m_target.right) - m_target.left) / ex;
    const double sy = (static_cast<double>(m_target.bottom) - m_target.top) / ey;
    // A length has no direction, so it takes the geometric mean of the two scales: 4 across and 9
    // down give 6. The absolute value allows for an extent that is negative on one axis.
    return length * std::sqrt(std::fabs(sx * sy));
}

void CImportMetafile::Import(const CMetafile& picture, const CRect& target)
{
    if (!picture.IsValid())
        return;
    m_state = MappingState();
    m_saved.clear();
    m_target = target;
    // An empty target keeps its top left corner and takes its size from the placeable bounds, or
    // one inch square without them. Bounds 2880 wide at 1440 units per inch become 144000.
    if (m_target.IsRectEmpty()) {
        CSize size(72000, 72000);
        if (picture.HasPlaceableBounds()) {
            const RECT& b = picture.GetPlaceableBounds();
            size = CSize(ImportMulDiv(b.right - b.left, 72000, picture.GetUnitsPerInch()),
                         ImportMulDiv(b.bottom - b.top, 72000, picture.GetUnitsPerInch()));
        }
        m_target = CRect(target.TopLeft(), size);
    }
    // The placeable bounds serve as the first window, for files that set none; window records met
    // later replace it.
    if (picture.HasPlaceableBounds()) {
        const RECT& b = picture.GetPlaceableBounds();
        m_state.windowOrgX = b.left;
        m_state.windowOrgY = b.top;
        m_state.windowExtX = b.right - b.left;
        m_state.windowExtY = b.bottom - b.top;
    }
    HDC hdc = ::CreateCompatibleDC(nullptr);
    if (hdc == nullptr)
        return;
    // The header's size field less the header's 18.
    METAHEADER header {};
    const UINT got = ::GetMetaFileBitsEx(picture.GetHandle(), sizeof header, &header);
    BeginProgress(got >= sizeof header && header.mtSize > 18 ? static_cast<int>(std::min<DWORD>(header.mtSize - 18, INT_MAX)) : 0);
    ::EnumMetaFile(hdc, picture.GetHandle(), EnumRecord, reinterpret_cast<LPARAM>(this));
    ::DeleteDC(hdc);
    EndProgress();
}

void CImportMetafile::Play(HDC hdc, HANDLETABLE* pTable, const METARECORD* pRecord, int objects)
{
    ::PlayMetaFileRecord(hdc, pTable, const_cast<METARECORD*>(pRecord), static_cast<UINT>(objects));
}

// A case that ends in break goes on to Play, so the device context follows the record; one that
// returns has dealt with the record fully and leaves the device context untouched.
void CImportMetafile::HandleRecord(HDC hdc, HANDLETABLE* pTable, const METARECORD* pRecord, int objects)
{
    if (pRecord == nullptr)
        return;
    const CMetaParams m(pRecord);
    switch (m.Function()) {
    case META_SAVEDC:
        m_saved.push_back(m_state);
        break;
    case META_RESTOREDC:
        // One level, whatever the record names; with nothing saved the
        // state stays as it is.
        if (!m_saved.empty()) {
            m_state = m_saved.back();
            m_saved.pop_back();
        }
        break;
    case META_SETWINDOWORG:
        // These records store y before x, so word 0 is the vertical value.
        if (m.Has(2)) {
            m_state.windowOrgY = m.S(0);
            m_state.windowOrgX = m.S(1);
        }
        break;
    case META_SETWINDOWEXT:
        if (m.Has(2)) {
            m_state.windowExtY = m.S(0);
            m_state.windowExtX = m.S(1);
        }
        break;
    case META_OFFSETWINDOWORG:
        if (m.Has(2)) {
            // Offsets add up from record to record, hence the clamp at each step.
            m_state.windowOrgY = ClampImportCoordinate(static_cast<long long>(m_state.windowOrgY) + m.S(0));
            m_state.windowOrgX = ClampImportCoordinate(static_cast<long long>(m_state.windowOrgX) + m.S(1));
        }
        break;
    case META_SCALEWINDOWEXT:
        // y denominator, y numerator, x denominator, x numerator; a zero
        // denominator leaves that axis as it is.
        if (m.Has(4)) {
            // A window extent of 1000 with numerator 1 and denominator 2 becomes 500, which
            // doubles the size of what is drawn next.
            if (m.S(2) != 0)
                m_state.windowExtX = ImportMulDiv(m_state.windowExtX, m.S(3), m.S(2));
            if (m.S(0) != 0)
                m_state.windowExtY = ImportMulDiv(m_state.windowExtY, m.S(1), m.S(0));
        }
        break;
    case META_LINETO:
        if (m.Has(2)) {
            // The line starts at the device context's current position, still the old one here;
            // playing the record afterwards moves it to the end point for the next line.
            POINT from {};
            ::GetCurrentPositionEx(hdc, &from);
            POINT* p = Points(2);
            p[0] = Map(from.x, from.y);
            p[1] = Map(m.S(1), m.S(0));
            AddPolyline(p, 2, hdc, false);
        }
        break;
    case META_POLYGON:
    case META_POLYLINE: {
        const bool closed = m.Function() == META_POLYGON;
        const size_t count = m.Has(1) ? m.W(0) : 0;
        // A polygon needs three points and a polyline two. Each point is two words after the
        // count, so a triangle needs 7 words.
        if (count >= (closed ? 3u : 2u) && m.Has(1 + 2 * count)) {
            POINT* p = Points(count);
            for (size_t i = 0; i < count; ++i)
                p[i] = Map(m.S(1 + 2 * i), m.S(2 + 2 * i));
            AddPolyline(p, static_cast<int>(count), hdc, closed);
        }
        return;
    }
    case META_POLYPOLYGON: {
        const size_t polygons = m.Has(1) ? m.W(0) : 0;
        if (polygons == 0 || !m.Has(1 + polygons))
            return;
        std::vector<int> counts(polygons);
        size_t total = 0;
        for (size_t i = 0; i < polygons; ++i)
            total += counts[i] = m.W(1 + i);
        // The points of all polygons follow the whole list of counts. Two polygons of 3 and 4
        // points start their points at word 3 and need 3 + 14 = 17 words.
        const size_t first = 1 + polygons;
        if (!m.Has(first + 2 * total))
            return;
        POINT* p = Points(total);
        for (size_t i = 0; i < total; ++i)
            p[i] = Map(m.S(first + 2 * i), m.S(first + 2 * i + 1));
        AddPolyPolygon(p, counts.data(), static_cast<int>(polygons), hdc);
        return;
    }
    case META_ELLIPSE:
    case META_RECTANGLE:
        // Bottom, right, top, left.
        if (m.Has(4))
            AddQuickShape(MapRect(m.S(3), m.S(2), m.S(1), m.S(0)),
                          m.Function() == META_ELLIPSE ? ShapeEllipse : ShapeRectangle, hdc);
        return;
    case META_EXTTEXTOUT: {
        // y, x, count, options, with options a rectangle, then the string
        // padded to whole words and, when the record holds them, one advance
        // per character.
        if (!m.Has(4))
            break;
        const size_t count = m.W(2);
        // With an opaque rectangle and 5 characters, the string starts at word 8 and fills 3
        // words, so the advances are words 11 to 15.
        const size_t string = (m.W(3) != 0) ? 8 : 4;
        if (m.Has(8) && (m.W(3) & ETO_OPAQUE) != 0) {
            CRect box = MapRect(m.S(4), m.S(5), m.S(6), m.S(7));
            // Mapping through a negative extent swaps edges, and an unnormalized box would count
            // as empty. The box is added ahead of the text, and even when the string is empty.
            box.NormalizeRect();
            if (!box.IsRectEmpty())
                AddBackground(box, hdc);
        }
        const size_t stringWords = (count + 1) / 2;
        if (count == 0 || !m.Has(string + stringWords))
            break;
        std::vector<double> advances;
        // A record too short for one advance per character passes none, and the text is spaced
        // without them.
        if (m.Has(string + stringWords + count)) {
            advances.resize(count);
            for (size_t i = 0; i < count; ++i)
                advances[i] = m.S(string + stringWords + i);
        }
        AddText(hdc, m.Bytes(string), count, m.S(1), m.S(0), advances.empty() ? nullptr : &advances);
        break;
    }
    case META_TEXTOUT: {
        // count, the string padded to whole words, y, x.
        const size_t count = m.Has(1) ? m.W(0) : 0;
        const size_t stringWords = (count + 1) / 2;
        // For 3 characters the string takes words 1 and 2, y is word 3 and x word 4.
        if (count != 0 && m.Has(1 + stringWords + 2))
            AddText(hdc, m.Bytes(1), count, m.S(1 + stringWords + 1), m.S(1 + stringWords), nullptr);
        break;
    }
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB: {
        // ROP (two words), [usage,] source height, width, y, x, destination
        // height, width, y, x, then the packed DIB.
        const bool stretchDib = m.Function() == META_STRETCHDIB;
        const size_t d = stretchDib ? 7 : 6;
        const size_t dib = d + 4;
        // Twenty words are 40 bytes, the size of a BITMAPINFOHEADER.
        if (!m.Has(dib + 20))
            return;
        const LONG h = m.S(d), w = m.S(d + 1), y = m.S(d + 2), x = m.S(d + 3);
        CDIBitmap picture;
        // The loader gets the bytes left in the record as its limit. If it fails, nothing is added
        // and the record isn't played.
        if (picture.LoadFromPacked(m.Bytes(dib), 2 * (m.Count() - dib)))
            AddDib(MapRect(x, y, x + w, y + h), picture);
        return;
    }
    default:
        break;
    }
    Play(hdc, pTable, pRecord, objects);
}

void CImportMetafile::AddText(HDC hdc, const BYTE* pString, size_t count, LONG x, LONG y,
                              const std::vector<double>* pAdvances)
{
    // With TA_UPDATECP set, GDI ignores the record's point and writes at the current position, so
    // that is used here, before playing the record moves it on.
    if (::GetTextAlign(hdc) & TA_UPDATECP) {
        POINT current {};
        ::GetCurrentPositionEx(hdc, &current);
        x = current.x;
        y = current.y;
    }
    const double ex = m_state.windowExtX != 0 ? m_state.windowExtX : 1;
    const double ey = m_state.windowExtY != 0 ? m_state.windowExtY : 1;
    const double sx = (static_cast<double>(m_target.right) - m_target.left) / ex;
    const double sy = (static_cast<double>(m_target.bottom) - m_target.top) / ey;
    // The scales keep their signs, unlike in ConvertLength, and the point is mapped while the
    // advances stay in metafile units.
    CImportGdi::AddText(TextFromBytes(pString, count, hdc), pAdvances, Map(x, y), hdc, sx, sy, 0);
}
