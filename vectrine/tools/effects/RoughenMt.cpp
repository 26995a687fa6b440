/*
 * Roughens the selected objects by a vertical drag inside the selection's bounds. A press builds a
 * work list that pairs each usable object with a roughen container; a new container holds a clone,
 * and the original stays in its layer. Drag updates set a pending amplitude on these containers
 * and gather their outlines for an inverted preview. The layers change at the release, when the
 * new containers replace the originals inside one command group, so the work list has to last from
 * the press to the end of the drag. Other drags go to the base class.
 */
#include "tools/effects/RoughenMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/ContainerDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/FilledDo.h"
#include "model/objects/containers/BorderDo.h"
#include "model/objects/containers/RoughenDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "model/settings/Preferences.h"
#include "model/undo/DocChangeScope.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/undo/UndoRem.h"
#include "model/units/Measure.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"

#include <QuarnGDI/contexts/ScreenRC.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(CRoughenMt, CBaseMt)

namespace {

// Looks at the object itself first, because the search in its container covers just what is
// inside. An object for which GetContainer gives null holds no border.
bool HoldsBorder(const CBaseDo* pObject)
{
    if (pObject->IsKindOf(RUNTIME_CLASS(CBorderDo)))
        return true;
    const CDoContainer* pChildren = pObject->GetContainer();
    return pChildren != nullptr && pChildren->FindFirstOfClass(RUNTIME_CLASS(CBorderDo)) != nullptr;
}

} // namespace

CSelection* CRoughenMt::Selection() const { return m_pView != nullptr ? m_pView->GetSelection() : nullptr; }

// One border object refuses the whole selection, so the tool does not roughen the rest without it.
// An empty selection would pass the loop, but HitTest sends that case to the base class before it
// asks.
bool CRoughenMt::CanRoughen(const CSelection& selection)
{
    for (int i = 0; i < selection.GetCount(); ++i)
        if (HoldsBorder(selection.GetItem(i)))
            return false;
    return !selection.ContainsWebObjects(true, true);
}

// --- the gesture ------------------------------------------------------------------------

void CRoughenMt::HitTest(UINT flags, const CPoint& layout)
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || pSelection->GetCount() == 0 || m_pView == nullptr) {
        CBaseMt::HitTest(flags, layout);
        return;
    }
    pSelection->RecalcBounds();
    const CRect bounds = pSelection->GetOutlineBounds();
    CPoint corners[2] = { bounds.TopLeft(), bounds.BottomRight() };
    const Q2DLtGeneral toLayout = GetSpreadToLayout(pSelection->GetSpreadIndex());
    toLayout.ApplyTo(corners[0]);
    toLayout.ApplyTo(corners[1]);
    CRect area(corners[0], corners[1]);
    // A transform that mirrors or turns the page can swap the corners. PtInRect finds no point in
    // a rectangle whose left exceeds its right, so the sides are put in order first.
    area.NormalizeRect();
    // Two window pixels of slack on each side.
    const CPoint origin = m_pView->WindowToLayout(CPoint(0, 0));
    // Subtracting the image of (0, 0) removes the scroll position and leaves the scale. If (0, 0)
    // maps to (500, 300) and (2, 2) to (530, 330), the area grows by 30 layout units on each side.
    const CPoint two = m_pView->WindowToLayout(CPoint(2, 2));
    area.InflateRect(std::abs(two.x - origin.x), std::abs(two.y - origin.y));
    if (!area.PtInRect(layout)) {
        CBaseMt::HitTest(flags, layout);
        return;
    }
    // A locked object blocks the gesture: OnPress has no case of its own for this code and leaves
    // it to the base class.
    if (pSelection->AnyLocked()) {
        m_nHitCode = HitSelectionLocked;
        return;
    }
    m_nHitCode = CanRoughen(*pSelection) ? HitSelection : HitCannotRoughen;
    m_pView->UpdateMouseFeedback(19);
}

// Starts the drag if BuildWorkList found something to edit. A press on a selection that cannot be
// roughened ends here and does not reach the base class.
void CRoughenMt::OnPress(UINT flags, const CPoint& layout)
{
    switch (m_nHitCode) {
    case HitSelection:
        if (BuildWorkList())
            BeginDrag(HitRoughen, flags, layout);
        return;
    case HitCannotRoughen:
        return;
    default:
        CBaseMt::OnPress(flags, layout);
        return;
    }
}

