// A vector brush's description: its items, their curves and archive form.
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/lines/StrokeVectorDesc.h>
#include <Q2DCurve.h>
#include <Q2DLtBase.h>
#include <afxarchive.h>
#include "GDIInternal.h"
#include <algorithm>
#include <cmath>

namespace QuarnGDI {

using namespace Detail;

namespace {

// Far more than a selection of shapes gives; a bound for damaged archives.
constexpr UINT kMaxItems = 65536;
constexpr UINT kMaxCurves = 65536;
// One start point plus three points for each of up to 262144 cubic segments, which makes 786433
// for a single curve.
constexpr UINT kMaxPoints = 3 * 262144 + 1;

// Treats the coordinates separately: an infinite x with y = 5 gives (0, 5).
Q2DDblPoint Finite(const Q2DDblPoint &p)
{
    return Q2DDblPoint(std::isfinite(p.x) ? p.x : 0, std::isfinite(p.y) ? p.y : 0);
}

// Gives null when the archive holds no fill. The caller owns the result.
CFill *ReadFill(CArchive &ar)
{
    CFill *fill = nullptr;
    ar >> fill;
    return fill ? AdoptLoaded(fill) : nullptr;
}

// One coordinate of a cubic Bézier. At t = 1 the first three terms vanish, so a segment ends
// exactly on d.
double Cubic(double a, double b, double c, double d, double t)
{
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

}  // namespace

bool CStrokeVectorItem::Curve::operator==(const Curve &o) const
{
    if (closed != o.closed || points.size() != o.points.size()) return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
    return true;
}

CStrokeVectorItem::CStrokeVectorItem() : m_fill(new CFillNone) {}

CStrokeVectorItem::CStrokeVectorItem(std::vector<Curve> curves, const CFill &fill, const CFill *pTransparency)
    : m_curves(std::move(curves)), m_fill(fill.Clone()), m_transparency(pTransparency ? pTransparency->Clone() : nullptr)
{
}

// Clones through GetFill because a moved-from source has no fill of its own.
CStrokeVectorItem::CStrokeVectorItem(const CStrokeVectorItem &other)
    : m_curves(other.m_curves), m_fill(other.GetFill().Clone()),
      m_transparency(other.m_transparency ? other.m_transparency->Clone() : nullptr)
{
}

CStrokeVectorItem &CStrokeVectorItem::operator=(const CStrokeVectorItem &other)
{
    if (this != &other) {
        // The cloning happens in a temporary, so if it throws, this item keeps its old contents.
        CStrokeVectorItem copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Being noexcept lets a growing vector move its items instead of cloning their fills.
CStrokeVectorItem::CStrokeVectorItem(CStrokeVectorItem &&) noexcept = default;
CStrokeVectorItem &CStrokeVectorItem::operator=(CStrokeVectorItem &&) noexcept = default;
CStrokeVectorItem::~CStrokeVectorItem() = default;

const CFill &CStrokeVectorItem::GetFill() const
{
    // The pointer is null after a move; callers still get a usable reference.
    return m_fill ? *m_fill : CFill::GetNull();
}

// Builds a start point followed by three points per segment, the layout Flatten and Serialize rely
// on. A closed curve just sets the flag; no segment back to the start is added.
CStrokeVectorItem::Curve CStrokeVectorItem::MakeCurve(const Q2DCurve &curve, const Q2DLtBase &t)
{
    Curve out;
    out.closed = curve.IsClosed() != FALSE;
    const INT_PTR n = curve.GetPointCount();
    auto at = [&](INT_PTR i) {
        Q2DDblPoint p(curve.GetPoint(i).x, curve.GetPoint(i).y);
        // Transformed first and checked after, so a coordinate that overflows in the transform is
        // caught as well.
        t.ApplyTo(p);
        return Finite(p);
    };
    for (INT_PTR i = 0; i < n; ++i) {
        if (out.points.empty()) {
            out.points.push_back(at(i));
            continue;
        }
        const WORD role = curve.GetType(i) & Q2DPR_MASK;
        // The leaving control, the arriving control and the end point are taken together. With
        // points 0 to 3 and a leaving control at 1, i moves to 3 and the loop goes on at 4. With
        // fewer than two points after it, the point is joined by a straight segment instead.
        if (role == Q2DPR_LEAVE && i + 2 < n) {
            out.points.insert(out.points.end(), { at(i), at(i + 1), at(i + 2) });
            i += 2;
            continue;
        }
        // A straight segment: its controls at a third and two thirds.
        const Q2DDblPoint a = out.points.back(), b = at(i);
        // From (0,0) to (3,6) the controls are (1,2) and (2,4), which keeps the cubic straight and
        // evenly paced.
        out.points.insert(out.points.end(), { Q2DDblPoint(a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3),
                                              Q2DDblPoint(a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3), b });
    }
    return out;
}

void CStrokeVectorItem::Flatten(const Curve &curve, double tolerance, std::vector<double> &xy)
{
    xy.clear();
    if (curve.points.empty()) return;
    // Written so that zero, a negative number and NaN all fall back to 1e-9, which keeps the
    // division below defined.
    const double tol = tolerance > 1e-9 ? tolerance : 1e-9;
    xy.push_back(curve.points[0].x);
    xy.push_back(curve.points[0].y);
    for (size_t i = 0; i + 3 < curve.points.size(); i += 3) {
        const Q2DDblPoint &p0 = curve.points[i], &p1 = curve.points[i + 1], &p2 = curve.points[i + 2],
                          &p3 = curve.points[i + 3];
        // The control polygon's second differences bound how far the chords stray.
        const double dx = std::max(std::abs(p0.x - 2 * p1.x + p2.x), std::abs(p1.x - 2 * p2.x + p3.x));
        const double dy = std::max(std::abs(p0.y - 2 * p1.y + p2.y), std::abs(p1.y - 2 * p2.y + p3.y));
        const double d = std::hypot(dx, dy);
        // A chord strays by at most 0.75 * d / steps². With x values 0, 0, 12, 12, level y and a
        // tolerance of 0.25, d is 12 and the root of 36 gives 6 steps. A straight segment needs
        // one; past 256 the tolerance may be exceeded.
        const int steps = std::clamp(int(std::ceil(std::sqrt(0.75 * d / tol))), 1, 256);
        // Starts at 1 because the segment's first point is already in the list, as the start or as
        // the previous segment's end.
        for (int k = 1; k <= steps; ++k) {
            const double t = double(k) / steps;
            xy.push_back(Cubic(p0.x, p1.x, p2.x, p3.x, t));
            xy.push_back(Cubic(p0.y, p1.y, p2.y, p3.y, t));
        }
    }
}

bool CStrokeVectorItem::operator==(const CStrokeVectorItem &o) const
{
    if (m_curves != o.m_curves || GetFill() != o.GetFill() || bool(m_transparency) != bool(o.m_transparency)) return false;
    // The test above made sure both items have a transparency or neither does, so the other
    // pointer can be followed here.
    return !m_transparency || *m_transparency == *o.m_transparency;
}

UINT CStrokeVectorItem::GetHash() const
{
    CHash h;
    h.Add(int(m_curves.size()));
    for (const Curve &c : m_curves) {
        // Hashing the point count marks where one curve ends and the next begins.
        h.Add(int(c.closed)).Add(int(c.points.size()));
        for (const Q2DDblPoint &p : c.points) h.Add(p.x).Add(p.y);
    }
    h.Add(GetFill().GetHash()).Add(m_transparency ? m_transparency->GetHash() : 0u);
    return h.Get();
}

void CStrokeVectorItem::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_curves.size());
        for (const Curve &c : m_curves) {
            ar << static_cast<BYTE>(c.closed) << static_cast<DWORD>(c.points.size());
            for (const Q2DDblPoint &p : c.points) ar << p.x << p.y;
        }
        ar << static_cast<const CObject *>(m_fill.get()) << static_cast<const CObject *>(m_transparency.get());
        return;
    }
    // Everything is read into locals and swapped in at the end, so a failed read leaves the item
    // as it was.
    std::vector<Curve> curves(ReadBoundedCount(ar, kMaxCurves));
    for (Curve &c : curves) {
        BYTE closed = 0;
        ar >> closed;
        c.closed = closed != 0;
        c.points.resize(ReadBoundedCount(ar, kMaxPoints));
        for (Q2DDblPoint &p : c.points) {
            ar >> p.x >> p.y;
            p = Finite(p);
        }
        // A start point and whole segments only.
        const size_t n = c.points.size();
        // Drops an incomplete last segment: 6 points become 4, 3 become 1, and none stays none.
        if (n % 3 != 1) c.points.resize(n ? (n - 1) / 3 * 3 + 1 : 0);
    }
    std::unique_ptr<CFill> fill(ReadFill(ar));
    std::unique_ptr<CFill> transparency(ReadFill(ar));
    m_curves.swap(curves);
    // A missing fill becomes CFillNone, whereas a missing transparency stays null and means there
    // is none.
    m_fill = fill ? std::move(fill) : std::make_unique<CFillNone>();
    m_transparency = std::move(transparency);
}

UINT CStrokeVectorDesc::GetHash() const
{
    CHash h;
    h.Add(int(m_items.size()));
    for (const CStrokeVectorItem &item : m_items) h.Add(item.GetHash());
    return h.Get();
}

void CStrokeVectorDesc::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_items.size());
        // Storing must leave the items unchanged, since CStroke_Brush::Serialize calls this on a
        // shared const description through a cast.
        for (CStrokeVectorItem &item : m_items) item.Serialize(ar);
        return;
    }
    const UINT n = ReadBoundedCount(ar, kMaxItems);
    // Grown item by item instead of sized to n, so a damaged count fails at the first bad read
    // without first building up to 65536 items.
    std::vector<CStrokeVectorItem> items;
    for (UINT i = 0; i < n; ++i) {
        CStrokeVectorItem item;
        item.Serialize(ar);
        items.push_back(std::move(item));
    }
    m_items.swap(items);
}

}  // namespace QuarnGDI
