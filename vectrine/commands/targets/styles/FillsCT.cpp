/*
 * Turns menu commands and studio notifications into fill, line colour and tint changes on the
 * selected objects, or on the document's object defaults when nothing is selected. Fills from the
 * menu, a drop or an editing dialog meet in ApplyFill, which chooses between defaults, character
 * attributes and whole objects; plain colours from the studio take the shorter ApplyColour.
 * EditFill only produces a new fill from a dialog, and its callers apply it. A tint drag needs its
 * begin notification first, because that one records the undo state which the later tint steps
 * leave alone.
 */
#include "commands/targets/styles/FillsCT.h"

#include "commands/targets/styles/GalleryConfigs.h"
#include "commands/targets/styles/SelectionEdit.h"
#include "studio/colour/VnColourDlg.h"
#include "dialogs/fills/AddToFillGalDial.h"
#include "dialogs/fills/GradientFillDlg.h"
#include "dialogs/fills/PlasmaFillDlg.h"
#include "dialogs/fills/ThreeAndFourColourFillDlg.h"
#include "studio/BrushPreviewWnd.h"
#include "view/VectrineView.h"

#include "Vectrine/FillsRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/commands/TextAttChanges.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/bitmaps/SharedBitmap.h"
#include "model/colour/ColourTableVn.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/objects/text/TextFillAtt.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/stdobj/ContextIds.h"
#include "model/stdobj/PopupMenuDef.h"
#include "model/host/DocumentHost.h"
#include "model/stdobj/StudioNotify.h"
#include "model/tables/gallery/FillTable.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"

#include <Common/ResString.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillFractal.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/fills/FillThreeColour.h>
#include <QuarnGDI/fills/FillTween.h>
#include <QuarnGDI/lines/LineStyleChain.h>
#include <Story/GlyphAtts.h>

#include <memory>

IMPLEMENT_DYNAMIC(CFillsCT, CBaseCt)

BEGIN_MESSAGE_MAP(CFillsCT, CBaseCt)
    ON_COMMAND(ID_FORMAT_FILL, &CFillsCT::OnEditFill)
    ON_UPDATE_COMMAND_UI(ID_FORMAT_FILL, &CFillsCT::OnUpdateEditFill)
    ON_COMMAND(ID_CONTEXT_LINE_COLOUR, &CFillsCT::OnLineColour)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_LINE_COLOUR, &CFillsCT::EnableAlways)
    ON_COMMAND(ID_CONTEXT_BRUSH_COLOUR, &CFillsCT::OnBrushColour)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_BRUSH_COLOUR, &CFillsCT::EnableAlways)
    ON_COMMAND(ID_ADD_FILL_TO_GALLERY, &CFillsCT::OnAddFillToGallery)
    ON_UPDATE_COMMAND_UI(ID_ADD_FILL_TO_GALLERY, &CFillsCT::OnUpdateAddFillToGallery)
    ON_NOTIFY(StudioFillDragCursor, StudioNotifyId, &CFillsCT::OnFillDragCursor)
    ON_NOTIFY(StudioFillDrop, StudioNotifyId, &CFillsCT::OnFillDrop)
    ON_NOTIFY(StudioColourDragCursor, StudioNotifyId, &CFillsCT::OnColourDragCursor)
    ON_NOTIFY(StudioColourDrop, StudioNotifyId, &CFillsCT::OnColourDrop)
    ON_NOTIFY(StudioTintBegin, StudioNotifyId, &CFillsCT::OnTintBegin)
    ON_NOTIFY(StudioTint, StudioNotifyId, &CFillsCT::OnTint)
    ON_NOTIFY(StudioApplyFill, StudioNotifyId, &CFillsCT::OnApplyFill)
    ON_NOTIFY(StudioApplyFillChecked, StudioNotifyId, &CFillsCT::OnApplyFillChecked)
    ON_NOTIFY(StudioAddFillToGallery, StudioNotifyId, &CFillsCT::OnAddToGalleryNotify)
    ON_NOTIFY(StudioApplyColour, StudioNotifyId, &CFillsCT::OnApplyColour)
    ON_NOTIFY(StudioApplyFillTo, StudioNotifyId, &CFillsCT::OnApplyFillTo)
    ON_NOTIFY(StudioEditFill, StudioNotifyId, &CFillsCT::OnEditFillNotify)
