/*
 * Runs the short drags that place guides, the rulers' origin and page hints, and the commands that
 * start them. A starter checks the locks, sends the Ruler Tool command and begins a drag with a
 * hit code, and that code then selects the branch in the drag methods, the feedback, the cursor
 * and the status text. The drag updates keep a point in layout units and the spread under it, and
 * the release converts that point to spread units before storing it. OnDragFinished clears the
 * gesture's pointers, puts an unplaced hint back and sends Revert, so what lasts must be stored in
 * OnDragEnd.
 */
#include "tools/ruler/RulerMt.h"

#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "model/settings/Preferences.h"
#include "model/document/VectrineDoc.h"
#include "model/document/DrawingScale.h"
#include "model/document/Guides.h"
#include "model/document/Page.h"
#include "model/document/PageHint.h"
#include "model/document/PageHints.h"
#include "model/document/Spread.h"
#include "model/units/Measure.h"
#include "model/units/UnitIndex.h"
#include "view/RulerMan.h"
#include "dialogs/TipMan.h"
#include "dialogs/document/PageHintsDlg.h"
#include "dialogs/controls/canvas/ViewSnapper.h"
#include "tools/ToolText.h"
#include "app/MainFrame.h"
#include "model/selection/Selection.h"
#include "view/snap/SnapGrid.h"
#include "view/VectrineView.h"

#include <Common/Unit.h>
#include <QuarnGDI/contexts/ScreenRC.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(CRulerMt, CBaseMt)

BEGIN_MESSAGE_MAP(CRulerMt, CBaseMt)
    ON_COMMAND(ID_RULER_NEW_HORIZONTAL_GUIDE, &CRulerMt::OnCreateHorizontalGuide)
    ON_COMMAND(ID_RULER_NEW_VERTICAL_GUIDE, &CRulerMt::OnCreateVerticalGuide)
    ON_COMMAND(ID_RULER_DRAG_ORIGIN, &CRulerMt::OnDragOrigin)
    ON_COMMAND(ID_RULER_RESTORE_ORIGIN, &CRulerMt::OnRestoreOrigin)
    ON_COMMAND(ID_CREATE_PAGE_HINT, &CRulerMt::OnCreatePageHint)
    ON_COMMAND(ID_EDIT_PAGE_HINT, &CRulerMt::OnEditPageHint)
    ON_COMMAND(ID_RULER_UNITS_MENU, &CRulerMt::OnRulerUnitsMenu)
END_MESSAGE_MAP()

namespace {

// File-wide rather than a member, because the static TakeLastTip reads it without having a tool at
// hand.
int g_lastTip = 0;
// TrackPopupMenu runs its own message loop, so the menu command could arrive again while the menu
// is up; OnRulerUnitsMenu returns at once when this is set.
bool g_unitsMenuOpen = false;

// Any tip other than the two named cases gets the guides-locked text, so a new tip needs its own
// case here.
UINT TipText(int tip)
{
    switch (tip) {
    case CRulerMt::TipRulersLocked:
        return IDS_TIP_RULERS_LOCKED;
    case CRulerMt::TipGuidesHidden:
        return IDS_TIP_GUIDES_HIDDEN;
    default:
        return IDS_TIP_GUIDES_LOCKED;
    }
}

// True for the two codes whose drags carry a guide; they share the lock checks, the feedback line
// and the status text.
bool IsGuideCode(int code) { return code == CRulerMt::HitNewGuide || code == CRulerMt::HitMoveGuide; }

} // namespace

CRulerMt::CRulerMt() = default;

CRulerMt::~CRulerMt() = default;

// Reading clears the note, so a second call without a refusal in between answers 0.
int CRulerMt::TakeLastTip() { return std::exchange(g_lastTip, 0); }

bool CRulerMt::IsUnitsMenuOpen() { return g_unitsMenuOpen; }

