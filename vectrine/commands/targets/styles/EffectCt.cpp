/*
 * Carries out commands that convert, clean and join curves, change text on a path, apply filter
 * and 3-D effects, and turn objects into a bitmap. The message map sends menu commands and studio
 * notifications to handlers that take their objects from the selection. Handlers that edit objects
 * in place do so inside a CDocEditScope. Those that replace or remove objects open a command group
 * and record several undo events in it, and because events are built from the selection, the order
 * of selecting, recording and removing matters there.
 */
#include "commands/targets/styles/EffectCt.h"
#include "model/settings/SettingsNames.h"

#include "Vectrine/AttributesRes.h"
#include "Vectrine/MainFrameRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/StudioGalleryRes.h"
#include "Vectrine/TextPictureCmdsRes.h"
#include "Vectrine/ViewRes.h"
#include "model/stdobj/StudioNotify.h"
#include "dialogs/controls/VNProgress.h"
#include "dialogs/effects/ConvertToBitmapDlg.h"
#include "dialogs/effects/LayerEffectsDlg.h"
#include "dialogs/effects/ThreeDDlg.h"
#include "importexport/ExportOptions.h"
#include "importexport/VectrineDataSource.h"
#include "model/commands/CmdDelete.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/effects/DoFX.h"
#include "model/objects/BaseDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/WebDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/ole/OleDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/CommandFunctions.h"
#include "model/undo/DocChangeScope.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/undo/UndoNothing.h"
#include "model/undo/UndoRem.h"
#include "studio/frame/StudioManager.h"
#include "studio/panes/StylesPane.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>
#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <Q2DGeometry.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/Fill.h>
#include <Raster/LayerEffects.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

IMPLEMENT_DYNAMIC(CEffectCt, CBaseCt)

BEGIN_MESSAGE_MAP(CEffectCt, CBaseCt)
    ON_COMMAND(ID_REMOVE_3D_EFFECTS, &CEffectCt::OnRemove3dEffects)
    ON_UPDATE_COMMAND_UI(ID_REMOVE_3D_EFFECTS, &CEffectCt::EnableAlways)
    ON_COMMAND(ID_CONVERT_TO_CURVES, &CEffectCt::OnConvertToCurves)
    ON_UPDATE_COMMAND_UI(ID_CONVERT_TO_CURVES, &CEffectCt::OnUpdateConvertToCurves)
    ON_COMMAND(ID_CLEAN_CURVES, &CEffectCt::OnCleanCurves)
    ON_UPDATE_COMMAND_UI(ID_CLEAN_CURVES, &CEffectCt::OnUpdateCleanCurves)
    ON_COMMAND(ID_JOIN_CURVES, &CEffectCt::OnJoinCurves)
    ON_UPDATE_COMMAND_UI(ID_JOIN_CURVES, &CEffectCt::OnUpdateJoinCurves)
    ON_COMMAND(ID_CURVE_TEXT_REVERSE, &CEffectCt::OnReverseCurve)
    ON_UPDATE_COMMAND_UI(ID_CURVE_TEXT_REVERSE, &CEffectCt::OnUpdateReverseCurve)
    ON_COMMAND(ID_CURVE_TEXT_ROTATE_CHARACTERS, &CEffectCt::OnRotateCharacters)
    ON_UPDATE_COMMAND_UI(ID_CURVE_TEXT_ROTATE_CHARACTERS, &CEffectCt::OnUpdateRotateCharacters)
    ON_COMMAND(ID_CURVE_TEXT_HIDE_CURVE, &CEffectCt::OnHideCurve)
    ON_UPDATE_COMMAND_UI(ID_CURVE_TEXT_HIDE_CURVE, &CEffectCt::OnUpdateHideCurve)
    ON_COMMAND(ID_CURVE_TEXT_RESCALE, &CEffectCt::OnRescaleCurve)
    ON_UPDATE_COMMAND_UI(ID_CURVE_TEXT_RESCALE, &CEffectCt::OnUpdateRescaleCurve)
    ON_COMMAND(ID_ADD_EFFECT_TO_GALLERY, &CEffectCt::OnAddEffectToGallery)
    ON_UPDATE_COMMAND_UI(ID_ADD_EFFECT_TO_GALLERY, &CEffectCt::OnUpdateAddEffectToGallery)
    ON_COMMAND(ID_FORMAT_FILTER_EFFECTS, &CEffectCt::OnFilterEffects)
    ON_UPDATE_COMMAND_UI(ID_FORMAT_FILTER_EFFECTS, &CEffectCt::OnUpdateSelectionNotEmpty)
    ON_COMMAND(ID_FORMAT_INSTANT_3D, &CEffectCt::OnInstant3d)
    ON_UPDATE_COMMAND_UI(ID_FORMAT_INSTANT_3D, &CEffectCt::OnUpdateSelectionNotEmpty)
    ON_COMMAND(ID_TOOLS_CONVERT_TO_BITMAP, &CEffectCt::OnConvertToBitmap)
    ON_UPDATE_COMMAND_UI(ID_TOOLS_CONVERT_TO_BITMAP, &CEffectCt::OnUpdateSelectionNotEmpty)
    ON_NOTIFY(40, StudioNotifyId, &CEffectCt::OnApplyFilterEffects)
    ON_NOTIFY(41, StudioNotifyId, &CEffectCt::OnEffectDragFeedback)
    ON_NOTIFY(42, StudioNotifyId, &CEffectCt::OnEffectDrop)
