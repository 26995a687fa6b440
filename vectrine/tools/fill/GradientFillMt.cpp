/*
 * Edits gradient fills by their control points and their colour keys, for the editors derived from
 * it. A drag saves the controls in OnDragStart; OnDragUpdate turns the pointer into spread
 * coordinates, applies the Ctrl and Shift rules, lets DragControls change a fresh copy and applies
 * the result, and OnDragEnd may add or remove a key. Key edits from commands, sliders and the
 * studio take a shorter path: SaveCopy, change the fill, CommitNamedEdit. Keys of a transparency
 * hold opacity as grey, and SetKeyColour and AddKey convert to it.
 */
#include "tools/fill/GradientFillMt.h"

#include "Vectrine/FillToolsRes.h"
#include "Vectrine/FillsRes.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"
#include "model/stdobj/StudioNotify.h"
#include "model/undo/DocEditScope.h"
#include "tools/fill/ColourChoice.h"
#include "tools/fill/FillGeometry.h"
#include "tools/fill/FillTransMt.h"
#include "model/base/Angles.h"
#include "model/base/IntGeometry.h"
#include "dialogs/controls/canvas/ViewSnapper.h"
#include "view/VectrineView.h"
#include "view/hittest/HitTester.h"

#include <Common/ResString.h>
#include <Q2DGeometry.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillGradient.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <afxpriv.h>

#include <cmath>

IMPLEMENT_DYNAMIC(CGradientFillMt, CFillSubMt)

namespace {

// The grey a colour stands for: its intensity.
int Intensity(const QuarnGDI::CColour& colour)
{
    // The weights add up to 100 and the 50 rounds, so a grey with three equal channels v comes
    // back as v; pure red gives (7650 + 50) / 100 = 77.
    const COLORREF rgb = colour.GetRGB();
    return (GetRValue(rgb) * 30 + GetGValue(rgb) * 59 + GetBValue(rgb) * 11 + 50) / 100;
}

int RoundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

} // namespace

// Null when the edited fill is not a gradient. GetKeyCount is then 0, so a caller that has checked
// its key against the count may use the result without another test.
QuarnGDI::CFillGradient* CGradientFillMt::Gradient() const
{
    return dynamic_cast<QuarnGDI::CFillGradient*>(m_pFill.get());
}

bool CGradientFillMt::IsTransparency() const { return m_pFill->IsTransparency(); }

int CGradientFillMt::GetKeyCount() const
{
    const QuarnGDI::CFillGradient* pGradient = Gradient();
    return pGradient != nullptr ? static_cast<int>(pGradient->GetStopCount()) : 0;
}

// Key -1 means the selected handle's key. The result is -1 when the handle has no key or the key's
// colour is not a CMonoColour.
int CGradientFillMt::GetLevel(int key) const
{
    if (key == -1)
        key = HandleToKey(m_nSelectedHandle);
    if (key < 0 || key >= GetKeyCount())
        return -1;
    const auto* pMono = dynamic_cast<const QuarnGDI::CMonoColour*>(Gradient()->GetColourIntPairs()[key].GetColour());
    return pMono != nullptr ? pMono->GetLevel() : -1;
}

void CGradientFillMt::SetLevel(int level, int key)
{
    if (key == -1)
        key = HandleToKey(m_nSelectedHandle);
    if (key < 0 || key >= GetKeyCount())
        return;
    SaveCopy();
    RedrawFeedback(m_pView, true);
    // SetKeyColour turns the amount of transparency into the stored opacity: level 64 is kept as
    // grey 191.
    SetKeyColour(key, QuarnGDI::CMonoColour(std::clamp(level, 0, 255)));
    RedrawFeedback(m_pView, false);
    CommitNamedEdit();
}

// --- keys -----------------------------------------------------------------------------