const std::vector<int>& CRulerMt::UnitsMenuOrder()
{
    // These are unit indexes, not unit codes: they pass through UnitIndexToUnitCode before they
    // reach QCUnit or the drawing scale. Each must be unique here, since its command id and its
    // check mark come from it.
    static const std::vector<int> order { 1, 10, 11, 3, 14, 13, 2, 0, 4, 15, 16, 18, 19, 17 };
    return order;
}

void CRulerMt::OnRulerUnitsMenu()
{
    if (m_pDoc == nullptr || g_unitsMenuOpen)
        return;
    CDrawingScale& scale = m_pDoc->GetDrawingScale();
    // Receives the scale's unit as an index, which is compared with the menu's indexes to set the
    // check mark; the ratio is needed only for the call.
    int current = 0;
    double ratio = 1.0;
    scale.GetScaleUnitAndRatio(current, ratio);
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // Command ids are the index plus one, because TrackPopupMenu with TPM_RETURNCMD answers 0 when
    // nothing is chosen and index 0 is one of the units offered.
    for (const int index : UnitsMenuOrder())
        menu.AppendMenu(MF_STRING | (index == current ? MF_CHECKED : MF_UNCHECKED), static_cast<UINT_PTR>(index + 1),
                        QCUnit::GetLongName(UnitIndexToUnitCode(index)));
    g_unitsMenuOpen = true;
    CPoint at(0, 0);
    ::GetCursorPos(&at);
    // The menu needs an owner window, so the main window stands in when the view has none.
    CWnd* pOwner = m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr ? m_pView : AfxGetMainWnd();
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu.GetSafeHmenu(), TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY,
                                                           at.x, at.y, 0, pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr,
                                                           nullptr));
    // Cleared straight after the menu closes, before the returns below; left set, it would keep
    // the menu from opening again.
    g_unitsMenuOpen = false;
    const auto& order = UnitsMenuOrder();
    // Zero means the menu was dismissed. Any other id is taken back to its index, so 11 gives
    // index 10, and must be in the offered list.
    if (chosen == 0 || std::find(order.begin(), order.end(), static_cast<int>(chosen) - 1) == order.end())
        return;
    const int code = UnitIndexToUnitCode(static_cast<int>(chosen) - 1);
    // In a scaled drawing only the world unit is replaced: the page unit and both values are
    // passed back as they were. Otherwise the one unit is set directly.
    if (scale.IsScaled())
        scale.Set(scale.GetPageUnit(), scale.GetPageValue(), code, scale.GetWorldValue());
    else
        scale.SetUnit(code);
    m_pDoc->SaveSettingsAsDefaultsIfEnabled();
    if (m_pView != nullptr)
        m_pView->UpdateRulersAndNavigator();
}

void CRulerMt::ShowTip(int tip)
{
    // Noted before the tip manager is asked, so TakeLastTip reports a refusal even when event tips
    // are switched off and nothing is shown.
    g_lastTip = tip;
    const CTipMan* pTips = GetTipMan();
    if (pTips != nullptr && !pTips->IsAllEventTipsEnabled())
        return;
    // The tip shows on the main window's status line, where it does not
    // stop the hand that is dragging.
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        if (CStatusBar* pBar = pFrame->GetStatusBar(); pBar != nullptr && pBar->GetSafeHwnd() != nullptr)
            pBar->SetPaneText(pBar->CommandToIndex(ID_SEPARATOR), LoadToolText(TipText(tip)));
}

// --- starting from the rulers ----------------------------------------------------------

void CRulerMt::StartFromRuler(int hitCode, bool vertical)
{
    // Hidden guides are tested before locked ones, so when both settings are on the tip says that
    // they are hidden. Nothing has been changed yet when a check refuses, so no Revert is needed.
    if (IsGuideCode(hitCode)) {
        if (!CPreferences::View().IsShowGuides()) {
            ShowTip(TipGuidesHidden);
            return;
        }
        if (CPreferences::View().IsLockGuides()) {
            ShowTip(TipGuidesLocked);
            return;
        }
    }
    if (hitCode == HitOrigin && CPreferences::View().IsLockRulers()) {
        ShowTip(TipRulersLocked);
        return;
    }
    if (m_pView == nullptr)
        return;
    // The direction is set before BeginDrag, since the drag methods read it to pick the guide list
    // and the axis. The source is cleared because a drag from the ruler has no old guide to
    // remove.
    m_bVertical = vertical;
    m_nSourceSpread = -1;
    m_pSourceGuides = nullptr;
    // The tool is made current before the drag begins, so that the drag belongs to it;
    // OnDragFinished sends the matching Revert.
    SendCommand(ID_TOOL_RULER);
    BeginDrag(hitCode, 0, GetCursorLayout());
}