END_MESSAGE_MAP()

namespace {

// Both tolerances are in the units of the curve points, since they are compared with distances
// between those points.
constexpr int kDefaultJoinError = 250;
constexpr int kDefaultLineError = 250;

// The fallback serves both a missing application object and a setting that was never stored.
int CurveSetting(LPCWSTR name, int fallback)
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? static_cast<int>(pApp->GetProfileInt(SettingsNames::Commands::kCurveSettings, name, fallback)) : fallback;
}

bool IsPolyCurve(const CBaseDo* pObject)
{
    // A null object gives false, because a dynamic_cast of a null pointer is null.
    return dynamic_cast<const CPolyCurveDo*>(pObject) != nullptr;
}

// Whether the middle point lies within the tolerance of the line through
// the other two.
bool ArePointsCoLinear(const CPoint& a, const CPoint& middle, const CPoint& b, int tolerance)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    // When a and b coincide there is no line to measure from, so the distance to that one spot is
    // used, which also keeps the division below away from zero.
    if (length == 0.0)
        return std::hypot(double(middle.x - a.x), double(middle.y - a.y)) <= tolerance;
    // The cross product divided by the base length is the middle point's height above the line.
    // For a (0,0), middle (50,30) and b (100,0) it is 3000 / 100 = 30. The line has no ends here,
    // so a middle point beyond a or b can pass too.
    const double cross = dx * (middle.y - a.y) - dy * (middle.x - a.x);
    return std::abs(cross) / length <= tolerance;
}

// The error a cleaned curve may stray by: a share of the points' extent that
// grows with the freehand smoothness.
int CleanError(const Q2DArrayPoint& points)
{
    if (points.GetSize() == 0)
        return 0;
    // The box is grown by hand from the first point. UnionRect would not do, as it ignores empty
    // rectangles and a single point is one.
    CRect box(points[0], points[0]);
    for (INT_PTR i = 1; i < points.GetSize(); ++i) {
        box.left = std::min(box.left, points[i].x);
        box.top = std::min(box.top, points[i].y);
        box.right = std::max(box.right, points[i].x);
        box.bottom = std::max(box.bottom, points[i].y);
    }
    const double diagonal = std::hypot(double(box.Width()), double(box.Height()));
    const int s = CPreferences::Tools().GetFreehandSmoothness();
    // Two straight pieces that meet at 0.01 when s is 50, the second nine times as steep. For a
    // diagonal of 5000, s = 25 gives 25, s = 50 gives 50 and s = 100 gives 500.
    const double k = s < 50 ? s * 0.0002 : 0.01 + (s - 50) * 0.0018;
    return static_cast<int>(std::floor(diagonal * k + 0.5));
}

// Each sub-curve refitted to its points when the fit has fewer points.
void CleanCurve(CPolyCurveDo& object)
{
    Q2DPolyCurve* pCurves = object.BeginCurveEdit();
    for (INT_PTR i = 0; i < pCurves->GetSize(); ++i) {
        Q2DCurve* pCurve = pCurves->GetAt(i);
        Q2DArrayPoint points;
        // The curve is flattened to points first, and both the fit and its allowed error are
        // worked out from those points, so each sub-curve gets a tolerance in proportion to its
        // own size.
        pCurve->ExpandAdaptive(points, 1);
        Q2DCurve fitted;
        Q2DGeometry::FitCurve(fitted, points, pCurve->IsClosed(), TRUE, CleanError(points), 0);
        // An empty fit, or one that saves no points, is dropped, so cleaning can only lower a
        // sub-curve's point count.
        if (fitted.GetPointCount() >= 1 && fitted.GetPointCount() < pCurve->GetPointCount())
            *pCurve = fitted;
    }
    object.EndCurveEdit();
}

// The curve conversion command, which this target's curve commands answer.
constexpr UINT kConvertToCurves = 32845;
// Where the options of Convert to Bitmap are kept; it always starts as PNG.
constexpr wchar_t kConvertToBitmapKey[] = L"ExportOptionsConvertToBitmap";
constexpr int kPngFormat = 75;

