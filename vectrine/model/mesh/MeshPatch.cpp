/*
 * Evaluates, divides and inverts the surface spanned by four boundary curves. Build takes the
 * curves from the mesh; Evaluate and EvaluateDerivatives blend them. FindParameters goes the other
 * way, from a point to (u, v): it calls Split until the edges of a piece are flat, then solves in
 * the piece's corner quad, and FindParametersRefined improves that result by Newton steps. The
 * corners are stored twice, once in each of the two edges that meet there, so code that changes
 * edges has to keep those ends together.
 */
#include "model/mesh/MeshPatch.h"

#include "model/mesh/MeshNode.h"

#include <Kernel/Matrix.h>

#include <algorithm>
#include <cmath>

// CObject's own assignment is not accessible, so a defaulted operator would be deleted; the edges
// are copied by hand.
CMesh_Patch& CMesh_Patch::operator=(const CMesh_Patch& other)
{
    for (int i = 0; i < 4; ++i)
        m_edges[i] = other.m_edges[i];
    return *this;
}

bool CMesh_Patch::Build(const CMesh_Node* junction, int direction)
{
    if (!junction)
        return false;
    // For east, turned is south: p is the top-right junction and q the bottom-left one. Without
    // either there is no patch, and the edges stay as they were.
    const int turned = MeshClockwise(direction);
    const CMesh_Node* p = junction->NextJunction(direction);
    const CMesh_Node* q = junction->NextJunction(turned);
    if (!p || !q)
        return false;
    const bool top = m_edges[0].Build(junction, direction);
    const bool bottom = m_edges[1].Build(q, direction);
    const bool left = m_edges[2].Build(junction, turned);
    const bool right = m_edges[3].Build(p, turned);
    return top && bottom && left && right;
}

Q2DDblRect CMesh_Patch::GetControlBounds() const
{
    Q2DDblRect r = m_edges[0].GetControlBounds();
    for (int i = 1; i < 4; ++i) {
        const Q2DDblRect e = m_edges[i].GetControlBounds();
        r = Q2DDblRect(std::min(r.left, e.left), std::max(r.right, e.right), std::min(r.top, e.top),
                       std::max(r.bottom, e.bottom));
    }
    return r;
}

Q2DDblQuad CMesh_Patch::GetCornerQuad() const
{
    Q2DDblQuad quad;
    quad.SetVertex(0, (m_edges[1].First() + m_edges[2].Last()) * 0.5);
    quad.SetVertex(1, (m_edges[1].Last() + m_edges[3].Last()) * 0.5);
    quad.SetVertex(2, (m_edges[0].Last() + m_edges[3].First()) * 0.5);
    quad.SetVertex(3, (m_edges[0].First() + m_edges[2].First()) * 0.5);
    return quad;
}

Q2DDblPoint CMesh_Patch::Evaluate(double u, double v) const
{
    const Q2DDblPoint c0 = m_edges[0].Evaluate(u), c1 = m_edges[1].Evaluate(u);
    const Q2DDblPoint d0 = m_edges[2].Evaluate(v), d1 = m_edges[3].Evaluate(v);
    const Q2DDblPoint p00 = m_edges[0].First(), p10 = m_edges[0].Last();
    const Q2DDblPoint p01 = m_edges[1].First(), p11 = m_edges[1].Last();
    // The two ruled surfaces each contain the corners, so their sum counts them twice and the
    // bilinear surface b is taken off once. At u = v = 0 that is p00 + p00 - p00.
    const Q2DDblPoint l = p00 + (p01 - p00) * v, r = p10 + (p11 - p10) * v;
    const Q2DDblPoint b = l + (r - l) * u;
    return (c0 + (c1 - c0) * v) + (d0 + (d1 - d0) * u) - b;
}

