/*
 * Keeps one global pointer to the combo box on whose behalf a command is running. Dispatching a
 * command or tracking a menu sets it for the length of the call and then puts the former value
 * back, so nested calls unwind correctly. Handlers read it directly or through the lookup for
 * update requests.
 */
#include "dialogs/controls/ToolbarComboCommands.h"

#include "model/stdobj/CommandFunctions.h"

#include <QUI/ToolBarButtonWnd.h>

namespace {

CComboBox* g_pCurrentCombo = nullptr;

}  // namespace

CComboBox* GetCurrentToolbarCombo() { return g_pCurrentCombo; }

CComboBox* GetCommandCombo(CCmdUI* pCmdUI)
{
    CWnd* window = pCmdUI && pCmdUI->m_pOther ? pCmdUI->m_pOther : g_pCurrentCombo;
    if (!window || !window->GetSafeHwnd())
        return nullptr;
    // The permanent object of the window, never a temporary wrapper.
    auto* pCombo = dynamic_cast<CComboBox*>(CWnd::FromHandlePermanent(window->GetSafeHwnd()));
    // A plain combo box without the toolbar button base gives null, as does a failed cast above.
    return GetComboButton(pCombo) != nullptr ? pCombo : nullptr;
}

QUIToolBarButtonWnd* GetComboButton(CComboBox* pCombo) { return dynamic_cast<QUIToolBarButtonWnd*>(pCombo); }

BOOL DispatchComboCommand(CCmdTarget* pTarget, UINT commandId, CComboBox* pCombo)
{
    if (!pTarget)
        pTarget = AfxGetMainWnd();
    if (!pTarget)
        return FALSE;
    CComboBox* previous = g_pCurrentCombo;
    g_pCurrentCombo = pCombo;
    BOOL handled = FALSE;
    if (auto* window = dynamic_cast<CWnd*>(pTarget); window && window->GetSafeHwnd())
    {
        // SendMessage returns after the handler has run, so the handler still finds the combo. The
        // result is TRUE whether or not a handler took the command.
        window->SendMessage(WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
        handled = TRUE;
    }
    else
        handled = pTarget->OnCmdMsg(commandId, CN_COMMAND, nullptr, nullptr);
    g_pCurrentCombo = previous;
    return handled;
}

BOOL TrackComboMenu(CWnd* pOwner, CMenu* pMenu, int x, int y, CComboBox* pCombo)
{
    if (!pMenu)
        return FALSE;
    CComboBox* previous = g_pCurrentCombo;
    g_pCurrentCombo = pCombo;
    const bool chosen = TrackPopup(pOwner, pMenu->GetSafeHmenu(), x, y, nullptr);
    g_pCurrentCombo = previous;
    return chosen ? TRUE : FALSE;
}
