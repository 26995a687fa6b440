// CSplineWnd: the editor of one ease curve: a cubic from (0, 0) to (1, 1)
// whose two inner control points the user drags (each kept inside the unit
// square), drawn in a box with input across and output up. It takes the
// place of a placeholder static of a dialog; each change made with the mouse
// is told to the parent as WM_COMMAND with the control's id and code 0. A
// straight curve is drawn as the diagonal and has no handles to drag.
#pragma once

#include <afxwin.h>

#include <Q2DDblPoint.h>

namespace QuarnUiGdi {

class CSplineWnd : public CWnd
{
    DECLARE_DYNAMIC(CSplineWnd)
public:
    BOOL CreateInPlaceOf(CWnd* pDialog, UINT id);

    // index -1: the only curve. Setting tells nobody.
    void SetSpline(int index, const Q2DDblPoint& p1, const Q2DDblPoint& p2, bool straight);
    void GetSpline(int index, Q2DDblPoint& p1, Q2DDblPoint& p2) const;
    bool IsStraight() const { return m_straight; }

    // The unit square's point at a client pixel and back (the box inset by the handles' radius).
    Q2DDblPoint FromClient(CPoint point) const;
    CPoint ToClient(const Q2DDblPoint& point) const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CRect Box() const;
    void Changed();

    Q2DDblPoint m_p1 { 0.25, 0.25 };
    Q2DDblPoint m_p2 { 0.75, 0.75 };
    bool m_straight { true };
    int m_dragging { 0 };  // 1 or 2 while a handle is dragged
};

} // namespace QuarnUiGdi