// Filter effects do not go with web objects or instant 3-D; instant 3-D
// takes closed shapes that are neither web nor OLE objects.
bool CanHaveLayerEffects(const CBaseDo& object)
{
    return object.IsEffectsCapable() && dynamic_cast<const CWebDo*>(&object) == nullptr && !object.Has3dEffects();
}

// Unlike the filter effects test, this one does not ask which effects the object already has.
bool CanHave3d(const CBaseDo& object)
{
    return object.Is3dCapable() && dynamic_cast<const CWebDo*>(&object) == nullptr &&
           dynamic_cast<const COleDo*>(&object) == nullptr;
}

} // namespace

// Estimates a distance without a square root as the longer side plus half the shorter. For sides
// 30 and 40 it gives 70 - 15 = 55 where the true length is 50. The result is never below the true
// distance.
int CEffectCt::ApproxDistance(const CPoint& a, const CPoint& b)
{
    const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    return dx + dy - std::min(dx, dy) / 2;
}

// Appends b to the end of a. The caller must already have turned both curves so that a's last
// point is the one to meet b's first. An empty b leaves a as it was, and an empty a simply becomes
// a copy of b.
void CEffectCt::JoinCurve(Q2DCurve& a, const Q2DCurve& b, int joinError, int lineError)
{
    if (b.GetPointCount() == 0)
        return;
    if (a.GetPointCount() == 0) {
        a = b;
        return;
    }
    // Kept from before anything is added, so that n - 1 still names a's old last node when the
    // meeting point is typed at the end.
    const INT_PTR n = a.GetPointCount();
    // With a joinError of 250, a gap of 200 by 80 measures 240 and merges, while 200 by 120
    // measures 260 and gets a connecting line. Merging drops b's first point, so b's first segment
    // then starts from a's last point.
    const bool merge = ApproxDistance(a.GetPoint(n - 1), b.GetPoint(0)) <= joinError;
    // Merged, b's first node is a's last; joined, a straight segment runs to it.
    if (!merge)
        a.AddLine(b.GetPoint(0), b.GetType(0) & Q2DNK_MASK);
    const INT_PTR count = b.GetPointCount();
    // Point i is the start of the next segment and is already in a, or replaced there by a's last
    // node. A leaving control point at i + 1 starts a cubic, which uses up three points; otherwise
    // one point makes a line. Four points forming one cubic take i from 0 to 3 and end the loop.
    // The test on i + 3 keeps an incomplete cubic from reading past the end.
    for (INT_PTR i = 0; i + 1 < count;) {
        if ((b.GetType(i + 1) & Q2DPR_MASK) == Q2DPR_LEAVE && i + 3 < count) {
            a.AddCubic(b.GetPoint(i + 1), b.GetPoint(i + 2), b.GetPoint(i + 3), b.GetType(i + 1) & Q2DNK_MASK,
                       b.GetType(i + 3) & Q2DNK_MASK, FALSE);
            i += 3;
        } else {
            a.AddLine(b.GetPoint(i + 1), b.GetType(i + 1) & Q2DNK_MASK);
            i += 1;
        }
    }
    // The result runs from a's start to b's end, so it is left open whatever a was before.
    a.SetIsClosed(FALSE);
    // Typing the meeting node needs a neighbour on each side. There is none before it when a had
    // one point, and none after it when b was a single point that merged.
    if (n < 2 || n >= a.GetPointCount())
        return;
    // The node where the curves meet.
    WORD kind = Q2DNK_SHARP;
    // The node can be smooth only with a control point on both sides, and then only if it lies
    // within lineError of the line through them. A straight segment on either side keeps it sharp.
    if ((a.GetType(n - 2) & Q2DPR_MASK) == Q2DPR_ARRIVE && (a.GetType(n) & Q2DPR_MASK) == Q2DPR_LEAVE)
        kind = ArePointsCoLinear(a.GetPoint(n - 2), a.GetPoint(n - 1), a.GetPoint(n), lineError) ? Q2DNK_SMOOTH
                                                                                                  : Q2DNK_SHARP;
    // Only the node kind bits are replaced; the rest of the type, which says what part the point
    // plays in its segment, must stay.
    a.SetType(n - 1, static_cast<WORD>((a.GetType(n - 1) & ~Q2DNK_MASK) | kind));
}

void CEffectCt::OnRemove3dEffects()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
    // Taken before the change, because the bounds can differ once the 3-D effects are off. The old
    // and the new area are both repainted, so no trace of the old look is left outside the new
    // bounds.
    const CSpreadRect before(pSelection->GetSpreadIndex(), pSelection->GetDisplayBounds());
    {
        const CString description(_T("Remove 3D Effects"));
        CDocEditScope scope(*m_pDoc, &description);
        for (const CBaseDoPtr& object : pSelection->GetObjects()) {
            if (!object)
                continue;
            object->Set3dEffectsEnabled(false);
            object->InvalidateCaches();
        }
        // Must follow the loop, since the second repaint below reads the display bounds.
        pSelection->RecalcBounds();
    }
    if (m_pView != nullptr) {
        m_pView->InvalidateSpreadRect(before);
        m_pView->InvalidateSpreadRect(CSpreadRect(pSelection->GetSpreadIndex(), pSelection->GetDisplayBounds()));
    }
}

