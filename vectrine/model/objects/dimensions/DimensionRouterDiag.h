// CDimensionRouterDiag: measures the true distance between the ends along a
// slanted line; its text runs parallel to the line and never upside down.
#pragma once

#include "model/objects/dimensions/DimensionRouter.h"

class CDimensionRouterDiag : public CDimensionRouter
{
    DECLARE_SERIAL(CDimensionRouterDiag)
public:
    CDimensionRouterDiag() = default;

    CObjectWa* CopyFrom(const CObjectWa* pOther) override;
    void Route(Q2DOutline& outline, bool rebuildGraph) override;
    void AddExtraOutline(Q2DOutline& outline) override;
    CPoint GetTextAnchor() const override;
    unsigned short GetTextAngle() const override { return m_textAngle; }
    void SetOffsetPoint(const CPoint& point) override;
    void SerializeData(CArchive& ar, int schema) override;

    double GetOffset() const { return m_offset; }
    double GetPosition() const { return m_position; }
    int GetOutside() const { return m_outside; }
    int GetSide() const { return m_side; }

private:
    double m_offset { 0 };
    double m_position { 0 };
    int m_outside { 0 };
    int m_side { 1 };
    unsigned short m_textAngle { 0 };
};
