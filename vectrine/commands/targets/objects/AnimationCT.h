// CAnimationCT: the command target of the frames of an animation, where the
// layers of a spread are its frames: new and cloned frames (one undoable
// step each), deleting a frame and moving objects one frame on or back
// (the layer commands'), stepping between frames, previewing the animation,
// a frame's and the
// animation's properties, onion skinning, and
// moving the selected objects to a chosen frame.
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
    // A new empty frame, or a copy of the current one, named "Frame %d" by
    // the first free number from the frame count + 1; it becomes the last
    // frame and the current one.
    void AddFrame(bool clone);
    // Makes the frame before or after the current one current; no undo step.
    void StepFrame(int delta);

protected:
    afx_msg void OnMoveToFrame();
    afx_msg void OnUpdateMoveToFrame(CCmdUI* pCmdUI);
    afx_msg void OnNewFrame();
    afx_msg void OnCloneFrame();
    afx_msg void OnUpdateAnimationOnly(CCmdUI* pCmdUI);
    afx_msg void OnDeleteFrame();
    afx_msg void OnUpdateDeleteFrame(CCmdUI* pCmdUI);
    afx_msg void OnNextFrame();
    afx_msg void OnUpdateNextFrame(CCmdUI* pCmdUI);
    afx_msg void OnPreviousFrame();
    afx_msg void OnUpdatePreviousFrame(CCmdUI* pCmdUI);
    afx_msg void OnPreviewAnimation();
    afx_msg void OnUpdatePreviewAnimation(CCmdUI* pCmdUI);
    afx_msg void OnFrameProperties();
    afx_msg void OnAnimationProperties();
    afx_msg void OnOnionSkinning();
    afx_msg void OnUpdateOnionSkinning(CCmdUI* pCmdUI);
    afx_msg void OnMoveForward();
    afx_msg void OnUpdateMoveForward(CCmdUI* pCmdUI);
    afx_msg void OnMoveBack();
    afx_msg void OnUpdateMoveBack(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