// --- curve conversion ------------------------------------------------------------------

void CEffectCt::OnConvertToCurves()
{
    CSelection* pSelection = GetSelection();
    // One locked object is enough to refuse the whole conversion.
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0 || pSelection->AnyLocked())
        return;
    const int spreadIndex = pSelection->GetSpreadIndex();
    CSpread* pSpread = m_pDoc->GetSpread(spreadIndex);
    if (pSpread == nullptr)
        return;
    // A lone OLE object gets its own command text and skips the curve cleaning at the end.
    const bool oleMode = pSelection->GetCount() == 1 && dynamic_cast<COleDo*>(pSelection->GetItem(0)) != nullptr;
    const CString description = QCResString(oleMode ? IDS_CMD_CONVERT_TO_OBJECTS : IDS_CMD_CONVERT_TO_CURVES);
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    // Fixes the order in which the sources are converted and in which their curves are gathered
    // for the new selection.
    pSelection->Sort(CSelection::SortStacking);
    // Recorded while the objects are still selected and in their layers, as both change right
    // after.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoRem(*pSelection), &description);
    // This copy lets the loop walk the sources after RemoveAll has emptied the selection.
    const CBaseDoVector sources = pSelection->GetObjects();
    pSelection->RemoveAll();
    CBaseDoVector output;
    for (const CBaseDoPtr& source : sources) {
        CBaseDoVector produced;
        source->ConvertToCurves(produced);
        // A picture's curves show the picture.
        if (auto* pPicture = dynamic_cast<CNewBitmapDo*>(source.Get())) {
            std::unique_ptr<QuarnGDI::CFill> fill(pPicture->MakeBitmapFill());
            if (fill)
                for (const CBaseDoPtr& curve : produced)
                    curve->SetFill(*fill, false, false);
        }
        int index = 0;
        // The curves go in at the source's own place, so the stacking order of everything else is
        // kept. A source at index 4 that yields three curves puts them at 4, 5 and 6, and is
        // itself removed afterwards.
        CLayer* pLayer = pSpread->FindLayerOfObject(source.Get(), index);
        if (pLayer != nullptr)
            for (const CBaseDoPtr& curve : produced)
                pLayer->InsertAt(curve, index++);
        pSpread->RemoveObject(source.Get());
        output.insert(output.end(), produced.begin(), produced.end());
    }
    // The new curves are selected before the next event is recorded, because CUndoAdd is built
    // from the selection.
    pSelection->SetObjects(output, spreadIndex);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), nullptr);
    m_pDoc->BroadcastHint(DocHint::EndChange);
    // Cleaning works on the current selection, which by now holds the new curves. SendMessage
    // returns only when the command has run, so its undo event falls inside the group that is
    // still open.
    if (!oleMode && CPreferences::Tools().IsSmoothCurves()) {
        if (CWnd* pMain = AfxGetMainWnd())
            pMain->SendMessage(WM_COMMAND, ID_CLEAN_CURVES);
    }
    m_pDoc->CloseCmdGroup();
}

void CEffectCt::OnUpdateConvertToCurves(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    bool any = false;
    // One object that is not yet a curve is enough, so a mixed selection keeps the command
    // enabled.
    if (pSelection != nullptr)
        for (const CBaseDoPtr& object : pSelection->GetObjects())
            any = any || !IsPolyCurve(object.Get());
    pCmdUI->Enable(any);
    const bool ole = pSelection != nullptr && pSelection->GetCount() == 1 &&
                     dynamic_cast<COleDo*>(pSelection->GetItem(0)) != nullptr;
    // The menu pointer is null when the update is for a toolbar button or other control, whose
    // text is left alone.
    if (pCmdUI->m_pMenu != nullptr)
        pCmdUI->SetText(QCResString(ole ? IDS_CONVERT_TO_OBJECTS_MENU : IDS_CONVERT_TO_CURVES_MENU));
}

