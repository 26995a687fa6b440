// CDistanceDimensionLineMt: draws dimension lines, vertical, horizontal,
// slanted or angular. A linear one takes a drag between the measured points
// and a click that places its text; an angular one a drag along its first
// arm, a click for the third point and one for the text. Ends snap to
// connection points and stay glued to the measured objects.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "tools/BaseMt.h"

#include <Kernel/Ptr.h>

class CDimensionLineDo;

class CDistanceDimensionLineMt : public CBaseMt
{
    DECLARE_DYNCREATE(CDistanceDimensionLineMt)
public:
    enum { HitFirstArm = 21, HitThirdPoint = 22, HitText = 23, HitPlaced = 24 };

    CDistanceDimensionLineMt();
    ~CDistanceDimensionLineMt() override;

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

private:
    bool IsOwnCode() const { return m_nHitCode >= HitFirstArm && m_nHitCode <= HitPlaced; }
    void Prepare();
    // End n of the prepared line at a layout point, glued to a connection
    // point there when there is one.
    void SetDimensionEnd(int end, const CPoint& layout);
    void PlaceText(const CPoint& layout);
    CString DescribeEnd(int end) const;

    Kernel::CPtr<CDimensionLineDo> m_line;
    int m_nKind { 5 };
    int m_nSpread { 0 };
};