void CRulerMt::OnCreateHorizontalGuide() { StartFromRuler(HitNewGuide, false); }

void CRulerMt::OnCreateVerticalGuide() { StartFromRuler(HitNewGuide, true); }

void CRulerMt::OnDragOrigin() { StartFromRuler(HitOrigin, false); }

bool CRulerMt::BeginGuideMove(int hitCode, UINT flags, const CPoint& layout)
{
    // A page hint goes its own way, because its drag carries a hint object and not a position on
    // one axis.
    if (hitCode == HitPageHint) {
        BeginPageHintMove(flags, layout);
        return true;
    }
    // Any code other than HitGuideVertical counts as a horizontal guide. OnDragStart finds the
    // guide again from the press point and checks its orientation against this flag.
    m_bVertical = hitCode == HitGuideVertical;
    SendCommand(ID_TOOL_RULER);
    BeginDrag(HitMoveGuide, flags, layout);
    return true;
}

void CRulerMt::OnCreatePageHint()
{
    if (m_pView == nullptr || m_pDoc == nullptr)
        return;
    // No source spread means that OnDragEnd appends the hint to the target's list instead of
    // looking for an old index.
    m_nSourceSpread = -1;
    m_nSourceHint = 0;
    m_pHint.Reset();
    CPageHintsDlg dialog(m_pView, -1, nullptr, 0);
    // The hint is taken only on OK and when the dialog made one; otherwise no drag starts.
    if (dialog.DoModal() != IDOK || dialog.GetNewHint() == nullptr) {
        SendCommand(ID_TOOL_REVERT);
        return;
    }
    // The hint belongs to no list while it is dragged: this reference keeps it alive until
    // OnDragEnd inserts it or OnDragFinished lets it go.
    m_pHint = dialog.GetNewHint();
    m_bHintPlaced = false;
    SendCommand(ID_TOOL_RULER);
    BeginDrag(HitNewPageHint, 0, GetCursorLayout());
}

void CRulerMt::OnEditPageHint()
{
    if (m_pView == nullptr || m_pDoc == nullptr)
        return;
    CPageHints* pHints = nullptr;
    int index = -1;
    const int spread = m_pView->HitTestPageHint(GetCursorLayout(), pHints, index);
    if (spread < 0 || pHints == nullptr || index < 0)
        return;
    CPageHintsDlg dialog(m_pView, spread, pHints, index);
    // The dialog can report changes even when it is not closed with OK, so either answer marks the
    // document modified.
    if (dialog.DoModal() == IDOK || dialog.IsChanged())
        m_pDoc->SetModifiedFlag(TRUE);
}

void CRulerMt::BeginPageHintMove(UINT flags, const CPoint& layout)
{
    SendCommand(ID_TOOL_RULER);
    BeginDrag(HitMovePageHint, flags, layout);
}

// --- the drags -------------------------------------------------------------------------

