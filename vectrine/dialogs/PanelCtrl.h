// A flat panel behind a group of controls: a light rectangle with a grey
// border and a dark drop shadow 3 pixels right and down. It takes the place
// of a static control of a dialog and passes the commands of the controls
// placed on it on to its parent.
#pragma once

#include <afxwin.h>

class PanelCtrl : public CWnd
{
    DECLARE_DYNCREATE(PanelCtrl)
public:
    static constexpr int kShadowOffset = 3;
    static constexpr COLORREF kDefaultFill = RGB(249, 249, 247);
    static constexpr COLORREF kBorder = RGB(128, 128, 128);
    static constexpr COLORREF kShadow = RGB(2, 2, 2);

    PanelCtrl() = default;

    // Replaces the dialog's child of that id (its place, id and text) by the
    // panel; false when there is no such child.
    BOOL CreateFromStatic(UINT nID, CWnd* pDialog);
    void SetFillColour(COLORREF colour) { m_fill = colour; }
    COLORREF GetFillColour() const { return m_fill; }
    // The panel with its shadow filling the area: the panel 3 pixels short
    // of its right and bottom, the shadow the panel's rectangle moved 3
    // pixels right and down.
    void Draw(CDC* pDC, const CRect& area) const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    CRect m_client { 0, 0, 0, 0 };
    COLORREF m_fill { kDefaultFill };
};