void CEffectCt::OnCleanCurves()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    CWaitCursor wait;
    VNProgress progress(0, pSelection->GetCount(), 1);
    progress.ShowCaption(AfxGetMainWnd(), IDS_CLEANING_CURVES);
    progress.Restart();
    {
        const CString description = QCResString(IDS_CMD_CLEAN_CURVES);
        // Opened before the first curve is touched and closed at the end of the block, so all the
        // cleaned curves share one undo step.
        CDocEditScope scope(*m_pDoc, &description);
        for (const CBaseDoPtr& object : pSelection->GetObjects()) {
            // Stepped for objects of other kinds too, since the range counts the whole selection.
            progress.Step();
            if (auto* pCurve = dynamic_cast<CPolyCurveDo*>(object.Get()))
                CleanCurve(*pCurve);
        }
        pSelection->SetDirty();
    }
}

void CEffectCt::OnUpdateCleanCurves(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    bool any = false;
    if (pSelection != nullptr)
        for (const CBaseDoPtr& object : pSelection->GetObjects())
            any = any || IsPolyCurve(object.Get());
    pCmdUI->Enable(any);
}

// The first object survives and takes in the first sub-curve of the second, which is then removed
// from the spread.
void CEffectCt::OnJoinCurves()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() < 2)
        return;
    auto* pA = dynamic_cast<CPolyCurveDo*>(pSelection->GetItem(0));
    auto* pB = dynamic_cast<CPolyCurveDo*>(pSelection->GetItem(1));
    if (pA == nullptr || pB == nullptr || pA->GetCurveCount() == 0 || pB->GetCurveCount() == 0)
        return;
    const int spreadIndex = pSelection->GetSpreadIndex();
    CSpread* pSpread = m_pDoc->GetSpread(spreadIndex);
    if (pSpread == nullptr)
        return;
    // These references keep both objects alive while the selection is replaced and b is taken off
    // the spread.
    const Kernel::CPtr<CPolyCurveDo> a(pA), b(pB);
    const int joinError = CurveSetting(SettingsNames::Commands::kJoinError, kDefaultJoinError);
    const int lineError = CurveSetting(SettingsNames::Commands::kLineError, kDefaultLineError);

    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    {
        // Both objects go into one edit event, recorded before either curve is opened for editing.
        auto* pEdit = new CUndoEdit(m_pDoc, spreadIndex);
        pEdit->Add(a.Get());
        pEdit->Add(b.Get());
        const CString description = QCResString(IDS_CMD_JOIN_CURVES);
        UndoDoc::AddUndoEvent(m_pDoc, pEdit, &description);
    }
    Q2DPolyCurve* pCurvesA = a->BeginCurveEdit();
    Q2DCurve& curveA = *pCurvesA->GetAt(0);
    // curveA is a reference, so the join changes a directly. curveB is a copy, so reversing it
    // leaves b's own points untouched.
    Q2DCurve curveB = *b->BeginCurveEdit()->GetAt(0);
    b->EndCurveEdit();
    const CPoint a0 = curveA.GetPoint(0), a1 = curveA.GetPoint(curveA.GetPointCount() - 1);
    const CPoint b0 = curveB.GetPoint(0), b1 = curveB.GetPoint(curveB.GetPointCount() - 1);
    const int d00 = ApproxDistance(a0, b0), d01 = ApproxDistance(a0, b1);
    const int d10 = ApproxDistance(a1, b0), d11 = ApproxDistance(a1, b1);
    // The closest pair of ends decides which curves to reverse. With a from (0,0) to (100,0) and b
    // from (300,0) to (110,0), the distances are 300, 110, 200 and 10, so d11 wins and curveB is
    // reversed to start at (110,0). When d10 wins, both already run the right way and no branch is
    // needed.
    const int m = std::min({ d00, d01, d10, d11 });
    // The end of a meets the start of b; ties go in this order.
    if (m == d00) {
        curveA.Reverse();
    } else if (m == d11) {
        curveB.Reverse();
    } else if (m == d01) {
        curveA.Reverse();
        curveB.Reverse();
    }
    JoinCurve(curveA, curveB, joinError, lineError);
    a->EndCurveEdit();
    b->InvalidateAll();

    // b is selected alone just so that the removal event covers it and not a. It leaves the spread
    // only after that event is recorded.
    pSelection->SetObjects({ CBaseDoPtr(b.Get()) }, spreadIndex);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoRem(*pSelection), nullptr);
    pSpread->RemoveObject(b.Get());
    // Leaves the joined curve as the selection the user sees.
    pSelection->SetObjects({ CBaseDoPtr(a.Get()) }, spreadIndex);
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    m_pDoc->BroadcastHint(DocHint::EndChange);
    m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
    m_pDoc->CloseCmdGroup();
}

void CEffectCt::OnUpdateJoinCurves(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    bool enable = pSelection != nullptr && pSelection->GetCount() == 2;
    // A missing selection has already cleared enable, so the loop never reaches it. Each curve's
    // first sub-curve must be open, as a closed one has no free ends to join.
    for (int i = 0; enable && i < 2; ++i) {
        const auto* pCurve = dynamic_cast<const CPolyCurveDo*>(pSelection->GetItem(i));
        enable = pCurve != nullptr && pCurve->GetCurveCount() > 0 && !pCurve->GetLocalCurves().GetAt(0)->IsClosed();
    }
    pCmdUI->Enable(enable);
}