void CRulerMt::FindTarget()
{
    // Both are reset first, so every early return below leaves "no target". SnapGuidePoint then
    // does nothing, the feedback draws no line, and OnDragEnd adds no guide.
    m_nTargetSpread = -1;
    m_pTargetGuides = nullptr;
    if (m_pView == nullptr || m_pDoc == nullptr)
        return;
    CRect client;
    m_pView->GetClientRect(&client);
    // The window's corners may change order when mapped to layout units, so the visible rectangle
    // is rebuilt from the smaller and larger coordinates.
    const CPoint topLeft = m_pView->WindowToLayout(client.TopLeft());
    const CPoint bottomRight = m_pView->WindowToLayout(client.BottomRight());
    const CRect visible(std::min(topLeft.x, bottomRight.x), std::min(topLeft.y, bottomRight.y),
                        std::max(topLeft.x, bottomRight.x), std::max(topLeft.y, bottomRight.y));
    // Off the visible area in the guide's direction there is no target: a
    // guide dropped there is deleted.
    if (m_bVertical ? (m_guidePoint.x < visible.left || m_guidePoint.x >= visible.right)
                    : (m_guidePoint.y < visible.top || m_guidePoint.y >= visible.bottom))
        return;
    // Inside the view but off every spread there is no target list either, so a guide released
    // there is dropped as well.
    const int spread = m_pView->GetSpreadAtPoint(m_guidePoint);
    CSpread* pSpread = spread >= 0 ? m_pDoc->GetSpread(spread) : nullptr;
    if (pSpread == nullptr)
        return;
    m_nTargetSpread = spread;
    const Q2DLtGeneral toLayout = GetSpreadToLayout(spread);
    // Pages are tried before the spread: a guide over a page goes into that page's list, and the
    // first page containing the point wins.
    for (int i = 0; i < pSpread->GetPageCount(); ++i) {
        CRect page = pSpread->GetPageRect(i);
        toLayout.ApplyToMaxRect(page);
        // PtInRect needs left below right and top below bottom, which the transform need not keep.
        page.NormalizeRect();
        if (page.PtInRect(m_guidePoint)) {
            CPage* pPage = pSpread->GetPage(i);
            m_pTargetGuides = m_bVertical ? &pPage->GetVerticalGuides() : &pPage->GetHorizontalGuides();
            m_targetRect = page;
            return;
        }
    }
    // Between or beside the pages the spread's own list takes the guide, and the feedback line
    // runs the length of the spread's bounds.
    m_pTargetGuides = m_bVertical ? &pSpread->GetVerticalGuides() : &pSpread->GetHorizontalGuides();
    CRect bounds = pSpread->GetBounds();
    toLayout.ApplyToMaxRect(bounds);
    bounds.NormalizeRect();
    m_targetRect = bounds;
}

