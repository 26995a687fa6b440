/*
 * Changes the transparency of the selected objects from three directions: the Format menu's
 * editors, transparencies applied or dropped from the studio, and the level slider. The first two
 * meet in ApplyTransparency, which records one step or, with nothing selected, changes the
 * document's defaults. The slider works in two phases: OnLevelBegin records the state once, then
 * each OnLevel changes the objects without recording again, so the begin notification has to come
 * first. Gallery entries are stored on a default control rectangle and fitted to an object's
 * bounds when applied.
 */
#include "commands/targets/styles/TransCT.h"

#include "commands/targets/styles/GalleryConfigs.h"
#include "commands/targets/styles/SelectionEdit.h"
#include "dialogs/fills/AddToTransGalDial.h"
#include "dialogs/fills/GradientTranspDlg.h"
#include "dialogs/fills/PlasmaTranspDlg.h"
#include "dialogs/fills/ThreeAndFourColourTranspDlg.h"
#include "dialogs/fills/TransparencySolidEditorDlg.h"
#include "tools/fill/TransMt.h"
#include "view/VectrineView.h"

#include "Vectrine/AttributesRes.h"
#include "Vectrine/FillsRes.h"
#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/bitmaps/SharedBitmap.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/stdobj/StudioNotify.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/host/DocumentHost.h"

#include <Common/ResString.h>
#include <QuarnGDI/fills/FillGradient.h>
#include <QuarnGDI/transparency/TransparencyBitmap.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyFourPoint.h>
#include <QuarnGDI/transparency/TransparencyFractal.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <QuarnGDI/transparency/TransparencyThreePoint.h>
#include <QuarnGDI/transparency/TransparencyTween.h>

#include <memory>

IMPLEMENT_DYNAMIC(CTransCT, CBaseCt)

BEGIN_MESSAGE_MAP(CTransCT, CBaseCt)
    ON_COMMAND(ID_FORMAT_TRANSPARENCY, &CTransCT::OnEditTransparency)
    ON_UPDATE_COMMAND_UI(ID_FORMAT_TRANSPARENCY, &CTransCT::OnUpdateEditTransparency)
    ON_COMMAND(ID_ADD_TRANS_TO_GALLERY, &CTransCT::OnAddToGallery)
    ON_UPDATE_COMMAND_UI(ID_ADD_TRANS_TO_GALLERY, &CTransCT::OnUpdateAddToGallery)
    ON_NOTIFY(StudioAddTransToGallery, StudioNotifyId, &CTransCT::OnAddToGalleryNotify)
    ON_NOTIFY(StudioApplyTrans, StudioNotifyId, &CTransCT::OnApply)
    ON_NOTIFY(StudioTransDragCursor, StudioNotifyId, &CTransCT::OnDragCursor)
    ON_NOTIFY(StudioTransDrop, StudioNotifyId, &CTransCT::OnDrop)
    ON_NOTIFY(StudioLevelBegin, StudioNotifyId, &CTransCT::OnLevelBegin)
    ON_NOTIFY(StudioLevel, StudioNotifyId, &CTransCT::OnLevel)
END_MESSAGE_MAP()

namespace {

// Levels here are opacities: 0 lets everything through, and 255 counts as no transparency at all.
constexpr int kOpaque = 255;

// The high bit of GetKeyState is set while the key is down.
bool SkipsGalleryDialog() { return (::GetKeyState(VK_LCONTROL) & 0x8000) != 0; }

// Bitmap and tween transparencies have no editor in EditTransparency, so the menu item stays grey
// for them.
bool IsEditable(const QuarnGDI::CFill& transparency)
{
    return dynamic_cast<const QuarnGDI::CTransparencyBitmap*>(&transparency) == nullptr &&
           dynamic_cast<const QuarnGDI::CTransparencyTween*>(&transparency) == nullptr;
}

} // namespace

CTransCT::CTransCT() { RememberTransparencyGalleries(); }

