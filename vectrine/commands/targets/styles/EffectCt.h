// CEffectCt: the command target of curve conversion and the per-object
// effects: Convert to Curves, Clean Curves and Join Curves, the commands of
// text on a path, and switching instant 3-D effects off. It is made for
// every view in its place of the registration order.
#pragma once

#include "commands/targets/BaseCt.h"

class CCurveTextDo;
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
    afx_msg void OnUpdateHideCurve(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