void CRulerMt::OnDragStart()
{
    if (m_pView == nullptr || m_pDoc == nullptr) {
        CBaseMt::OnDragStart();
        return;
    }
    switch (m_nHitCode) {
    case HitNewGuide:
    case HitMoveGuide: {
        // With the reference equal to the press point the offset in OnDragUpdate is zero, so a new
        // guide sits right under the pointer.
        m_reference = m_ptDragStart;
        m_nSourceSpread = -1;
        m_pSourceGuides = nullptr;
        if (m_nHitCode != HitMoveGuide)
            return;
        CGuides* pGuides = nullptr;
        int index = -1;
        const int spread = m_pView->HitTestGuide(m_ptDragStart, pGuides, index);
        const int orientation = m_bVertical ? CGuides::Vertical : CGuides::Horizontal;
        if (spread < 0 || pGuides == nullptr || index < 0 || pGuides->GetOrientation() != orientation)
            return;
        // The list and index are remembered, but the guide stays in its list until the release, so
        // a cancelled move has nothing to put back.
        m_nSourceSpread = spread;
        m_pSourceGuides = pGuides;
        m_nSourceIndex = index;
        // Only the coordinate across the guide matters, so the position fills both. It replaces
        // that axis of the reference and cancels the inexact press: with the guide at 1000 and the
        // press at 1006, a pointer at 1106 gives 1106 + (1000 - 1006) = 1100.
        CPoint exact(pGuides->GetAt(index), pGuides->GetAt(index));
        GetSpreadToLayout(spread).ApplyTo(exact);
        (m_bVertical ? m_reference.x : m_reference.y) = m_bVertical ? exact.x : exact.y;
        return;
    }
    case HitOrigin: {
        RulerMan* pRulers = m_pView->GetRulers();
        // The drag is measured from the middle of the rulers' corner, so the press may land
        // anywhere in the corner without shifting the origin.
        m_reference = pRulers != nullptr ? m_pView->WindowToLayout(pRulers->GetCornerCentre()) : m_ptDragStart;
        return;
    }
    case HitNewPageHint:
        // The marker hangs from the pointer by its middle.
        m_hintStart = m_ptDragStart - CSize(m_pView->WindowToLayoutLength(16), m_pView->WindowToLayoutLength(16));
        // The 16 pixels taken off are half the 32-pixel square that DrawFeedback draws from this
        // top-left point.
        m_hintPoint = m_hintStart;
        m_nTargetSpread = m_pView->GetSpreadAtPoint(m_hintPoint);
        return;
    case HitMovePageHint: {
        CPageHints* pHints = nullptr;
        int index = -1;
        const int spread = m_pView->HitTestPageHint(m_ptDragStart, pHints, index);
        // OnDragFinished reads this to tell a dropped hint from one that must go back.
        m_bHintPlaced = false;
        if (spread < 0 || pHints == nullptr || index < 0 || index >= pHints->GetCount()) {
            m_pHint.Reset();
            m_nSourceSpread = -1;
            return;
        }
        // The reference is taken before RemoveAt, so the hint outlives its removal from the list.
        // Spread, index and start point are kept for OnDragFinished to restore.
        m_pHint = pHints->GetAt(index);
        m_nSourceSpread = spread;
        m_nSourceHint = index;
        m_hintStart = m_pHint->GetPoint();
        GetSpreadToLayout(spread).ApplyTo(m_hintStart);
        m_hintPoint = m_hintStart;
        // Invalidated while the hint is still in the list, since the call finds it by index.
        // UpdateWindow then repaints at once, so the inverted feedback is not drawn over an area
        // still waiting to be painted.
        m_pView->InvalidatePageHint(spread, *pHints, index);
        pHints->RemoveAt(index);
        m_pView->UpdateWindow();
        return;
    }
    default:
        CBaseMt::OnDragStart();
        return;
    }
}

void CRulerMt::SnapGuidePoint()
{
    CViewSnapper* pSnapper = m_pView != nullptr ? m_pView->GetSnapper() : nullptr;
    // The snapper is asked in the target spread's coordinates, so FindTarget or GetSpreadAtPoint
    // must have set the spread first.
    if (m_nTargetSpread < 0 || pSnapper == nullptr)
        return;
    CPoint point = m_guidePoint;
    GetLayoutToSpread(m_nTargetSpread).ApplyTo(point);
    pSnapper->SnapPosition(point, m_nTargetSpread, 1);
    GetSpreadToLayout(m_nTargetSpread).ApplyTo(point);
    m_guidePoint = point;
}

void CRulerMt::OnDragUpdate(UINT flags)
{
    if (m_pView == nullptr) {
        CBaseMt::OnDragUpdate(flags);
        return;
    }
    switch (m_nHitCode) {
    case HitNewGuide:
    case HitMoveGuide:
        m_guidePoint = m_ptDragCurrent + (m_reference - m_ptDragStart);
        // The target comes from the unsnapped point and is not looked up again, so snapping cannot
        // move the guide to another list.
        FindTarget();
        SnapGuidePoint();
        return;
    case HitOrigin:
        m_guidePoint = m_ptDragCurrent + (m_reference - m_ptDragStart);
        m_nTargetSpread = m_pView->GetSpreadAtPoint(m_guidePoint);
        SnapGuidePoint();
        return;
    case HitNewPageHint:
    case HitMovePageHint:
        m_hintPoint = m_ptDragCurrent + (m_hintStart - m_ptDragStart);
        m_nTargetSpread = m_pView->GetSpreadAtPoint(m_hintPoint);
        return;
    default:
        CBaseMt::OnDragUpdate(flags);
        return;
    }
}