// --- applying ----------------------------------------------------------------------------------

void CTransCT::SetObjectTransparency(CBaseDo& object, const QuarnGDI::CFill& transparency, int placement)
{
    // The work is done on a private copy, because fitting changes the control points and the same
    // source is used for every selected object.
    std::unique_ptr<QuarnGDI::CFill> copy;
    const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(&transparency);
    if (pFlat != nullptr && pFlat->GetLevel() == kOpaque)
        copy = std::make_unique<QuarnGDI::CTransparencyNone>();
    else
        copy.reset(transparency.Clone());
    // Maps the default control rectangle onto this object's bounds. Any other placement keeps the
    // control points where they are, which suits a transparency that already lies on the object.
    if (placement == PlaceFitToObject)
        copy->Transform(QuarnGDI::CFill::GetDefaultControlRect(), object.GetBoundsRect(0));
    object.SetTransparency(*copy);
}

void CTransCT::ApplyTransparency(const QuarnGDI::CFill& transparency, const CString* pDescription, int placement)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
    // The defaults take the transparency as given: no fitting, since there are no bounds to fit
    // to, and no undo record. The hint tells listeners that the defaults changed.
    if (pSelection->GetCount() == 0) {
        m_pDoc->GetObjectDefaults().SetTransparencyAll(transparency);
        m_pDoc->BroadcastHint(DocHint::ObjectDefaults);
        return;
    }
    const CString description =
        pDescription != nullptr ? *pDescription : CString(QCResString(IDS_CMD_TRANSPARENCY));
    // EditSelection records the objects' state under the description and, should the edit throw,
    // puts that state back before the exception goes on.
    EditSelection(*m_pDoc, &description, [&] {
        for (const CBaseDoPtr& object : pSelection->GetObjects())
            if (object)
                SetObjectTransparency(*object, transparency, placement);
    });
}

void CTransCT::SetLevel(int level)
{
    // While the transparency tool is current it handles the change itself and the selection loop
    // is not run. An opacity of 200 reaches the tool as a transparency of 55.
    if (m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CTransMt))) {
        // The level is an opacity; the tool takes the amount of transparency.
        static_cast<CTransMt*>(m_pView->GetTool())->SetTransparencyLevel(255 - level);
        return;
    }
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    // The state before the drag was recorded when it began.
    EditSelection(*m_pDoc, nullptr, [&] {
        for (const CBaseDoPtr& object : pSelection->GetObjects()) {
            auto* pFilled = dynamic_cast<CFilledDo*>(object.Get());
            if (pFilled == nullptr)
                continue;
            const QuarnGDI::CFill& present = pFilled->GetTransparency();
            // Stays null when there is nothing to change: full opacity on an object that has no
            // transparency, or a level for a kind that is neither none nor flat. A gradient
            // therefore keeps its shape while the slider moves below 255, but at 255 it is
            // replaced by none.
            std::unique_ptr<QuarnGDI::CFill> next;
            if (level >= kOpaque) {
                if (!present.IsNone())
                    next = std::make_unique<QuarnGDI::CTransparencyNone>();
            } else if (present.IsNone()) {
                next = std::make_unique<QuarnGDI::CTransparencyFlat>(level);
            } else if (const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(&present)) {
                // Cloning keeps the flat transparency's other settings. The present one is a const
                // reference into the object, so the level is changed on the copy and handed back
                // through SetTransparency.
                auto flat = std::unique_ptr<QuarnGDI::CTransparencyFlat>(
                    static_cast<QuarnGDI::CTransparencyFlat*>(pFlat->Clone()));
                flat->SetLevel(level);
                next = std::move(flat);
            }
            if (next)
                pFilled->SetTransparency(*next);
        }
    });
}

// --- editing -------------------------------------------------------------------------------------