// --- text on a path --------------------------------------------------------------------

CCurveTextDo* CEffectCt::GetSingleCurveText() const
{
    CSelection* pSelection = GetSelection();
    // Null stands for no selection, several objects or an object of another kind, so callers need
    // just one test.
    return pSelection != nullptr && pSelection->GetCount() == 1 ? dynamic_cast<CCurveTextDo*>(pSelection->GetItem(0))
                                                                : nullptr;
}

// Runs the given change on the one selected curve text inside an edit scope, so that the commands
// below supply only a description and a setter call. Without a document or such a text it returns
// before the scope is opened.
template <class Change> void CEffectCt::ChangeCurveText(UINT descriptionId, Change change)
{
    CCurveTextDo* pText = GetSingleCurveText();
    if (m_pDoc == nullptr || pText == nullptr)
        return;
    const CString description = QCResString(descriptionId);
    CDocEditScope scope(*m_pDoc, &description);
    change(*pText);
    pText->InvalidateAll();
    GetSelection()->SetDirty();
}

void CEffectCt::OnReverseCurve()
{
    ChangeCurveText(IDS_CMD_REVERSE_CURVE, [](CCurveTextDo& text) { text.SetReversed(!text.IsReversed()); });
}

void CEffectCt::OnUpdateReverseCurve(CCmdUI* pCmdUI)
{
    const CCurveTextDo* pText = GetSingleCurveText();
    pCmdUI->Enable(pText != nullptr);
    pCmdUI->SetCheck(pText != nullptr && pText->IsReversed() ? 1 : 0);
}

void CEffectCt::OnRotateCharacters()
{
    ChangeCurveText(IDS_CMD_ROTATE_CHARACTERS, [](CCurveTextDo& text) { text.SetUpright(!text.IsUpright()); });
}

void CEffectCt::OnUpdateRotateCharacters(CCmdUI* pCmdUI)
{
    const CCurveTextDo* pText = GetSingleCurveText();
    pCmdUI->Enable(pText != nullptr);
    // The mark is the opposite of the flag: it shows when the characters are not upright.
    pCmdUI->SetCheck(pText != nullptr && !pText->IsUpright() ? 1 : 0);
}

// The check mark shows the path's hidden flag, so the command turns it over.
void CEffectCt::OnHideCurve()
{
    ChangeCurveText(IDS_CMD_HIDE_CURVE, [](CCurveTextDo& text) { text.SetPathHidden(!text.IsPathHidden()); });
}

void CEffectCt::OnUpdateHideCurve(CCmdUI* pCmdUI)
{
    const CCurveTextDo* pText = GetSingleCurveText();
    pCmdUI->Enable(pText != nullptr);
    pCmdUI->SetCheck(pText != nullptr && pText->IsPathHidden() ? 1 : 0);
}

// A drawn path takes the length of its text; a preset path already has it.
void CEffectCt::OnRescaleCurve()
{
    const CCurveTextDo* pText = GetSingleCurveText();
    // Tested here, ahead of ChangeCurveText, so that a preset path does not open an edit scope for
    // nothing.
    if (pText == nullptr || pText->IsUsePresetPath())
        return;
    ChangeCurveText(IDS_CMD_RESCALE_CURVE, [](CCurveTextDo& text) { text.FitToPresetPath(); });
}

void CEffectCt::OnUpdateRescaleCurve(CCmdUI* pCmdUI)
{
    const CCurveTextDo* pText = GetSingleCurveText();
    pCmdUI->Enable(pText != nullptr && !pText->IsUsePresetPath());
}

// Asks only for some selected object. Filter effects and instant 3-D judge the kinds of object
// when they run, through ConfirmSelection, which can then explain a refusal.
void CEffectCt::OnUpdateSelectionNotEmpty(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() > 0);
}

// --- filter effects and instant 3-D --------------------------------------------------------------

bool CEffectCt::ConfirmSelection(const std::function<bool(const CBaseDo&)>& test, UINT messageId)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return false;
    // Narrows the selection to the objects that pass the test. If three of five pass, the other
    // two are deselected without a message and the command goes on; if none pass, the message is
    // shown and the selection stays as it was.
    int passing = 0;
    for (int i = 0; i < pSelection->GetCount(); ++i)
        if (const CBaseDo* pObject = pSelection->GetItem(i); pObject != nullptr && test(*pObject))
            ++passing;
    // An empty selection also ends here, with 0 of 0 passing, so a caller that needs an object
    // must check the count itself.
    if (passing == pSelection->GetCount())
        return true;
    if (passing > 0) {
        CDocChangeScope scope(*m_pDoc);
        // Runs from the end because removing an item moves the later ones down, and a forward loop
        // would skip the one after each removal.
        for (int i = pSelection->GetCount() - 1; i >= 0; --i)
            if (const CBaseDo* pObject = pSelection->GetItem(i); pObject == nullptr || !test(*pObject))
                pSelection->RemoveAt(i);
        return true;
    }
    if (pSelection->GetCount() > 0)
        AfxMessageBox(QCResString(messageId), MB_OK);
    return false;
}

