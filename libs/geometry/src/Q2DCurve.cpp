// Building and storing curves.
#include "Q2DCurve.h"
#include "Q2DCurveWalk.h"
#include "Q2DInternal.h"
#include "Q2DLtBase.h"

IMPLEMENT_SERIAL(Q2DCurve, CObject, 1)

namespace {

WORD NodeType(int role, int kind) { return static_cast<WORD>(role | (kind & Q2DNK_MASK)); }

}  // namespace

void Q2DCurve::Copy(const Q2DCurve &o)
{
    if (this == &o) return;
    m_points.Copy(o.m_points);
    m_types.Copy(o.m_types);
    m_bClosed = o.m_bClosed;
}

void Q2DCurve::RemoveAll()
{
    m_points.RemoveAll();
    m_types.RemoveAll();
    m_bClosed = FALSE;
}

void Q2DCurve::StartCurve(const POINT &pt, int kind)
{
    RemoveAll();
    m_points.Add(CPoint(pt));
    m_types.Add(NodeType(Q2DPR_ONCURVE, kind));
}

void Q2DCurve::AddLine(const POINT &pt, int kind)
{
    if (m_points.IsEmpty()) {
        StartCurve(pt, kind);
        return;
    }
    m_points.Add(CPoint(pt));
    m_types.Add(NodeType(Q2DPR_ONCURVE, kind));
}

void Q2DCurve::AddCubic(const POINT &c1, const POINT &c2, const POINT &end, int kind1, int kind2, BOOL bSetStartKind)
{
    if (m_points.IsEmpty()) StartCurve(c1, kind1);
    if (bSetStartKind) {
        WORD &start = m_types[m_types.GetSize() - 1];
        start = static_cast<WORD>((start & ~Q2DNK_MASK) | (kind1 & Q2DNK_MASK));
    }
    const INT_PTR n = m_points.GetSize();
    m_points.SetSize(n + 3);
    m_types.SetSize(n + 3);
    m_points[n] = c1;
    m_points[n + 1] = c2;
    m_points[n + 2] = end;
    m_types[n] = NodeType(Q2DPR_LEAVE, kind1);
    m_types[n + 1] = NodeType(Q2DPR_ARRIVE, kind2);
    m_types[n + 2] = NodeType(Q2DPR_ONCURVE, kind2);
}

void Q2DCurve::AddClose()
{
    const INT_PTR n = m_points.GetSize();
    if (n >= 2 && m_points[n - 1] != m_points[0]) {
        const CPoint first = m_points[0];
        AddLine(first);
    }
    m_bClosed = TRUE;
}

void Q2DCurve::AddRect(const RECT &rect)
{
    StartCurve(CPoint(rect.left, rect.top));
    AddLine(CPoint(rect.right, rect.top));
    AddLine(CPoint(rect.right, rect.bottom));
    AddLine(CPoint(rect.left, rect.bottom));
    AddClose();
}

void Q2DCurve::AppendRect(const RECT &rect)
{
    const CPoint corner(rect.left, rect.top);
    if (m_points.IsEmpty() || m_points[m_points.GetSize() - 1] != corner) AddLine(corner);
    AddLine(CPoint(rect.right, rect.top));
    AddLine(CPoint(rect.right, rect.bottom));
    AddLine(CPoint(rect.left, rect.bottom));
    AddLine(corner);
}

void Q2DCurve::AddPolyline(const POINT *pts, INT_PTR count)
{
    if (!pts || count <= 0) return;
    // Points that are our own would move while we grow.
    const POINT *own = m_points.GetData();
    if (own && pts >= own && pts < own + m_points.GetSize()) {
        const Q2DArrayPoint copy(m_points);
        AddPolyline(copy.GetData() + (pts - own), count);
        return;
    }
    INT_PTR k = 0;
    if (m_points.IsEmpty()) StartCurve(pts[k++]);
    const INT_PTR n = m_points.GetSize();
    m_points.SetSize(n + count - k);
    m_types.SetSize(n + count - k);
    for (INT_PTR i = n; k < count; ++k, ++i) {
        m_points[i] = pts[k];
        m_types[i] = NodeType(Q2DPR_ONCURVE, Q2DNK_SHARP);
    }
}

namespace {

// Goldapp's bound on the radial error of the usual cubic for a unit-circle
// arc of angle phi (handles 4/3 tan(phi/4) long); about twice the true error.
double ArcErrorBound(double phi)
{
    const double s = std::sin(phi / 4), c = std::cos(phi / 4);
    return (4.0 / 27.0) * s * s * s * s * s * s / (c * c);
}

// How far the cubics may stray from the ellipse before their points are
// rounded (which adds at most half a unit on each axis).
constexpr double kArcBudget = 0.25;

int ArcPieces(double radius, double sweepRadians)
{
    // At most a quarter turn each; more for large radii, from the bound
    // (4/27) (phi/4)^6 for small angles, then checked against the bound itself.
    if (!(sweepRadians > 0)) return 1;
    int n = std::max(1, static_cast<int>(std::ceil(sweepRadians / (Q2D_PI / 2) - 1e-9)));
    if (radius > 0) {
        const double phi = 4 * std::pow(kArcBudget * 27 / (4 * radius), 1.0 / 6);
        n = std::max(n, static_cast<int>(std::ceil(sweepRadians / phi)));
        while (n < 4096 && radius * ArcErrorBound(sweepRadians / n) > kArcBudget) ++n;
    }
    return n;
}

}  // namespace

