/*
 * Changes the fill or line fill of the selection from a context toolbar, and gives it a linear
 * fill that the next drag lays out. Kinds and colours picked on the toolbar become temporary
 * fills, which go to the view in a record together with the colour target, so the command targets
 * change the document and not the tool. CreateDefaultFill instead writes to the objects itself
 * inside an edit scope, then hands the editor both the new fill and the one it replaced. Where a
 * present fill is needed, it comes from the first filled object of the selection.
 */
#include "tools/fill/FillMt.h"

#include "Vectrine/FillToolsRes.h"
#include "Vectrine/FillsRes.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/stdobj/CommandFunctions.h"
#include "model/stdobj/StudioNotify.h"
#include "model/undo/DocEditScope.h"
#include "tools/fill/FillSubMt.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillConical.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillEllipse.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillFractal.h>
#include "model/bitmaps/BitmapCategoryTable.h"
#include "tools/fill/ColourChoice.h"
#include "model/bitmaps/FillSharedBitmap.h"

#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/fills/FillSquare.h>
#include <QuarnGDI/fills/FillThreeColour.h>
#include <QuarnGDI/fills/FillTween.h>

// Dynamic creation needs the default constructor; the runtime class it sets up is what SetTarget
// passes to SetToolByClass.
IMPLEMENT_DYNCREATE(CFillMt, CFillTransMt)

BEGIN_MESSAGE_MAP(CFillMt, CFillTransMt)
    ON_UPDATE_COMMAND_UI(ID_FILL_TYPES, &CFillMt::OnUpdateKinds)
    ON_CBN_SELENDOK(ID_FILL_TYPES, &CFillMt::OnKindPicked)
    ON_COMMAND(ID_FILL_APPLY_TO_FILL, &CFillMt::OnApplyToFill)
    ON_UPDATE_COMMAND_UI(ID_FILL_APPLY_TO_FILL, &CFillMt::OnUpdateApplyToFill)
    ON_COMMAND(ID_FILL_APPLY_TO_LINE, &CFillMt::OnApplyToLine)
    ON_UPDATE_COMMAND_UI(ID_FILL_APPLY_TO_LINE, &CFillMt::OnUpdateApplyToLine)
    ON_COMMAND(ID_FORMAT_FILL, &CFillMt::OnEditFill)
    ON_COMMAND(ID_FILL_COLOUR, &CFillMt::OnEditFill)
    ON_UPDATE_COMMAND_UI(ID_FILL_COLOUR, &CFillMt::OnUpdateFillColour)
    ON_NOTIFY(IColourFlyout::kPicked, ID_FILL_COLOUR, &CFillMt::OnFillColourPicked)
    ON_UPDATE_COMMAND_UI(ID_FORMAT_FILL, &CFillMt::OnUpdateFormatFill)
END_MESSAGE_MAP()

const QuarnGDI::CFill* CFillMt::GetObjectFill(const CFilledDo& object) const
{
    // The fill is tested first, so it wins over the line if the target covers both. The pointer
    // refers to the object's own fill: clone it before changing the object.
    if (AppliesToFill())
        return &object.GetFill(false, false);
    if (AppliesToLine())
        return &object.GetLineFill();
    return nullptr;
}