int CGradientFillMt::MoveKey(int key, int position)
{
    QuarnGDI::CFillGradient* pGradient = Gradient();
    if (pGradient == nullptr || key < 0 || key >= GetKeyCount())
        return key;
    QuarnGDI::ColourIntPairs& keys = pGradient->GetColourIntPairs();
    keys[key].SetPosition(position);
    // Sorting can carry the key past its neighbours, so its colour and the position it really took
    // are noted first and used to find it again. Of keys at 0, 3000, 6000 and 10000, the one at
    // 3000 moved to 7000 changes its index from 1 to 2.
    const std::unique_ptr<QuarnGDI::CColour> colour(keys[key].GetColour()->Clone());
    const int moved = keys[key].GetPosition();
    keys.Sort();
    const INT_PTR found = keys.Find(moved, *colour);
    return found >= 0 ? static_cast<int>(found) : key;
}

void CGradientFillMt::SetKeyColour(int key, const QuarnGDI::CColour& colour)
{
    QuarnGDI::CFillGradient* pGradient = Gradient();
    if (pGradient == nullptr || key < 0 || key >= GetKeyCount())
        return;
    QuarnGDI::CColourIntPair& pair = pGradient->GetColourIntPairs()[key];
    if (IsTransparency()) {
        // Light colours stand for little opacity: white gives grey 0 and black 255. A caller that
        // has an opacity must therefore hand in its complement.
        const QuarnGDI::CMonoColour grey(255 - Intensity(colour));
        pair.SetColour(&grey);
    } else {
        pair.SetColour(&colour);
    }
}

void CGradientFillMt::AddKey(const QuarnGDI::CColour& colour, int position)
{
    QuarnGDI::CFillGradient* pGradient = Gradient();
    if (pGradient == nullptr)
        return;
    if (IsTransparency())
        pGradient->Add(QuarnGDI::CColourIntPair(QuarnGDI::CMonoColour(255 - Intensity(colour)), position));
    else
        pGradient->Add(QuarnGDI::CColourIntPair(colour, position));
}

void CGradientFillMt::InsertKeyAt(int position)
{
    QuarnGDI::CFillGradient* pGradient = Gradient();
    if (pGradient == nullptr)
        return;
    // The colour the gradient already shows there (for a transparency, the
    // opacity), so that the new key changes nothing until it is edited.
    const std::unique_ptr<QuarnGDI::CColour> colour(pGradient->GetColourIntPairs().MakeColourForValue(position));
    pGradient->Add(QuarnGDI::CColourIntPair(colour.get(), position));
}

void CGradientFillMt::DeleteSelectedKey()
{
    const int key = HandleToKey(m_nSelectedHandle);
    // The first and last keys stay, so a gradient keeps its two ends; with three keys just key 1
    // can go.
    if (key <= 0 || key >= GetKeyCount() - 1)
        return;
    SaveCopy();
    // The feedback is taken off while the fill still has the key whose handle was drawn, and drawn
    // again from the changed fill; the order matters because it is drawn by inverting.
    RedrawFeedback(m_pView, true);
    Gradient()->GetColourIntPairs().RemoveAt(key);
    // The handles after the removed key move down by one, and the selection goes to the one before
    // it.
    --m_nSelectedHandle;
    RedrawFeedback(m_pView, false);
    CommitNamedEdit();
}

// Adds to the points already there, one handle for each key, in key order. Positions run from 0 to
// 10000 along the line: from (0,0) to (2000,1000) a key at 2500 gets (500,250).
void CGradientFillMt::AddKeyHandles(std::vector<CPoint>& points, const CPoint& start, const CPoint& end) const
{
    const QuarnGDI::CFillGradient* pGradient = Gradient();
    if (pGradient == nullptr)
        return;
    const QuarnGDI::ColourIntPairs& keys = pGradient->GetColourIntPairs();
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        const int position = keys[i].GetPosition();
        points.emplace_back(start.x + MulDiv(end.x - start.x, position, 10000),
                            start.y + MulDiv(end.y - start.y, position, 10000));
    }
}

