// CCurveMtBezier: the curve tool's custom mode: each segment is a cubic
// whose new node is at the press point and whose handles follow the drag;
// holding C makes a cusp (the arriving handle stays where it was).
#pragma once

#include "tools/line/CurveMtHelper.h"

class CCurveMtBezier : public CCurveMtHelper
{
public:
    using CCurveMtHelper::CCurveMtHelper;

    int GetMode() const override { return ModeBezier; }
    void OnDragStart(const CPoint& layout) override;
    bool OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    bool OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    UINT GetHint() const override;
    bool HitEndHandle(const CPoint& point, INT_PTR& index) const override;
    void AddSegment(const CPoint& press, const CPoint& current, Q2DCurve& curve) const override;
    void FixClosing(INT_PTR last, Q2DCurve& curve) const override;
    bool IsCuspHeld() const override { return m_bCuspHeld; }
    bool IsLeavingHandleGrabbed() const override { return m_bLeavingGrabbed; }

    void SetCusp(bool held);

private:
    bool m_bLeavingGrabbed { false };
};
