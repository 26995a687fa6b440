#include <QuarnGDI/lines/Chain.h>

#include <algorithm>
#include <climits>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/LineStyleCalligraphic.h>
#include <QuarnGDI/lines/LineStyleChain.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/lines/LineStyleVisitor.h>
#include <Q2DArrayPoint.h>
#include <Q2DLtGeneral.h>
#include <Q2DMath.h>
#include <Q2DOutline.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include "GDIInternal.h"
#include "Stroker.h"

namespace QuarnGDI {

using namespace Detail;

namespace {

double MeanScale(const Q2DLtBase &t)
{
    const double s = std::sqrt(std::abs(Q2DLtGeneral(t).GetDeterminant()));
    return std::isfinite(s) ? s : 1;
}

double SignedArea(const double *xy, int n)
{
    double a = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        a += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    return a / 2;
}

}  // namespace

void CStrokeSink::AddFilledPiece(const double *xy, const int *counts, int rings, const CFill &, const CFill *)
{
    for (int i = 0; i < rings; ++i) {
        AddRing(xy, counts[i]);
        xy += 2 * counts[i];
    }
}

namespace {

// Passes rings on and remembers the orientation of the largest, so that end
// shapes can be wound the same way and join the stroke under the winding rule.
class COrientingSink : public CStrokeSink {
public:
    explicit COrientingSink(CStrokeSink &next) : m_next(next) {}
    void AddRing(const double *xy, int n) override
    {
        const double a = SignedArea(xy, n);
        if (std::abs(a) > std::abs(m_largest)) m_largest = a;
        m_next.AddRing(xy, n);
    }
    void AddChainElement(const CChain &chain, int index, const Q2DLtGeneral &placement) override
    {
        m_next.AddChainElement(chain, index, placement);
    }
    void AddFilledPiece(const double *xy, const int *counts, int rings, const CFill &fill,
                        const CFill *pTransparency) override
    {
        m_next.AddFilledPiece(xy, counts, rings, fill, pTransparency);
    }
    double Orientation() const { return m_largest; }

private:
    CStrokeSink &m_next;
    double m_largest { 0 };
};

// The point at distance d back from the end of the polyline (forward from
// the start when fromStart), the path shortened to it, and the direction
// there towards the end. False when the path is shorter than d.
bool Shorten(std::vector<double> &xy, double d, bool fromStart, double &dirX, double &dirY)
{
    const int n = int(xy.size() / 2);
    if (n < 2) return false;
    auto X = [&](int i) { return fromStart ? xy[2 * i] : xy[2 * (n - 1 - i)]; };
    auto Y = [&](int i) { return fromStart ? xy[2 * i + 1] : xy[2 * (n - 1 - i) + 1]; };
    // The direction the end points along: from the path near the end to the end.
    double walked = 0;
    int i = 0;
    double px = X(0), py = Y(0);
    for (; i + 1 < n; ++i) {
        const double len = std::hypot(X(i + 1) - X(i), Y(i + 1) - Y(i));
        if (walked + len >= d && len > 0) {
            const double t = (d - walked) / len;
            px = X(i) + (X(i + 1) - X(i)) * t;
            py = Y(i) + (Y(i + 1) - Y(i)) * t;
            break;
        }
        walked += len;
    }
    if (i + 1 >= n) return false;
    // Direction: from the cut point's segment end back towards the tip.
    double ex = X(0) - px, ey = Y(0) - py;
    if (std::hypot(ex, ey) == 0) {
        ex = X(0) - X(1);
        ey = Y(0) - Y(1);
    }
    const double len = std::hypot(ex, ey);
    if (len == 0) return false;
    dirX = ex / len;
    dirY = ey / len;
    // Keep the rest of the path from the cut on.
    std::vector<double> rest;
    rest.push_back(px);
    rest.push_back(py);
    for (int k = i + 1; k < n; ++k) {
        rest.push_back(X(k));
        rest.push_back(Y(k));
    }
    if (!fromStart) {
        // rest runs from the cut towards the start: turn it back.
        std::vector<double> rev;
        for (int k = int(rest.size() / 2) - 1; k >= 0; --k) {
            rev.push_back(rest[size_t(2 * k)]);
            rev.push_back(rest[size_t(2 * k + 1)]);
        }
        rest.swap(rev);
    }
    xy.swap(rest);
    return true;
}

// The direction at the start (fromStart) or the end, pointing out of the path.
bool EndDirection(const std::vector<double> &xy, bool fromStart, double &dx, double &dy)
{
    const int n = int(xy.size() / 2);
    for (int k = 1; k < n; ++k) {
        const int a = fromStart ? k : n - 1 - k, b = fromStart ? 0 : n - 1;
        const double ex = xy[2 * b] - xy[2 * a], ey = xy[2 * b + 1] - xy[2 * a + 1];
        const double len = std::hypot(ex, ey);
        if (len > 0) {
            dx = ex / len;
            dy = ey / len;
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- CLineStyle ---------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CLineStyle, CObject)

CLineStyle::CLineStyle(double width)
{
    SetWidth(width);
}

CLineStyle::CLineStyle(const CLineStyle &other)
    : CObject(), m_width(other.m_width), m_startEnd(other.m_startEnd), m_finishEnd(other.m_finishEnd),
      m_internalEnds(other.m_internalEnds), m_join(other.m_join), m_cap(other.m_cap),
      m_miterLimit(other.m_miterLimit), m_behind(other.m_behind), m_scaleWithObject(other.m_scaleWithObject),
      m_styleId(other.m_styleId)
{
}

CLineStyle::~CLineStyle() = default;

void CLineStyle::SetWidth(double width)
{
    m_width = std::isfinite(width) ? width : 0;
}

double CLineStyle::GetEffectiveWidth() const
{
    return std::abs(m_width);
}

void CLineStyle::SetMiterLimit(double limit)
{
    m_miterLimit = std::isfinite(limit) ? std::clamp(limit, 1.0, 100.0) : 4;
}

bool CLineStyle::IsEqualMasked(const CLineStyle &o, DWORD mask) const
{
    if ((mask & MaskKind) && (GetRuntimeClass() != o.GetRuntimeClass() || !SameKindSettings(o))) return false;
    if ((mask & MaskWidth) && m_width != o.m_width) return false;
    if ((mask & MaskStartEnd) && m_startEnd != o.m_startEnd) return false;
    if ((mask & MaskFinishEnd) && m_finishEnd != o.m_finishEnd) return false;
    if ((mask & (MaskJoinCap | MaskJoin)) && m_join != o.m_join) return false;
    if ((mask & (MaskJoinCap | MaskCap)) && m_cap != o.m_cap) return false;
    if ((mask & (MaskJoinCap | MaskMiter)) && m_miterLimit != o.m_miterLimit) return false;
    if ((mask & MaskBehind) && m_behind != o.m_behind) return false;
    if ((mask & MaskStyleId) && m_styleId != o.m_styleId) return false;
    if ((mask & MaskInternalEnds) && m_internalEnds != o.m_internalEnds) return false;
    if ((mask & MaskScale) && m_scaleWithObject != o.m_scaleWithObject) return false;
    return true;
}

bool CLineStyle::operator==(const CLineStyle &other) const
{
    return IsEqualMasked(other, MaskAll);
}

CLineStyle *CLineStyle::SetMasked(const CLineStyle *present, const CLineStyle &given, DWORD mask)
{
    const CLineStyle fallback;
    const CLineStyle &old = present ? *present : fallback;
    CLineStyle *result = (mask & MaskKind) ? given.Clone() : old.Clone();
    // Every part the mask leaves out comes from the present style, the others from given.
    const auto pick = [&](DWORD bit) -> const CLineStyle & { return (mask & bit) ? given : old; };
    result->m_width = pick(MaskWidth).m_width;
    result->m_startEnd = pick(MaskStartEnd).m_startEnd;
    result->m_finishEnd = pick(MaskFinishEnd).m_finishEnd;
    result->m_join = pick(MaskJoinCap | MaskJoin).m_join;
    result->m_cap = pick(MaskJoinCap | MaskCap).m_cap;
    result->m_miterLimit = pick(MaskJoinCap | MaskMiter).m_miterLimit;
    result->m_behind = pick(MaskBehind).m_behind;
    result->m_styleId = pick(MaskStyleId).m_styleId;
    result->m_internalEnds = pick(MaskInternalEnds).m_internalEnds;
    result->m_scaleWithObject = pick(MaskScale).m_scaleWithObject;
    return result;
}

UINT CLineStyle::GetHash() const
{
    CHash h;
    h.Add(GetRuntimeClass()->m_lpszClassName)
        .Add(m_width)
        .Add(m_startEnd)
        .Add(m_finishEnd)
        .Add(int(m_internalEnds))
        .Add(m_join)
        .Add(m_cap)
        .Add(m_miterLimit)
        .Add(int(m_behind))
        .Add(m_styleId);
    // Only a line that keeps its size on scaling adds to the hash, so the
    // hashes of other styles stay as they were.
    if (!m_scaleWithObject) h.Add(1);
    return h.Get();
}

const CLineStyle &CLineStyle::GetNull()
{
    static const CLineStyleNone none;
    return none;
}

void CLineStyle::Transform(const Q2DLtBase &t)
{
    if (m_scaleWithObject) m_width *= MeanScale(t);
}

double CLineStyle::GetExtent() const
{
    const double half = GetEffectiveWidth() / 2;
    double e = half;
    if (m_join == JoinMiter) e = half * std::max(1.0, m_miterLimit);
    if (m_cap == CapSquare) e = std::max(e, half * std::sqrt(2.0));
    std::vector<double> ring;
    double setback = 0;
    for (int kind : { m_startEnd, m_finishEnd }) {
        if (!LineEndShape(kind, ring, setback)) continue;
        double reach = 0;
        for (size_t i = 0; i + 1 < ring.size(); i += 2)
            reach = std::max(reach, std::hypot(ring[i] + (m_internalEnds ? 0 : setback), ring[i + 1]));
        e = std::max(e, reach * GetEffectiveWidth());
    }
    return e;
}

CRect CLineStyle::GetBBox(const CRect &box) const
{
    if (box.IsRectNull()) return box;
    const LONG e = static_cast<LONG>(std::ceil(std::min(GetExtent(), 1e9)));
    // Grown in 64 bits and held at the ends of the coordinate range, so a box
    // at the edge of it (a damaged file's curve) stays a box.
    const auto grow = [](LONG v, LONG d) {
        return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(v) + d, INT_MIN, INT_MAX));
    };
    return CRect(grow(box.left, -e), grow(box.top, -e), grow(box.right, e), grow(box.bottom, e));
}

CRect CLineStyle::GetBBox(const Q2DOutline &outline) const
{
    return GetBBox(outline.GetBBox());
}

CRect CLineStyle::GetBBox(const Q2DPolyCurve &curves, const Q2DLtBase *pTransform) const
{
    return GetBBox(curves.GetBBox(pTransform));
}

void CLineStyle::Stroke(const double *xyIn, int n, bool closed, const Q2DLtGeneral &toOutput, CStrokeSink &sink,
                        double tolerance) const
{
    if (IsNone() || n < 1 || !xyIn) return;
    std::vector<double> xy(xyIn, xyIn + 2 * n);
    n = DropRepeats(xy);
    if (n < 1) return;
    COrientingSink orient(sink);
    struct EndShape {
        std::vector<double> ring;
    };
    std::vector<EndShape> ends;
    const double w = GetEffectiveWidth();
    if (!closed && n >= 2 && w > 0) {
        for (int which = 0; which < 2; ++which) {
            std::vector<double> shape;
            double setback = 0;
            if (!LineEndShape(which == 0 ? m_startEnd : m_finishEnd, shape, setback)) continue;
            double dx = 0, dy = 0;
            const bool atStart = which == 0;
            const double tipX = atStart ? xy[0] : xy[xy.size() - 2];
            const double tipY = atStart ? xy[1] : xy[xy.size() - 1];
            double shift = 0;
            if (m_internalEnds) {
                // The tip on the end point; the line stops where the shape begins.
                if (!EndDirection(xy, atStart, dx, dy)) continue;
                double sx, sy;
                std::vector<double> cut = xy;
                if (Shorten(cut, setback * w, atStart, sx, sy)) {
                    xy.swap(cut);
                    dx = sx;
                    dy = sy;
                } else {
                    xy.clear();
                }
            } else {
                if (!EndDirection(xy, atStart, dx, dy)) continue;
                shift = setback * w;  // the shape sits beyond the end point
            }
            EndShape e;
            for (size_t i = 0; i + 1 < shape.size(); i += 2) {
                const double lx = shape[i] * w + shift, ly = shape[i + 1] * w;
                const double x = tipX + lx * dx - ly * dy, y = tipY + lx * dy + ly * dx;
                e.ring.push_back(toOutput.GetM11() * x + toOutput.GetM12() * y + toOutput.GetM13());
                e.ring.push_back(toOutput.GetM21() * x + toOutput.GetM22() * y + toOutput.GetM23());
            }
            ends.push_back(std::move(e));
        }
    }
    n = int(xy.size() / 2);
    if (n >= 1) StrokePath(xy.data(), n, closed, toOutput, orient, tolerance);
    for (EndShape &e : ends) {
        const int m = int(e.ring.size() / 2);
        const double a = SignedArea(e.ring.data(), m);
        if ((a < 0) != (orient.Orientation() < 0) && orient.Orientation() != 0) {
            for (int i = 0, j = m - 1; i < j; ++i, --j) {
                std::swap(e.ring[size_t(2 * i)], e.ring[size_t(2 * j)]);
                std::swap(e.ring[size_t(2 * i + 1)], e.ring[size_t(2 * j + 1)]);
            }
        }
        sink.AddRing(e.ring.data(), m);
    }
    sink.EndPiece();
}

void CLineStyle::StrokePath(const double *xy, int n, bool closed, const Q2DLtGeneral &toOutput, CStrokeSink &sink,
                            double tolerance) const
{
    std::vector<CPolyline> lines { CPolyline(xy, xy + 2 * n) };
    StrokePolylines(lines, { closed }, GetEffectiveWidth(), m_cap, m_join, m_miterLimit, toOutput, tolerance, sink);
}

namespace {

// Hands a stroke's rings to a line-style visitor in document units.
class CVisitorSink : public CStrokeSink {
public:
    explicit CVisitorSink(CLineStyleVisitor &v) : m_v(v) {}
    void AddRing(const double *xy, int n) override
    {
        m_ring.RemoveAll();
        for (int i = 0; i < n; ++i) {
            const CPoint p(Q2DRound(xy[2 * i]), Q2DRound(xy[2 * i + 1]));
            if (m_ring.GetSize() > 0 && m_ring[m_ring.GetSize() - 1] == p) continue;
            m_ring.Add(p);
        }
        if (m_ring.GetSize() >= 3) m_v.VisitPolygon(m_ring);
    }
    void EndPiece() override { m_v.Flush(); }
    void AddChainElement(const CChain &chain, int index, const Q2DLtGeneral &placement) override
    {
        m_v.VisitChainElement(chain, index, placement);
    }

private:
    CLineStyleVisitor &m_v;
    Q2DArrayPoint m_ring;
};

}  // namespace

void CLineStyle::Generate(const POINT *pts, int count, bool closed, CLineStyleVisitor &visitor, double resolution) const
{
    Generate(pts, &count, 1, closed, visitor, resolution);
}

void CLineStyle::Generate(const POINT *pts, const int *counts, int nPolygons, bool closed, CLineStyleVisitor &visitor,
                          double resolution) const
{
    if (!pts || !counts || nPolygons <= 0) return;
    CVisitorSink sink(visitor);
    const Q2DLtGeneral identity;
    const double tolerance = std::isfinite(resolution) && resolution > 0 ? resolution : 1;
    std::vector<double> xy;
    for (int i = 0; i < nPolygons; ++i) {
        const int n = counts[i];
        if (n <= 0) {
            if (n < 0) return;
            continue;
        }
        xy.resize(size_t(n) * 2);
        for (int k = 0; k < n; ++k) {
            xy[size_t(2 * k)] = pts[k].x;
            xy[size_t(2 * k + 1)] = pts[k].y;
        }
        // A closed ring given with its first point repeated at the end.
        int m = n;
        if (closed && m > 2 && pts[0].x == pts[m - 1].x && pts[0].y == pts[m - 1].y) --m;
        Stroke(xy.data(), m, closed, identity, sink, tolerance);
        pts += n;
    }
}

void CLineStyle::Generate(const Q2DPolyCurve &curves, CLineStyleVisitor &visitor, double resolution) const
{
    const double tolerance = std::isfinite(resolution) && resolution > 0 ? resolution : 1;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        const Q2DCurve *c = curves[i];
        if (!c || c->IsEmpty()) continue;
        Q2DArrayPoint pts;
        c->ExpandAdaptive(pts, tolerance);
        const int n = static_cast<int>(pts.GetSize());
        Generate(pts.GetData(), &n, 1, c->IsClosed() != FALSE, visitor, resolution);
    }
}

namespace {

// Counts how the stroke's rings wind round one point.
class CHitSink : public CStrokeSink {
public:
    CHitSink(double x, double y) : m_x(x), m_y(y) {}
    void AddRing(const double *xy, int n) override
    {
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const double x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * j], y1 = xy[2 * j + 1];
            if ((y0 <= m_y) == (y1 <= m_y)) continue;
            const double x = x0 + (m_y - y0) * (x1 - x0) / (y1 - y0);
            if (x > m_x) m_wind += y1 > y0 ? 1 : -1;
        }
    }
    bool Inside() const { return m_wind != 0; }

private:
    double m_x, m_y;
    int m_wind { 0 };
};