int CGradientFillMt::PositionOnSegment(const CPoint& start, const CPoint& point, const CPoint& end)
{
    if (start == end)
        return -1;
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    // The dot product projects the point on the line: with ends (0,0) and (400,0) the point
    // (100,70) gives t = 0.25 and position 2500. Points beyond an end are held to 0 or 10000.
    double t = ((double(point.x) - start.x) * dx + (double(point.y) - start.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    // distance(start, projection) / distance(start, end) is t itself.
    return static_cast<int>(t * 10000.0);
}

bool CGradientFillMt::IsNearSegment(const CPoint& start, const CPoint& point, const CPoint& end, int tolerance)
{
    return Q2DGeometry::DistanceToSegment(point, start, end) <= tolerance;
}

void CGradientFillMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    if (key == VK_DELETE) {
        DeleteSelectedKey();
        return;
    }
    CFillSubMt::OnKeyDown(pView, key, repeat, flags);
}

void CGradientFillMt::OnDragEnd(UINT flags)
{
    CFillSubMt::OnDragEnd(flags);
    // Dropped on a handle after a real drag, the key stays where the drag left it.
    if (HitTestHandle(m_ptDragCurrent) >= 0 && !IsOverSmallDragRect())
        return;
    // While this is set, CFillTransMt::OnDocumentUpdate ignores updates, so the edits below cannot
    // have this editor replaced under them.
    m_bApplying = true;
    if (IsOverSmallDragRect()) {
        // A click on the path: a key with the colour the gradient has there.
        const int position = m_nHitCode == HitRectDrag ? GetKeyPosition(m_ptDragCurrent) : -1;
        if (position != -1 && IsOnPath(m_ptDragCurrent, kPathTolerance)) {
            SaveCopy();
            InsertKeyAt(position);
            // InsertKeyAt does not report the new key's index, so its handle is looked up at the
            // point clicked, with the last key as fallback.
            const int handle = HitTestHandle(m_ptDragCurrent);
            m_nSelectedHandle = handle >= 0 ? handle : GetKeyCount() - 1;
            CommitEdit();
        }
    } else if (m_nHitCode == HitHandleDrag && !IsOnPath(m_ptDragCurrent, kKeepKeyTolerance)) {
        // A handle dragged well off the path takes its key with it; DeleteSelectedKey refuses the
        // first and last key, so dragging an end away is not a removal.
        DeleteSelectedKey();
    }
    m_bApplying = false;
}

// --- fitting --------------------------------------------------------------------------

void CGradientFillMt::FitFillToSelection(bool keepAspect)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    pSelection->RecalcBounds();
    CRect rect = pSelection->GetDisplayBounds();
    const auto* pBitmap = dynamic_cast<const QuarnGDI::CFillBitmap*>(m_pFill.get());
    if (keepAspect && pBitmap != nullptr && pBitmap->GetBitmap() != nullptr && rect.Height() > 0) {
        const CSize size(pBitmap->GetBitmap()->Width(), pBitmap->GetBitmap()->Height());
        if (size.cx > 0 && size.cy > 0) {
            // The bounds grow in one direction only, about their centre, until they have the
            // bitmap's proportions: for a bitmap of 200 by 100 and bounds of 100 by 100, want is
            // 2, have is 1 and grow is 50, which gives 200 by 100. The selection stays covered.
            const double want = double(size.cx) / size.cy, have = double(rect.Width()) / rect.Height();
            if (std::fabs(want - have) > 0.000001) {
                if (have < want) {
                    const int grow = RoundHalfUp((double(rect.Height()) / size.cy * size.cx - rect.Width()) / 2);
                    rect.InflateRect(grow, 0);
                } else {
                    const int grow = RoundHalfUp((double(rect.Width()) / size.cx * size.cy - rect.Height()) / 2);
                    rect.InflateRect(0, grow);
                }
            }
        }
    }
    SaveCopy();
    RedrawFeedback(m_pView, true);
    m_pFill->SetDefaultControls(rect);
    RedrawFeedback(m_pView, false);
    CommitNamedEdit();
}

// --- the context toolbar and the studio's notifications -------------------------------

void CGradientFillMt::FillContextToolbarIds()
{
    const bool fill = IsOwnedByFillTool();
    AddContextToolbarId(0);
    // With two keys each has a button of its own; with another number one button serves whichever
    // key is selected.
    if (GetKeyCount() == 2) {
        AddContextToolbarId(fill ? ID_FILL_START : ID_TRANS_FROM);
        AddContextToolbarId(fill ? ID_FILL_END : ID_TRANS_TO);
    } else {
        AddContextToolbarId(fill ? ID_FILL_COLOUR : ID_TRANS_OPACITY);
    }
}

CPoint CGradientFillMt::CursorLayout() const { return GetCursorLayout(); }