void Q2DCurve::AppendEllipse(int rx, int ry, int start, int sweep, int cx, int cy)
{
    const double sw = std::clamp(static_cast<double>(sweep), -36000.0, 36000.0);
    const double RX = rx, RY = ry, CX = cx, CY = cy;
    // Angle a lies at (cx + rx cos a, cy - ry sin a): anticlockwise on a page whose y grows downward.
    auto onPage = [&](double ux, double uy) { return CPoint(Q2DRound(CX + RX * ux), Q2DRound(CY - RY * uy)); };

    double s0, c0;
    Q2DSinCosHundredths(start, s0, c0);
    const CPoint first = onPage(c0, s0);
    if (m_points.IsEmpty())
        StartCurve(first);
    else if (m_points[m_points.GetSize() - 1] != first)
        AddLine(first);
    if (sw == 0 || (rx == 0 && ry == 0)) return;

    // Nodes fall on every quarter-turn point the arc passes (exact there, with
    // tangents along the axes, so bounds come out exact); each stretch between
    // is split evenly into pieces that keep within the error budget.
    const double radius = std::max(std::fabs(RX), std::fabs(RY));
    const double dir = sw > 0 ? 1.0 : -1.0;
    const double end = start + sw;
    double bounds[6];
    int nb = 0;
    bounds[nb++] = start;
    double q = dir > 0 ? std::floor(start / 9000.0) * 9000 + 9000 : std::ceil(start / 9000.0) * 9000 - 9000;
    while (nb < 5 && dir * (end - q) > 0) {
        bounds[nb++] = q;
        q += dir * 9000;
    }
    bounds[nb++] = end;

    for (int b = 0; b + 1 < nb; ++b) {
        const double from = bounds[b], span = bounds[b + 1] - bounds[b];
        const int n = ArcPieces(radius, std::fabs(span) * (Q2D_PI / 18000));
        const double h = 4.0 / 3.0 * std::tan((span / n) * (Q2D_PI / 18000) / 4);
        const INT_PTR base = m_points.GetSize();
        m_points.SetSize(base + 3 * static_cast<INT_PTR>(n));
        m_types.SetSize(base + 3 * static_cast<INT_PTR>(n));
        CPoint *pts = m_points.GetData() + base;
        WORD *types = m_types.GetData() + base;
        for (int k = 0; k < n; ++k) {
            double s1, c1;
            Q2DSinCosHundredths(k + 1 == n ? bounds[b + 1] : from + span * (k + 1) / n, s1, c1);
            pts[3 * k] = onPage(c0 - h * s0, s0 + h * c0);
            pts[3 * k + 1] = onPage(c1 + h * s1, s1 - h * c1);
            pts[3 * k + 2] = onPage(c1, s1);
            types[3 * k] = NodeType(Q2DPR_LEAVE, Q2DNK_SMOOTH);
            types[3 * k + 1] = NodeType(Q2DPR_ARRIVE, Q2DNK_SMOOTH);
            types[3 * k + 2] = NodeType(Q2DPR_ONCURVE, Q2DNK_SMOOTH);
            s0 = s1;
            c0 = c1;
        }
    }
}

INT_PTR Q2DCurve::GetOnCurveCount() const
{
    if (m_points.IsEmpty()) return 0;
    INT_PTR count = 1;
    Q2DDetail::WalkSegments(
        m_points.GetData(), m_types.GetData(), m_points.GetSize(), FALSE, [&](INT_PTR, INT_PTR) { ++count; },
        [&](INT_PTR, INT_PTR, INT_PTR, INT_PTR) { ++count; });
    return count;
}

void Q2DCurve::Transform(const Q2DLtBase &t) { t.ApplyTo(m_points); }

void Q2DCurve::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(m_bClosed ? 1 : 0);
        ar.WriteCount(static_cast<DWORD_PTR>(m_points.GetSize()));
        for (INT_PTR i = 0; i < m_points.GetSize(); ++i) ar << m_points[i].x << m_points[i].y << m_types[i];
    } else {
        BYTE closed = 0;
        ar >> closed;
        // ReadCount never answers more than the bytes left, so a damaged count cannot over-allocate.
        const DWORD_PTR n = ar.ReadCount();
        if (n > static_cast<DWORD_PTR>(PTRDIFF_MAX / sizeof(CPoint)))
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        RemoveAll();
        m_points.SetSize(static_cast<INT_PTR>(n));
        m_types.SetSize(static_cast<INT_PTR>(n));
        for (INT_PTR i = 0; i < m_points.GetSize(); ++i) ar >> m_points[i].x >> m_points[i].y >> m_types[i];
        m_bClosed = closed ? TRUE : FALSE;
    }
}
