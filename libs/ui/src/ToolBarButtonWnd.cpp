/*
 * Turns a control's notification into a plain WM_COMMAND with the button's command id for the
 * toolbar's owner or parent, keeping the notification code in m_lastCode, which is set before
 * sending.
 */
#include "QUI/ToolBarButtonWnd.h"

void QUIToolBarButtonWnd::Notify(UINT code)
{
    m_lastCode = code;
    SendCommand();
}

void QUIToolBarButtonWnd::SendCommand()
{
    if (CWnd* target = GetCommandTarget())
        target->SendMessage(WM_COMMAND, MAKEWPARAM(m_commandId, 0), 0);
}

CWnd* QUIToolBarButtonWnd::GetCommandTarget() const
{
    if (!m_pToolBar || !m_pToolBar->GetSafeHwnd())
        return nullptr;
    if (CWnd* owner = m_pToolBar->GetOwner())
        return owner;
    return m_pToolBar->GetParent();
}

BOOL QUIToolBarButtonWnd::CreateWnd(CWnd*, const QUIButtonDefinition&, const RECT&)
{
    return FALSE;
}
