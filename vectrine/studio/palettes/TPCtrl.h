// CTPCtrl: what the tab-palette controls share: their host kind, which says
// where their commands go (the main window, or the control's parent) and
// where the keyboard focus returns when the user is done, and the routing
// that lets a command handler ask which control sent the command.
#pragma once

#include <afxwin.h>

class CTPCtrl
{
public:
    // Host kinds: 0 and 3 are the program's own (commands to the main
    // window, or to the parent for 3; the focus back to the active view);
    // 1, 2, 4 and 5 belong to palette hosting.
    CTPCtrl(int hostKind, CWnd* pControl) : m_hostKind(hostKind), m_pControl(pControl) {}

    int GetHostKind() const { return m_hostKind; }
    CWnd* GetControl() const { return m_pControl; }

    // The command window for the host kind when pCommandWnd is null; this
    // control is the current one while the command runs.
    BOOL RouteCommand(CWnd* pCommandWnd, UINT id, int code);
    LRESULT SendCommand(CWnd* pCommandWnd, UINT id, int code);
    void ReturnFocus();
    CWnd* GetFocusReturnWindow() const;
    // Whether the host kind registers the control with its palette's tooltips.
    bool RegistersTooltips() const { return m_hostKind == 2 || m_hostKind == 5; }
    // For those kinds: a tool of the tooltips of the palette window the
    // control lies in, over a rectangle of the screen, under the control's id.
    void AddPaletteTool(const CRect& screen, const CString& text);
    // For those kinds: a mouse message of the control told to the palette's
    // tooltips, in the palette window's client coordinates (the message
    // itself stays as it was).
    void RelayToPaletteTips(const MSG* pMsg);
    // The text after the first line feed of the string of the control's id
    // (all of it without one).
    CString IdTipText() const;

private:
    CWnd* CommandWindow(CWnd* pCommandWnd) const;

    int m_hostKind;
    CWnd* m_pControl;
};

// The control whose command is being routed; null outside routing.
CTPCtrl* GetCurrentTPControl();
// The permanent window of an update request's control, or null.
CWnd* GetCmdUIControl(CCmdUI* pCmdUI);
// The font of every tab-palette combo box, made once.
CFont* GetComboFont();