void CRulerMt::SetRulerOrigin(const CPoint& spreadPoint, const CSize& cornerMove)
{
    RulerMan* pRulers = m_pView != nullptr ? m_pView->GetRulers() : nullptr;
    if (pRulers == nullptr)
        return;
    // The old origin is kept because the calls below may change it; the grid is touched only when
    // the origin really differs afterwards.
    const CPoint before = pRulers->GetOrigin();
    pRulers->InvalidateRulers(spreadPoint.x, spreadPoint.y);
    pRulers->MoveCorner(cornerMove.cx, cornerMove.cy);
    if (pRulers->GetOrigin() != before) {
        // The snap grid counts from the rulers' origin.
        CSnapGrid& grid = m_pView->GetSnapGrid();
        if (grid.IsVisible())
            m_pView->InvalidateClient();
        // A hidden grid gets the new origin too, though without a repaint, so it is right when it
        // is next used.
        grid.SetOrigin(pRulers->GetOrigin().x, pRulers->GetOrigin().y);
        if (grid.IsVisible())
            m_pView->InvalidateClient();
    }
    pRulers->Layout();
}

void CRulerMt::OnDragEnd(UINT flags)
{
    if (m_pView == nullptr || m_pDoc == nullptr) {
        CBaseMt::OnDragEnd(flags);
        return;
    }
    switch (m_nHitCode) {
    case HitNewGuide:
    case HitMoveGuide:
        // The old guide goes before the new one is added. Moving guide 1 of a list of three thus
        // leaves two and adds the third at index 2, the last place, which is what InvalidateGuide
        // is given. Without a target only the removal happens, and the move is a deletion.
        if (m_nHitCode == HitMoveGuide && m_pSourceGuides != nullptr && m_nSourceIndex >= 0 &&
            m_nSourceIndex < m_pSourceGuides->GetSize()) {
            m_pView->InvalidateGuide(m_nSourceSpread, *m_pSourceGuides, m_nSourceIndex);
            m_pSourceGuides->RemoveAt(m_nSourceIndex);
            m_pDoc->SetModifiedFlag(TRUE);
        }
        if (m_pTargetGuides != nullptr) {
            CPoint point = m_guidePoint;
            GetLayoutToSpread(m_nTargetSpread).ApplyTo(point);
            // A guide is a single number in spread units: x for a vertical one, y for a horizontal
            // one.
            m_pTargetGuides->Add(m_bVertical ? point.x : point.y);
            m_pView->InvalidateGuide(m_nTargetSpread, *m_pTargetGuides, static_cast<int>(m_pTargetGuides->GetSize()) - 1);
            m_pDoc->SetModifiedFlag(TRUE);
        }
        return;
    case HitOrigin: {
        // Shift held at the release, or a release off every spread, leaves the origin as it was.
        if ((flags & MK_SHIFT) != 0 || m_nTargetSpread < 0)
            return;
        CPoint point = m_guidePoint;
        GetLayoutToSpread(m_nTargetSpread).ApplyTo(point);
        RulerMan* pRulers = m_pView->GetRulers();
        // The same place is needed twice: in spread units as the new origin, and in window units
        // as the distance from the corner's centre.
        const CPoint window = m_pView->LayoutToWindow(m_guidePoint);
        const CSize move = pRulers != nullptr ? window - pRulers->GetCornerCentre() : CSize(0, 0);
        SetRulerOrigin(point, move);
        return;
    }
    case HitNewPageHint:
    case HitMovePageHint: {
        // Off every spread m_bHintPlaced stays false: OnDragFinished then returns a moved hint to
        // its place, and a new one is discarded.
        if (!m_pHint || m_nTargetSpread < 0)
            return;
        CSpread* pSpread = m_pDoc->GetSpread(m_nTargetSpread);
        if (pSpread == nullptr)
            return;
        CPoint point = m_hintPoint;
        GetLayoutToSpread(m_nTargetSpread).ApplyTo(point);
        m_pHint->SetPoint(point.x, point.y);
        auto& hints = pSpread->GetPageHints().GetHints();
        // Back at its own place in its own spread's list.
        const size_t at = m_nTargetSpread == m_nSourceSpread ? std::min<size_t>(m_nSourceHint, hints.size()) : hints.size();
        // The list has been short of the moved hint since the drag began. Hint 1 of three dropped
        // in its own spread goes in at min(1, 2) = 1; in another spread with four hints it goes in
        // at 4.
        hints.insert(hints.begin() + static_cast<long>(at), m_pHint);
        m_pView->InvalidatePageHint(m_nTargetSpread, pSpread->GetPageHints(), static_cast<int>(at));
        m_pDoc->SetModifiedFlag(TRUE);
        m_bHintPlaced = true;
        return;
    }
    default:
        CBaseMt::OnDragEnd(flags);
        return;
    }
}