// Sorts a fill into the box's kinds by its class. dynamic_cast accepts derived classes too, so a
// subclass comes out as the first kind it matches, and moving a test can change the result when
// one fill class derives from another. Null and unlisted kinds both give -1, which is no valid
// kind.
int CFillMt::KindOfFill(const QuarnGDI::CFill* pFill)
{
    using namespace QuarnGDI;
    if (pFill == nullptr)
        return -1;
    if (pFill->IsNone())
        return KindNone;
    if (pFill->IsSolid())
        return KindSolid;
    if (dynamic_cast<const CFillLinear*>(pFill) != nullptr)
        return KindLinear;
    if (dynamic_cast<const CFillRadial*>(pFill) != nullptr)
        return KindRadial;
    if (dynamic_cast<const CFillEllipse*>(pFill) != nullptr)
        return KindEllipse;
    if (dynamic_cast<const CFillConical*>(pFill) != nullptr)
        return KindConical;
    if (dynamic_cast<const CFillFractal*>(pFill) != nullptr)
        return KindPlasma;
    if (dynamic_cast<const CFillSquare*>(pFill) != nullptr)
        return KindSquare;
    if (dynamic_cast<const CFillFourColour*>(pFill) != nullptr)
        return KindFourColour;
    if (dynamic_cast<const CFillThreeColour*>(pFill) != nullptr)
        return KindThreeColour;
    if (dynamic_cast<const CFillDiscreteMesh*>(pFill) != nullptr)
        return KindMesh;
    if (dynamic_cast<const CFillBitmap*>(pFill) != nullptr)
        return KindBitmap;
    return -1;
}

namespace {

// The colour a fill shows first: a solid fill's, a gradient's first key's.
const QuarnGDI::CColour* LeadingColour(const QuarnGDI::CFill& fill)
{
    if (const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(&fill))
        return pSolid->GetColour();
    // A gradient can be without stops, so the count is checked before the first pair is read. Null
    // tells callers that there is no colour to carry over.
    if (const auto* pGradient = dynamic_cast<const QuarnGDI::CFillGradient*>(&fill))
        return pGradient->GetStopCount() > 0 ? pGradient->GetColourIntPairs()[0].GetColour() : nullptr;
    return nullptr;
}

// What a new fill of another kind keeps of the old one: its keys when both
// have keys (a gradient's keys, a solid fill's colour as the first key),
// a solid fill's colour, the shade.
void CopySettings(const QuarnGDI::CFill& from, QuarnGDI::CFill& to)
{
    // The shade goes over before the returns below, so even a fill without a leading colour passes
    // it on.
    to.SetShade(from.GetShade());
    auto* pTo = dynamic_cast<QuarnGDI::CFillGradient*>(&to);
    const auto* pFrom = dynamic_cast<const QuarnGDI::CFillGradient*>(&from);
    // The keys are taken over whole only if both gradients have the same number of them, and at
    // least two. A three-key gradient going into a two-key one falls through and passes on just
    // its first key's colour.
    if (pTo != nullptr && pFrom != nullptr && pFrom->GetStopCount() >= 2 &&
        pFrom->GetStopCount() == pTo->GetStopCount()) {
        pTo->SetColourIntPairs(pFrom->GetColourIntPairs());
        return;
    }
    const QuarnGDI::CColour* pColour = LeadingColour(from);
    if (pColour == nullptr)
        return;
    // Only one colour is left to hand on here. A solid fill takes it as its own, a gradient as its
    // first key while its other keys stay as they were built; other classes get only the shade.
    if (auto* pSolid = dynamic_cast<QuarnGDI::CFillSolid*>(&to))
        pSolid->SetColour(*pColour);
    else if (pTo != nullptr && pTo->GetStopCount() > 0)
        pTo->GetColourIntPairs()[0].SetColour(pColour);
}

} // namespace

// The record travels as a bare pointer in the payload. Callers build it on their own stack, often
// around a fill they destroy on return, so a receiver must copy whatever it wants to keep.
void CFillMt::SendToView(UINT code, const FillApplyRecord* pRecord)
{
    // The view routes it as the main window would to its active view: the
    // tool first, then the command targets.
    if (m_pView == nullptr)
        return;
    StudioNotifyRecord notify;
    notify.payload = StudioWord(pRecord);
    DispatchNotifyCommand(m_pView, StudioNotifyId, code, &notify.header);
}