END_MESSAGE_MAP()

namespace {

// The high bit of GetKeyState tells whether the key is down; the low bit is only the toggle state,
// hence the mask.
bool IsLeftControlDown() { return (::GetKeyState(VK_LCONTROL) & 0x8000) != 0; }

// Shared by EditFill and the menu's update handler, so that Fill is greyed for the meshes and
// tweens that EditFill turns away.
bool IsEditableFill(const QuarnGDI::CFill& fill)
{
    return dynamic_cast<const QuarnGDI::CFillDiscreteMesh*>(&fill) == nullptr &&
           dynamic_cast<const QuarnGDI::CFillTween*>(&fill) == nullptr;
}

} // namespace

CFillsCT::CFillsCT()
{
    RememberFillGalleries();
    // Held by reference so that the entries go into the table itself and not into a local copy.
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    table.SetItem(ID_CONTEXT_FILL_BAR, kObjectContextMenu, 9);
    table.SetDefault(ID_CONTEXT_FILL_BAR, ID_EDIT_FILL);
    table.SetItem(ID_CONTEXT_CURRENT_FILL, kObjectContextMenu, 10);
    table.SetDefault(ID_CONTEXT_CURRENT_FILL, ID_FORMAT_FILL);
    table.SetItem(ID_CONTEXT_SHADE, kObjectContextMenu, 13);
}

// --- applying ----------------------------------------------------------------------------------

void CFillsCT::FitFillToObject(QuarnGDI::CFill& fill, const CBaseDo& object, int placement, int mode)
{
    // A mesh on a line spreads over the line's reach, not the outline's.
    const bool meshOnLine = mode == ModeLine && dynamic_cast<const QuarnGDI::CFillDiscreteMesh*>(&fill) != nullptr;
    const CRect& bounds = object.GetBoundsRect(meshOnLine ? 2 : 0);
    // PlaceAsIs matches neither branch and leaves the control points where they are.
    // PlaceFitToObject maps the default control rectangle onto the bounds, so it suits only a fill
    // whose controls are laid out on that rectangle, as AddFillToGallery stores them.
    if (placement == PlaceDefaultControls)
        fill.SetDefaultControls(bounds);
    else if (placement == PlaceFitToObject)
        fill.Transform(QuarnGDI::CFill::GetDefaultControlRect(), bounds);
}

void CFillsCT::ApplyFill(const QuarnGDI::CFill& fill, int mode, const CString* pDescription, int placement)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
    // In a text context the defaults change for text rather than for objects, and the flag is
    // passed on to SetFill so that it can tell the two apart.
    const bool text = m_pView != nullptr && m_pView->IsTextContext();
    // With nothing selected there is no object to fit to, so the defaults receive the fill
    // unfitted and the placement is ignored.
    if (pSelection->GetCount() == 0) {
        CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
        if (mode == ModeFill && text)
            defaults.SetTextFillAll(fill);
        else if (mode == ModeFill)
            defaults.SetFillAll(fill);
        else if (mode == ModeLine)
            defaults.SetLineFillAll(fill);
        m_pDoc->BroadcastHint(DocHint::ObjectDefaults);
        return;
    }
    // Text takes the fill as an attribute of its characters, one undoable
    // change of the selected text, fitted to the first object.
    if ((text || mode == ModeFillAndText) && pSelection->HasStoryPermission(4) && pSelection->IsTextLayoutCurrent()) {
        // Fitting changes the fill, and the caller's fill is const, so a copy is fitted and the
        // attribute change is built from that copy.
        const std::unique_ptr<QuarnGDI::CFill> clone(fill.Clone());
        FitFillToObject(*clone, *pSelection->GetItem(0), placement, mode);
        const Kernel::CPtr<Story::CGlyphAttsDelta> delta(MakeTextFillDelta(*clone));
        TextAttChanges::ApplyGlyphDelta(*pSelection, delta.Get());
        // Returning here keeps the object loop below from also setting the fill on the objects
        // that hold the text.
        return;
    }
    // Text also gets this far when the story permission or the layout test above fails; it is then
    // handled object by object through SetFill.
    const CString description = pDescription != nullptr ? *pDescription : CString(QCResString(IDS_CMD_FILL));
    EditSelection(*m_pDoc, &description, [&] {
        for (const CBaseDoPtr& object : pSelection->GetObjects()) {
            if (!object)
                continue;
            // The object keeps a copy of its own; this one goes on every path.
            const std::unique_ptr<QuarnGDI::CFill> clone(fill.Clone());
            // Each copy is fitted to its own object, so a gradient dropped on three selected
            // shapes spans each of them separately instead of stretching over the group.
            FitFillToObject(*clone, *object, placement, mode);
            // The mode is tested as bits: ModeFill with ModeLine is 3, which sets both fill and
            // line, while ModeFillAndText is 4 and sets the fill only.
            if ((mode & (ModeFill | ModeFillAndText)) != 0)
                object->SetFill(*clone, text, true);
            if ((mode & ModeLine) != 0)
                object->SetLineFill(*clone);
        }
    });
}

