// The curve of one mesh edge between two neighbouring junctions: a straight
// line (two points) or a cubic bezier (four). Other counts take the general
// de Casteljau paths. Coordinates are the mesh's unit square.
#pragma once

#include <afx.h>
#include <Q2DDblPoint.h>
#include <Q2DDblRect.h>

class CMesh_Net;
class CMesh_Node;

class CMesh_Curve : public CObject
{
public:
    static constexpr int MaxPoints = 8;

    CMesh_Curve() = default;
    CMesh_Curve(const CMesh_Curve& other) : CObject() { *this = other; }
    CMesh_Curve& operator=(const CMesh_Curve& other);

    // The edge leaving node in the direction; false (count -1) when it is
    // neither a straight edge nor junction, two control points, junction.
    bool Build(const CMesh_Node* node, int direction);
    // Moves the edge's nodes to the curve's points, adding or removing the
    // two control points when the curve changed between line and cubic.
    void WriteBack(CMesh_Net& net, CMesh_Node* node, int direction) const;

    void ToLine();
    // A line becomes a cubic with handles at one and two thirds.
    void ToCubic();

    Q2DDblPoint Evaluate(double t) const;
    void EvaluateWithDerivatives(double t, Q2DDblPoint& point, Q2DDblPoint& first, Q2DDblPoint& second) const;
    void Split(double t, CMesh_Curve& first, CMesh_Curve& second) const;

    // Of the points in use; an unset curve gives (2, -1, 2, -1).
    Q2DDblRect GetControlBounds() const;
    // The largest distance of the inner points from the chord.
    double GetFlatness() const;
    bool IsFlat(double tolerance) const { return GetFlatness() <= tolerance; }
    Q2DDblRect GetBounds(double tolerance) const;

    // The parameter of the point when the curve passes within the tolerance.
    bool HitTest(const Q2DDblPoint& point, double tolerance, double& t) const;
    // Newton iteration towards the parameter nearest the point; t is written
    // only when it converges.
    bool NearestParameter(const Q2DDblPoint& point, double& t, double tolerance, int iterations) const;
    bool HitTestRefined(const Q2DDblPoint& point, double tolerance, double& t) const;

    int GetCount() const { return m_count; }
    void SetCount(int count) { m_count = count; }
    const Q2DDblPoint& GetPoint(int i) const { return m_points[i]; }
    Q2DDblPoint& GetPoint(int i) { return m_points[i]; }
    const Q2DDblPoint& First() const { return m_points[0]; }
    const Q2DDblPoint& Last() const { return m_points[m_count > 0 ? m_count - 1 : 0]; }

private:
    Q2DDblPoint m_points[MaxPoints];
    int m_count { -1 };
};