bool CRulerMt::OnDragFinished()
{
    // Copied up front because the choice to revert is made after the base class has finished the
    // drag.
    const int code = m_nHitCode;
    if (code == HitMovePageHint && m_pHint && !m_bHintPlaced && m_nSourceSpread >= 0 && m_pDoc != nullptr) {
        // Cancelled: the hint goes back where it was, at its old index.
        if (CSpread* pSpread = m_pDoc->GetSpread(m_nSourceSpread)) {
            // The start point was kept in layout units, so it is taken back to spread units, which
            // the hint stores.
            CPoint point = m_hintStart;
            GetLayoutToSpread(m_nSourceSpread).ApplyTo(point);
            m_pHint->SetPoint(point.x, point.y);
            auto& hints = pSpread->GetPageHints().GetHints();
            const size_t at = std::min<size_t>(m_nSourceHint, hints.size());
            hints.insert(hints.begin() + static_cast<long>(at), m_pHint);
            if (m_pView != nullptr)
                m_pView->InvalidatePageHint(m_nSourceSpread, pSpread->GetPageHints(), static_cast<int>(at));
        }
    }
    if (code == HitMovePageHint || code == HitNewPageHint) {
        m_pHint.Reset();
        m_nSourceSpread = -1;
        m_nSourceHint = -1;
    }
    // These point into lists owned by pages and spreads, so they are not kept beyond the drag.
    m_pTargetGuides = nullptr;
    m_pSourceGuides = nullptr;
    const bool result = CBaseMt::OnDragFinished();
    // Revert comes after the base class has ended the drag, and only for this tool's own codes, 14
    // to 19.
    if (code >= HitNewGuide && code <= HitMovePageHint)
        SendCommand(ID_TOOL_REVERT);
    return result;
}

void CRulerMt::OnRestoreOrigin()
{
    if (CPreferences::View().IsLockRulers()) {
        ShowTip(TipRulersLocked);
        return;
    }
    RulerMan* pRulers = m_pView != nullptr ? m_pView->GetRulers() : nullptr;
    if (pRulers == nullptr)
        return;
    CSelection* pSelection = m_pView->GetSelection();
    const bool empty = pSelection == nullptr || pSelection->GetCount() == 0;
    CPoint target(0, 0);
    if (!empty) {
        // The bounds are brought up to date before their top-left corner is used as the new
        // origin.
        pSelection->RecalcBounds();
        target = pSelection->GetOutlineBounds().TopLeft();
    }
    const bool shift = IsShiftDown();
    SuspendFeedback();
    const CPoint old = pRulers->GetOrigin();
    // With the origin already at the selection's corner, the command takes it back to 0, 0, so
    // repeating it switches between the two. An empty selection also gives 0, 0. With Shift the
    // old origin is passed instead.
    if (old == target || empty) {
        SetRulerOrigin(shift ? old : CPoint(0, 0), CSize(0, 0));
    } else {
        CPoint window = target;
        GetSpreadToLayout(pSelection->GetSpreadIndex()).ApplyTo(window);
        window = m_pView->LayoutToWindow(window);
        SetRulerOrigin(shift ? old : target, CSize(window.x, window.y));
    }
    // Pairs with SuspendFeedback above; a return added between them would leave the feedback
    // suspended.
    ResumeFeedback();
}

// --- feedback --------------------------------------------------------------------------

void CRulerMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (!m_bDragging || hdc == nullptr || pView == nullptr) {
        CBaseMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    CDC& dc = *CDC::FromHandle(hdc);
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* pOldPen = dc.SelectObject(&blue);
    // R2_NOT inverts the pixels, so drawing the same shape a second time restores them. That is
    // why erasing is not looked at during a drag, and why the pen's colour has no effect.
    const int oldRop = dc.SetROP2(R2_NOT);
    // Without a target list no line is drawn, which shows that a release would leave no guide.
    if (IsGuideCode(m_nHitCode) && m_pTargetGuides != nullptr) {
        const CRect owner = LayoutToWindowRect(m_targetRect);
        const CPoint at = pView->LayoutToWindow(m_guidePoint);
        if (m_bVertical) {
            dc.MoveTo(at.x, owner.top);
            dc.LineTo(at.x, owner.bottom);
        } else {
            dc.MoveTo(owner.left, at.y);
            dc.LineTo(owner.right, at.y);
        }
    } else if (m_nHitCode == HitOrigin) {
        CRect client;
        pView->GetClientRect(&client);
        const CPoint at = pView->LayoutToWindow(m_guidePoint);
        dc.MoveTo(at.x, client.top);
        dc.LineTo(at.x, client.bottom);
        dc.MoveTo(client.left, at.y);
        dc.LineTo(client.right, at.y);
    } else if ((m_nHitCode == HitMovePageHint || m_nHitCode == HitNewPageHint) && m_pHint) {
        // The hint's marker: a square of its icon's size.
        const CPoint at = pView->LayoutToWindow(m_hintPoint);
        CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(at.x, at.y, at.x + 32, at.y + 32);
        dc.SelectObject(pOldBrush);
    }
    // The old mode and pen go back before the local pen is destroyed, since a pen must not be
    // deleted while it is selected.
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldPen);
}

bool CRulerMt::GetCursor(HCURSOR& cursor)
{
    LPCTSTR system = nullptr;
    UINT own = 0;
    switch (m_nHitCode) {
    case HitNewGuide:
    case HitMoveGuide:
        system = m_bVertical ? IDC_SIZEWE : IDC_SIZENS;
        break;
    case HitOrigin:
        system = IDC_SIZEALL;
        break;
    case HitNewPageHint:
    case HitMovePageHint:
        own = 216;
        break;
    default:
        own = 144;
        break;
    }
    // Tries the application's own cursor when a number was set. If there is none or it fails to
    // load, the system cursor is used, and the arrow when no system cursor was chosen.
    cursor = own != 0 && AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(own) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, system != nullptr ? system : IDC_ARROW);
    return true;
}

bool CRulerMt::GetStatusText(CString& text, CSelectionBox& box)
{
    if (IsGuideCode(m_nHitCode)) {
        if (m_pTargetGuides == nullptr) {
            text = LoadToolText(IDS_RULER_GUIDE_DELETE);
            return true;
        }
        // The position is read out from the rulers' origin: a vertical guide at 500 with the
        // origin at 200 shows as 300.
        CPoint point = m_guidePoint;
        GetLayoutToSpread(m_nTargetSpread).ApplyTo(point);
        if (RulerMan* pRulers = m_pView->GetRulers())
            point -= pRulers->GetOrigin();
        FormatUnits(text, LoadToolText(IDS_TOOL_GUIDE), m_bVertical ? kUnitHorizontal : kUnitVertical,
                    m_bVertical ? point.x : point.y);
        text += L" " + LoadToolText(IDS_RULER_CANCEL_HINT);
        return true;
    }
    if (m_nHitCode == HitOrigin) {
        CPoint point = m_guidePoint;
        // Off every spread there is nothing to convert to, so the point stays in layout units.
        if (m_nTargetSpread >= 0)
            GetLayoutToSpread(m_nTargetSpread).ApplyTo(point);
        const POINT at = point;
        FormatUnits(text, LoadToolText(IDS_RULER_ORIGIN), &at);
        return true;
    }
    return CBaseMt::GetStatusText(text, box);
}
