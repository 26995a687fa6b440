/*
 * Builds arrowheads and other line ends from a fixed table of polygons, and measures and hit-tests
 * them. Each entry is drawn with its foremost part at x = 0 and its body towards negative x;
 * BuildShape scales it to the line width, turns it to the line's direction and moves it to the end
 * point. Bounds and hit tests go through BuildShape, so they agree with the shape it produces. The
 * archive holds an index into the table, not the outline.
 */
#include "model/tables/oldstyles/OldLineEnds.h"

#include "model/tables/oldstyles/StyleVersion.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_SERIAL(CLeBase, CObjectWa, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CLeTable, CLeBase, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kEndBaseVersion = 13;
constexpr int kEndTableVersion = 11;
// The smallest width an end is sized for.
constexpr int kSmallestWidth = 30;
// Every entry's first edge, across the line, is this high.
constexpr int kReference = 100;

CArrayPoint Polygon(std::initializer_list<CPoint> points)
{
    CArrayPoint polygon;
    for (const CPoint& p : points)
        polygon.Add(p);
    return polygon;
}

// Nine shapes in three sizes: the half height of the head is 2, 3 or 4.5
// times the line's width.
CArrayPolyPoint MakeEntry(int index)
{
    // The index counts sizes within a shape: 7 is shape 2 in its middle size, with a half height
    // of 300 against a reference edge of 100.
    const int shape = index / 3;
    const int h = (index % 3 == 0 ? 200 : index % 3 == 1 ? 300 : 450);
    const int across = kReference / 2;
    CArrayPolyPoint entry;
    switch (shape) {
    case 0:  // a triangle
    case 1:  // a slim one
    case 2: { // a wide one
        const int l = shape == 0 ? 2 * h : shape == 1 ? 3 * h : h;
        // As in the other shapes, the first two points are the edge where the line joins.
        // BuildShape measures the entry by them, so they must stay first and 100 apart.
        entry.AddPolygon(Polygon({ { -l, -across }, { -l, across }, { -l, h }, { 0, 0 }, { -l, -h } }));
        break;
    }
    case 3: { // barbs swept back
        const int l = 2 * h;
        entry.AddPolygon(Polygon({ { -l, -across }, { -l, across }, { -l - h / 2, h }, { 0, 0 }, { -l - h / 2, -h } }));
        break;
    }
    case 4: { // a diamond
        const int l = 2 * h;
        entry.AddPolygon(Polygon({ { -l, -across }, { -l, across }, { -l / 2, h }, { 0, 0 }, { -l / 2, -h } }));
        break;
    }
    case 5: // a square
        entry.AddPolygon(Polygon({ { -2 * h, -across }, { -2 * h, across }, { -2 * h, h }, { 0, h }, { 0, -h }, { -2 * h, -h } }));
        break;
    case 6: { // a round end: a circle of twelve sides about (-h, 0)
        CArrayPoint circle;
        circle.Add(CPoint(-2 * h, -across));
        circle.Add(CPoint(-2 * h, across));
        // Starts at 1 because the two edge points stand in for the corner at (-2h, 0). At k = 3
        // the corner is (-h, h), and at k = 6 it is the tip at (0, 0).
        for (int k = 1; k < 12; ++k) {
            const double a = 3.14159265358979323846 * (1 - k / 6.0);
            circle.Add(CPoint(static_cast<int>(std::lround(-h + h * std::cos(a))), static_cast<int>(std::lround(h * std::sin(a)))));
        }
        entry.AddPolygon(circle);
        break;
    }
    case 7: // a bar across the line
        entry.AddPolygon(Polygon({ { -60, -across }, { -60, across }, { -60, h }, { 0, h }, { 0, -h }, { -60, -h } }));
        break;
    default: { // two heads, one behind the other
        const int l = 2 * h;
        entry.AddPolygon(Polygon({ { -l, -across }, { -l, across }, { -l, h }, { 0, 0 }, { -l, -h } }));
        // The tip of the second head touches the back of the first.
        entry.AddPolygon(Polygon({ { -2 * l, -across }, { -2 * l, across }, { -2 * l, h }, { -l, 0 }, { -2 * l, -h } }));
        break;
    }
    }
    return entry;
}

const std::vector<CArrayPolyPoint>& Table()
{
    // Built on the first call and never changed afterwards, so pointers returned by GetEntry stay
    // valid.
    static const std::vector<CArrayPolyPoint> table = [] {
        std::vector<CArrayPolyPoint> entries;
        for (int i = 0; i < CLeTable::kEntryCount; ++i)
            entries.push_back(MakeEntry(i));
        return entries;
    }();
    return table;
}

bool InsideEvenOdd(const CArrayPoint& points, int first, int count, const CPoint& test)
{
    bool inside = false;
    // j trails i by one and starts at the last point, which closes the polygon.
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const CPoint& a = points[first + i];
        const CPoint& b = points[first + j];
        // Testing both ends the same way counts a corner shared by two edges properly, and it
        // skips level edges, so the division below never has a zero divisor.
        if ((a.y > test.y) != (b.y > test.y)) {
            const double x = a.x + (double(test.y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
            if (test.x < x)
                inside = !inside;
        }
    }
    return inside;
}

double DistanceToSegment(const CPoint& p, const CPoint& a, const CPoint& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length = dx * dx + dy * dy;
    // The variable holds the squared length. Two equal points give t = 0 and so the distance to
    // that point; the clamp does the same for positions beyond either end.
    double t = length > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double x = a.x + t * dx - p.x, y = a.y + t * dy - p.y;
    return std::sqrt(x * x + y * y);
}

} // namespace

// --- CLeBase -------------------------------------------------------------------------------