void CMesh_Patch::EvaluateDerivatives(double u, double v, Q2DDblPoint& point, Q2DDblPoint& du, Q2DDblPoint& dv) const
{
    Q2DDblPoint c0, c0u, c1, c1u, d0, d0v, d1, d1v, ignored;
    m_edges[0].EvaluateWithDerivatives(u, c0, c0u, ignored);
    m_edges[1].EvaluateWithDerivatives(u, c1, c1u, ignored);
    m_edges[2].EvaluateWithDerivatives(v, d0, d0v, ignored);
    m_edges[3].EvaluateWithDerivatives(v, d1, d1v, ignored);
    const Q2DDblPoint p00 = m_edges[0].First(), p10 = m_edges[0].Last();
    const Q2DDblPoint p01 = m_edges[1].First(), p11 = m_edges[1].Last();
    const Q2DDblPoint l = p00 + (p01 - p00) * v, r = p10 + (p11 - p10) * v;
    point = (c0 + (c1 - c0) * v) + (d0 + (d1 - d0) * u) - (l + (r - l) * u);
    // d0 and d1 depend on v alone, so differentiating by u leaves d1 - d0; in the same way dv
    // keeps c1 - c0.
    du = (c0u + (c1u - c0u) * v) + (d1 - d0) - (r - l);
    const Q2DDblPoint lv = p01 - p00, rv = p11 - p10;
    dv = (c1 - c0) + (d0v + (d1v - d0v) * u) - (lv + (rv - lv) * u);
}

int CMesh_Patch::GetFlatFlags(double tolerance) const
{
    int flags = 0;
    if (m_edges[0].IsFlat(tolerance) && m_edges[1].IsFlat(tolerance))
        flags |= 1;
    if (m_edges[2].IsFlat(tolerance) && m_edges[3].IsFlat(tolerance))
        flags |= 2;
    return flags;
}

CMesh_Curve CMesh_Patch::IsoCurve(double t, bool acrossU) const
{
    // Constant u runs from the top edge to the bottom edge, shaped like the
    // left and right edges; constant v from the left edge to the right one.
    CMesh_Curve a = m_edges[acrossU ? 2 : 0], b = m_edges[acrossU ? 3 : 1];
    const Q2DDblPoint start = m_edges[acrossU ? 0 : 2].Evaluate(t);
    const Q2DDblPoint end = m_edges[acrossU ? 1 : 3].Evaluate(t);
    // Curves are blended point by point, so a straight edge is raised to a cubic when its partner
    // is one. Two straight edges give a straight line.
    if (a.GetCount() != b.GetCount()) {
        if (a.GetCount() == 2)
            a.ToCubic();
        if (b.GetCount() == 2)
            b.ToCubic();
    }
    CMesh_Curve iso;
    iso.GetPoint(0) = start;
    if (a.GetCount() != 4 || b.GetCount() != 4) {
        iso.GetPoint(1) = end;
        iso.SetCount(2);
        return iso;
    }
    // Handles are blended as offsets from their ends, then attached to the points found on the
    // crossing edges. At t = 0.25 curve a counts 0.75 and curve b 0.25.
    const Q2DDblPoint h1 = (a.GetPoint(1) - a.GetPoint(0)) * (1 - t) + (b.GetPoint(1) - b.GetPoint(0)) * t;
    const Q2DDblPoint h2 = (a.GetPoint(2) - a.GetPoint(3)) * (1 - t) + (b.GetPoint(2) - b.GetPoint(3)) * t;
    iso.GetPoint(1) = start + h1;
    iso.GetPoint(2) = end + h2;
    iso.GetPoint(3) = end;
    iso.SetCount(4);
    return iso;
}

void CMesh_Patch::Split(double a, double b, CMesh_Patch quarters[4]) const
{
    CMesh_Curve top[2], bottom[2], left[2], right[2], isoU[2], isoV[2];
    m_edges[0].Split(a, top[0], top[1]);
    m_edges[1].Split(a, bottom[0], bottom[1]);
    m_edges[2].Split(b, left[0], left[1]);
    m_edges[3].Split(b, right[0], right[1]);
    IsoCurve(a, true).Split(b, isoU[0], isoU[1]);
    IsoCurve(b, false).Split(a, isoV[0], isoV[1]);
    // The two crossing curves need not meet exactly, so their mean becomes the common corner of
    // the four quarters; otherwise the quarters would not join there.
    const Q2DDblPoint centre = (isoU[0].Last() + isoV[0].Last()) * 0.5;
    isoU[0].GetPoint(isoU[0].GetCount() - 1) = centre;
    isoU[1].GetPoint(0) = centre;
    isoV[0].GetPoint(isoV[0].GetCount() - 1) = centre;
    isoV[1].GetPoint(0) = centre;
    // Each quarter: top, bottom, left, right.
    const CMesh_Curve* parts[4][4] = {
        { &top[0], &isoV[0], &left[0], &isoU[0] },
        { &top[1], &isoV[1], &isoU[0], &right[0] },
        { &isoV[0], &bottom[0], &left[1], &isoU[1] },
        { &isoV[1], &bottom[1], &isoU[1], &right[1] },
    };
    for (int q = 0; q < 4; ++q)
        for (int e = 0; e < 4; ++e)
            quarters[q].m_edges[e] = *parts[q][e];
}

