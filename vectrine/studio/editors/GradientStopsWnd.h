// CGradientStopsWnd: a gradient with a marker under it for each of its keys
// (and, in the gradient editors, a bracket over it for each segment). The
// user selects, adds, moves, recolours and deletes keys, and tears a key off
// by dragging it well above or below the markers. Every change goes through
// the key model, whose notifications repaint the control.
#pragma once

#include "studio/editors/GradientNotificationReceiver.h"

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

class GradientKeyModel;

class CGradientStopsWnd : public CWnd, public GradientNotificationReceiver
{
public:
    // Joins the model's receivers at once.
    CGradientStopsWnd(GradientKeyModel& model, bool showSegments);
    ~CGradientStopsWnd() override;

    // Takes the place, rectangle and id of a placeholder control of the dialog.
    BOOL CreateInPlaceOf(CWnd* pDialog, UINT id);
    // Levels drawn over a checkerboard, markers in the inverse of their grey.
    void SetTransparencyMode(bool on);

    void OnGradientNotification(int code, int senderId) override;

    // Where things lie in the client area (for the editors and tests).
    CRect GetGradientRect() const;
    CRect GetMarkerStrip() const;
    CRect GetMarkerRect(int key) const;
    int PositionToX(int position) const;
    int XToPosition(int x) const;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

private:
    CRect GetSegmentStrip() const;
    CRect GetBracketRect(int segment) const;
    int MarkerAt(CPoint point) const;
    int SegmentAt(CPoint point) const;
    void DragTo(CPoint point);
    void InvalidateSelection();
    void Draw(CDC& dc, const CRect& update);
    void DrawMarker(CDC& dc, int key);
    void DrawBracket(CDC& dc, int segment);

    GradientKeyModel& m_model;
    const bool m_showSegments;
    bool m_dragging { false };
    bool m_canTearOff { false };
    bool m_tornOff { false };
    bool m_transparencyMode { false };
    CPoint m_lastPoint { -1, -1 };
    std::unique_ptr<QuarnGDI::CColour> m_pTornColour;
};
