// CDimensionRouterVert: measures the vertical distance between the ends. It
// lays the dimension out as a horizontal one turned a quarter, so its text
// reads upward.
#pragma once

#include "model/objects/dimensions/AxisPlacement.h"
#include "model/objects/dimensions/DimensionRouter.h"

#include <Q2DLtGeneral.h>

class CDimensionRouterVert : public CDimensionRouter
{
    DECLARE_SERIAL(CDimensionRouterVert)
public:
    CDimensionRouterVert() = default;

    CObjectWa* CopyFrom(const CObjectWa* pOther) override;
    void Route(Q2DOutline& outline, bool rebuildGraph) override;
    void GetTextOutline(Q2DOutline& outline) override;
    double Measure() const override;
    CPoint GetTextAnchor() const override;
    unsigned short GetTextAngle() const override { return 9000; }
    void SetOffsetPoint(const CPoint& point) override;
    void SerializeData(CArchive& ar, int schema) override;

    const CAxisPlacement& GetPlacement() const { return m_placement; }

private:
    // Minus end 0, then a quarter turn.
    Q2DLtGeneral LayoutFrame() const;

    CAxisPlacement m_placement;
};