// Gives each selected object a linear fill of zero length, coloured after the first filled
// object's present fill, and makes it the fill under edit. Without a document, a view or a
// selection nothing changes.
void CFillMt::CreateDefaultFill()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    // Not recorded by itself: the drag that lays the fill out records the
    // change from the object's fill as one step.
    CDocEditScope scope(*m_pDoc);
    // The old fill is cloned before the loop below calls SetFill or SetLineFill, because
    // GetObjectFill only points at what the object holds at that moment.
    std::unique_ptr<QuarnGDI::CFill> original;
    if (CFilledDo* pFirst = FindFirstFilledDo(*pSelection); pFirst != nullptr && GetObjectFill(*pFirst) != nullptr)
        original.reset(GetObjectFill(*pFirst)->Clone());
    QuarnGDI::CFillLinear linear;
    if (CFilledDo* pObject = FindFirstFilledDo(*pSelection)) {
        if (const QuarnGDI::CFill* pFill = GetObjectFill(*pObject)) {
            CopySettings(*pFill, linear);
            const QuarnGDI::CColour* pColour = LeadingColour(*pFill);
            // White gets a fixed pair of keys, white at 0 and black at 10000, in place of the
            // copied ones. So an object filled in solid white starts with a white to black
            // gradient whatever second key the new fill came with.
            if (pColour != nullptr && pColour->GetRGB() == RGB(255, 255, 255)) {
                linear.Clear();
                linear.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(255, 255, 255)), 0));
                linear.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(0, 0, 0)), 10000));
            }
        }
    }
    // Both ends at the press; the drag that follows lays it out.
    CPoint start = m_pView->WindowToLayout(m_ptLastPointer);
    // The pointer position is in window coordinates and the controls are in those of the spread,
    // so it is converted twice: window to layout, then layout to the selection's spread.
    m_pView->GetLayoutToSpreadTransform(pSelection->GetSpreadIndex()).ApplyTo(start);
    linear.SetControls(Q2DDblPoint(start.x, start.y), Q2DDblPoint(start.x, start.y));
    for (const CBaseDoPtr& object : pSelection->GetObjects()) {
        if (!object)
            continue;
        // Two separate tests and no else, so a target that covers both fill and line sets both.
        if (AppliesToFill())
            object->SetFill(linear, false, false);
        if (AppliesToLine())
            object->SetLineFill(linear);
    }
    SetEditedFill(linear);
    // The editor needs the replaced fill because the objects already carry the new one: the end of
    // the drag either returns to the old fill or records the change from it.
    if (original)
        GetEditor()->SetOriginalFill(*original);
}

