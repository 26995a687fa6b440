// CGroupCt: builds and dissolves compound objects. Group puts the selected
// objects' copies into a new group in the back-most one's place; Ungroup
// puts a group's children back in its place. Both edit the document inside
// one command group and record undo events. The same target applies and
// removes envelopes and perspectives, puts text on curves and blends two
// objects (GroupCtShapes.cpp), and keeps the user's own envelope with the
// preferences under "Object Defaults".
#pragma once

#include "commands/targets/BaseCt.h"
#include "model/settings/Configurable.h"

class CDoContainer;
class CBaseDo;

class CGroupCt : public CBaseCt, public CConfigurable
{
    DECLARE_DYNAMIC(CGroupCt)
public:
    CGroupCt();
    ~CGroupCt() override;

    // The user's own envelope (entry 1 of the default envelope styles).
    CString GetKeyName() const override;
    void SaveTo(LPCTSTR key) override;
    void LoadFrom(LPCTSTR key) override;

    // What the selection is: 0 empty, 1 one ordinary object, 2 one group,
    // 3 and 4 one envelope (4 holding one object), 5 several not all closed
    // curves, 6 one text on a curve, 7 an artistic text and a curve, 8 one
    // curve of several sub-curves, 9 several closed curves, 10 one porthole,
    // 11 one 3-D perspective object, 12 one roughened object, 13 one border.
    int Classify() const;

    // The crop or clip command used last (1989 to 1992), for the process.
    static UINT GetLastCropCommand();
    static void SetLastCropCommand(UINT id);

protected:
    afx_msg void OnGroupToggle();
    afx_msg void OnGroup();
    afx_msg void OnUngroup();
    afx_msg void OnBreakApart();
    afx_msg void OnUpdateBreakApart(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGroupToggle(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGroup(CCmdUI* pCmdUI);
    afx_msg void OnUpdateUngroup(CCmdUI* pCmdUI);
    afx_msg void OnCombineToggle();
    afx_msg void OnUpdateCombineToggle(CCmdUI* pCmdUI);
    afx_msg void OnCombine();
    afx_msg void OnUpdateCombine(CCmdUI* pCmdUI);
    afx_msg void OnJoin(UINT id);
    afx_msg void OnUpdateJoin(CCmdUI* pCmdUI);
    afx_msg void OnCropToggle();
    afx_msg void OnUpdateCropToggle(CCmdUI* pCmdUI);
    afx_msg void OnCropLast();
    afx_msg void OnUpdateCrop(CCmdUI* pCmdUI);
    afx_msg void OnCrop(UINT id);
    afx_msg void OnUpdateCropKind(CCmdUI* pCmdUI);
    afx_msg void OnUncrop();
    afx_msg void OnUpdateUncrop(CCmdUI* pCmdUI);
    afx_msg void OnUnroughen();
    afx_msg void OnUpdateUnroughen(CCmdUI* pCmdUI);

    // Envelopes, perspective, curve text and blends (GroupCtShapes.cpp).
    afx_msg void OnApplyEnvelope();
    afx_msg void OnUpdateApplyEnvelope(CCmdUI* pCmdUI);
    afx_msg void OnRemoveEnvelope();
    afx_msg void OnUpdateRemoveEnvelope(CCmdUI* pCmdUI);
    afx_msg void OnEnvelopePreset(UINT id);
    // Entry n of the envelope flyout is the envelope item 1440 + n.
    afx_msg void OnEnvelopeFlyout(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnUpdateEnvelopeTool(CCmdUI* pCmdUI);
    afx_msg void OnEnvelopeMenu();
    afx_msg void OnUpdateEnvelopeMenu(CCmdUI* pCmdUI);
    afx_msg void OnRemovePerspective();
    afx_msg void OnPerspectivePreset(UINT id);
    // Entry n of the perspective flyout is the perspective item 1525 + n.
    afx_msg void OnPerspectiveFlyout(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnCurveTextMenu();
    afx_msg void OnUpdateCurveTextMenu(CCmdUI* pCmdUI);
    afx_msg void OnFitTextToCurve();
    afx_msg void OnUpdateFitTextToCurve(CCmdUI* pCmdUI);
    afx_msg void OnStraightenText();
    afx_msg void OnUpdateStraightenText(CCmdUI* pCmdUI);
    afx_msg void OnCurveTextItem(UINT id);
    // An entry of the curve-text flyout: 0 straightens the text, the others put it on a preset path.
    afx_msg void OnCurveTextFlyout(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnBlend();
    afx_msg void OnUpdateBlend(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    bool NoWeb() const;
    // Sends the command that dissolves a single compound object first.
    void DissolveFirst();
    // Replaces the accepted selected objects by their copies inside the
    // container, in the back-most object's place.
    // no3d: the copies lose their 3-D effect.
    void BuildContainer(CBaseDo* pContainer, CDoContainer& children, UINT descriptionId, bool no3d);
    // Replaces the first selected object by copies of its children.
    void Dissolve(UINT descriptionId);
    // Makes one object of each sub-curve of the single selected curve.
    void SplitCurve();
    // No web object and no connector anywhere in the selection.
    bool NoWebNoConnector() const;
    // Dissolves a single selected compound object of the kind, after the
    // layer check.
    void DissolveKind(int kind, UINT descriptionId);
    // The selected text (or text on a curve) goes onto preset path p.
    void CurveTextPreset(int path);
};