// Works like ApplyFill for a single colour, but without a placement, since a solid looks the same
// wherever its controls lie. The target holds studio bits, so one call can set both fill and line.
void CFillsCT::ApplyColour(const QuarnGDI::CColour& colour, DWORD target)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
    const QuarnGDI::CFillSolid solid(colour);
    const bool text = m_pView != nullptr && m_pView->IsTextContext();
    if (pSelection->GetCount() == 0) {
        CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
        // The text test is part of the first condition, so the fill goes either to the text
        // defaults or to the object defaults and not to both.
        if ((target & StudioTargetFill) != 0 && text)
            defaults.SetTextFillAll(solid);
        else if ((target & StudioTargetFill) != 0)
            defaults.SetFillAll(solid);
        if ((target & StudioTargetLine) != 0)
            defaults.SetLineFillAll(solid);
        m_pDoc->BroadcastHint(DocHint::ObjectDefaults);
    } else {
        const CString description = QCResString(IDS_CMD_FILL);
        EditSelection(*m_pDoc, &description, [&] {
            for (const CBaseDoPtr& object : pSelection->GetObjects()) {
                if (!object)
                    continue;
                if ((target & StudioTargetFill) != 0)
                    object->SetFill(solid, text, true);
                if ((target & StudioTargetLine) != 0)
                    object->SetLineFill(solid);
            }
        });
    }
    // Done after both branches, because the preview is read back from the selection and must see
    // the new line colour.
    if ((target & StudioTargetLine) != 0)
        RefreshBrushPreview();
}

void CFillsCT::RefreshBrushPreview() { CBrushPreviewWnd::RefreshFromSelection(GetSelection()); }

// --- editing -------------------------------------------------------------------------------------