// Builds a fill of the picked kind, fits it to the first filled object's bounds and sends it to
// the view. The object serves only as the model for colours and size; the change itself is left to
// the receiver of the record.
void CFillMt::PickKind(int kind)
{
    using namespace QuarnGDI;
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CFilledDo* pObject = pSelection != nullptr ? FindFirstFilledDo(*pSelection) : nullptr;
    const CFill* pPresent = pObject != nullptr ? GetObjectFill(*pObject) : nullptr;
    // The kind is checked at both ends because OnKindPicked passes the box's selection straight
    // on, and that is -1 when nothing is chosen.
    if (pPresent == nullptr || kind < 0 || kind >= KindCount)
        return;
    const int present = KindOfFill(pPresent);
    // Picking the present kind again changes nothing, which keeps the user's keys and layout.
    // Ellipse is the exception: a class derived from CFillEllipse is also listed as KindEllipse,
    // so only an exact CFillEllipse counts as already there, and a derived one is replaced by a
    // plain ellipse.
    if (present == kind && (kind != KindEllipse || pPresent->GetRuntimeClass() == RUNTIME_CLASS(CFillEllipse)))
        return;
    std::unique_ptr<CFill> fill;
    switch (kind) {
    case KindNone: fill = std::make_unique<CFillNone>(); break;
    case KindSolid: fill = std::make_unique<CFillSolid>(); break;
    case KindLinear: fill = std::make_unique<CFillLinear>(); break;
    case KindRadial: fill = std::make_unique<CFillRadial>(); break;
    case KindEllipse: fill = std::make_unique<CFillEllipse>(); break;
    case KindConical: fill = std::make_unique<CFillConical>(); break;
    case KindPlasma: fill = std::make_unique<CFillFractal>(); break;
    case KindSquare: fill = std::make_unique<CFillSquare>(); break;
    case KindFourColour: fill = std::make_unique<CFillFourColour>(); break;
    case KindThreeColour: fill = std::make_unique<CFillThreeColour>(); break;
    // Mesh and bitmap send their own fill with StudioApplyFillChecked and return, so they skip
    // CopySettings and the common send at the end.
    case KindMesh: {
        // A net of four by four nodes over the object, in the colour the fill shows first.
        auto mesh = std::make_unique<CFillDiscreteMesh>();
        mesh->SetDefaultControls(pObject->GetBoundsRect(0));
        // Without a leading colour, as for a fill that is neither solid nor a gradient, the nodes
        // keep the colours the mesh was made with.
        if (const CColour* pColour = LeadingColour(*pPresent))
            for (int i = 0; i < mesh->GetNet().GetNodeCount(); ++i)
                mesh->GetNet().SetNodeColour(i, pColour);
        const FillApplyRecord record { 0, static_cast<DWORD>(GetColourTarget()), mesh.get() };
        SendToView(StudioApplyFillChecked, &record);
        return;
    }
    case KindBitmap: {
        // The first picture of the current category.
        const CBitmapCategoryTable& table = CBitmapCategoryTable::Instance();
        const int category = table.GetCurrentFillCategory();
        // The current category can be out of range or hold no pictures. The pick is then dropped
        // and the object keeps its fill.
        if (category < 0 || category >= table.GetCount() || table.GetBitmapCount(category) < 1)
            return;
        std::unique_ptr<CFill> bitmap(table.CreateFill(category, 0));
        if (!bitmap)
            return;
        bitmap->SetDefaultControls(pObject->GetBoundsRect(0));
        const FillApplyRecord record { 0, static_cast<DWORD>(GetColourTarget()), bitmap.get() };
        SendToView(StudioApplyFillChecked, &record);
        return;
    }
    default: return;
    }
    // An empty fill is sent just as it was built, with neither settings nor layout.
    if (kind != KindNone) {
        CopySettings(*pPresent, *fill);
        // Laid out over the object, as the fill command target does for new fills.
        fill->SetDefaultControls(pObject->GetBoundsRect(0));
    }
    FillApplyRecord record { 0, static_cast<DWORD>(GetColourTarget()), fill.get() };
    // The unique_ptr still owns the fill and deletes it on return, after the view has been
    // notified.
    SendToView(StudioApplyFillTo, &record);
}

// The tool's own ids go in ahead of the base class's.
void CFillMt::FillContextToolbarIds()
{
    for (UINT id : { UINT(ID_FORMAT_FILL), 0u, UINT(ID_FILL_TYPES), 0u, UINT(ID_FILL_APPLY_TO_FILL),
                     UINT(ID_FILL_APPLY_TO_LINE) })
        AddContextToolbarId(id);
    CFillTransMt::FillContextToolbarIds();
}

// Switches what the tool edits, bracketing the view's change of target with the BeginEdit and
// EndEdit hints. The tool is then chosen again by class; that call stays last, so nothing here
// touches members after it.
void CFillMt::SetTarget(int target)
{
    if (m_pDoc != nullptr)
        m_pDoc->BroadcastHint(DocHint::BeginEdit);
    if (m_pView != nullptr) {
        m_pView->SetColourTarget(target);
    }
    if (m_pDoc != nullptr)
        m_pDoc->BroadcastHint(DocHint::EndEdit);
    if (m_pView != nullptr)
        m_pView->SetToolByClass(RUNTIME_CLASS(CFillMt));
}

// The targets are bits: CFillSubMt::ApplyFillToObject tests 1 for the fill and 2 for the line.
void CFillMt::OnApplyToFill() { SetTarget(1); }
void CFillMt::OnApplyToLine() { SetTarget(2); }

void CFillMt::OnUpdateApplyToFill(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(AppliesToFill() ? 1 : 0);
}