void CEffectCt::OnFilterEffects()
{
    if (!ConfirmSelection(CanHaveLayerEffects, IDS_LAYER_EFFECTS_REFUSED))
        return;
    CSelection* pSelection = GetSelection();
    if (pSelection->GetCount() == 0)
        return;
    // Done before the dialog opens, so that it finds the objects in stacking order.
    pSelection->Sort(CSelection::SortStacking);
    CVectrineLayerEffectsDlg dialog(*m_pDoc, m_pView);
    dialog.DoModal();
}

// The one selected object's layer effects, when any of them is on.
const CDoFX* CEffectCt::GetSingleObjectEffects()
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() != 1 || pSelection->GetItem(0) == nullptr)
        return nullptr;
    const CDoFX* pEffects = pSelection->GetItem(0)->GetEffectsHolder();
    // A holder whose effects are all off counts as having none, which also greys the gallery
    // command.
    return pEffects != nullptr && pEffects->HasEffects() ? pEffects : nullptr;
}

void CEffectCt::OnUpdateAddEffectToGallery(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetSingleObjectEffects() != nullptr);
}

void CEffectCt::OnAddEffectToGallery()
{
    const CDoFX* pEffects = GetSingleObjectEffects();
    CStudioManager* pStudio = GetStudioManager();
    // A missing manager, a missing pane and a pane of another class all end up as null, so one
    // test below covers them.
    auto* pPane = pStudio != nullptr ? dynamic_cast<StylesPane*>(pStudio->GetPane(StudioEffects)) : nullptr;
    if (pEffects == nullptr || pPane == nullptr)
        return;
    // The pane keeps a copy of the effects.
    const Raster::CLayerEffects effects = const_cast<CDoFX*>(pEffects)->GetLayerEffects();
    pPane->AddStyleFromEffects(effects);
}

void CEffectCt::OnInstant3d()
{
    if (!ConfirmSelection(CanHave3d, IDS_INSTANT_3D_REFUSED))
        return;
    CSelection* pSelection = GetSelection();
    pSelection->Sort(CSelection::SortStacking);
    if (pSelection->GetCount() > 0 && dynamic_cast<CEnvelopeDo*>(pSelection->GetItem(0)) != nullptr) {
        // Declining gives up the whole command, leaving the envelope as it is.
        if (AfxMessageBox(QCResString(IDS_ENVELOPE_TO_CURVES_FOR_3D), MB_YESNO) != IDYES)
            return;
        // The envelope becomes curves first, in a step of its own.
        SendMainWindowCommand(ID_TOOL_POINTER);
        SendMainWindowCommand(kConvertToCurves);
        // The conversion has replaced the selected objects with new curves, so the selection is
        // fetched and sorted again before the dialog uses it.
        pSelection = GetSelection();
        pSelection->Sort(CSelection::SortStacking);
    }
    CThreeDDlg dialog(*m_pDoc, m_pView);
    dialog.DoModal();
}

void CEffectCt::OnApplyFilterEffects(NMHDR* pHeader, LRESULT*)
{
    const auto* pEffects = reinterpret_cast<const Raster::CLayerEffects*>(StudioPayload(pHeader));
    // A null payload means taking the effects off. It skips the confirmation, so no message
    // appears and no object is deselected; the loop below passes over unsuitable objects instead.
    if (pEffects != nullptr && !ConfirmSelection(CanHaveLayerEffects, IDS_LAYER_EFFECTS_REFUSED))
        return;
    CSelection* pSelection = GetSelection();
    // Still needed after the confirmation, which returns true for an empty selection.
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    pSelection->Sort(CSelection::SortStacking);
    const CString description = QCResString(IDS_CMD_FILTER_EFFECT);
    CDocEditScope scope(*m_pDoc, &description);
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CBaseDo* pObject = pSelection->GetItem(i);
        if (pObject == nullptr || !CanHaveLayerEffects(*pObject))
            continue;
        // A new holder: the given effects, or none for a null payload.
        CDoFX effects(pObject);
        if (pEffects != nullptr)
            effects.SetEffects(*pEffects);
        pObject->SetEffects(&effects);
    }
}

void CEffectCt::OnEffectDragFeedback(NMHDR*, LRESULT* pResult)
{
    SetDropCursor(pResult, IDC_DROP_EFFECT, true);
}

