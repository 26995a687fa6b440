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
    afx_msg void OnReplicate();
    afx_msg void OnUpdateReplicate(CCmdUI* pCmdUI);
    afx_msg void OnTransformWizard();
    afx_msg void OnUpdateTransformWizard(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // At least count objects selected and none of them locked.
    bool Unlocked(int count) const;
    // Copies of the selection, each transformed once more by the step.
    void TransformCopies(double scale, int angle, int copies, int dx, int dy);
    void TransformInPlace(double scale, int angle);
    // Adds the copies to the document and the selection as one recorded
    // addition, closing the group the caller opened.
    void AddCopies(CSelection& copies, UINT descriptionId);
};