void CGradientFillMt::ColourKey(int key, const QuarnGDI::CColour& colour)
{
    SaveCopy();
    RedrawFeedback(m_pView, true);
    SetKeyColour(key, colour);
    RedrawFeedback(m_pView, false);
    CommitNamedEdit();
}

// Tries the targets from the top: a key's handle, then the path, where the colour becomes a new
// key, then the object below. A null colour skips the first two and empties the object's fill.
void CGradientFillMt::ColourAtPoint(const CPoint& layout, const QuarnGDI::CColour* pColour)
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    const int handle = HitTestHandle(layout);
    const int key = handle >= 0 ? HandleToKey(handle) : -1;
    const int position = GetKeyPosition(layout);
    if (pColour != nullptr && key >= 0 && key < GetKeyCount()) {
        ColourKey(key, *pColour);
        return;
    }
    if (pColour != nullptr && handle < 0 && position != -1 && IsOnPath(layout, kPathTolerance)) {
        SaveCopy();
        RedrawFeedback(m_pView, true);
        AddKey(*pColour, position);
        RedrawFeedback(m_pView, false);
        CommitNamedEdit();
        return;
    }
    CBaseDoVector hits;
    const int spread = m_pView->HitTestPointUntil(layout, false, hits, CHitStop());
    if (hits.empty())
        return;
    // The object takes the colour as its own selected object, so that the
    // step records it.
    m_pView->SelectObject(hits.front().Get(), spread, true);
    const CString name(QCResString(IDS_CMD_FILL));
    CDocEditScope scope(*m_pDoc, &name);
    if (pColour != nullptr)
        hits.front()->SetFill(QuarnGDI::CFillSolid(*pColour), false, false);
    else
        hits.front()->SetFill(QuarnGDI::CFillNone(), false, false);
}

