// CCurveEditInterface: how the node tools and the curve-edit commands reach
// an object's editable curves. Reading goes through GetEditCurves; a change
// is bracketed by BeginCurveEdit (curves in document coordinates to change
// in place) and EndCurveEdit.
#pragma once

class Q2DPolyCurve;

class CCurveEditInterface
{
public:
    virtual ~CCurveEditInterface() = default;

    virtual bool CanEditNodes() const { return true; }
    virtual bool CanCloseCurves() const { return true; }
    virtual bool CanBreakCurves() const { return true; }
    virtual bool CanChangeNodeType() const { return true; }
    virtual bool IsCurveEditable() const { return false; }
    virtual const Q2DPolyCurve* GetEditCurves() const = 0;
    virtual Q2DPolyCurve* BeginCurveEdit() = 0;
    virtual void EndCurveEdit() = 0;
};