double DistanceToPolyline(const std::vector<double> &xy, bool closed, double px, double py)
{
    const int n = int(xy.size() / 2);
    double best = n ? std::hypot(xy[0] - px, xy[1] - py) : INFINITY;
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % n;
        const double ax = xy[size_t(2 * i)], ay = xy[size_t(2 * i + 1)], dx = xy[size_t(2 * j)] - ax,
                     dy = xy[size_t(2 * j + 1)] - ay;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(ax + t * dx - px, ay + t * dy - py));
    }
    return best;
}

}  // namespace

bool CLineStyle::HitTest(const Q2DPolyCurve &curves, const POINT &pt, int tolerance) const
{
    if (IsNone()) return false;
    const double reach = GetEffectiveWidth() / 2 + std::max(0, tolerance);
    const Q2DLtGeneral identity;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        const Q2DCurve *c = curves[i];
        if (!c || c->IsEmpty()) continue;
        Q2DArrayPoint pts;
        c->ExpandAdaptive(pts, std::max(1.0, tolerance / 2.0));
        std::vector<double> xy;
        for (INT_PTR k = 0; k < pts.GetSize(); ++k) {
            xy.push_back(pts[k].x);
            xy.push_back(pts[k].y);
        }
        if (DistanceToPolyline(xy, c->IsClosed() != FALSE, pt.x, pt.y) <= reach) return true;
        CHitSink hit(pt.x, pt.y);
        Stroke(xy.data(), int(xy.size() / 2), c->IsClosed() != FALSE, identity, hit, std::max(1.0, tolerance / 2.0));
        if (hit.Inside()) return true;
    }
    return false;
}

