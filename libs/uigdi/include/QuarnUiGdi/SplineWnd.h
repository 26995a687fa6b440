// CSplineWnd: the editor of one curve through knots, input across and output
// up over the unit square, drawn as the smooth curve Kernel::CSpline makes
// through them. The first and last knots stay where they are; a press on
// another knot takes it and the drag moves it (never past its neighbours,
// kept inside the square), a press anywhere else adds a knot there and takes
// it, and Delete removes the chosen knot, as does letting a knot go more
// than 20 pixels above or below the box. A straight curve is drawn as the
// diagonal; a knot added to it makes it a curve. It takes the place of a
// placeholder static of a dialog; each change made with the mouse or the
// keyboard is told to the parent as WM_COMMAND with the control's id and
// code 0.
#pragma once

#include <afxwin.h>

#include <Q2DDblPoint.h>

#include <vector>

namespace QuarnUiGdi {

class CSplineWnd : public CWnd
{
    DECLARE_DYNAMIC(CSplineWnd)
public:
    // How far a knot is dragged off the box to be removed.
    static constexpr int kTearOff = 20;

    BOOL CreateInPlaceOf(CWnd* pDialog, UINT id);

    // index -1: the only curve. Knots are put in x order and kept inside the
    // unit square; fewer than two become the diagonal's ends. Setting tells nobody.
    void SetSpline(int index, const std::vector<Q2DDblPoint>& knots, bool straight);
    void GetSpline(int index, std::vector<Q2DDblPoint>& knots) const;
    bool IsStraight() const { return m_straight; }
    int GetSelectedKnot() const { return m_selected; }

    // The unit square's point at a client pixel and back (the box inset by the knots' radius).
    Q2DDblPoint FromClient(CPoint point) const;
    CPoint ToClient(const Q2DDblPoint& point) const;
    // The knot drawn at a client pixel, or -1.
    int KnotAt(CPoint point) const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

private:
    CRect Box() const;
    void MoveKnot(CPoint point);
    bool IsTornOff(CPoint point) const;
    void DeleteSelected();
    void Changed();

    std::vector<Q2DDblPoint> m_knots { { 0, 0 }, { 1, 1 } };
    bool m_straight { true };
    int m_selected { -1 };
    bool m_dragging { false };
};

} // namespace QuarnUiGdi