QuarnGDI::CFill* CFillsCT::EditFill(const QuarnGDI::CFill& fill)
{
    CWnd* pMain = AfxGetMainWnd();
    const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(&fill);
    // No fill and an ordinary solid both go to the colour dialog, so an unfilled object can be
    // given a colour through the same command. A solid that serves as a transparency does not.
    if (dynamic_cast<const QuarnGDI::CFillNone*>(&fill) != nullptr || (pSolid != nullptr && !fill.IsTransparency())) {
        CVnColourDlg dialog(GetDocumentHost().GetActiveVectrineDoc(), pSolid != nullptr ? pSolid->GetColour() : nullptr,
                            FALSE, pMain);
        // Cancelling and confirming without a colour both give null, which the callers take as
        // nothing to apply.
        if (dialog.DoModal() != IDOK || dialog.GetColour() == nullptr)
            return nullptr;
        return new QuarnGDI::CFillSolid(*dialog.GetColour());
    }
    if (!IsEditableFill(fill))
        return nullptr;
    // This test has to come before the one for CFillGradient: both kinds are handled as gradients,
    // so the general gradient dialog would otherwise take them.
    if (dynamic_cast<const QuarnGDI::CFillThreeColour*>(&fill) != nullptr ||
        dynamic_cast<const QuarnGDI::CFillFourColour*>(&fill) != nullptr) {
        CThreeAndFourColourFillDlg dialog(static_cast<const QuarnGDI::CFillGradient&>(fill), m_pDoc, pMain);
        // The callers put the result into a unique_ptr, so the fill returned here must be one that
        // the dialog does not delete itself.
        return dialog.DoModal() == IDOK ? dialog.GetResultFill() : nullptr;
    }
    if (const auto* pFractal = dynamic_cast<const QuarnGDI::CFillFractal*>(&fill)) {
        CPlasmaFillDlg dialog(*pFractal, m_pDoc, pMain);
        return dialog.DoModal() == IDOK ? dialog.GetResultFill() : nullptr;
    }
    if (const auto* pGradient = dynamic_cast<const QuarnGDI::CFillGradient*>(&fill)) {
        CGradientFillDlg dialog(*pGradient, m_pDoc, pMain);
        return dialog.DoModal() == IDOK ? dialog.GetResultFill() : nullptr;
    }
    // A kind that matches none of the dialogs ends here, so passing IsEditableFill does not
    // guarantee an editor.
    return nullptr;
}

void CFillsCT::OnUpdateEditFill(CCmdUI* pCmdUI)
{
    const CFilledDo* pObject = GetSingleFilledDo(GetSelection());
    const bool text = m_pView != nullptr && m_pView->IsTextContext();
    // The null test must stay first, since GetFill is called on the object only when exactly one
    // suitable object was found.
    pCmdUI->Enable(pObject != nullptr && IsEditableFill(pObject->GetFill(text, true)));
}

void CFillsCT::OnEditFill()
{
    const CFilledDo* pObject = GetSingleFilledDo(GetSelection());
    const bool text = m_pView != nullptr && m_pView->IsTextContext();
    if (pObject == nullptr)
        return;
    const std::unique_ptr<QuarnGDI::CFill> result(EditFill(pObject->GetFill(text, true)));
    // The fill came from this object, so its controls already lie where they belong; fitting it
    // again would map them as if they were on the default rectangle. With several dialogs behind
    // EditFill, null covers both cancel and no editor.
    if (result)
        ApplyFill(*result, ModeFillAndText, nullptr, PlaceAsIs);
}

void CFillsCT::OnLineColour()
{
    if (m_pDoc == nullptr)
        return;
    // Picks the colour the dialog opens with: the single object's line fill if it is solid and its
    // line style is not a chain, otherwise the default line fill if that is solid. If neither is
    // solid, no dialog appears.
    const CFilledDo* pObject = GetSingleFilledDo(GetSelection());
    const QuarnGDI::CFill* pStart = nullptr;
    if (pObject != nullptr && dynamic_cast<const QuarnGDI::CLineStyleChain*>(pObject->GetLineStyle()) == nullptr &&
        pObject->GetLineFill().IsSolid())
        pStart = &pObject->GetLineFill();
    else if (m_pDoc->GetObjectDefaults().GetLineFill(0).IsSolid())
        pStart = &m_pDoc->GetObjectDefaults().GetLineFill(0);
    if (pStart == nullptr)
        return;
    const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(pStart);
    // A line fill that counts as none opens the dialog without a starting colour.
    CVnColourDlg dialog(m_pDoc, pSolid != nullptr && !pStart->IsNone() ? pSolid->GetColour() : nullptr, FALSE,
                        AfxGetMainWnd());
    if (dialog.DoModal() != IDOK || dialog.GetColour() == nullptr)
        return;
    const CString description = QCResString(IDS_CMD_LINE_COLOUR);
    // The single object only supplied the starting colour; ApplyFill gives the chosen one to the
    // whole selection, or to the line defaults when nothing is selected.
    ApplyFill(QuarnGDI::CFillSolid(*dialog.GetColour()), ModeLine, &description, PlaceDefaultControls);
}

void CFillsCT::OnBrushColour()
{
    OnLineColour();
    // ApplyFill does not refresh the preview as ApplyColour does, so it is done here. It also runs
    // after a cancelled dialog, where it just reads the selection again.
    RefreshBrushPreview();
}