void CEffectCt::OnEffectDrop(NMHDR* pHeader, LRESULT* pResult)
{
    // Applying works on the selection and not on a point, so the selection is made at the mouse
    // position first.
    SelectAtPoint(GetCursorScreenPos());
    OnApplyFilterEffects(pHeader, pResult);
}

// --- convert to bitmap ---------------------------------------------------------------------------

void CEffectCt::OnConvertToBitmap()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    const int spreadIndex = pSelection->GetSpreadIndex();
    CSpread* pSpread = m_pDoc->GetSpread(spreadIndex);
    CLayer* pLayer = pSpread != nullptr ? pSpread->GetCurrentLayer() : nullptr;
    if (pLayer == nullptr)
        return;
    // The picture goes where the lowest of the objects was.
    int position = -1;
    // Only places in the current layer count. Indexes 7, 3 and 5 give 3, and an object that lies
    // on another layer has a negative index and is passed over.
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        const int index = pLayer->IndexOf(pSelection->GetItem(i));
        if (index >= 0 && (position < 0 || index < position))
            position = index;
    }

    CExportOptions options;
    ReadExportOptions(options, kConvertToBitmapKey);
    // Set after the stored options are read, so that a stored format cannot replace it.
    options.m_nFormat = kPngFormat;
    // UnionRect ignores an empty rectangle, so the zero start does not pull the result towards the
    // origin. The same measure serves the dialog and, later, the placing of the picture.
    const auto boundsWithEffects = [&] {
        CRect bounds(0, 0, 0, 0);
        for (int i = 0; i < pSelection->GetCount(); ++i)
            if (const CBaseDo* pObject = pSelection->GetItem(i))
                bounds.UnionRect(bounds, pObject->GetBoundsRect(2));
        return bounds;
    };
    pSelection->RecalcBounds();
    const CRect bounds = boundsWithEffects();
    CConvertToBitmapDlg dialog(options, bounds, m_pView);
    // Cancelling returns before the options are stored or any undo event is recorded.
    if (dialog.DoModal() != IDOK)
        return;
    options = dialog.GetOptions();
    WriteExportOptions(options, kConvertToBitmapKey);

    CWaitCursor wait;
    const CSize size = dialog.GetPixelSize();
    // Alpha is kept for 32 bits and whenever transparency is asked for, at any depth.
    const bool keepAlpha = options.m_nBitDepth == 32 || options.m_bTransparent != 0;
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture;
    {
        // The block ends the data source's life with the render, before the selection it was given
        // is deleted below.
        CVectrineDataSource source(m_pDoc, spreadIndex, pSelection, bounds);
        picture = source.RenderBitmap(size.cx, size.cy, options.m_nResolution, options.m_bAntiAliased != 0, keepAlpha);
    }
    // The render's reference is ours now.
    if (picture)
        picture->Release();
    // Checked before the command group is opened, so a failed render leaves the objects in place.
    if (!picture || !picture->IsValid()) {
        AfxMessageBox(QCResString(IDS_UNABLE_TO_CREATE_BITMAP), MB_ICONEXCLAMATION);
        return;
    }
    // Depth is reduced only without alpha: 8 bits opaque is converted, while 8 bits with
    // transparency keeps the depth it was rendered in.
    if (!keepAlpha && options.m_nBitDepth < 24)
        picture->AdjustBitmapDepth(options.m_nBitDepth);

    m_pDoc->OpenCmdGroup();
    const CString description = QCResString(IDS_CMD_CONVERT_TO_BITMAP);
    // Supplies the command's description, since the CUndoAdd at the end passes none.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoNothing, &description);
    // Measured while the objects are still selected; after the delete there would be nothing to
    // measure.
    const CRect place = boundsWithEffects();
    m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdDelete));
    Kernel::CPtr<CNewBitmapDo> pictureObject(new CNewBitmapDo(new QuarnGDI::BitmapResource(picture.Get())));
    pictureObject->SetBounds(place);
    // Deleting objects at or above the lowest index does not move that place, but it can shorten
    // the layer, hence the limit. With five objects and 3 and 4 selected, three remain and the
    // picture goes in at 3, on top. If no object was in this layer, the picture goes on top as
    // well.
    position = std::min(position < 0 ? pLayer->GetCount() : position, pLayer->GetCount());
    pLayer->InsertAt(CBaseDoPtr(pictureObject.Get()), position);
    {
        CDocChangeScope scope(*m_pDoc);
        // The picture must be the whole selection before the next event, which records the
        // selected objects as added.
        m_pDoc->GetSelection().SetSingle(pictureObject.Get(), spreadIndex);
    }
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(m_pDoc->GetSelection()), nullptr);
    m_pDoc->CloseCmdGroup();
}
