/*
 * Finds the window for a control's commands and the window that gets the focus afterwards, both by
 * host kind. RouteCommand and SendCommand set g_pCurrent for the length of the call, so a handler
 * can ask GetCurrentTPControl who sent it. The tooltip part looks up the palette window from the
 * control and works in that window's client coordinates.
 */
#include "studio/palettes/TPCtrl.h"

#include "studio/palettes/TabPaletteWindow.h"

#include <afxcmn.h>
#include <afxframe.h>

namespace {

CTPCtrl* g_pCurrent = nullptr;

// The current control for the life of a routing call; routing may nest.
class CurrentControl
{
public:
    // If a handler of control A makes control B send a command, the current control is B, then A
    // again, then null.
    explicit CurrentControl(CTPCtrl* pControl) : m_pPrevious(g_pCurrent) { g_pCurrent = pControl; }
    ~CurrentControl() { g_pCurrent = m_pPrevious; }

private:
    CTPCtrl* m_pPrevious;
};

// Null when the main window is no frame window or its active frame has no active view.
CWnd* ActiveViewOfMainWindow()
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!pFrame)
        return nullptr;
    CFrameWnd* pActive = pFrame->GetActiveFrame();
    return pActive ? pActive->GetActiveView() : nullptr;
}

} // namespace

CTPCtrl* GetCurrentTPControl() { return g_pCurrent; }

CWnd* GetCmdUIControl(CCmdUI* pCmdUI)
{
    if (!pCmdUI || !pCmdUI->m_pOther || !pCmdUI->m_pOther->GetSafeHwnd())
        return nullptr;
    // The permanent lookup finds windows already attached to a C++ object and creates no temporary
    // wrapper.
    return CWnd::FromHandlePermanent(pCmdUI->m_pOther->GetSafeHwnd());
}

CFont* GetComboFont()
{
    // A stock font needs no deletion by the caller.
    return CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

CWnd* CTPCtrl::CommandWindow(CWnd* pCommandWnd) const
{
    if (pCommandWnd)
        return pCommandWnd;
    // Kind 5 sends to the parent just as kind 3 does; without a control both fall back to the main
    // window.
    if ((m_hostKind == 3 || m_hostKind == 5) && m_pControl)
        return m_pControl->GetParent();
    return AfxGetMainWnd();
}

BOOL CTPCtrl::RouteCommand(CWnd* pCommandWnd, UINT id, int code)
{
    CWnd* pTarget = CommandWindow(pCommandWnd);
    if (!pTarget)
        return FALSE;
    CurrentControl current(this);
    // Calls the target's command routing directly, without a window message; the result says
    // whether a handler took the command.
    return pTarget->OnCmdMsg(id, code, nullptr, nullptr);
}

LRESULT CTPCtrl::SendCommand(CWnd* pCommandWnd, UINT id, int code)
{
    CWnd* pTarget = CommandWindow(pCommandWnd);
    if (!pTarget || !pTarget->GetSafeHwnd())
        return 0;
    CurrentControl current(this);
    // SendMessage returns after the handler has run, so the current control stays set throughout.
    // The control's handle goes along in lParam as for a standard control.
    return pTarget->SendMessage(WM_COMMAND, MAKEWPARAM(id, code),
                                reinterpret_cast<LPARAM>(m_pControl ? m_pControl->GetSafeHwnd() : nullptr));
}

CWnd* CTPCtrl::GetFocusReturnWindow() const
{
    // The palette kinds give the focus back to the active view of the frame
    // that holds the control.
    if (m_pControl && m_pControl->GetSafeHwnd())
        if (CFrameWnd* pFrame = m_pControl->GetParentFrame())
            if (CView* pView = pFrame->GetActiveFrame()->GetActiveView())
                return pView;
    return ActiveViewOfMainWindow();
}

void CTPCtrl::ReturnFocus()
{
    // Kinds 0 and 3 go straight to the main window's view; the others first try the frame that
    // holds the control.
    CWnd* pWnd = (m_hostKind == 0 || m_hostKind == 3) ? ActiveViewOfMainWindow() : GetFocusReturnWindow();
    if (pWnd && pWnd->GetSafeHwnd())
        pWnd->SetFocus();
}

void CTPCtrl::AddPaletteTool(const CRect& screen, const CString& text)
{
    if (!RegistersTooltips() || !m_pControl || !m_pControl->GetSafeHwnd())
        return;
    CTabPaletteWindow* pPalette = CTabPaletteWindow::FromControl(m_pControl);
    if (!pPalette || !pPalette->GetToolTips().GetSafeHwnd())
        return;
    // The tool needs client coordinates: with the palette's client origin at screen (100, 200), a
    // left edge of 130 becomes 30.
    CRect rect = screen;
    pPalette->ScreenToClient(&rect);
    pPalette->GetToolTips().AddTool(pPalette, text, rect, UINT_PTR(m_pControl->GetDlgCtrlID()));
}

void CTPCtrl::RelayToPaletteTips(const MSG* pMsg)
{
    // The range takes in mouse moves and the left, right and middle buttons, but not the wheel.
    if (!RegistersTooltips() || !pMsg || pMsg->message < WM_MOUSEMOVE || pMsg->message > WM_MBUTTONDBLCLK
        || !m_pControl)
        return;
    CTabPaletteWindow* pPalette = CTabPaletteWindow::FromControl(m_pControl);
    if (!pPalette || !pPalette->GetToolTips().GetSafeHwnd())
        return;
    MSG relayed = *pMsg;
    // The coordinates are read as signed, since they can be negative during mouse capture. They
    // belong to pMsg->hwnd, which may be a child of the control, such as a combo box's edit field.
    POINT point { GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam) };
    ::MapWindowPoints(pMsg->hwnd, pPalette->GetSafeHwnd(), &point, 1);
    relayed.hwnd = pPalette->GetSafeHwnd();
    relayed.lParam = MAKELPARAM(point.x, point.y);
    pPalette->GetToolTips().RelayEvent(&relayed);
}

CString CTPCtrl::IdTipText() const
{
    CString text;
    if (m_pControl && m_pControl->GetSafeHwnd())
        text.LoadString(UINT(m_pControl->GetDlgCtrlID()));
    // "Size\nFont size" gives "Font size"; a missing string or window gives empty text.
    const int newline = text.Find(L'\n');
    return newline < 0 ? text : text.Mid(newline + 1);
}