// --- galleries -----------------------------------------------------------------------------------

void CFillsCT::OnUpdateAddFillToGallery(CCmdUI* pCmdUI)
{
    const CFilledDo* pObject = GetSingleFilledDo(GetSelection());
    const bool text = m_pView != nullptr && m_pView->IsTextContext();
    bool enable = pObject != nullptr && !pObject->GetFill(text, true).IsNone();
    // A shared bitmap is stored in the current bitmap category, so the command is offered only
    // while that is a user category. The pointer is valid here because enable is false without an
    // object.
    if (enable && dynamic_cast<const CFillSharedBitmap*>(&pObject->GetFill(text, true)) != nullptr) {
        const CBitmapCategoryTable& categories = CBitmapCategoryTable::Instance();
        enable = categories.IsUserCategory(categories.GetCurrentFillCategory());
    }
    pCmdUI->Enable(enable);
}

// The menu command goes round through the main window as a studio notification; the message map
// binds that code to OnAddToGalleryNotify, which calls AddFillToGallery.
void CFillsCT::OnAddFillToGallery() { NotifyMainWnd(StudioNotifyId, StudioAddFillToGallery, 0); }

// Chooses the store by the kind of fill: a solid goes to the document's colour table, a shared
// bitmap to the current user category, and the rest to the table chosen in the dialog.
void CFillsCT::AddFillToGallery()
{
    const CFilledDo* pObject = GetSingleFilledDo(GetSelection());
    if (pObject == nullptr || m_pDoc == nullptr)
        return;
    const bool text = m_pView != nullptr && m_pView->IsTextContext();
    // Galleries keep their fills on the default control rectangle.
    const std::unique_ptr<QuarnGDI::CFill> fill(pObject->GetFill(text, true).Clone());
    // The inverse of PlaceFitToObject: the object's bounds are mapped to the default rectangle, so
    // that applying the stored fill later fits it to another object's bounds.
    fill->Transform(pObject->GetBoundsRect(0), QuarnGDI::CFill::GetDefaultControlRect());
    if (fill->IsNone())
        return;
    if (const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(fill.get())) {
        CColourTableVn& table = m_pDoc->GetColourTable();
        // Find gives a negative index for an unknown colour, so a colour already in the table is
        // not added twice.
        if (pSolid->GetColour() == nullptr || table.Find(*pSolid->GetColour()) >= 0)
            return;
        table.Add(*pSolid->GetColour());
        m_pDoc->OpenCmdGroup();
        m_pDoc->BroadcastHint(DocHint::ColoursChanged);
        m_pDoc->CloseCmdGroup();
        return;
    }
    if (const auto* pShared = dynamic_cast<const CFillSharedBitmap*>(fill.get())) {
        CBitmapCategoryTable& categories = CBitmapCategoryTable::Instance();
        const int category = categories.GetCurrentFillCategory();
        const CSharedBitmap* pBitmap = pShared->GetSharedBitmap();
        // Checked again although the menu item is greyed, because the studio notification reaches
        // this code without passing the update handler.
        if (categories.IsUserCategory(category) && pBitmap != nullptr && pBitmap->GetBitmap() != nullptr)
            categories.AddBitmap(pBitmap->GetName(), category, *pBitmap->GetBitmap());
        return;
    }
    CAddToFillGalDial dialog(*fill, L"", m_pView);
    // Left Ctrl takes the proposed name without asking.
    if (!IsLeftControlDown() && dialog.DoModal() != IDOK)
        return;
    if (dialog.GetTable() == nullptr)
        return;
    // The table gets a clone because the dialog, and the fill it refers to, go out of scope when
    // this method returns.
    dialog.GetTable()->Add(dialog.GetFill().Clone(), dialog.GetName());
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::ColoursChanged);
    m_pDoc->CloseCmdGroup();
}

// --- studio notifications --------------------------------------------------------------------------

void CFillsCT::OnFillDragCursor(NMHDR*, LRESULT* pResult) { SetDropCursor(pResult, IDC_DROP_FILL, false); }

