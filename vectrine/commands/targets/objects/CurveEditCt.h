// CCurveEditCt: the node commands of the curve context toolbar: Delete Node,
// Close Curve, Break Curve, Straighten Line and the four corner kinds. They
// act on the nodes the node tool selected, on every object that offers its
// curves for editing; each is one undoable step.
#pragma once

#include "commands/targets/BaseCt.h"

class CCurveEditCt : public CBaseCt
{
    DECLARE_DYNAMIC(CCurveEditCt)
public:
    CCurveEditCt() = default;

    // 0 when no selected node has the corner kind (0 a straight segment
    // after it), 1 when all have it, 2 when some do.
    int GetTypeState(int kind) const;

protected:
    afx_msg void OnDeleteNode();
    afx_msg void OnUpdateDeleteNode(CCmdUI* pCmdUI);
    afx_msg void OnCloseCurve();
    afx_msg void OnUpdateCloseCurve(CCmdUI* pCmdUI);
    afx_msg void OnBreakCurve();
    afx_msg void OnUpdateBreakCurve(CCmdUI* pCmdUI);
    afx_msg void OnSetType(UINT id);
    afx_msg void OnUpdateSetType(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSmoothness(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void SetType(int kind);
};
