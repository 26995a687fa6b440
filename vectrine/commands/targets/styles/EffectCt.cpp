#include "commands/targets/styles/EffectCt.h"

#include "Vectrine/MainFrameRes.h"
#include "Vectrine/TextPictureCmdsRes.h"
#include "dialogs/VNProgress.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/ole/OleDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/undo/UndoRem.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>
#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <Q2DGeometry.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/fills/Fill.h>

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
END_MESSAGE_MAP()

namespace {

constexpr int kDefaultJoinError = 250;
constexpr int kDefaultLineError = 250;

int CurveSetting(LPCWSTR name, int fallback)
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? static_cast<int>(pApp->GetProfileInt(L"Curve Settings", name, fallback)) : fallback;
}

bool IsPolyCurve(const CBaseDo* pObject)
{
    return dynamic_cast<const CPolyCurveDo*>(pObject) != nullptr;
}

// Whether the middle point lies within the tolerance of the line through
// the other two.
bool ArePointsCoLinear(const CPoint& a, const CPoint& middle, const CPoint& b, int tolerance)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length == 0.0)
        return std::hypot(double(middle.x - a.x), double(middle.y - a.y)) <= tolerance;
    const double cross = dx * (middle.y - a.y) - dy * (middle.x - a.x);
    return std::abs(cross) / length <= tolerance;
}

// The error a cleaned curve may stray by: a share of the points' extent that
// grows with the freehand smoothness.
int CleanError(const Q2DArrayPoint& points)
{
    if (points.GetSize() == 0)
        return 0;
    CRect box(points[0], points[0]);
    for (INT_PTR i = 1; i < points.GetSize(); ++i) {
        box.left = std::min(box.left, points[i].x);
        box.top = std::min(box.top, points[i].y);
        box.right = std::max(box.right, points[i].x);
        box.bottom = std::max(box.bottom, points[i].y);
    }
    const double diagonal = std::hypot(double(box.Width()), double(box.Height()));
    const int s = CPreferences::Tools().GetFreehandSmoothness();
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
        pCurve->ExpandAdaptive(points, 1);
        Q2DCurve fitted;
        Q2DGeometry::FitCurve(fitted, points, pCurve->IsClosed(), TRUE, CleanError(points), 0);
        if (fitted.GetPointCount() >= 1 && fitted.GetPointCount() < pCurve->GetPointCount())
            *pCurve = fitted;
    }
    object.EndCurveEdit();
}

} // namespace

int CEffectCt::ApproxDistance(const CPoint& a, const CPoint& b)
{
    const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    return dx + dy - std::min(dx, dy) / 2;
}

void CEffectCt::JoinCurve(Q2DCurve& a, const Q2DCurve& b, int joinError, int lineError)
{
    if (b.GetPointCount() == 0)
        return;
    if (a.GetPointCount() == 0) {
        a = b;
        return;
    }
    const INT_PTR n = a.GetPointCount();
    const bool merge = ApproxDistance(a.GetPoint(n - 1), b.GetPoint(0)) <= joinError;
    // Merged, b's first node is a's last; joined, a straight segment runs to it.
    if (!merge)
        a.AddLine(b.GetPoint(0), b.GetType(0) & Q2DNK_MASK);
    const INT_PTR count = b.GetPointCount();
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
    a.SetIsClosed(FALSE);
    if (n < 2 || n >= a.GetPointCount())
        return;
    // The node where the curves meet.
    WORD kind = Q2DNK_SHARP;
    if ((a.GetType(n - 2) & Q2DPR_MASK) == Q2DPR_ARRIVE && (a.GetType(n) & Q2DPR_MASK) == Q2DPR_LEAVE)
        kind = ArePointsCoLinear(a.GetPoint(n - 2), a.GetPoint(n - 1), a.GetPoint(n), lineError) ? Q2DNK_SMOOTH
                                                                                                  : Q2DNK_SHARP;
    a.SetType(n - 1, static_cast<WORD>((a.GetType(n - 1) & ~Q2DNK_MASK) | kind));
}

void CEffectCt::OnRemove3dEffects()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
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
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0 || pSelection->AnyLocked())
        return;
    const int spreadIndex = pSelection->GetSpreadIndex();
    CSpread* pSpread = m_pDoc->GetSpread(spreadIndex);
    if (pSpread == nullptr)
        return;
    const bool oleMode = pSelection->GetCount() == 1 && dynamic_cast<COleDo*>(pSelection->GetItem(0)) != nullptr;
    const CString description = QCResString(oleMode ? IDS_CMD_CONVERT_TO_OBJECTS : IDS_CMD_CONVERT_TO_CURVES);
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    pSelection->Sort(CSelection::SortStacking);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoRem(*pSelection), &description);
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
        CLayer* pLayer = pSpread->FindLayerOfObject(source.Get(), index);
        if (pLayer != nullptr)
            for (const CBaseDoPtr& curve : produced)
                pLayer->InsertAt(curve, index++);
        pSpread->RemoveObject(source.Get());
        output.insert(output.end(), produced.begin(), produced.end());
    }
    pSelection->SetObjects(output, spreadIndex);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), nullptr);
    m_pDoc->BroadcastHint(DocHint::EndChange);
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
    if (pSelection != nullptr)
        for (const CBaseDoPtr& object : pSelection->GetObjects())
            any = any || !IsPolyCurve(object.Get());
    pCmdUI->Enable(any);
    const bool ole = pSelection != nullptr && pSelection->GetCount() == 1 &&
                     dynamic_cast<COleDo*>(pSelection->GetItem(0)) != nullptr;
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
        CDocEditScope scope(*m_pDoc, &description);
        for (const CBaseDoPtr& object : pSelection->GetObjects()) {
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
    const Kernel::CPtr<CPolyCurveDo> a(pA), b(pB);
    const int joinError = CurveSetting(L"Join Error", kDefaultJoinError);
    const int lineError = CurveSetting(L"Line Error", kDefaultLineError);

    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    {
        auto* pEdit = new CUndoEdit(m_pDoc, spreadIndex);
        pEdit->Add(a.Get());
        pEdit->Add(b.Get());
        const CString description = QCResString(IDS_CMD_JOIN_CURVES);
        UndoDoc::AddUndoEvent(m_pDoc, pEdit, &description);
    }
    Q2DPolyCurve* pCurvesA = a->BeginCurveEdit();
    Q2DCurve& curveA = *pCurvesA->GetAt(0);
    Q2DCurve curveB = *b->BeginCurveEdit()->GetAt(0);
    b->EndCurveEdit();
    const CPoint a0 = curveA.GetPoint(0), a1 = curveA.GetPoint(curveA.GetPointCount() - 1);
    const CPoint b0 = curveB.GetPoint(0), b1 = curveB.GetPoint(curveB.GetPointCount() - 1);
    const int d00 = ApproxDistance(a0, b0), d01 = ApproxDistance(a0, b1);
    const int d10 = ApproxDistance(a1, b0), d11 = ApproxDistance(a1, b1);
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

    pSelection->SetObjects({ CBaseDoPtr(b.Get()) }, spreadIndex);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoRem(*pSelection), nullptr);
    pSpread->RemoveObject(b.Get());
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
    return pSelection != nullptr && pSelection->GetCount() == 1 ? dynamic_cast<CCurveTextDo*>(pSelection->GetItem(0))
                                                                : nullptr;
}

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
