// CConnectorMt: draws connectors. A drag from a connection point (or an
// object's outline, or anywhere) to another makes a connector glued to the
// points under the press and the release, routed straight, at right angles
// or around objects by the tool's kind; an end on an outline away from the
// object's points adds a connection point there first.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "tools/BaseMt.h"

#include <Kernel/Ptr.h>
#include <Q2DArrayPoint.h>

#include <memory>

class CConnectorDo;
class CUndoEdit;

class CConnectorMt : public CBaseMt
{
    DECLARE_DYNCREATE(CConnectorMt)
public:
    enum Kind { Direct = 0, RightAngle = 1, Auto = 2 };
    // The crosses on connection points and the square on an outline end,
    // in pixels.
    static constexpr int kConPointMarkSize = 6;
    static constexpr int kOutlineMarkSize = 12;

    CConnectorMt();
    ~CConnectorMt() override;

    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    void OnEscape(CVectrineView* pView) override;
    void FillContextToolbarIds() override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    int GetKind() const { return m_nKind; }
    void SetKind(int kind) { m_nKind = kind; }
    CBaseDo* GetStartObject() const { return m_start.Get(); }
    int GetStartIndex() const { return m_nStartIndex; }

private:
    // The connection point (or outline point) near a spread point.
    bool FindConPoint(const CPoint& point, CBaseDoPtr& object, int& index, CPoint& at) const;
    // Gives the object an extra connection point at the point and answers
    // its index, -1 when it did not take it.
    int AddConPoint(CBaseDo* pObject, const CPoint& point);
    void Reset();
    // Takes back a connection point a press added to the start object.
    void DropAddedStartPoint();

    Kernel::CPtr<CConnectorDo> m_connector;
    CBaseDoPtr m_start;
    CBaseDoPtr m_end;
    CPoint m_startPoint { 0, 0 };
    CPoint m_endPoint { 0, 0 };
    int m_nSpread { 0 };
    int m_nStartIndex { -1 };
    int m_nEndIndex { -1 };
    int m_nKind { Direct };
    // The start object as it was before the press gave it a connection
    // point: recorded with the creation, put back when nothing is made.
    std::unique_ptr<CUndoEdit> m_pStartEdit;
    Q2DArrayPoint m_startPointsBefore;
};
