// Q2DEnvelope: a distortion that maps an undistorted box onto a shape of
// four sides (top, right, bottom, left), each a cubic Bezier. A point of the
// box is placed by the blend of the four sides that meets each side along
// the matching edge of the box, so straight lines inside bend with the
// shape. Shared by reference; serialisable as an MFC object ("Q2DEnvelope").
//
// The shape is one closed curve starting at the top-left corner and running
// clockwise on the page. With four segments each is a side; with more (nodes
// added while editing) the sides run between the start and the nodes
// nearest the shape's other three corners, each side's parameter spread
// evenly over its segments. A shape of fewer than four segments, and a new
// envelope without a box, map every point to themselves.
#pragma once
#include <Kernel/RefCount.h>

#include "Q2DDblPoint.h"
#include "Q2DPolyCurve.h"

#include <array>
#include <vector>

class Q2DEnvelope : public CObject, public Kernel::CRefCount {
    DECLARE_SERIAL(Q2DEnvelope)
public:
    Q2DEnvelope() = default;
    Q2DEnvelope(const Q2DEnvelope &o);
    Q2DEnvelope &operator=(const Q2DEnvelope &o);

    // The box the shape distorts. Without a shape yet, the shape becomes
    // the box itself; otherwise the shape is moved and scaled along with
    // the box, so a designed shape fits whatever box it is given.
    void SetUndistortedBBox(const CRect &box);
    const CRect &GetUndistortedBBox() const { return m_box; }
    // The four sides as given (each side's end is the next one's start).
    void SetShape(const Q2DDblPoint corners[4], const Q2DDblPoint controls[8]);

    // The shape's curve, as the node tools edit it; UnlockCurves takes the
    // edited curve back as the four sides.
    const Q2DPolyCurve &GetCurves() const { return m_curves; }
    Q2DPolyCurve &GetCurvesForEdit() { return m_curves; }
    void UnlockCurves();

    // Whether the envelope distorts at all (a box and a shape of at least
    // four segments).
    BOOL IsValid() const { return m_valid; }
    Q2DDblPoint Map(const Q2DDblPoint &pt) const;
    void ApplyTo(CPoint &pt) const;
    void ApplyTo(Q2DDblPoint &pt) const;
    void ApplyTo(Q2DArrayPoint &pts) const;
    // The polyline through the envelope, with points added along each
    // segment until the mapped line stays within tolerance (document units)
    // of the true image. A closed ring also has its closing edge expanded.
    void ApplyToExpand(const Q2DArrayPoint &src, Q2DArrayPoint &dst, double tolerance, BOOL bClosed) const;
    void ApplyToExpand(Q2DPolyPolygon &polys, double tolerance, BOOL bClosed) const;

    // Moves the shape (the box is the undistorted one and stays).
    void Transform(const Q2DLtBase &t);

    // Own schema, the box, then the shape's curve.
    void Serialize(CArchive &ar) override;

private:
    void BuildSides();
    void ExpandSegment(const Q2DDblPoint &a, const Q2DDblPoint &b, const Q2DDblPoint &ma, const Q2DDblPoint &mb,
                       double tolerance, int depth, Q2DArrayPoint &dst) const;

    CRect m_box { 0, 0, 0, 0 };
    Q2DPolyCurve m_curves;
    // The four sides, each one or more cubics end to end: side i runs from
    // m_sides[i].front()[0] to m_sides[i].back()[3].
    typedef std::array<Q2DDblPoint, 4> Cubic;
    std::vector<Cubic> m_sides[4];
    Q2DDblPoint SidePoint(int side, double t) const;
    BOOL m_valid { FALSE };
};