void CLineStyle::Serialize(CArchive &ar)
{
    // Schema 1 is a line that scales with its object; schema 2 adds the
    // flag, written only for one that does not, so styles that keep the
    // default store as they always did.
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_scaleWithObject ? 1 : 2);
        ar << m_width << m_startEnd << m_finishEnd << static_cast<BYTE>(m_internalEnds) << m_join << m_cap
           << m_miterLimit << static_cast<BYTE>(m_behind) << m_styleId;
        if (!m_scaleWithObject) ar << static_cast<BYTE>(0);
    } else {
        const UINT schema = SerializeSchema(ar, 2);
        double width = 0, miter = 4;
        BYTE internal = 0, behind = 0;
        ar >> width >> m_startEnd >> m_finishEnd >> internal >> m_join >> m_cap >> miter >> behind >> m_styleId;
        SetWidth(width);
        SetMiterLimit(miter);
        m_internalEnds = internal != 0;
        m_behind = behind != 0;
        BYTE scale = 1;
        if (schema >= 2) ar >> scale;
        m_scaleWithObject = scale != 0;
    }
}

// ---- none and solid -----------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CLineStyleNone, CLineStyle)

void CLineStyleNone::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CLineStyle::Serialize(ar);
}

QGDI_IMPLEMENT_SERIAL(CLineStyleSolid, CLineStyle)