// True means the notification is used up, which includes a colour that found no key to take it;
// false lets OnCmdMsg pass it on to the base class.
bool CGradientFillMt::OnStudioNotify(UINT code, const NMHDR* pNotify, LRESULT* pResult)
{
    switch (code) {
    case StudioApplyFill: {
        const auto* pFill = StudioRecord<QuarnGDI::CFill>(pNotify);
        const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(pFill);
        // Left to the base class: anything but a solid colour, and a colour meant for the line
        // alone, 2 being the bit AppliesToLine tests.
        if (pSolid == nullptr || pSolid->IsTransparency() || GetColourTarget() == 2)
            return false;
        const ColourApplyRecord record { 0, static_cast<DWORD>(GetColourTarget()), pSolid->GetColour() };
        // The colour goes to the selected key, as a colour record would take it.
        const int key = HandleToKey(m_nSelectedHandle);
        if (record.colour != nullptr && key >= 0 && key < GetKeyCount()) {
            ColourKey(key, *record.colour);
        }
        return true;
    }
    case StudioApplyColour: {
        const ColourApplyRecord* pRecord = StudioRecord<ColourApplyRecord>(pNotify);
        const int key = HandleToKey(m_nSelectedHandle);
        // No record leaves the message to the base class; a record without a colour or without a
        // key to colour is taken and dropped.
        if (pRecord == nullptr || pRecord->colour == nullptr || key < 0 || key >= GetKeyCount())
            return pRecord != nullptr;
        ColourKey(key, *pRecord->colour);
        return true;
    }
    case StudioApplyTrans: {
        const auto* pFill = StudioRecord<QuarnGDI::CFill>(pNotify);
        if (pFill == nullptr)
            return false;
        // A flat transparency becomes the selected key's opacity. The complement taken below
        // cancels the one in SetKeyColour: level 200 goes in as grey 55 and is stored as 200.
        const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(pFill);
        const int key = HandleToKey(m_nSelectedHandle);
        if (pFlat != nullptr && IsTransparency() && key >= 0 && key < GetKeyCount()) {
            // The key's grey is the flat transparency's opacity.
            ColourKey(key, QuarnGDI::CMonoColour(255 - pFlat->GetLevel()));
        } else {
            ApplyTransparencyToSelection(*pFill);
        }
        return true;
    }
    case StudioColourDragCursor:
    case StudioTransDragCursor: {
        // Handle, path and object are tested in the order in which ColourAtPoint looks for its
        // target, so the cursor shows what a drop here would hit.
        const CPoint layout = CursorLayout();
        UINT own = 0;
        if (HitTestHandle(layout) >= 0)
            own = IDC_FILL_DROP_HANDLE;
        else if (IsOnPath(layout, kPathTolerance))
            own = IDC_FILL_PATH;
        else {
            CBaseDoVector hits;
            if (m_pView != nullptr && (m_pView->HitTestPointUntil(layout, false, hits, CHitStop()), !hits.empty()))
                own = IDC_DROP_FILL;
        }
        HCURSOR cursor = own != 0 ? CBaseCt::GetDropCursor(own) : nullptr;
        if (cursor == nullptr)
            cursor = ::LoadCursor(nullptr, own != 0 ? IDC_ARROW : IDC_NO);
        if (pResult != nullptr)
            *pResult = reinterpret_cast<LRESULT>(cursor);
        return true;
    }
    case StudioColourDrop: {
        const ColourApplyRecord* pRecord = StudioRecord<ColourApplyRecord>(pNotify);
        ColourAtPoint(CursorLayout(), pRecord != nullptr ? pRecord->colour : nullptr);
        return true;
    }
    case StudioTransDrop: {
        const auto* pFill = StudioRecord<QuarnGDI::CFill>(pNotify);
        if (pFill == nullptr || m_pView == nullptr || m_pDoc == nullptr)
            return false;
        const CPoint layout = CursorLayout();
        if (const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(pFill)) {
            if (HitTestHandle(layout) >= 0 || IsOnPath(layout, kPathTolerance)) {
                // The opacity as a grey, stored as given.
                const QuarnGDI::CMonoColour grey(255 - pFlat->GetLevel());
                ColourAtPoint(layout, &grey);
                return true;
            }
        }
        // Elsewhere the object under the point takes the dropped
        // transparency, a graded one laid out over the object.
        CBaseDoVector hits;
        const int spread = m_pView->HitTestPointUntil(layout, false, hits, CHitStop());
        if (hits.empty())
            return true;
        m_pView->SelectObject(hits.front().Get(), spread, true);
        std::unique_ptr<QuarnGDI::CFill> copy(pFill->Clone());
        // A solid or empty transparency has no layout to fit; another is moved from the default
        // control rectangle to the object's bounds, so that its controls keep their relative
        // places.
        if (!pFill->IsSolid() && !pFill->IsNone())
            copy->Transform(QuarnGDI::CFill::GetDefaultControlRect(), hits.front()->GetBoundsRect(0));
        const CString name(QCResString(IDS_CMD_FILL));
        CDocEditScope scope(*m_pDoc, &name);
        hits.front()->SetTransparency(*copy);
        return true;
    }
    default:
        return false;
    }
}

