// CObjectAnchorCtrl: the Transform pane's choice of anchor: a picture of the
// selection's box as a 3 x 3 grid of handles that turns with the selection.
// Anchors: 0 top middle, 1 bottom middle, 2 middle left, 3 middle right,
// 4 top left, 5 top right, 6 bottom left, 7 bottom right, 8 the centre. A
// click on a handle chooses it and tells the parent (WM_COMMAND, code 0).
#pragma once

#include <afxwin.h>

#include <array>

class CObjectAnchorCtrl : public CWnd
{
    DECLARE_DYNAMIC(CObjectAnchorCtrl)
public:
    CObjectAnchorCtrl();

    BOOL Create(const RECT& rect, CWnd* pParent, UINT id);
    // The selection's rotation, hundredths of a degree.
    void SetAngle(unsigned short angle);
    unsigned short GetAngle() const { return m_angle; }
    // The anchor whose (turned) handle holds the client point, or -1.
    int HitTest(CPoint point) const;
    int GetSelectedAnchor() const { return m_selected; }
    void SetSelectedAnchor(int anchor);
    int GetHoveredAnchor() const { return m_hovered; }
    // A handle's cell before turning, and its centre after.
    const CRect& GetCell(int anchor) const { return m_cells[size_t(anchor)]; }
    CPoint GetHandleCentre(int anchor) const;
    static CString GetTooltip(int anchor);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
    afx_msg void OnEnable(BOOL enable);
    DECLARE_MESSAGE_MAP()

private:
    // A point turned by the angle (or back) about the client centre.
    CPoint Turn(CPoint point, bool back) const;

    int m_selected { 4 };
    int m_hovered { -1 };
    unsigned short m_angle { 0 };
    CRect m_object;
    std::array<CRect, 9> m_cells {};
};
