// CTabDragOutline: the dotted outline of a tab and its page that follows the
// pointer while a tab is dragged out of its palette. Nothing here can draw on
// the screen itself, so the outline is a small frameless window over the
// outline's box: it shows the screen as it was when the drag began, with the
// outline inverted over it, which is what an outline drawn on the screen in
// an inverting mode looks like. The window never takes the focus or the
// mouse; it goes when the drag ends.
#pragma once

#include <afxwin.h>

class CTabDragOutline : public CWnd
{
public:
    CTabDragOutline() = default;
    ~CTabDragOutline() override;

    // Takes the picture of the screen the outline is drawn over.
    void Begin();
    // Shows the closed outline of the points (screen pixels) over the screen
    // as it was at Begin.
    void Move(const POINT* pPoints, int count);
    // Erases the outline: the window goes.
    void End();
    bool IsShown() const { return GetSafeHwnd() != nullptr && IsWindowVisible(); }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    CBitmap m_screen;
    CRect m_screenRect;
    POINT m_points[16] {};
    int m_count { 0 };
};
