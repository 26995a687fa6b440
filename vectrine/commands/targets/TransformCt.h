// CTransformCt: the Arrange menu's flips, rotations, aligns, Size Objects and
// the position lock. Flips, rotations and aligns go to the document as
// transform commands; size and lock edit the objects inside a command group
// and record undo events.
#pragma once

#include "commands/targets/BaseCt.h"

class CTransformCt : public CBaseCt
{
    DECLARE_DYNAMIC(CTransformCt)
public:
    CTransformCt();

    // The fixed rotation of a Rotate submenu command, hundredths of a degree.
    static int FixedRotation(UINT id);

protected:
    afx_msg void OnFlipHorizontal();
    afx_msg void OnFlipVertical();
    afx_msg void OnRotateFixed(UINT id);
    afx_msg void OnRotateCustom();
    afx_msg void OnAlignObjects();
    afx_msg void OnAlign(UINT id);
    afx_msg void OnSizeObjects();
    afx_msg void OnLockToggle();
    afx_msg void OnLock();
    afx_msg void OnUnlock();
    afx_msg void OnUpdateRuleA(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRuleB(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRuleC(CCmdUI* pCmdUI);
    afx_msg void OnUpdateLockToggle(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // At least count objects selected and none of them locked.
    bool Unlocked(int count) const;
};
