// A small preview window that can act as a check box or as one radio button
// of a group: it draws a selection frame when checked, takes the focus,
// answers the button messages and tells its parent of clicks. The kinds
// draw their contents inside the edge and the frame.
#pragma once

#include <afxwin.h>

class CCheckPane : public CWnd
{
    DECLARE_DYNCREATE(CCheckPane)
public:
    CCheckPane() = default;

    BOOL Create(CWnd* pParent, const RECT& rect, UINT id);
    // The pane in place of a dialog's (hidden) placeholder control.
    BOOL ReplaceControl(CWnd* pDialog, UINT id);

    virtual void SetCheck(int checked);
    virtual void SetSelectable(int selectable);
    virtual void SetRadio(int radio);
    virtual void RedrawFrame();
    virtual void DrawAll(CDC* pDC);
    virtual CRect DrawEdge(CDC* pDC, CRect rect);
    virtual CRect DrawSelection(CDC* pDC, CRect rect);
    virtual void DrawContents(CDC* pDC, CRect rect);
    virtual void NotifyParent(int code);

    void SetDoubleBuffer(int doubleBuffer) { m_bDoubleBuffer = doubleBuffer; }
    int IsChecked() const { return m_bChecked; }
    int IsSelectable() const { return m_bSelectable; }
    int IsRadio() const { return m_bRadio; }

    // A w x h source fitted into the target keeping its proportions,
    // centred (an odd pixel left over goes right or down).
    static CRect FitRect(int w, int h, const CRect& target);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg LRESULT OnBmSetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBmGetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBmGetState(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The next (or previous) enabled radio button of the group, wrapping
    // within it; may come back to this pane.
    HWND WalkGroup(bool forward) const;
    void UncheckOthers();

    int m_bSelectable { 0 };
    int m_bRadio { 0 };
    int m_bChecked { 0 };
    int m_bDoubleBuffer { 0 };
};
