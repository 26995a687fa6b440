// A broadcaster of commands: command targets register with it and are
// offered every command and update before the owner's own routing, the last
// registered first.
#pragma once

#include <afxwin.h>

#include <vector>

class QUIBroadcast
{
public:
    virtual ~QUIBroadcast() = default;

    // A target is registered once; removing one that is not there does nothing.
    void AddBroadcastTarget(CCmdTarget* pTarget);
    void RemoveBroadcastTarget(CCmdTarget* pTarget);
    int GetBroadcastTargetCount() const { return static_cast<int>(m_targets.size()); }

    // Offers the command to the targets, last registered first; TRUE when
    // one handled it. A target may unregister itself while it handles it.
    BOOL ReflectCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

private:
    std::vector<CCmdTarget*> m_targets;
};