// Makes the pairs that the drag previews and Commit puts into the document. An existing roughen
// container is edited in place and leaves wrapped null; another object gets a new container, with
// wrapped pointing to the original. Commit tells the two cases apart by that pointer.
bool CRoughenMt::BuildWorkList()
{
    m_work.clear();
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || pSelection->GetCount() == 0 || pSelection->AnyLocked() || m_pDoc == nullptr)
        return false;
    CDocChangeScope scope(*m_pDoc);
    // Runs backwards because RemoveAt(i) moves the later items down; from the end, the items still
    // to be visited keep their indices. The work list comes out in the reverse order of the
    // selection.
    for (int i = pSelection->GetCount() - 1; i >= 0; --i) {
        CBaseDo* pObject = pSelection->GetItem(i);
        Objs pair;
        // Tested before the general container case, so that a roughen container is not wrapped in
        // a second one.
        if (auto* pRough = dynamic_cast<CRoughenDo*>(pObject)) {
            pair.container = pRough;
        } else if (!pObject->IsWebObject() &&
                   (pObject->IsKindOf(RUNTIME_CLASS(CFilledDo)) ||
                    (pObject->IsKindOf(RUNTIME_CLASS(CContainerDo)) && !pObject->IsKindOf(RUNTIME_CLASS(CBorderDo))))) {
            Kernel::CPtr<CRoughenDo> rough = new CRoughenDo;
            // The clone lets the original stay in its layer until the release, so a drag without
            // change has nothing to put back.
            rough->Add(pObject->Clone());
            rough->OnChildrenChanged();
            pair.container = rough;
            pair.wrapped = pObject;
        }
        if (pair.container)
            m_work.push_back(pair);
        else
            pSelection->RemoveAt(i);
    }
    return !m_work.empty();
}

void CRoughenMt::OnDragStart()
{
    if (m_nHitCode != HitRoughen) {
        CBaseMt::OnDragStart();
        return;
    }
    // The front of the work list is the last usable object of the selection. Its amplitude is the
    // starting point for all of them, so objects with other amplitudes take the shared value from
    // the first update on.
    m_dAmount = m_dStartAmount = m_work.empty() ? 0.0 : m_work.front().container->GetAmplitude();
    if (CSelection* pSelection = Selection())
        pSelection->Set3dEffects(true);
}

void CRoughenMt::OnDragUpdate(UINT flags)
{
    if (m_nHitCode != HitRoughen || m_pView == nullptr) {
        CBaseMt::OnDragUpdate(flags);
        return;
    }
    CPoint start = m_ptDragStart, current = m_ptDragCurrent;
    const Q2DLtGeneral toSpread = m_pView->GetLayoutToSpreadTransform(Selection()->GetSpreadIndex());
    toSpread.ApplyTo(start);
    toSpread.ApplyTo(current);
    // Half the vertical distance in spread coordinates is added to the starting amplitude;
    // horizontal movement counts for nothing. From 40, a drag from y 1000 to y 800 gives 40 + 200
    // * 0.5 = 140. Measuring from the drag's start keeps rounding from adding up over many
    // updates.
    m_dAmount = m_dStartAmount + (start.y - current.y) * 0.5;
    // The outline flattened to about a window pixel.
    const CPoint origin = m_pView->WindowToLayout(CPoint(0, 0));
    const CPoint one = m_pView->WindowToLayout(CPoint(1, 0));
    // At a high zoom one pixel can come out as 0 layout units, so the precision is held at 1 or
    // more.
    const int precision = std::max(1, std::abs(one.x - origin.x));
    m_preview.DeleteAll();
    for (const Objs& pair : m_work) {
        pair.container->SetPendingAmplitude(m_dAmount);
        pair.container->GetFeedbackOutline(&m_preview, precision);
    }
}

void CRoughenMt::OnDragEnd(UINT flags)
{
    // The exact comparison is enough, because a release at the starting height adds exactly 0.
    // Such a drag skips Commit even if the pointer moved sideways or went up and came back.
    if (m_nHitCode != HitRoughen || m_dAmount == m_dStartAmount) {
        CBaseMt::OnDragEnd(flags);
        return;
    }
    Commit();
}

