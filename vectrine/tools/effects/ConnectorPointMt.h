// CConnectorPointMt: edits the extra connection points of the one selected
// object. A click adds a point (Ctrl: onto the outline), a drag moves the
// selected points, a marquee selects them, Shift toggles, and Delete removes
// the selected points no connector uses, renumbering the connectors glued
// above them. The object's built-in points are shown but stay.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "tools/BaseMt.h"

#include <Q2DArrayPoint.h>

#include <vector>

class CConnectorPointMt : public CBaseMt
{
    DECLARE_DYNCREATE(CConnectorPointMt)
public:
    enum { HitExtraPoint = 14, HitBuiltIn = 15, HitTarget = 16, HitMovePoints = 17, HitMarqueePoints = 18, HitAddPoint = 19 };
    // Ctrl puts a point onto an outline nearer than this.
    static constexpr double kOutlineSnap = 50000.0;

    CConnectorPointMt() = default;
    ~CConnectorPointMt() override = default;

    void Activate(CVectrineView*) override { m_selected.clear(); }
    void Deactivate(CVectrineView*) override { m_selected.clear(); }
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    void FillContextToolbarIds() override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    const std::vector<int>& GetSelectedPoints() const { return m_selected; }
    void SetSelectedPoints(std::vector<int> selected) { m_selected = std::move(selected); }
    int GetBuiltInCount() const { return m_nBuiltIn; }
    // Removes the selected points that no connector uses, one undo step.
    void DeleteSelectedPoints();
    // The point moved onto the object's outline when one lies nearer than
    // the snapping distance.
    static CPoint SnapToOutline(const CBaseDo& object, const CPoint& point);

private:
    CBaseDo* Edited() const;
    void Refill();
    int HitPoint(const CPoint& layout);

    Q2DArrayPoint m_points;
    int m_nBuiltIn { 0 };
    int m_nSpread { -1 };
    std::vector<int> m_selected;
    int m_nHot { -1 };
    CBaseDoPtr m_target;
};
