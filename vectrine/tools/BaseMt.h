// CBaseMt: the base of the view's mouse tools. Drawing objects name the
// pointer tool that edits them by its run-time class; the view's tool
// command target switches to the tool of that class.
//
// The view calls a tool around every change it shows: the tool hides its
// feedback before the view scrolls or zooms, is deactivated and activated
// again around selection and spread changes, sees every update hint, and
// draws its feedback over the screen buffer after each paint (never into
// it), inverting, so that drawing it twice takes it off.
#pragma once

#include <QuarnGDI/QuarnGDIForward.h>
#include <afxwin.h>

class CVectrineView;
struct CViewHit;

class CBaseMt : public CCmdTarget
{
    DECLARE_DYNAMIC(CBaseMt)
public:
    ~CBaseMt() override = default;

    virtual void Activate(CVectrineView*) {}
    virtual void Deactivate(CVectrineView*) {}
    virtual void HideFeedback(CVectrineView*) {}
    virtual void OnViewChanged(CVectrineView*) {}
    // Draws the feedback that is not inverting onto the screen context.
    virtual void DrawFeedback(CVectrineView*, QuarnGDI::CScreenRC*, int /*reason*/) {}
    // Shows or takes off the inverting feedback.
    virtual void ToggleFeedback(CVectrineView*) { m_bFeedbackShowing = !m_bFeedbackShowing; }
    bool IsFeedbackShowing() const { return m_bFeedbackShowing; }
    // Erase (true) before the view changes what it shows, draw again after.
    virtual void RedrawFeedback(CVectrineView*, bool /*erase*/) {}
    virtual void AdaptToSelection(CVectrineView*) {}
    virtual void OnDocumentUpdate(CVectrineView*, CObject* /*pSender*/, LPARAM /*hint*/, CObject* /*pHint*/) {}
    // The tool's own part under a layout point (handles and the like).
    virtual void HitTestToolPart(CVectrineView*, const CPoint& /*layout*/, CViewHit& /*hit*/) {}

protected:
    CBaseMt() = default;

    bool m_bFeedbackShowing { false };
};
