/*
 * Keeps a graded fill as two parallel arrays, the owned stop colours and their percent positions,
 * beside a fixed array of geometry points of which the first m_pointCount are in use. Render
 * resolves the stops into shaded colours and plain positions, picks the points, and hands all of
 * it to the virtual RenderRamp, which a kind overrides to paint its shape. Index i must name the
 * same stop in both arrays, so adding, moving, copying and clearing change the two together.
 */
#include "model/fills/WinDEFillGradient.h"

#include "model/base/LtBase.h"
#include "model/colour/RefColour.h"
#include "model/fills/GradientRamps.h"
#include "model/objects/ObjectWa.h"

#include <Kernel/BaseBitmap.h>
#include <afxarchive.h>

#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillGradient, WinDEFill, VERSIONABLE_SCHEMA | 10)

namespace {
// More stops than percent positions cannot be told apart.
constexpr DWORD_PTR kMaxStops = 1024;
} // namespace

WinDEFillGradient::WinDEFillGradient(LONG kind, int pointCount) : WinDEFill(kind), m_pointCount(pointCount)
{
    AddStop(CRefColour(1), 0);
    AddStop(CRefColour(0), 100);
}

WinDEFillGradient::~WinDEFillGradient()
{
    // A virtual call in a destructor reaches only this class's version, so a derived class that
    // owns more per stop has to free that in its own destructor.
    RemoveAllStops();
}

const CRefColour& WinDEFillGradient::GetStopColour(int index) const
{
    return *static_cast<const CRefColour*>(m_colours[index]);
}

CRefColour& WinDEFillGradient::GetStopColour(int index)
{
    return *static_cast<CRefColour*>(m_colours[index]);
}

void WinDEFillGradient::AddStop(const CRefColour& colour, int position)
{
    m_colours.Add(new CRefColour(colour));
    // Nothing is sorted here, and the position is cut to a WORD, so callers pass 0 to 100 in
    // ascending order.
    m_positions.Add(WORD(position));
}

void WinDEFillGradient::SetDefaultPoints(std::initializer_list<CPoint> points)
{
    int i = 0;
    // Surplus points are dropped, and entries past the end of the list keep their old values.
    for (const CPoint& p : points)
        if (i < MaxPoints)
            m_points[i++] = p;
}

void WinDEFillGradient::SerializeStops(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(m_colours.GetSize());
        for (INT_PTR i = 0; i < m_colours.GetSize(); ++i)
            ar.WriteObject(m_colours[i]);
        ar.WriteCount(m_positions.GetSize());
        for (INT_PTR i = 0; i < m_positions.GetSize(); ++i)
            ar << m_positions[i];
        return;
    }
    // The virtual call lets a derived class drop its own per-stop data before new stops arrive.
    RemoveAllStops();
    const DWORD_PTR colours = ar.ReadCount();
    // The count comes from the archive, so it is bounded before it drives the loop.
    if (colours > kMaxStops)
        AfxThrowArchiveException(CArchiveException::badIndex);
    for (DWORD_PTR i = 0; i < colours; ++i) {
        CRefColour* colour = static_cast<CRefColour*>(ar.ReadObject(RUNTIME_CLASS(CRefColour)));
        if (!colour)
            AfxThrowArchiveException(CArchiveException::badClass);
        // Each entry is deleted separately by RemoveAllStops, so an object that cannot be adopted
        // is copied instead of being shared.
        m_colours.Add(colour->AdoptFromArchive() ? colour : new CRefColour(*colour));
    }
    const DWORD_PTR positions = ar.ReadCount();
    if (positions > kMaxStops)
        AfxThrowArchiveException(CArchiveException::badIndex);
    for (DWORD_PTR i = 0; i < positions; ++i) {
        WORD position = 0;
        ar >> position;
        m_positions.Add(position);
    }
}

void WinDEFillGradient::SerializePoints(CArchive& ar)
{
    // The point count is not written: it comes from the constructor, so a kind must load with the
    // count it was stored with. Working on locals and writing them back lets one loop serve both
    // directions.
    for (int i = 0; i < m_pointCount; ++i) {
        int x = m_points[i].x, y = m_points[i].y;
        SerializeLong(ar, x);
        SerializeLong(ar, y);
        m_points[i] = CPoint(x, y);
    }
}