QuarnGDI::CFill* CTransCT::EditTransparency(const QuarnGDI::CFill& transparency)
{
    // The three and four point kinds are gradients too, so they must be tested before the general
    // gradient case below, which would otherwise open the wrong dialog for them.
    if (dynamic_cast<const QuarnGDI::CTransparencyThreePoint*>(&transparency) != nullptr ||
        dynamic_cast<const QuarnGDI::CTransparencyFourPoint*>(&transparency) != nullptr) {
        CThreeAndFourColourTranspDlg dialog(static_cast<const QuarnGDI::CFillGradient&>(transparency), m_pDoc,
                                            AfxGetMainWnd());
        return dialog.DoModal() == IDOK ? dialog.GetResultFill() : nullptr;
    }
    if (const auto* pFractal = dynamic_cast<const QuarnGDI::CTransparencyFractal*>(&transparency)) {
        CPlasmaTranspDlg dialog(*pFractal, GetDocumentHost().GetActiveVectrineDoc(), AfxGetMainWnd());
        return dialog.DoModal() == IDOK ? dialog.GetResultFill() : nullptr;
    }
    if (const auto* pGradient = dynamic_cast<const QuarnGDI::CFillGradient*>(&transparency)) {
        CGradientTranspDlg dialog(*pGradient, GetDocumentHost().GetActiveVectrineDoc(), AfxGetMainWnd());
        return dialog.DoModal() == IDOK ? dialog.GetResultFill() : nullptr;
    }
    return nullptr;
}

void CTransCT::OnUpdateEditTransparency(CCmdUI* pCmdUI)
{
    const CFilledDo* pObject = GetSingleFilledDo(GetSelection());
    // Enabled only for a single filled object whose transparency has an editor. The null test
    // comes first because the object is read after it.
    pCmdUI->Enable(pObject != nullptr && IsEditable(pObject->GetTransparency()));
}

void CTransCT::OnEditTransparency()
{
    const CFilledDo* pObject = GetSingleFilledDo(GetSelection());
    if (pObject == nullptr)
        return;
    const QuarnGDI::CFill& present = pObject->GetTransparency();
    const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(&present);
    // None and flat share the solid editor, which needs a flat transparency to start from; for
    // none it starts at level 255. If a flat 255 comes back, SetObjectTransparency stores it as
    // none again.
    if (pFlat != nullptr || dynamic_cast<const QuarnGDI::CTransparencyNone*>(&present) != nullptr) {
        const QuarnGDI::CTransparencyFlat opaque(kOpaque);
        CTransparencySolidEditorDlg dialog(pFlat != nullptr ? *pFlat : opaque, AfxGetMainWnd());
        if (dialog.DoModal() == IDOK)
            ApplyTransparency(dialog.GetTransparency(), nullptr, PlaceAsIs);
        return;
    }
    // Takes ownership of the result; null means cancelled or no editor, and nothing is applied.
    // The edited transparency started from the object's own control points, so it goes back with
    // PlaceAsIs; fitting it again would move it.
    const std::unique_ptr<QuarnGDI::CFill> result(EditTransparency(present));
    if (result)
        ApplyTransparency(*result, nullptr, PlaceAsIs);
}

// --- gallery -------------------------------------------------------------------------------------

void CTransCT::OnUpdateAddToGallery(CCmdUI* pCmdUI)
{
    const CFilledDo* pObject = GetSingleFilledDo(GetSelection());
    bool enable = pObject != nullptr && !pObject->GetTransparency().IsNone();
    // A shared bitmap is filed in the current bitmap category instead of the transparency gallery,
    // and only a user category takes it.
    if (enable && dynamic_cast<const CTransparencySharedBitmap*>(&pObject->GetTransparency()) != nullptr) {
        const CBitmapCategoryTable& categories = CBitmapCategoryTable::Instance();
        enable = categories.IsUserCategory(categories.GetCurrentTransparencyCategory());
    }
    pCmdUI->Enable(enable);
}

