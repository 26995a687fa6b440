#include "dialogs/controls/ToolbarComboCommands.h"

#include "dialogs/controls/ToolbarComboBox.h"

namespace {

CToolbarComboBox* g_pCurrentCombo = nullptr;

}  // namespace

CToolbarComboBox* GetCurrentToolbarCombo() { return g_pCurrentCombo; }

CToolbarComboBox* GetCommandCombo(CCmdUI* pCmdUI)
{
    CWnd* window = pCmdUI && pCmdUI->m_pOther ? pCmdUI->m_pOther : g_pCurrentCombo;
    if (!window || !window->GetSafeHwnd())
        return nullptr;
    // The permanent object of the window, never a temporary wrapper.
    return dynamic_cast<CToolbarComboBox*>(CWnd::FromHandlePermanent(window->GetSafeHwnd()));
}

BOOL DispatchComboCommand(CCmdTarget* pTarget, UINT commandId, CToolbarComboBox* pCombo)
{
    if (!pTarget)
        pTarget = AfxGetMainWnd();
    if (!pTarget)
        return FALSE;
    CToolbarComboBox* previous = g_pCurrentCombo;
    g_pCurrentCombo = pCombo;
    BOOL handled = FALSE;
    if (auto* window = dynamic_cast<CWnd*>(pTarget); window && window->GetSafeHwnd())
    {
        window->SendMessage(WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
        handled = TRUE;
    }
    else
        handled = pTarget->OnCmdMsg(commandId, CN_COMMAND, nullptr, nullptr);
    g_pCurrentCombo = previous;
    return handled;
}

BOOL TrackComboMenu(CWnd* pOwner, CMenu* pMenu, int x, int y, CToolbarComboBox* pCombo)
{
    if (!pMenu)
        return FALSE;
    CToolbarComboBox* previous = g_pCurrentCombo;
    g_pCurrentCombo = pCombo;
    // Without TPM_RETURNCMD the result only says the menu ran; its command is posted.
    const BOOL chosen = pMenu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, pOwner);
    if (chosen) {
        const DWORD start = ::GetTickCount();
        MSG msg;
        while (::GetTickCount() - start < 50) {
            if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::Sleep(0);
                continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
            if (msg.message == WM_COMMAND)
                break;
        }
    }
    g_pCurrentCombo = previous;
    return chosen;
}
