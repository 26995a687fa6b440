// CEffectCt: the command target of curve conversion and the per-object
// effects: Convert to Curves, Clean Curves and Join Curves, the commands of
// text on a path, filter effects from the Format menu and the Styles pane,
// instant 3-D (and switching it off), and turning the selection into a
// picture. It is made for every view in its place of the registration order.
#pragma once

#include "commands/targets/BaseCt.h"

#include <functional>

class CBaseDo;
class CCurveTextDo;
class CDoFX;
class Q2DCurve;

class CEffectCt : public CBaseCt
{
    DECLARE_DYNAMIC(CEffectCt)
public:
    CEffectCt() = default;

    // dx + dy - min(dx, dy) / 2 of the coordinate differences.
    static int ApproxDistance(const CPoint& a, const CPoint& b);
    // Appends b to a: their meeting ends become one node when they lie at
    // most joinError apart, else a straight segment joins them. The node
    // where they meet is smooth when the control points either side of it
    // lie on one line within lineError, else sharp.
    static void JoinCurve(Q2DCurve& a, const Q2DCurve& b, int joinError, int lineError);
    // Whether the selection may take an effect: every selected object passes
    // the test (true), some do (the others leave the selection; true), or
    // none do (the message, unless nothing is selected; false).
    bool ConfirmSelection(const std::function<bool(const CBaseDo&)>& test, UINT messageId);
    // The one selected object's effects holder when one of its effects is
    // on; null otherwise.
    const CDoFX* GetSingleObjectEffects();

protected:
    // The single selected text on a path, or null.
    CCurveTextDo* GetSingleCurveText() const;
    // One undo step that changes the single text on a path.
    template <class Change> void ChangeCurveText(UINT descriptionId, Change change);

    afx_msg void OnRemove3dEffects();
    afx_msg void OnConvertToCurves();
    afx_msg void OnUpdateConvertToCurves(CCmdUI* pCmdUI);
    afx_msg void OnCleanCurves();
    afx_msg void OnUpdateCleanCurves(CCmdUI* pCmdUI);
    afx_msg void OnJoinCurves();
    afx_msg void OnUpdateJoinCurves(CCmdUI* pCmdUI);
    afx_msg void OnReverseCurve();
    afx_msg void OnUpdateReverseCurve(CCmdUI* pCmdUI);
    afx_msg void OnRotateCharacters();
    afx_msg void OnUpdateRotateCharacters(CCmdUI* pCmdUI);
    afx_msg void OnHideCurve();
    afx_msg void OnRescaleCurve();
    afx_msg void OnUpdateRescaleCurve(CCmdUI* pCmdUI);
    afx_msg void OnUpdateHideCurve(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSelectionNotEmpty(CCmdUI* pCmdUI);
    afx_msg void OnFilterEffects();
    afx_msg void OnAddEffectToGallery();
    afx_msg void OnUpdateAddEffectToGallery(CCmdUI* pCmdUI);
    afx_msg void OnInstant3d();
    afx_msg void OnConvertToBitmap();

    // Studio notifications of the Styles pane.
    afx_msg void OnApplyFilterEffects(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnEffectDragFeedback(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnEffectDrop(NMHDR* pHeader, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
