// CDimensionRouterHoriz: measures the horizontal distance between the ends.
#pragma once

#include "model/objects/dimensions/AxisPlacement.h"
#include "model/objects/dimensions/DimensionRouter.h"

class CDimensionRouterHoriz : public CDimensionRouter
{
    DECLARE_SERIAL(CDimensionRouterHoriz)
public:
    CDimensionRouterHoriz() = default;

    CObjectWa* CopyFrom(const CObjectWa* pOther) override;
    void Route(Q2DOutline& outline, bool rebuildGraph) override;
    double Measure() const override;
    CPoint GetTextAnchor() const override;
    void SetOffsetPoint(const CPoint& point) override;
    void SerializeData(CArchive& ar, int schema) override;

    const CAxisPlacement& GetPlacement() const { return m_placement; }

private:
    // Held by value, so CopyFrom assigns it whole. SetOffsetPoint updates it from a point, and
    // GetTextAnchor consults it only when the text is not placed automatically.
    CAxisPlacement m_placement;
};
