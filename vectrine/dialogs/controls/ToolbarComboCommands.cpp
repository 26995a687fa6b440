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