void CLeBase::Serialize(CArchive& ar)
{
    // When loading, the old value must still be read, although it is dropped, or the fields of the
    // derived class would start at the wrong byte.
    const int version = SerializeStyleVersion(ar, kEndBaseVersion);
    if (ar.IsStoring())
        return;
    // Values earlier versions kept and nothing reads any more.
    if (version == 11) {
        short dropped = 0;
        ar >> dropped;
    } else if (version == 12) {
        float dropped = 0;
        ar >> dropped;
    }
}

// The right and bottom are the outermost points themselves, not one past them. An end that builds
// no shape gives an empty rectangle at the origin.
CRect CLeBase::GetBounds(const CPoint& point, const CPoint (&direction)[2], int width) const
{
    CArrayPolyPoint shape;
    BuildShape(shape, point, direction, width);
    if (shape.m_points.GetSize() == 0)
        return CRect(0, 0, 0, 0);
    CRect bounds(shape.m_points[0], shape.m_points[0]);
    for (int i = 1; i < shape.m_points.GetSize(); ++i) {
        const CPoint& p = shape.m_points[i];
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    return bounds;
}

// A point hits if it lies inside one of the polygons or within the tolerance of an edge. Each
// polygon is tested by itself, so overlapping ones do not cancel out.
bool CLeBase::HitTest(const CPoint& point, const CPoint (&direction)[2], int width, const CPoint& test, int tolerance) const
{
    if (IsNone())
        return false;
    CArrayPolyPoint shape;
    BuildShape(shape, point, direction, width);
    int first = 0;
    for (int k = 0; k < shape.m_counts.GetSize(); ++k) {
        const int count = static_cast<int>(shape.m_counts[k]);
        if (count > 0 && InsideEvenOdd(shape.m_points, first, count, test))
            return true;
        // The points of all polygons lie in one array, so the start moves on by each count.
        first += count;
    }
    first = 0;
    for (int k = 0; k < shape.m_counts.GetSize(); ++k) {
        const int count = static_cast<int>(shape.m_counts[k]);
        for (int i = 0; i < count; ++i)
            if (DistanceToSegment(test, shape.m_points[first + i], shape.m_points[first + (i + 1) % count]) <= tolerance)
                return true;
        first += count;
    }
    return false;
}

// --- CLeTable ------------------------------------------------------------------------------

CObjectWa* CLeTable::CopyFrom(const CObjectWa* other)
{
    if (const auto* end = dynamic_cast<const CLeTable*>(other))
        m_index = end->m_index;
    return this;
}

void CLeTable::Serialize(CArchive& ar)
{
    SerializeStyleVersion(ar, kEndTableVersion);
    CLeBase::Serialize(ar);
    // The index is stored without a range check; GetEntry and MapOldLineEnd deal with values
    // outside the table.
    SerializeLong(ar, m_index);
}

bool CLeTable::IsEqual(const CLeBase& other) const
{
    const auto* end = dynamic_cast<const CLeTable*>(&other);
    return end != nullptr && end->m_index == m_index;
}

const CArrayPolyPoint* CLeTable::GetEntry(int index)
{
    return index >= 0 && index < kEntryCount ? &Table()[static_cast<size_t>(index)] : nullptr;
}

// Appends to the output and leaves it alone when the index has no entry. Only the direction from
// the first point to the second matters, not its length.
void CLeTable::BuildShape(CArrayPolyPoint& out, const CPoint& point, const CPoint (&direction)[2], int width) const
{
    const CArrayPolyPoint* pEntry = GetEntry(m_index);
    if (pEntry == nullptr)
        return;
    const double dx = double(direction[1].x) - direction[0].x, dy = double(direction[1].y) - direction[0].y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A direction without length points along +x.
    const double ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
    const double reference = std::abs(double(pEntry->m_points[0].y) - pEntry->m_points[1].y);
    // A width of 50 gives a scale of 0.5. A width of 10 is raised to 30 and gives 0.3, so the end
    // of a hairline stays visible.
    const double scale = std::max(width, kSmallestWidth) / reference;
    const auto place = [&](double v) { return static_cast<int>(std::clamp(std::lround(v), -2147483647L, 2147483647L)); };
    int first = 0;
    for (int k = 0; k < pEntry->m_counts.GetSize(); ++k) {
        const int count = static_cast<int>(pEntry->m_counts[k]);
        CArrayPoint polygon;
        for (int i = 0; i < count; ++i) {
            // For a direction along +y and a scale of 0.5, the entry point (-400, 200) lands at
            // (-100, -200) from the end point.
            const CPoint& p = pEntry->m_points[first + i];
            // Along the direction and across it, scaled by the width.
            const double x = scale * (p.x * ux - p.y * uy), y = scale * (p.x * uy + p.y * ux);
            polygon.Add(CPoint(place(point.x + x), place(point.y + y)));
        }
        out.AddPolygon(polygon);
        first += count;
    }
}

int MapOldLineEnd(const CLeBase* pEnd)
{
    // Ordered by table index, so it must change together with MakeEntry; index 0 maps to 19.
    static const int kIds[CLeTable::kEntryCount] = { 19, 22, 2, 30, 1, 18, 6, 16, 12, 15, 10, 14, 11, 35,
                                                     32, 33, 13, 41, 40, 29, 8, 31, 7, 34, 5, 28, 9 };
    // The cast also yields null for a null end, so that case, another class and an index outside
    // the table each give 0.
    const auto* pTable = dynamic_cast<const CLeTable*>(pEnd);
    if (pTable == nullptr)
        return 0;
    const int index = pTable->GetIndex();
    return index >= 0 && index < CLeTable::kEntryCount ? kIds[index] : 0;
}
