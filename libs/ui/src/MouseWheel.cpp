#include <QUI/MouseWheel.h>

QUIMouseWheel& QUIMouseWheel::Instance()
{
    static QUIMouseWheel service;
    return service;
}

BOOL QUIMouseWheel::HandleWheel(UINT flags, short delta, CPoint screenPoint, CWnd* pFrom)
{
    // A window that hands the message back while it is on its way must not
    // send it round again.
    if (m_direct || m_busy || m_policy != PolicyUnderPointer)
        return FALSE;
    HWND hTarget = ::WindowFromPoint(screenPoint);
    if (!hTarget || (pFrom && hTarget == pFrom->GetSafeHwnd()))
        return FALSE;
    if (!m_alwaysScroll && !::IsWindowEnabled(hTarget))
        return FALSE;
    m_busy = true;
    ::SendMessageW(hTarget, WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(delta)),
                   MAKELPARAM(static_cast<WORD>(screenPoint.x), static_cast<WORD>(screenPoint.y)));
    m_busy = false;
    return TRUE;
}