void CLineStyleSolid::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CLineStyle::Serialize(ar);
}

// ---- dashed -----------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CLineStyleDashed, CLineStyle)

CLineStyleDashed::CLineStyleDashed(double width) : CLineStyle(width)
{
    SetCap(CapFlat);
}

void CLineStyleDashed::SetSegmentSpacing(const std::vector<double> &lengths)
{
    m_segments.clear();
    for (double v : lengths) {
        if (m_segments.size() >= 64) break;
        m_segments.push_back(std::isfinite(v) && v > 0 ? v : 0);
    }
}

void CLineStyleDashed::SetSegmentSpacing(const int *lengths, int count)
{
    std::vector<double> v;
    for (int i = 0; lengths && i < count; ++i) v.push_back(lengths[i]);
    SetSegmentSpacing(v);
}

UINT CLineStyleDashed::GetHash() const
{
    CHash h;
    h.Add(CLineStyle::GetHash());
    for (double v : m_segments) h.Add(v);
    return h.Get();
}

void CLineStyleDashed::Transform(const Q2DLtBase &t)
{
    CLineStyle::Transform(t);
    if (!IsScaleWithObject()) return;
    const double s = MeanScale(t);
    for (double &v : m_segments) v *= s;
}

bool CLineStyleDashed::SameKindSettings(const CLineStyle &other) const
{
    return m_segments == static_cast<const CLineStyleDashed &>(other).m_segments;
}

