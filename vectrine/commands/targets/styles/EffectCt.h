// CEffectCt: the command target of curve conversion and the per-object
// effects: filter effects from the Format menu and the Styles pane, instant
// 3-D, and turning the selection into a picture. It is made for every view
// in its place of the registration order.
#pragma once

#include "commands/targets/BaseCt.h"

#include <functional>

class CBaseDo;

class CEffectCt : public CBaseCt
{
    DECLARE_DYNAMIC(CEffectCt)
public:
    CEffectCt() = default;

    // Whether the selection may take an effect: every selected object passes
    // the test (true), some do (the others leave the selection; true), or
    // none do (the message, unless nothing is selected; false).
    bool ConfirmSelection(const std::function<bool(const CBaseDo&)>& test, UINT messageId);

protected:
    // Every selected object's instant 3-D effect switched off, as one step.
    afx_msg void OnRemove3dEffects();
    afx_msg void OnUpdateSelectionNotEmpty(CCmdUI* pCmdUI);
    afx_msg void OnFilterEffects();
    afx_msg void OnInstant3d();
    afx_msg void OnConvertToBitmap();

    // Studio notifications of the Styles pane.
    afx_msg void OnApplyFilterEffects(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnEffectDragFeedback(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnEffectDrop(NMHDR* pHeader, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
