// CFreehandMt: records the pointer's path during a drag, fits a smooth
// curve to it and makes it a new line, an extension of the selected line or
// a redrawn stretch of it. The smoothness is a preference; changing it fits
// the last stroke again in place, without a further undo step. Holding Ctrl
// draws a straight segment and keeps the corner. The pencil and the
// paintbrush derive from it.
#pragma once

#include "tools/PenTablet.h"
#include "tools/line/LineMt.h"

#include <Q2DArrayPoint.h>
#include <QuarnGDI/lines/PressureProfile.h>

#include <vector>

class QUISpinEditSlider;

class CFreehandMt : public CLineMt
{
    DECLARE_DYNAMIC(CFreehandMt)
public:
    void Activate(CVectrineView* pView) override;
    void Deactivate(CVectrineView* pView) override;
    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    void DrawStroke(CDC& dc) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    virtual void DrawLastSegment();
    // Fits the recorded points; a pressure curve (when given) is emptied or
    // built by brush tools. True when the curve has points.
    virtual bool FitStroke(Q2DCurve& curve, QuarnGDI::CPressureProfile* pPressure, bool closed);
    virtual int GetSmoothness() const;
    virtual int GetMaxSegmentLength() const;
    virtual bool CleansPoints() const { return true; }

    // A new smoothness from the slider (rounded, halves up): when it differs
    // from the preference, the preference changes and the last stroke is
    // fitted again.
    virtual void OnSmoothnessChanged(double value);
    void RefitLastStroke();

    // The spin-edit slider with the id: the main frame's, else one on the
    // bars of the view's top-level window; null when none shows.
    QUISpinEditSlider* FindSlider(UINT id) const;

    const Q2DArrayPoint& GetPoints() const { return m_points; }
    const Q2DArrayPoint& GetKeptPoints() const { return m_kept; }
    CBaseDo* GetLastStrokeObject() const { return m_lastObject.Get(); }
    int GetLastStrokeMode() const { return m_nLastMode; }
    const std::vector<PenSample>& GetPenSamples() const { return m_samples; }
    bool IsStraightSegment() const { return m_bStraight; }
    bool KeepsCorners() const { return m_bCorners; }

protected:
    CFreehandMt() = default;

    // The freehand smoothness slider: its update and its changes.
    afx_msg void OnUpdateSmoothness(CCmdUI* pCmdUI);
    afx_msg void OnSmoothnessSlider();
    DECLARE_MESSAGE_MAP()

    // Fits the stroke at the release; false for a click or too few nodes.
    bool BuildStroke(Q2DCurve& curve, QuarnGDI::CPressureProfile* pPressure);
    void NewStroke(const Q2DCurve& stroke, const QuarnGDI::CPressureProfile* pPressure);
    // A brush tool gives the new line its pressure.
    virtual void ApplyPressure(CPolyCurveDo*, const QuarnGDI::CPressureProfile&) {}
    void AppendStroke(const Q2DCurve& stroke);
    // The stroke spliced onto a copy of the sub-curve as the extension modes do.
    void Append(Q2DCurve& target, Q2DCurve stroke, int mode, bool closeIt) const;
    void RecordSample();
    void InvalidateStroke(int inflate);
    // Half the default line's width (the brush's for brush tools), rounded.
    int GetHalfLineWidth() const;

    std::vector<PenSample> m_samples;
    bool m_bStraight { false };
    bool m_bCorners { false };
    Q2DArrayPoint m_points;
    Q2DArrayPoint m_kept;
    CBaseDoPtr m_lastObject;
    CBaseDoPtr m_preEdit;
    int m_nLastMode { 0 };
    bool m_bActive { false };
    CRect m_bounds { 0, 0, 0, 0 };
    // Whether the last stroke ended on the target's other end (it closed).
    bool m_bLastClosedEnd { false };
};
