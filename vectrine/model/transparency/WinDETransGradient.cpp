/*
 * Holds the stops, the geometry points and the streaming shared by the graded transparencies, and
 * drives their painting. Render turns the stops into greys, takes either the stored points or
 * swatch points fitted to the bitmap, and passes both to the virtual RenderRamp, which a kind
 * overrides. m_levels and m_positions are parallel arrays that must stay equal in length.
 * m_pointCount, set by the constructor, decides how many points are streamed, mapped and scaled.
 */
#include "model/transparency/WinDETransGradient.h"

#include "model/base/LtBase.h"
#include "model/fills/GradientRamps.h"
#include "model/objects/ObjectWa.h"

#include <Kernel/BaseBitmap.h>
#include <afxarchive.h>

#include <algorithm>

IMPLEMENT_SERIAL(WinDETransGradient, WinDETrans, VERSIONABLE_SCHEMA | 10)

namespace {
// More stops than percent positions cannot be told apart.
constexpr DWORD_PTR kMaxStops = 1024;

void SerializeWords(CArchive& ar, CWordArray& words)
{
    if (ar.IsStoring()) {
        ar.WriteCount(words.GetSize());
        for (INT_PTR i = 0; i < words.GetSize(); ++i)
            ar << words[i];
        return;
    }
    words.RemoveAll();
    const DWORD_PTR count = ar.ReadCount();
    // The count is checked before any word is read, so a damaged stream cannot ask for a huge
    // array.
    if (count > kMaxStops)
        AfxThrowArchiveException(CArchiveException::badIndex);
    for (DWORD_PTR i = 0; i < count; ++i) {
        WORD word = 0;
        ar >> word;
        words.Add(word);
    }
}
} // namespace

WinDETransGradient::WinDETransGradient(LONG kind, int pointCount) : WinDETrans(kind), m_pointCount(pointCount)
{
    AddStop(255, 0);
    AddStop(0, 100);
}

void WinDETransGradient::RemoveAllStops()
{
    m_levels.RemoveAll();
    m_positions.RemoveAll();
}

void WinDETransGradient::AddStop(int level, int position)
{
    m_levels.Add(WORD(level));
    m_positions.Add(WORD(position));
}

void WinDETransGradient::SetDefaultPoints(std::initializer_list<CPoint> points)
{
    int i = 0;
    for (const CPoint& p : points)
        if (i < MaxPoints)
            m_points[i++] = p;
}

void WinDETransGradient::SerializeStops(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << DWORD(m_mode);
        SerializeWords(ar, m_levels);
        SerializeWords(ar, m_positions);
        return;
    }
    RemoveAllStops();
    // Older streams hold two levels and a third number here; the third is read and dropped so that
    // the points after it line up. m_mode keeps its present value.
    if (m_version < 12) {
        LONG start = 0, end = 0, skipped = 0;
        ar >> start >> end >> skipped;
        AddStop(start, 0);
        AddStop(end, 100);
        return;
    }
    DWORD mode = 0;
    ar >> mode;
    m_mode = LONG(mode);
    SerializeWords(ar, m_levels);
    SerializeWords(ar, m_positions);
    // Every level needs its position, and painting needs a stop.
    if (m_levels.GetSize() == 0 || m_levels.GetSize() != m_positions.GetSize())
        AfxThrowArchiveException(CArchiveException::badIndex);
}

// One loop serves both directions, with the coordinates written back after each pass. The count is
// not in the stream, so changing a kind's point count would break existing files.
void WinDETransGradient::SerializePoints(CArchive& ar)
{
    for (int i = 0; i < m_pointCount; ++i) {
        int x = m_points[i].x, y = m_points[i].y;
        SerializeLong(ar, x);
        SerializeLong(ar, y);
        m_points[i] = CPoint(x, y);
    }
}

// The stream gives levels alone, so the caller supplies one position for each byte to be read.
void WinDETransGradient::ReadLevelBytes(CArchive& ar, std::initializer_list<int> positions)
{
    RemoveAllStops();
    for (int position : positions) {
        BYTE level = 0;
        ar >> level;
        AddStop(level, position);
    }
}

// Derived kinds append their own fields after this, so the order here is part of the file format.
void WinDETransGradient::Serialize(CArchive& ar)
{
    WinDETrans::Serialize(ar);
    SerializeStops(ar);
    SerializePoints(ar);
}

void WinDETransGradient::SetFromRect(const CRect& rect)
{
    // The sums are widened to 64 bits so that large coordinates cannot overflow.
    const CPoint centre(LONG(((long long)rect.left + rect.right) / 2), LONG(((long long)rect.top + rect.bottom) / 2));
    const CPoint rightMiddle(rect.right, centre.y), topMiddle(centre.x, rect.top);
    switch (m_pointCount) {
    case 2: SetDefaultPoints({ centre, rightMiddle }); break;
    case 3: SetDefaultPoints({ centre, rightMiddle, topMiddle }); break;
    default: break;
    }
}

