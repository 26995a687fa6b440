// CConnectorCt: the router kind of the selected connectors (auto, custom,
// direct, right angle) and the obstructive property of objects, which
// automatic connectors route around. Both are undoable; the menu items tick
// the kind or property the whole selection shares.
#pragma once

#include "commands/targets/BaseCt.h"

class CConnectorCt : public CBaseCt
{
    DECLARE_DYNAMIC(CConnectorCt)
public:
    CConnectorCt() = default;

    // 0 no changeable connector, 1 mixed, 2 auto, 3 custom, 4 direct,
    // 5 right angle.
    int GetRouterState() const;
    // 0 nothing can be obstructive, 1 all that can be are, 2 otherwise.
    int GetObstructiveState() const;

protected:
    afx_msg void OnRouter(UINT id);
    afx_msg void OnUpdateRouter(CCmdUI* pCmdUI);
    afx_msg void OnObstructive();
    afx_msg void OnUpdateObstructive(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    int m_nObstructiveState { 0 };
};