void WinDEFillGradient::Serialize(CArchive& ar)
{
    // The order of base, stops and geometry is the archive layout and must stay the same for
    // loading and storing.
    WinDEFill::Serialize(ar);
    SerializeStops(ar);
    // Every stop needs its position, and painting needs a stop.
    if (ar.IsLoading() && (m_colours.GetSize() == 0 || m_colours.GetSize() != m_positions.GetSize()))
        AfxThrowArchiveException(CArchiveException::badIndex);
    SerializeGeometry(ar);
}

void WinDEFillGradient::SetFromRect(const CRect& rect)
{
    // The sums are made in 64 bits so that large coordinates do not overflow before the halving. A
    // rectangle from (0, 0) to (200, 100) gives centre (100, 50) and right middle (200, 50).
    const CPoint centre(LONG(((long long)rect.left + rect.right) / 2), LONG(((long long)rect.top + rect.bottom) / 2));
    const CPoint rightMiddle(rect.right, centre.y), topMiddle(centre.x, rect.top);
    switch (m_pointCount) {
    case 2: SetDefaultPoints({ centre, rightMiddle }); break;
    case 3: SetDefaultPoints({ centre, rightMiddle, topMiddle }); break;
    // Other point counts keep their points; such kinds need their own override.
    default: break;
    }
}

// Turns points into thousandths of the rectangle, truncating. With left 200 and right 600, x = 300
// becomes 100 * 1000 / 400 = 250, and FromRelative gives back 200 + 400 * 250 / 1000 = 300. On an
// axis of zero size the coordinate stays as it was, which avoids a division by zero.
void WinDEFillGradient::ToRelative(const CRect& rect)
{
    const long long w = rect.right - rect.left, h = rect.bottom - rect.top;
    for (int i = 0; i < m_pointCount; ++i) {
        if (w != 0)
            m_points[i].x = LONG((m_points[i].x - (long long)rect.left) * 1000 / w);
        if (h != 0)
            m_points[i].y = LONG((m_points[i].y - (long long)rect.top) * 1000 / h);
    }
}

void WinDEFillGradient::FromRelative(const CRect& rect)
{
    const long long w = rect.right - rect.left, h = rect.bottom - rect.top;
    for (int i = 0; i < m_pointCount; ++i) {
        m_points[i].x = LONG(rect.left + w * m_points[i].x / 1000);
        m_points[i].y = LONG(rect.top + h * m_points[i].y / 1000);
    }
}

void WinDEFillGradient::Transform(const CLtBase& map)
{
    for (int i = 0; i < m_pointCount; ++i)
        m_points[i] = map.TransformPoint(m_points[i].x, m_points[i].y);
}

void WinDEFillGradient::GetPoints(CPoint& p1, CPoint& p2, CPoint& p3) const
{
    p1 = m_points[0];
    p2 = m_points[1];
    // A two-point fill has no third point, so the first stands in for it; SetPoints likewise
    // ignores p3 for such a fill.
    p3 = m_pointCount >= 3 ? m_points[2] : m_points[0];
}

void WinDEFillGradient::SetPoints(const CPoint& p1, const CPoint& p2, const CPoint& p3)
{
    m_points[0] = p1;
    m_points[1] = p2;
    if (m_pointCount >= 3)
        m_points[2] = p3;
}

void WinDEFillGradient::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(width / 2, height / 2);
    points[1] = CPoint(width, height / 2);
    points[2] = CPoint(width / 2, height);
}

void WinDEFillGradient::GetRenderPoints(const Kernel::CBaseBitmap& bitmap, bool useGeometry, CPoint* points) const
{
    // All MaxPoints entries are copied, so the caller's array must be that large whatever the kind
    // uses.
    if (useGeometry)
        std::copy(m_points, m_points + MaxPoints, points);
    else
        GetSwatchPoints(bitmap.Width(), bitmap.Height(), points);
}

void WinDEFillGradient::Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool)
{
    if (!bitmap || GetStopCount() == 0)
        return;
    std::vector<COLORREF> colours;
    std::vector<int> positions;
    GetShadedColours(colours);
    GetPositions(positions);
    // The rasterisers take one count for both arrays, so unequal lengths must not get past here.
    if (positions.size() != colours.size())
        return;
    // A strip shows just the stops, running left to right over the full width, whatever the kind's
    // shape.
    if (asStrip) {
        RenderLinearRamp(bitmap, CPoint(0, 0), CPoint(bitmap->Width(), 0), colours.data(), positions.data(),
                         int(colours.size()));
        return;
    }
    CPoint points[MaxPoints];
    GetRenderPoints(*bitmap, useGeometry, points);
    RenderRamp(bitmap, points, colours.data(), positions.data(), int(colours.size()));
}