BOOL CGradientFillMt::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // MFC packs a notification into nCode with WM_NOTIFY in the high word and the code in the low
    // one, and pExtra then points to an AFX_NOTIFY. A non-null pHandlerInfo is a query for the
    // handler, so it is not acted on here.
    if (pHandlerInfo == nullptr && nID == StudioNotifyId && HIWORD(nCode) == WM_NOTIFY && pExtra != nullptr) {
        auto* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
        if (OnStudioNotify(LOWORD(nCode), pNotify->pNMHDR, pNotify->pResult))
            return TRUE;
    }
    if (pHandlerInfo == nullptr && (nID == ID_FILL_START || nID == ID_FILL_END || nID == ID_FILL_COLOUR) &&
        !IsTransparency()) {
        // Start, end and selected key: the colour selector on the key's colour.
        const int key = nID == ID_FILL_START ? 0 : nID == ID_FILL_END ? GetKeyCount() - 1 : HandleToKey(GetSelectedHandle());
        const bool valid = key >= 0 && key < GetKeyCount();
        if (nCode == CN_UPDATE_COMMAND_UI) {
            auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
            // A colour button shows the key's colour.
            if (auto* pFlyout = dynamic_cast<IColourFlyout*>(pCmdUI->m_pOther)) {
                pFlyout->SetColourContext(m_pDoc);
                if (valid)
                    pFlyout->SetColour(Gradient()->GetColourIntPairs()[key].GetColour());
            }
            pCmdUI->Enable(valid);
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            if (valid)
                PickKeyColour(key);
            return TRUE;
        }
        if (nCode == static_cast<int>(MAKELONG(IColourFlyout::kPicked, WM_NOTIFY))) {
            // A colour picked in the button's flyout.
            const IColourFlyout* pFlyout = FindColourFlyout(nID);
            if (valid && pFlyout != nullptr && pFlyout->GetPickedColour() != nullptr) {
                SaveCopy();
                SetKeyColour(key, *pFlyout->GetPickedColour());
                CommitNamedEdit();
            }
            return TRUE;
        }
    }
    if (pHandlerInfo == nullptr && nCode == CN_COMMAND) {
        switch (nID) {
        case ID_FILL_FIT_TO_SHAPE:
        case ID_TRANS_FIT_TO_SHAPE:
            FitFillToSelection(false);
            return TRUE;
        case ID_FILL_MAX_FIT_TO_SHAPE:
        case ID_TRANS_MAX_FIT_TO_SHAPE:
            FitFillToSelection(true);
            return TRUE;
        default:
            break;
        }
    }
    return CFillSubMt::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CGradientFillMt::PickKeyColour(int key)
{
    const QuarnGDI::CFillGradient* pGradient = Gradient();
    if (pGradient == nullptr || key < 0 || key >= GetKeyCount())
        return;
    std::unique_ptr<QuarnGDI::CColour> chosen;
    // A cancelled selector changes nothing.
    if (!ChooseColour(m_pDoc, pGradient->GetColourIntPairs()[key].GetColour(), m_pView, chosen))
        return;
    // Saved after the dialog, so the copy belongs to the edit and not to a selector that was
    // cancelled.
    SaveCopy();
    SetKeyColour(key, *chosen);
    CommitNamedEdit();
}

// --- the drag scheme of every kind ----------------------------------------------------

CPoint CGradientFillMt::LayoutToSpread(const CPoint& layout) const
{
    // Control points are kept in spread coordinates, the pointer and the handles in layout
    // coordinates. Both conversions go by EditSpread, so they agree from press to release.
    CPoint point = layout;
    GetLayoutToSpread(EditSpread()).ApplyTo(point);
    return point;
}

CPoint CGradientFillMt::SpreadToLayout(const CPoint& spread) const
{
    CPoint point = spread;
    GetSpreadToLayout(EditSpread()).ApplyTo(point);
    return point;
}

std::vector<CPoint> CGradientFillMt::GetControlPoints() const
{
    std::vector<CPoint> points;
    for (int i = 0; i < m_pFill->GetControlCount(); ++i) {
        const Q2DDblPoint& p = m_pFill->GetControl(i);
        points.emplace_back(static_cast<int>(std::llround(p.x)), static_cast<int>(std::llround(p.y)));
    }
    return points;
}

void CGradientFillMt::SetControlPoints(const std::vector<CPoint>& points)
{
    QuarnGDI::CDblPoints controls;
    for (const CPoint& p : points)
        controls.emplace_back(p.x, p.y);
    m_pFill->SetControls(controls);
}

void CGradientFillMt::GetHandlePoints(std::vector<CPoint>& points) const
{
    points.clear();
    GetSpreadHandles(points);
    for (CPoint& p : points)
        p = SpreadToLayout(p);
}

void CGradientFillMt::OnDragStart()
{
    CFillSubMt::OnDragStart();
    // Updates work from this copy and not from the last position, so rounding and snapping do not
    // add up over a long drag.
    m_start = GetControlPoints();
}

// The default turns the drag about the press point and leaves p0 as it is; a kind with axes can
// name a better anchor.
void CGradientFillMt::GetShiftAnchor(CPoint& anchor, CPoint&) const { anchor = LayoutToSpread(m_ptDragStart); }