// Rewrites the points as thousandths of the rectangle. With left 100 and right 300, x = 150
// becomes 50 * 1000 / 200 = 250, and FromRelative gives back 100 + 200 * 250 / 1000 = 150.
// Division truncates, so other values can shift a little on the way back. A side of zero length
// leaves that coordinate unscaled.
void WinDETransGradient::ToRelative(const CRect& rect)
{
    const long long w = rect.right - rect.left, h = rect.bottom - rect.top;
    for (int i = 0; i < m_pointCount; ++i) {
        if (w != 0)
            m_points[i].x = LONG((m_points[i].x - (long long)rect.left) * 1000 / w);
        if (h != 0)
            m_points[i].y = LONG((m_points[i].y - (long long)rect.top) * 1000 / h);
    }
}

void WinDETransGradient::FromRelative(const CRect& rect)
{
    const long long w = rect.right - rect.left, h = rect.bottom - rect.top;
    for (int i = 0; i < m_pointCount; ++i) {
        m_points[i].x = LONG(rect.left + w * m_points[i].x / 1000);
        m_points[i].y = LONG(rect.top + h * m_points[i].y / 1000);
    }
}

void WinDETransGradient::GetPoints(CPoint& p1, CPoint& p2, CPoint& p3) const
{
    p1 = m_points[0];
    p2 = m_points[1];
    // Two-point kinds have no third point and return the first one instead.
    p3 = m_pointCount >= 3 ? m_points[2] : m_points[0];
}

void WinDETransGradient::SetPoints(const CPoint& p1, const CPoint& p2, const CPoint& p3)
{
    m_points[0] = p1;
    m_points[1] = p2;
    if (m_pointCount >= 3)
        m_points[2] = p3;
}

void WinDETransGradient::Transform(const CLtBase& map)
{
    for (int i = 0; i < m_pointCount; ++i)
        m_points[i] = map.TransformPoint(m_points[i].x, m_points[i].y);
}

int WinDETransGradient::GetLevel() const
{
    return m_levels.GetSize() ? m_levels[0] : 0;
}

void WinDETransGradient::SetLevel(int level)
{
    // Just the low byte is kept, so 256 becomes 0 rather than 255.
    if (m_levels.GetSize())
        m_levels[0] = WORD(level & 0xFF);
}

void WinDETransGradient::CopyFrom(const WinDETrans& other)
{
    const auto* graded = dynamic_cast<const WinDETransGradient*>(&other);
    if (!graded || graded == this)
        return;
    m_mode = graded->m_mode;
    m_levels.Copy(graded->m_levels);
    m_positions.Copy(graded->m_positions);
    // Points mean different things in different kinds, so a linear source gives a radial target
    // its stops but not its line.
    if (graded->GetRuntimeClass() == GetRuntimeClass())
        std::copy(graded->m_points, graded->m_points + MaxPoints, m_points);
}

void WinDETransGradient::GetPreviewStops(std::vector<COLORREF>& greys, std::vector<int>& positions) const
{
    greys.clear();
    positions.clear();
    for (int i = 0; i < GetStopCount() && i < m_positions.GetSize(); ++i) {
        greys.push_back(PreviewGrey(m_levels[i]));
        positions.push_back(m_positions[i]);
    }
}

void WinDETransGradient::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(width / 2, height / 2);
    points[1] = CPoint(width, height / 2);
    points[2] = CPoint(width / 2, height);
}

void WinDETransGradient::Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool)
{
    if (!bitmap)
        return;
    if (asStrip) {
        // Black to white between the first two stop positions.
        if (m_positions.GetSize() < 2)
            return;
        const COLORREF ends[2] = { RGB(0, 0, 0), RGB(255, 255, 255) };
        const int positions[2] = { m_positions[0], m_positions[1] };
        RenderLinearRamp(bitmap, CPoint(0, 0), CPoint(bitmap->Width(), 0), ends, positions, 2);
        return;
    }
    std::vector<COLORREF> greys;
    std::vector<int> positions;
    GetPreviewStops(greys, positions);
    // The rasterisers get pointers into these lists, so an empty one must not reach RenderRamp.
    if (greys.empty())
        return;
    CPoint points[MaxPoints];
    if (useGeometry)
        std::copy(m_points, m_points + MaxPoints, points);
    else
        GetSwatchPoints(bitmap->Width(), bitmap->Height(), points);
    RenderRamp(bitmap, points, greys.data(), positions.data(), int(greys.size()));
}