// Puts the new containers in place of their originals, then sets the amplitude on old and new
// containers alike. The selection is the object list handed to each undo event, so it is refilled
// in turn: the originals for the removal, the placed containers for the addition, and the whole
// work list for the edit.
void CRoughenMt::Commit()
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || m_pDoc == nullptr)
        return;
    const int spreadIndex = pSelection->GetSpreadIndex();
    CSpread* pSpread = m_pDoc->GetSpread(spreadIndex);
    pSelection->RemoveAll();
    for (const Objs& pair : m_work)
        if (pair.wrapped) {
            // The originals do not return to the selection after this, so the Set3dEffects(false)
            // in OnDragFinished will not reach them; they are reset here.
            pair.wrapped->Toggle3dEffects(nullptr, false);
            pSelection->Add(pair.wrapped.Get(), spreadIndex);
        }
    const CString description = LoadToolText(IDS_ROUGHEN);
    m_pDoc->OpenCmdGroup();
    pSelection->Sort(CSelection::SortStacking);
    // With nothing but existing roughen containers in the work list the selection is empty here,
    // and there is nothing to replace.
    if (pSelection->GetCount() > 0 && pSpread != nullptr) {
        // The new containers take the wrapped objects' places.
        UndoDoc::AddUndoEvent(m_pDoc, new CUndoRem(*pSelection), &description);
        m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
        pSelection->Sort(CSelection::SortStacking);
        pSelection->RemoveAll();
        for (const Objs& pair : m_work) {
            if (!pair.wrapped)
                continue;
            int index = -1;
            CLayer* pLayer = pSpread->FindLayerOfObject(pair.wrapped.Get(), index);
            if (pLayer == nullptr)
                continue;
            // The index was found with the original still in the layer, so the container goes in
            // first. If the original is at 3, the container is inserted at 3 and the original is
            // then removed by pointer, which does not depend on its shifted index.
            pLayer->InsertAt(CBaseDoPtr(pair.container.Get()), index);
            pSpread->RemoveObject(pair.wrapped.Get());
            pSelection->Add(pair.container.Get(), spreadIndex);
        }
        pSelection->Sort(CSelection::SortStacking);
        UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), nullptr);
        m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
    }
    pSelection->RemoveAll();
    for (const Objs& pair : m_work)
        pSelection->Add(pair.container.Get(), spreadIndex);
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    pSelection->Sort(CSelection::SortStacking);
    // Made before SetAmplitude runs, while the containers still have their old amplitude.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoEdit(*pSelection), &description);
    for (const Objs& pair : m_work)
        pair.container->SetAmplitude(m_dAmount);
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    m_pDoc->BroadcastHint(DocHint::EndChange);
    m_pDoc->CloseCmdGroup();
    m_work.clear();
}

// Cleans up after a committed drag and an unchanged one alike, and ends what OnDragStart began
// with Set3dEffects(true).
bool CRoughenMt::OnDragFinished()
{
    if (m_nHitCode == HitRoughen) {
        // Containers a drag without change never put into the document go.
        m_work.clear();
        m_preview.DeleteAll();
        if (CSelection* pSelection = Selection())
            pSelection->Set3dEffects(false);
    }
    return CBaseMt::OnDragFinished();
}

// Sets the amplitude to 0 but leaves the containers in the document, so a later drag edits them in
// place. Selected objects of other classes are passed over.
void CRoughenMt::OnDoubleClick(const CPoint&)
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || pSelection->GetCount() == 0 || m_pDoc == nullptr)
        return;
    const CString description = LoadToolText(IDS_ROUGHEN);
    CDocEditScope scope(*m_pDoc, &description);
    for (int i = 0; i < pSelection->GetCount(); ++i)
        if (auto* pRough = dynamic_cast<CRoughenDo*>(pSelection->GetItem(i)))
            pRough->SetAmplitude(0.0);
}

// --- feedback ---------------------------------------------------------------------------

void CRoughenMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    if (m_bDragging && m_nHitCode != HitRoughen) {
        CBaseMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pSelection == nullptr)
        return;
    CDC& dc = *CDC::FromHandle(hdc);
    Q2DLtGeneral toWindow = GetSpreadToLayout(pSelection->GetSpreadIndex());
    toWindow += pView->m_ltLayoutToWindow;
    // With this mode a line drawn twice restores the pixels, so drawing and erasing run the same
    // code. Both calls must see the same preview and transform, or traces stay on the screen.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    if (m_bDragging) {
        CPen pen(PS_SOLID, 1, GetObjectHandleColour(nullptr));
        CPen* pOldPen = dc.SelectObject(&pen);
        std::vector<POINT> ring;
        for (INT_PTR i = 0; i < m_preview.GetSize(); ++i) {
            const Q2DPolyPolygon& polygons = *m_preview.GetAt(i);
            for (INT_PTR r = 0; r < polygons.GetPolygonCount(); ++r) {
                const INT_PTR first = polygons.GetPolygonStart(r);
                const int count = polygons.GetPolygonSize(r);
                // The extra slot repeats the first point: a closed ring of 4 points is drawn with
                // 5, an open one with 4.
                ring.resize(static_cast<size_t>(count) + 1);
                for (int k = 0; k < count; ++k) {
                    CPoint at = polygons.GetPoints()[first + k];
                    toWindow.ApplyTo(at);
                    ring[static_cast<size_t>(k)] = at;
                }
                if (count == 0)
                    continue;
                ring[static_cast<size_t>(count)] = ring[0];
                dc.Polyline(ring.data(), m_preview.IsClosed(i) ? count + 1 : count);
            }
        }
        dc.SelectObject(pOldPen);
    } else if (pSelection->GetCount() > 0 && pSelection->GetSpreadIndex() == pView->GetCurrentSpreadIndex()) {
        pSelection->RecalcBounds();
        Q2DPolyPolyCurve box;
        box.AddRect(pSelection->GetOutlineBounds());
        // Through R2_NOTXORPEN this pen shows red on white and cyan on black.
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* pOldPen = dc.SelectObject(&pen);
        ForEachRing(box, toWindow, [&](POINT* points, int count) { dc.Polyline(points, count); });
        dc.SelectObject(pOldPen);
    }
    dc.SelectObject(pOldBrush);
    dc.SetROP2(oldRop);
}

bool CRoughenMt::GetCursor(HCURSOR& cursor)
{
    UINT own = 0;
    switch (m_nHitCode) {
    case HitNothing:
        own = 144;
        break;
    case HitSelection:
    case HitRoughen:
        own = CPreferences::View().IsHelpfulCursors() ? 506 : 505;
        break;
    case HitCannotRoughen:
        own = 434;
        break;
    default:
        return CBaseMt::GetCursor(cursor);
    }
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(own) : nullptr;
    // If the application has no such cursor, a system one is used, so the handled codes still show
    // whether roughening is possible.
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, m_nHitCode == HitCannotRoughen ? IDC_NO : IDC_ARROW);
    return true;
}

bool CRoughenMt::GetStatusText(CString& text, CSelectionBox& box)
{
    switch (m_nHitCode) {
    case HitNothing:
        text = LoadToolText(IDS_ROUGHEN_SELECT_HINT);
        return true;
    case HitSelection:
        text = LoadToolText(IDS_ROUGHEN_HINT);
        return true;
    case HitRoughen:
        // The factor is for the display: an amount of 200 is passed on as 30, while the amplitude
        // itself stays 200.
        FormatUnits(text, LoadToolText(IDS_ROUGHEN_ROUGHENING), static_cast<int32_t>(std::lround(m_dAmount * 0.15)));
        return true;
    case HitCannotRoughen:
        text = LoadToolText(IDS_ROUGHEN_CANNOT);
        return true;
    default:
        return CBaseMt::GetStatusText(text, box);
    }
}

bool CRoughenMt::SetupSelectionBox(CSelectionBox& box)
{
    CSelection* pSelection = Selection();
    if (!m_bDragging || m_nHitCode != HitRoughen || pSelection == nullptr)
        return CBaseMt::SetupSelectionBox(box);
    pSelection->SetupSelectionBox(box, nullptr);
    // During the drag the box follows the preview outline, because the originals in the document
    // have not changed yet.
    box.SetRectAndTransform(m_preview.GetBBox(), Q2DLtGeneral());
    return true;
}