void CGradientFillMt::OnDragUpdate(UINT flags)
{
    CBaseMt::OnDragUpdate(flags);
    if (m_start.empty())
        return;
    CPoint p0 = LayoutToSpread(m_ptDragStart);
    CPoint p1 = LayoutToSpread(m_ptDragCurrent);
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    // With Ctrl a new fill starts from the object's anchor point, by default its centre, and not
    // from where the button went down.
    if (IsNewFillDrag() && (flags & MK_CONTROL) != 0 && pSelection != nullptr && pSelection->GetCount() > 0 &&
        pSelection->GetItem(0) != nullptr)
        p0 = GetCtrlAnchor(pSelection->GetItem(0)->GetBoundsRect(0));
    if ((flags & MK_SHIFT) != 0 && m_pView != nullptr && m_pView->GetSnapper() != nullptr) {
        CPoint anchor = p0;
        // A new fill turns about its starting point. For a handle GetShiftAnchor picks the anchor
        // and may also move p0, from which the drag distance is measured.
        if (!IsNewFillDrag())
            GetShiftAnchor(anchor, p0);
        CViewSnapper& snapper = *m_pView->GetSnapper();
        snapper.SetAngleSnap(anchor, anchor + CSize(1000, 0), 0, 1500);
        snapper.SnapAngle(p1, MK_SHIFT);
        snapper.ClearAxis();
    }
    std::vector<CPoint> controls = m_start;
    if (DragControls(flags, p0, p1, controls))
        SetControlPoints(controls);
    ApplyDuringDrag(flags);
}

void CGradientFillMt::DragKeyAlong(const CPoint& start, const CPoint& point, const CPoint& end)
{
    const int position = PositionOnSegment(start, point, end);
    if (position < 0)
        return;
    // The key may have passed a neighbour and changed its index; both handle fields follow it so
    // that the next update goes on with the same key.
    m_nSelectedHandle = m_nHitHandle = MoveKey(HandleToKey(m_nSelectedHandle), position);
}

CPoint CGradientFillMt::ConstrainAxes(const CPoint& c, const CPoint& a, const CPoint& b, const CPoint& p0, CPoint& p1,
                                      UINT flags, int kind) const
{
    using FillGeometry::Distance;
    float ratio = 1.0f;
    // The ratio is the companion axis's length over the dragged one's. With a at 200 and b at 100
    // from c, dragging a gives 0.5 and dragging b gives 2. A dragged axis of length zero keeps the
    // 1.
    if (kind == -1)
        ratio = GetAspectRatio();
    else if (kind == 1 && Distance(c, a) > 0)
        ratio = static_cast<float>(Distance(c, b)) / static_cast<float>(Distance(c, a));
    else if (kind == 2 && Distance(c, b) > 0)
        ratio = static_cast<float>(Distance(c, a)) / static_cast<float>(Distance(c, b));
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (KeepsBitmapAspect() && (flags & MK_CONTROL) != 0 && kind != 0 && pSelection != nullptr &&
        pSelection->GetCount() > 0 && pSelection->GetItem(0) != nullptr) {
        // Whole tiles: the dragged length goes up to the next eighth of the object.
        const CRect& bounds = pSelection->GetItem(0)->GetBoundsRect(0);
        const int w = bounds.Width(), h = bounds.Height();
        if (w > 0)
            ratio = static_cast<float>(h) / static_cast<float>(w);
        const CPoint origin = kind == -1 ? p0 : c;
        // An eighth of the width, or of the height when b is dragged. Below eight units the step
        // is 0 and the length stays free.
        const int step = kind == 2 ? h / 8 : w / 8;
        if (step > 0) {
            // One step is added after the division, so the length goes up even from an exact
            // multiple: with a step of 100, 200 becomes 300.
            const int length = (Distance(origin, p1) / step + 1) * step;
            const int direction = AngleBetweenPoints(origin + CSize(1000, 0), origin, p1);
            p1 = origin + CSize(static_cast<int>(CosAngle(direction) * length),
                                static_cast<int>(-SinAngle(direction) * length));
        }
        // For b the companion is the width, so the ratio is turned over: an object of 800 by 400
        // gives 2 here and 0.5 above.
        if (kind == 2 && h > 0)
            ratio = static_cast<float>(w) / static_cast<float>(h);
    }
    int angle = 9000;
    if (kind == 1)
        angle = AngleBetweenPoints(a, c, b);
    else if (kind == 2)
        angle = AngleBetweenPoints(b, c, a);
    return FillGeometry::TurnAndScale(p0, p1, angle, ratio);
}