bool CMesh_Patch::FindParameters(const Q2DDblPoint& point, double tolerance, double& u, double& v) const
{
    // A folded patch can hold the point in the bounds of every quarter at
    // every level: the search gives up after this many pieces.
    int budget = 4096;
    return FindParameters(point, tolerance, u, v, 0, budget);
}

bool CMesh_Patch::FindParameters(const Q2DDblPoint& point, double tolerance, double& u, double& v, int depth,
                                 int& budget) const
{
    // budget is shared by the whole recursion, so it counts pieces over all branches, not levels.
    if (--budget < 0)
        return false;
    const Q2DDblRect box = GetControlBounds();
    // Written as a negated test so that a NaN coordinate is refused too.
    if (!(point.x >= box.left && point.x <= box.right && point.y >= box.top && point.y <= box.bottom))
        return false;
    // Halving 40 times reaches below any double tolerance a mesh can use.
    if (GetFlatFlags(tolerance) != 3 && depth < 40) {
        CMesh_Patch quarters[4];
        Split(0.5, 0.5, quarters);
        static constexpr double offsets[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
        for (int q = 0; q < 4; ++q) {
            double qu = 0, qv = 0;
            if (quarters[q].FindParameters(point, tolerance, qu, qv, depth + 1, budget)) {
                // From the quarter's parameters back to this piece's: qu = 0.5 in the top-right
                // quarter gives (0.5 + 1) / 2 = 0.75.
                u = (qu + offsets[q][0]) / 2;
                v = (qv + offsets[q][1]) / 2;
                return true;
            }
        }
        return false;
    }
    const Q2DDblQuad quad = GetCornerQuad();
    if (!quad.PtInQuad(point))
        return false;
    double s[2], t[2];
    const int found = quad.GetParams(point, s, t);
    if (found == 0)
        return false;
    // The corner quad starts at the bottom-left: its t runs upwards.
    int pick = 0;
    if (found == 2) {
        // Inverting a quad can give two solutions; the one whose surface point lies nearer to the
        // wanted point is kept.
        const Q2DDblPoint a = Evaluate(s[0], 1 - t[0]) - point, b = Evaluate(s[1], 1 - t[1]) - point;
        pick = a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y ? 0 : 1;
    }
    u = s[pick];
    v = 1 - t[pick];
    return true;
}

bool CMesh_Patch::FindParametersRefined(const Q2DDblPoint& point, double tolerance, double& u, double& v) const
{
    double pu = 0, pv = 0;
    if (!FindParameters(point, std::min(0.1 * tolerance, 0.0001), pu, pv))
        return false;
    for (int step = 0; step < 30; ++step) {
        Q2DDblPoint p, du, dv;
        EvaluateDerivatives(pu, pv, p, du, dv);
        Kernel::CMatrix<double> jacobian(2, 2), inverse;
        jacobian(0, 0) = du.x, jacobian(0, 1) = dv.x;
        jacobian(1, 0) = du.y, jacobian(1, 1) = dv.y;
        const bool solved = jacobian.Inverse(inverse, 1e-10);
        // The last pass applies no correction: after 29 without convergence the search fails, and
        // u and v stay untouched.
        if (step == 29)
            return false;
        // A singular Jacobian ends the steps but not the search: the estimate reached so far is
        // returned as found.
        if (!solved)
            break;
        const Q2DDblPoint d = p - point;
        // Solves J * (cu, cv) = p - point, the linear estimate of how far the parameters
        // overshoot.
        const double cu = inverse(0, 0) * d.x + inverse(0, 1) * d.y;
        const double cv = inverse(1, 0) * d.x + inverse(1, 1) * d.y;
        pu -= cu;
        pv -= cv;
        if (std::fabs(cu) <= tolerance && std::fabs(cv) <= tolerance)
            break;
    }
    u = pu;
    v = pv;
    return true;
}
