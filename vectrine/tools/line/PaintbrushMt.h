// CPaintbrushMt: freehand strokes painted with the document's default
// brush; drawn with a pressure-sensitive pen, the stroke also gets a
// pressure curve that varies its width along its length.
#pragma once

#include "tools/line/FreehandMt.h"

class CPaintbrushMt : public CFreehandMt
{
    DECLARE_DYNCREATE(CPaintbrushMt)
public:
    CPaintbrushMt() = default;

    bool IsBrushTool() const override { return true; }
    int GetDefaultCursor() const override { return 723; }
    int GetSmoothness() const override;
    bool CleansPoints() const override { return false; }
    bool FitStroke(Q2DCurve& curve, QuarnGDI::CPressureProfile* pPressure, bool closed) override;
    void ApplyDefaults(CBaseDo* pObject, bool closed) override;
    void Activate(CVectrineView* pView) override;
    void FillContextToolbarIds() override;
    // After an edit or a defaults change, and not while drawing, the brush
    // preview of the context toolbar follows the selection.
    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void DrawLastSegment() override;
    void OnSmoothnessChanged(double value) override;
    // The brush cursor: circles of the default brush's narrowest and widest
    // width at the pointer, drawn and taken off again in XOR.
    void ToggleFeedback(CVectrineView* pView) override;
    int GetInnerRadius() const { return m_nInner; }
    int GetOuterRadius() const { return m_nOuter; }

protected:
    // The brush smoothness slider: off while the selected brushes disagree.
    afx_msg void OnUpdateBrushSmoothness(CCmdUI* pCmdUI);
    afx_msg void OnBrushSmoothnessSlider();
    DECLARE_MESSAGE_MAP()

    void ApplyPressure(CPolyCurveDo* pObject, const QuarnGDI::CPressureProfile& pressure) override;

private:
    // The radii last drawn (window pixels), so that the same circles go.
    int m_nInner { 0 };
    int m_nOuter { 0 };
};