// The menu command goes round as the studio notification, so both routes end in AddToGallery; the
// payload of -1 becomes its index.
void CTransCT::OnAddToGallery() { NotifyMainWnd(StudioNotifyId, StudioAddTransToGallery, -1); }

void CTransCT::AddToGallery(int index)
{
    const CFilledDo* pObject = GetSingleFilledDo(GetSelection());
    if (pObject == nullptr || m_pDoc == nullptr)
        return;
    // The gallery keeps its transparencies on the default control rectangle.
    const std::unique_ptr<QuarnGDI::CFill> transparency(pObject->GetTransparency().Clone());
    // The reverse of the fitting in SetObjectTransparency: the object's bounds are mapped back to
    // the default rectangle, so that OnApply can later fit the entry to an object of another size.
    // It works on a clone, and the drawing is untouched.
    transparency->Transform(pObject->GetBoundsRect(0), QuarnGDI::CFill::GetDefaultControlRect());
    if (transparency->IsNone())
        return;
    if (const auto* pShared = dynamic_cast<const CTransparencySharedBitmap*>(transparency.get())) {
        CBitmapCategoryTable& categories = CBitmapCategoryTable::Instance();
        const int category = categories.GetCurrentTransparencyCategory();
        const CSharedBitmap* pBitmap = pShared->GetSharedBitmap();
        // The category is tested again here because a notification can arrive without the menu's
        // update having run.
        if (categories.IsUserCategory(category) && pBitmap != nullptr && pBitmap->GetBitmap() != nullptr)
            categories.AddBitmap(pBitmap->GetName(), category, *pBitmap->GetBitmap());
        return;
    }
    // Built even when the left Ctrl key skips it, because the entry's transparency and name are
    // read from the dialog in both cases. The key is tested first, so the dialog is not shown
    // while it is held.
    CAddToTransGalDial dialog(*transparency, m_pView);
    if (!SkipsGalleryDialog() && dialog.DoModal() != IDOK)
        return;
    // The table gets its own clone, since the dialog and its transparency end with this method.
    GetDefaultTransTable()->InsertAt(index, dialog.GetTransparency().Clone(), dialog.GetName());
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::TransparencyGallery);
    m_pDoc->CloseCmdGroup();
}

// --- studio notifications --------------------------------------------------------------------------

void CTransCT::OnAddToGalleryNotify(NMHDR* pNotify, LRESULT*)
{
    AddToGallery(static_cast<int>(StudioPayload(pNotify)));
}

void CTransCT::OnApply(NMHDR* pNotify, LRESULT*)
{
    // A studio transparency comes on the default rectangle, hence the fitting to each object.
    if (const auto* pTransparency = StudioRecord<QuarnGDI::CFill>(pNotify))
        ApplyTransparency(*pTransparency, nullptr, PlaceFitToObject);
}

void CTransCT::OnDragCursor(NMHDR*, LRESULT* pResult) { SetDropCursor(pResult, IDC_DROP_TRANSPARENCY, true); }

void CTransCT::OnDrop(NMHDR* pNotify, LRESULT* pResult)
{
    // The selection has to change first, because OnApply works on whatever is selected when it
    // runs.
    SelectAtPoint(GetCursorScreenPos());
    OnApply(pNotify, pResult);
}

void CTransCT::OnLevelBegin(NMHDR*, LRESULT*)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    const CString description = QCResString(IDS_CMD_SET_TRANSPARENCY_LEVEL);
    m_pDoc->OpenCmdGroup();
    // The one undo record of a whole slider drag: undoing it brings back the state from before the
    // first level change.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoEdit(*pSelection), &description);
    m_pDoc->CloseCmdGroup();
}

// The mask keeps the level within 0 to 255, the range SetLevel expects.
void CTransCT::OnLevel(NMHDR* pNotify, LRESULT*) { SetLevel(static_cast<int>(StudioPayload(pNotify) & 0xFF)); }
