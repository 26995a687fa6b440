// QUITwoPartDynamicFlyoutButton: a toolbar button window in two parts, its
// face and a narrow drop-down arrow on the right. The arrow pressed drops the
// button's flyout (OnDropDown); the face pressed sends the button's command
// unless the derived button does otherwise (OnFacePressed). What the face
// shows is the derived button's (DrawFace): it changes with the last choice.
// A flyout drops only when the toolbar agrees (one flyout of a bar at a
// time, none from a hidden bar); what was chosen there goes to the toolbar's
// owner as a notification (WM_NOTIFY from the button's command).
#pragma once

#include <QUI/ToolBarButtonWnd.h>

#include <afxwin.h>

class QUITwoPartDynamicFlyoutButton : public CWnd, public QUIToolBarButtonWnd
{
    DECLARE_DYNAMIC(QUITwoPartDynamicFlyoutButton)
public:
    static constexpr int kArrowWidth = 11;

    QUITwoPartDynamicFlyoutButton() = default;

    // The button on the toolbar (its parent) with the command as its id.
    BOOL Create(DWORD style, const RECT& rect, CWnd* pToolBar, UINT commandId);
    BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect) override;

    CRect GetFaceRect() const;
    CRect GetArrowRect() const;

protected:
    // Asks the toolbar whether the flyout may drop now; true holds the bar's
    // one open flyout until EndDropDown. False without a toolbar.
    bool BeginDropDown();
    void EndDropDown();
    // WM_NOTIFY with the code from the button's command to the toolbar's
    // owner (its parent when it has none), through its command routing.
    LRESULT NotifyOwner(UINT code);

    virtual void DrawFace(CDC& dc, const CRect& face);
    virtual void OnDropDown() {}
    virtual void OnFacePressed() { SendCommand(); }

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
