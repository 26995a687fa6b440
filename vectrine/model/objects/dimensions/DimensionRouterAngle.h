// CDimensionRouterAngle: measures the angle between two arms that meet at a
// vertex (end 0 on the first arm, end 1 on the second, end 2 the vertex),
// counter-clockwise from the first arm to the second. It draws the arms, the
// dimension arc (cut where the text sits in it) and a leader arc to a text
// placed outside the angle.
#pragma once

#include "model/objects/dimensions/DimensionRouter.h"

class CDimensionRouterAngle : public CDimensionRouter
{
    DECLARE_SERIAL(CDimensionRouterAngle)
public:
    CDimensionRouterAngle() = default;

    CObjectWa* CopyFrom(const CObjectWa* pOther) override;
    int GetEndCount() const override { return 3; }
    void GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const override;
    void Route(Q2DOutline& outline, bool rebuildGraph) override;
    void AddExtraOutline(Q2DOutline&) override {}
    bool IsAngular() const override { return true; }
    double Measure() const override;
    CPoint GetTextAnchor() const override;
    void SetOffsetPoint(const CPoint& point) override;
    void SerializeData(CArchive& ar, int schema) override;
    void GetUnitChoices(CArray<int>& units) const override;

    // Arc points from start to end angle (radians) about the centre, in
    // steps of 3.6 degrees, always ending exactly at the end angle.
    static void AppendArcPoints(Q2DArrayPoint& points, double radius, double start, double end, const CPoint& centre,
                                bool counterClockwise);

    double GetRadius() const { return m_radius; }
    double GetPosition() const { return m_position; }
    double GetAngleOffset() const { return m_angleOffset; }
    int GetSide() const { return m_side; }
    int GetOutside() const { return m_outside; }

private:
    // The arms' angles about the vertex; the second raised by a whole turn
    // when below the first (raised is then set).
    void GetArmAngles(double& first, double& second, bool& raised) const;

    double m_radius { 0 };
    double m_position { 0.5 };
    double m_angleOffset { 0 };
    int m_side { 1 };
    int m_outside { 0 };
};

// The direction of the point about the centre, counter-clockwise on the page,
// in (0, 2 pi].
double AngleAbout(const CPoint& centre, const CPoint& point);