void CLineStyleDashed::StrokePath(const double *xy, int n, bool closed, const Q2DLtGeneral &toOutput,
                                  CStrokeSink &sink, double tolerance) const
{
    std::vector<CPolyline> dashes;
    Dash(xy, n, closed, m_segments, dashes);
    StrokePolylines(dashes, std::vector<bool>(dashes.size(), false), GetEffectiveWidth(), GetCap(), GetJoin(),
                    GetMiterLimit(), toOutput, tolerance, sink);
}

void CLineStyleDashed::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CLineStyle::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_segments.size());
        for (double v : m_segments) ar << v;
    } else {
        const UINT n = ReadBoundedCount(ar, 64);
        std::vector<double> v(n);
        for (double &x : v) ar >> x;
        SetSegmentSpacing(v);
    }
}

// ---- calligraphic -------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CLineStyleCalligraphic, CLineStyle)

void CLineStyleCalligraphic::SetNibAngle(int angle)
{
    angle %= 36000;
    m_angle = angle < 0 ? angle + 36000 : angle;
}

UINT CLineStyleCalligraphic::GetHash() const
{
    return CHash().Add(CLineStyle::GetHash()).Add(m_angle).Get();
}

void CLineStyleCalligraphic::Transform(const Q2DLtBase &t)
{
    // The nib as a vector through the linear part: its new length and angle.
    const Q2DLtGeneral g(t);
    double s, c;
    Q2DSinCosHundredths(m_angle, s, c);
    const double w = GetWidth();
    const double vx = w * c, vy = -w * s;
    const double nx = g.GetM11() * vx + g.GetM12() * vy, ny = g.GetM21() * vx + g.GetM22() * vy;
    const double len = std::hypot(nx, ny);
    if (!(len > 0) || !std::isfinite(len)) return;
    // The nib turns with the object either way; only a scaling line grows.
    if (IsScaleWithObject()) SetWidth(w < 0 ? -len : len);
    SetNibAngle(static_cast<int>(std::lround(std::atan2(-ny, nx) * 18000 / Q2D_PI)));
}