void CFillsCT::OnColourDragCursor(NMHDR*, LRESULT* pResult) { SetDropCursor(pResult, IDC_DROP_FILL, true); }

void CFillsCT::OnFillDrop(NMHDR* pNotify, LRESULT* pResult)
{
    // The apply handlers work on the selection, so the object under the cursor has to be selected
    // before the fill is applied.
    SelectAtPoint(GetCursorScreenPos());
    OnApplyFill(pNotify, pResult);
}

void CFillsCT::OnColourDrop(NMHDR* pNotify, LRESULT* pResult)
{
    SelectAtPoint(GetCursorScreenPos());
    OnApplyColour(pNotify, pResult);
}

// Records the selection's state once, before the first tint step. OnTint then runs with a null
// description and adds no undo step, so a whole drag is undone at once.
void CFillsCT::OnTintBegin(NMHDR*, LRESULT*)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    const CString description = QCResString(IDS_CMD_SET_TINT);
    m_pDoc->OpenCmdGroup();
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoEdit(*pSelection), &description);
    m_pDoc->CloseCmdGroup();
}

void CFillsCT::OnTint(NMHDR* pNotify, LRESULT*)
{
    const auto* pRecord = StudioRecord<TintApplyRecord>(pNotify);
    CSelection* pSelection = GetSelection();
    if (pRecord == nullptr || m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    const bool text = m_pView != nullptr && m_pView->IsTextContext();
    // The state before the drag was recorded when it began.
    EditSelection(*m_pDoc, nullptr, [&] {
        for (const CBaseDoPtr& object : pSelection->GetObjects()) {
            if (!object)
                continue;
            // Fill and line are tested separately, so one record can tint both; either of the two
            // fill bits is enough for the fill.
            if ((pRecord->target & (StudioTargetFill | StudioTargetFillAndText)) != 0)
                object->SetFillShade(pRecord->tint, text, true);
            if ((pRecord->target & StudioTargetLine) != 0)
                object->SetLineShade(pRecord->tint);
        }
    });
}

void CFillsCT::OnApplyFill(NMHDR* pNotify, LRESULT*)
{
    // Here the record is the fill itself, not a FillApplyRecord as in the handlers that carry a
    // target.
    if (const auto* pFill = StudioRecord<QuarnGDI::CFill>(pNotify))
        ApplyFill(*pFill, ModeFillAndText, nullptr, PlaceFitToObject);
}

void CFillsCT::OnApplyFillChecked(NMHDR* pNotify, LRESULT* pResult) { OnApplyFillTo(pNotify, pResult); }

void CFillsCT::OnApplyFillTo(NMHDR* pNotify, LRESULT*)
{
    const auto* pRecord = StudioRecord<FillApplyRecord>(pNotify);
    // The target is passed on unchanged as the mode, so the studio's target bits must keep the
    // same values as ApplyMode.
    if (pRecord != nullptr && pRecord->fill != nullptr)
        ApplyFill(*pRecord->fill, static_cast<int>(pRecord->target), nullptr, PlaceFitToObject);
}

void CFillsCT::OnApplyColour(NMHDR* pNotify, LRESULT*)
{
    const auto* pRecord = StudioRecord<ColourApplyRecord>(pNotify);
    if (pRecord != nullptr && pRecord->colour != nullptr)
        ApplyColour(*pRecord->colour, pRecord->target);
}

void CFillsCT::OnAddToGalleryNotify(NMHDR*, LRESULT*) { AddFillToGallery(); }

void CFillsCT::OnEditFillNotify(NMHDR* pNotify, LRESULT*)
{
    const auto* pRecord = StudioRecord<FillApplyRecord>(pNotify);
    if (pRecord == nullptr || pRecord->fill == nullptr)
        return;
    const std::unique_ptr<QuarnGDI::CFill> result(EditFill(*pRecord->fill));
    // The edited fill is applied without fitting, unlike in OnApplyFillTo, so the controls stay as
    // the dialog returned them.
    if (result)
        ApplyFill(*result, static_cast<int>(pRecord->target), nullptr, PlaceAsIs);
}
