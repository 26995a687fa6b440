/*
 * Offers a command message to the registered targets, the latest added first, until one handles
 * it. The list holds bare pointers, each once, so a target must be removed before it is destroyed.
 */
#include <QUI/Broadcast.h>

#include <algorithm>

void QUIBroadcast::AddBroadcastTarget(CCmdTarget* pTarget)
{
    if (pTarget && std::find(m_targets.begin(), m_targets.end(), pTarget) == m_targets.end())
        m_targets.push_back(pTarget);
}

void QUIBroadcast::RemoveBroadcastTarget(CCmdTarget* pTarget)
{
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), pTarget), m_targets.end());
}

BOOL QUIBroadcast::ReflectCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A copy: handlers may add or remove targets.
    const std::vector<CCmdTarget*> targets = m_targets;
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        // A target that an earlier handler removed may no longer exist, so it is passed over.
        if (std::find(m_targets.begin(), m_targets.end(), *it) == m_targets.end())
            continue;
        if ((*it)->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    return FALSE;
}