bool CLineStyleCalligraphic::SameKindSettings(const CLineStyle &other) const
{
    return m_angle == static_cast<const CLineStyleCalligraphic &>(other).m_angle;
}

void CLineStyleCalligraphic::StrokePath(const double *xy, int n, bool closed, const Q2DLtGeneral &toOutput,
                                        CStrokeSink &sink, double) const
{
    const double half = GetEffectiveWidth() / 2;
    if (!(half > 0) || n < 2) return;
    double s, c;
    Q2DSinCosHundredths(m_angle, s, c);
    // The half nib in output space (the nib turns and stretches with the view).
    const double hx0 = half * c, hy0 = -half * s;
    const double hx = toOutput.GetM11() * hx0 + toOutput.GetM12() * hy0;
    const double hy = toOutput.GetM21() * hx0 + toOutput.GetM22() * hy0;
    std::vector<double> p(size_t(2 * n));
    for (int i = 0; i < n; ++i) {
        p[size_t(2 * i)] = toOutput.GetM11() * xy[2 * i] + toOutput.GetM12() * xy[2 * i + 1] + toOutput.GetM13();
        p[size_t(2 * i + 1)] = toOutput.GetM21() * xy[2 * i] + toOutput.GetM22() * xy[2 * i + 1] + toOutput.GetM23();
    }
    // The nib swept along each segment is a parallelogram; all wound alike,
    // their union under the winding rule is the whole stroke.
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % n;
        const double ax = p[size_t(2 * i)], ay = p[size_t(2 * i + 1)], bx = p[size_t(2 * j)], by = p[size_t(2 * j + 1)];
        double q[8] = { ax - hx, ay - hy, bx - hx, by - hy, bx + hx, by + hy, ax + hx, ay + hy };
        const double area = (bx - ax) * hy - (by - ay) * hx;  // twice the signed area over two
        if (area == 0) continue;
        if (area < 0) {
            std::swap(q[2], q[6]);
            std::swap(q[3], q[7]);
        }
        sink.AddRing(q, 4);
    }
}

