// CDistanceDimensionLineMt: draws dimension lines, vertical, horizontal,
// slanted or angular. A linear one takes a drag between the measured points
// and a click that places its text; an angular one a drag along its first
// arm, a click for the third point and one for the text. Ends snap to
// connection points and stay glued to the measured objects. While the tool
// is current it edits the nodes of a selected dimension line as the
// connector node tool does, and its Align, Units and Precision boxes set the
// selected line's dimension style or, with none selected, the document's
// default one.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "tools/effects/ConnectorNodeMt.h"

#include <Kernel/Ptr.h>

class CComboBox;
class CDimensionLineDo;
class CDsBase;

class CDistanceDimensionLineMt : public CConnectorNodeMt
{
    DECLARE_DYNCREATE(CDistanceDimensionLineMt)
    DECLARE_MESSAGE_MAP()
public:
    enum { HitFirstArm = 21, HitThirdPoint = 22, HitText = 23, HitPlaced = 24 };

    CDistanceDimensionLineMt();
    ~CDistanceDimensionLineMt() override;

    // It lives in the ordinary tool list, not among the node tools.
    bool IsNodeTool() const override { return false; }
    bool CanEdit(CSelection&) override { return false; }
    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void Activate(CVectrineView* pView) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragClick(UINT flags) override;
    bool IsClickDrag() const override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    bool HidesFeedbackOnMove() const override;
    void FillContextToolbarIds() override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    int GetKind() const { return m_nKind; }
    // Drops the prepared line, so that the next one takes the new router.
    void SetKind(int kind);
    CDimensionLineDo* GetPrepared() const { return m_line.Get(); }

    // The dimension-style boxes of the context toolbar: filling one (empty
    // or built for another kind) and showing the style's value, and the
    // change of its choice. A change returns -1 when nothing is chosen.
    void UpdateStyleBox(UINT id, CComboBox& box, CCmdUI* pCmdUI);
    int OnStyleBoxChanged(UINT id, CComboBox& box);

private:
    bool IsOwnCode() const { return m_nHitCode >= HitFirstArm && m_nHitCode <= HitPlaced; }
    void Prepare();
    // End n of the prepared line at a layout point, glued to a connection
    // point there when there is one.
    void SetDimensionEnd(int end, const CPoint& layout);
    void PlaceText(const CPoint& layout);
    CString DescribeEnd(int end) const;
    // The style the boxes show: the single selected line's, else the default.
    const CDsBase& ShownStyle() const;
    CComboBox* FindStyleBox(UINT id) const;
    void OnUpdateStyleBox(CCmdUI* pCmdUI);
    void OnAlignChanged();
    void OnUnitsChanged();
    void OnPrecisionChanged();

    Kernel::CPtr<CDimensionLineDo> m_line;
    int m_nKind { 5 };
    bool m_bPositioning { false };
    // The kind the Units box was filled for.
    int m_nUnitsKind { -1 };
};