void CFillMt::OnUpdateApplyToLine(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(AppliesToLine() ? 1 : 0);
}

// Serves both the format command and the colour button. The record points at the object's own
// fill, not a copy, and holds null when no filled object is selected.
void CFillMt::OnEditFill()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CFilledDo* pObject = pSelection != nullptr ? FindFirstFilledDo(*pSelection) : nullptr;
    const FillApplyRecord record { 0, static_cast<DWORD>(GetColourTarget()),
                                   pObject != nullptr ? GetObjectFill(*pObject) : nullptr };
    SendToView(StudioEditFill, &record);
}

void CFillMt::OnUpdateFillColour(CCmdUI* pCmdUI)
{
    auto* pFlyout = dynamic_cast<IColourFlyout*>(pCmdUI->m_pOther);
    // The command can also be updated for an item that is not a colour flyout, which has no colour
    // to show and is simply enabled.
    if (pFlyout == nullptr) {
        pCmdUI->Enable(TRUE);
        return;
    }
    pFlyout->SetColourContext(m_pDoc);
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CFilledDo* pObject = pSelection != nullptr ? FindFirstFilledDo(*pSelection) : nullptr;
    const auto* pSolid = pObject != nullptr ? dynamic_cast<const QuarnGDI::CFillSolid*>(GetObjectFill(*pObject)) : nullptr;
    // The flyout keeps its last colour when the object's fill is not solid; the button is then
    // disabled.
    if (pSolid != nullptr && pSolid->GetColour() != nullptr)
        pFlyout->SetColour(pSolid->GetColour());
    pCmdUI->Enable(pSolid != nullptr);
}

void CFillMt::OnFillColourPicked(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    const IColourFlyout* pFlyout = FindColourFlyout(ID_FILL_COLOUR);
    // No flyout or no picked colour means there is nothing to apply, and the selection is left
    // alone.
    if (pFlyout == nullptr || pFlyout->GetPickedColour() == nullptr)
        return;
    QuarnGDI::CFillSolid solid;
    solid.SetColour(*pFlyout->GetPickedColour());
    const FillApplyRecord record { 0, static_cast<DWORD>(GetColourTarget()), &solid };
    SendToView(StudioApplyFillTo, &record);
}

// Looks at the single filled object, unlike the handlers that take the first of several. Target 2
// checks the line's fill, every other target the object's fill. Empty, mesh and tween fills leave
// the command disabled.
void CFillMt::OnUpdateFormatFill(CCmdUI* pCmdUI)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    const CFilledDo* pObject = GetSingleFilledDo(pSelection);
    const QuarnGDI::CFill* pFill = pObject == nullptr ? nullptr
                                   : GetColourTarget() == 2 ? &pObject->GetLineFill()
                                                            : &pObject->GetFill(false, false);
    pCmdUI->Enable(pFill != nullptr && !pFill->IsNone() &&
                   dynamic_cast<const QuarnGDI::CFillDiscreteMesh*>(pFill) == nullptr &&
                   dynamic_cast<const QuarnGDI::CFillTween*>(pFill) == nullptr);
}

void CFillMt::OnUpdateKinds(CCmdUI* pCmdUI)
{
    CComboBox* pBox = FindKindBox();
    pCmdUI->Enable(pBox != nullptr);
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CFilledDo* pObject = pSelection != nullptr ? FindFirstFilledDo(*pSelection) : nullptr;
    // The box gets -1 when no filled object is selected, when the target names neither fill nor
    // line, and when the kind is not listed.
    if (pBox != nullptr)
        ShowKind(*pBox, IDS_FILL_KIND_FIRST, KindCount, pObject != nullptr ? KindOfFill(GetObjectFill(*pObject)) : -1);
}

void CFillMt::OnKindPicked()
{
    // The box's index is used as the kind unchanged, so its entries must stay in the order of the
    // Kind enum.
    if (CComboBox* pBox = FindKindBox())
        PickKind(pBox->GetCurSel());
}