void CLineStyleCalligraphic::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CLineStyle::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_angle;
    } else {
        int angle = 4500;
        ar >> angle;
        SetNibAngle(angle);
    }
}

// ---- chain ------------------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CLineStyleChain, CLineStyle)

CLineStyleChain::CLineStyleChain() : m_chain(new CChain) {}
CLineStyleChain::CLineStyleChain(const CChain &chain) : m_chain(chain.Clone()) {}
CLineStyleChain::CLineStyleChain(const CLineStyleChain &other) : CLineStyle(other), m_chain(other.m_chain->Clone()) {}
CLineStyleChain::~CLineStyleChain() = default;

void CLineStyleChain::SetChain(const CChain *pChain)
{
    m_chain.reset(pChain ? pChain->Clone() : new CChain);
}

UINT CLineStyleChain::GetHash() const
{
    return CHash().Add(CLineStyle::GetHash()).Add(m_chain->GetHash()).Get();
}

void CLineStyleChain::Transform(const Q2DLtBase &t)
{
    CLineStyle::Transform(t);
    if (IsScaleWithObject()) m_chain->Transform(t);
}

double CLineStyleChain::GetExtent() const
{
    double e = std::abs(m_chain->GetOffset()) + m_chain->GetSpacing() / 2 * std::abs(m_chain->GetScale());
    for (int i = 0; i < m_chain->GetCount(); ++i) {
        CRect r;
        m_chain->GetItemBounds(r, Q2DLtGeneral(), i);
        e = std::max(e, std::abs(m_chain->GetOffset()) +
                            std::hypot(double(r.Width()), double(r.Height())) / 2 * std::abs(m_chain->GetScale()));
    }
    return e;
}

bool CLineStyleChain::SameKindSettings(const CLineStyle &other) const
{
    const CChain &o = *static_cast<const CLineStyleChain &>(other).m_chain;
    return m_chain->GetRuntimeClass() == o.GetRuntimeClass() && *m_chain == o;
}

void CLineStyleChain::StrokePath(const double *xy, int n, bool closed, const Q2DLtGeneral &, CStrokeSink &sink,
                                 double) const
{
    const CChain &chain = *m_chain;
    chain.Place(xy, n, closed, [&](int index, const Q2DLtGeneral &placement) {
        sink.AddChainElement(chain, index, placement);
    });
}

void CLineStyleChain::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CLineStyle::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<const CObject *>(m_chain.get());
    } else {
        CChain *chain = static_cast<CChain *>(ar.ReadObject(RUNTIME_CLASS(CChain)));
        m_chain.reset(chain ? AdoptLoaded(chain) : new CChain);
    }
}

}  // namespace QuarnGDI