void WinDEFillGradient::CopyFrom(const WinDEFill& other)
{
    WinDEFill::CopyFrom(other);
    const WinDEFillGradient* graded = dynamic_cast<const WinDEFillGradient*>(&other);
    // Any fill passes on its base part, but stops and points are taken only from exactly the same
    // runtime class; a class derived from this one does not qualify.
    if (!graded || graded == this || graded->GetRuntimeClass() != GetRuntimeClass())
        return;
    CopyStops(*graded);
    std::copy(graded->m_points, graded->m_points + MaxPoints, m_points);
}

bool WinDEFillGradient::IsEqual(const WinDEFill& other) const
{
    const WinDEFillGradient* graded = dynamic_cast<const WinDEFillGradient*>(&other);
    if (!graded || m_kind != graded->m_kind || !IsEqualStops(*graded) || m_pointCount != graded->m_pointCount)
        return false;
    for (int i = 0; i < m_pointCount; ++i)
        if (m_points[i] != graded->m_points[i])
            return false;
    return true;
}

bool WinDEFillGradient::ForEachColour(const ColourVisitor& visitor)
{
    // The walk ends at the first visitor call that returns false, and that false is passed on.
    for (int i = 0; i < GetStopCount(); ++i)
        if (!visitor(GetStopColour(i)))
            return false;
    return true;
}

void WinDEFillGradient::GetColours(std::vector<COLORREF>& out) const
{
    out.clear();
    for (int i = 0; i < GetStopCount(); ++i)
        out.push_back(GetStopColour(i).GetRGB());
}

void WinDEFillGradient::GetShadedColours(std::vector<COLORREF>& out) const
{
    GetColours(out);
    ShadeColours(out.data(), int(out.size()));
}

void WinDEFillGradient::GetPositions(std::vector<int>& out) const
{
    out.assign(m_positions.GetData(), m_positions.GetData() + m_positions.GetSize());
}

int WinDEFillGradient::GetPosition(int index) const
{
    return m_positions[index];
}

// Returns the index unchanged when it is out of range or when a stop, this one included, already
// sits at the position. With stops at 0, 30, 60 and 100, moving index 1 to 80 leaves 0, 60, 100
// after the removal, so the stop goes in at index 2 and 2 is returned.
int WinDEFillGradient::MoveStop(int index, int position)
{
    if (index < 0 || index >= m_positions.GetSize())
        return index;
    for (INT_PTR i = 0; i < m_positions.GetSize(); ++i)
        if (m_positions[i] == position)
            return index;
    // RemoveAt drops the pointer without deleting the object, so the same colour can be inserted
    // again.
    CObject* colour = m_colours[index];
    m_colours.RemoveAt(index);
    m_positions.RemoveAt(index);
    int at = 0;
    while (at < m_positions.GetSize() && m_positions[at] < position)
        ++at;
    m_colours.InsertAt(at, colour);
    m_positions.InsertAt(at, WORD(position));
    return at;
}

void WinDEFillGradient::CopyStops(const WinDEFillGradient& from)
{
    // Clearing the stops first would empty the source as well if it were this fill.
    if (&from == this)
        return;
    RemoveAllStops();
    for (int i = 0; i < from.GetStopCount(); ++i)
        m_colours.Add(new CRefColour(from.GetStopColour(i)));
    m_positions.Copy(from.m_positions);
}

void WinDEFillGradient::ResetStops()
{
    RemoveAllStops();
    AddStop(CRefColour(0), 0);
    AddStop(CRefColour(1), 100);
}

void WinDEFillGradient::RemoveAllStops()
{
    // CObArray does not own what it points to, so the colours are deleted before the array is
    // emptied.
    for (INT_PTR i = 0; i < m_colours.GetSize(); ++i)
        delete m_colours[i];
    m_colours.RemoveAll();
    m_positions.RemoveAll();
}

bool WinDEFillGradient::IsEqualStops(const WinDEFillGradient& other) const
{
    // Fills of different kinds never have equal stops here, and comparing the sizes first keeps
    // the loops below within both arrays.
    if (m_kind != other.m_kind || GetStopCount() != other.GetStopCount() ||
        m_positions.GetSize() != other.m_positions.GetSize())
        return false;
    for (int i = 0; i < GetStopCount(); ++i)
        if (!GetStopColour(i).IsEqual(other.GetStopColour(i)))
            return false;
    for (INT_PTR i = 0; i < m_positions.GetSize(); ++i)
        if (m_positions[i] != other.m_positions[i])
            return false;
    return true;
}
