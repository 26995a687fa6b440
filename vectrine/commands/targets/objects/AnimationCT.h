// CAnimationCT: the command target of the frames of an animation, where the
// layers of a spread are its frames. It is made for every view in its place
// of the registration order; so far it moves the selected objects to a
// chosen frame, and the rest of its commands arrive with the work on that
// family.
#pragma once

#include "commands/targets/BaseCt.h"

class CAnimationCT : public CBaseCt
{
    DECLARE_DYNAMIC(CAnimationCT)
public:
    CAnimationCT() = default;

    // Moves the selected objects not on frame target onto it, as the front
    // objects there, and makes it current; nothing for a locked frame or
    // when every selected object lies on it already.
    void MoveToFrame(int target);

protected:
    afx_msg void OnMoveToFrame();
    afx_msg void OnUpdateMoveToFrame(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
