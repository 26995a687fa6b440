/*
 * Runs the modal wizard sheets and carries their results into the document. For envelopes, curve
 * text and borders a handler lets its pages fill one shared record, and on Finish hands it to an
 * Apply method, which either makes an undoable change or starts placing a new object. The logo and
 * watermark commands share one wizard that is set up in two ways. Several steps are commands sent
 * to the main window that act on the current selection, so the selection has to be right before
 * each of them is sent.
 */
#include "commands/targets/WizardCt.h"

#include "browser/wizards/AreaWizard.h"
#include "browser/wizards/BorderWPages.h"
#include "browser/wizards/BorderWizardInfo.h"
#include "browser/wizards/PageWizard.h"
#include "browser/wizards/WizardGallery.h"
#include "browser/wizards/CurveTextWizEdit.h"
#include "browser/wizards/CurveTextWizFirst.h"
#include "browser/wizards/CurveTextWizSelection.h"
#include "browser/wizards/CurveTextWizText.h"
#include "browser/wizards/CurveTextWizardInfo.h"
#include "browser/wizards/EnvelopeWizEdit.h"
#include "browser/wizards/EnvelopeWizFirst.h"
#include "browser/wizards/EnvelopeWizSelection.h"
#include "browser/wizards/EnvelopeWizText.h"
#include "browser/wizards/EnvelopeWizardInfo.h"
#include "model/commands/CmdEnvelope.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/Layer.h"
#include "model/document/Page.h"
#include "model/objects/containers/BorderDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/undo/UndoNothing.h"
#include "model/undo/UndoRem.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/tables/gallery/CurveStyles.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "dialogs/controls/ToolbarComboCommands.h"
#include "tools/place/Placeable.h"
#include "view/VectrineView.h"

#include "Vectrine/SharedControlsRes.h"
#include "Vectrine/CommandsRes.h"
#include "Vectrine/PagesRes.h"
#include "Vectrine/ViewRes.h"
#include "Vectrine/WizardListsRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/TextPictureCmdsRes.h"
#include "Vectrine/WizardsRes.h"

#include <Common/ResString.h>
#include <Q2DEnvelopeStyles.h>

IMPLEMENT_DYNAMIC(CWizardCt, CBaseCt)

BEGIN_MESSAGE_MAP(CWizardCt, CBaseCt)
    ON_COMMAND(ID_WIZARD_LOGO, &CWizardCt::OnLogoWizard)
    ON_COMMAND(ID_WIZARD_WATERMARK, &CWizardCt::OnWatermarkWizard)
    ON_COMMAND(ID_ENVELOPE_WIZARD, &CWizardCt::OnEnvelopeWizard)
    ON_COMMAND(ID_CURVE_TEXT_WIZARD, &CWizardCt::OnCurveTextWizard)
    ON_COMMAND(ID_BORDER_WIZARD, &CWizardCt::OnBorderWizard)
    ON_COMMAND(ID_WIZARD_CATEGORY, &CWizardCt::OnWizardCategory)
    ON_UPDATE_COMMAND_UI(ID_WIZARD_CATEGORY, &CWizardCt::OnUpdateWizardCategory)
END_MESSAGE_MAP()

namespace {

// The placing size of an object: its bounds.
CSize BoundsSize(const CBaseDo& object)
{
    const CRect bounds = object.GetBoundsRect(0);
    return bounds.Size();
}

} // namespace

// --- design wizards ---------------------------------------------------------------------------

void CWizardCt::OnLogoWizard() { RunDesignWizard(ID_WIZARD_LOGO); }

void CWizardCt::OnWatermarkWizard() { RunDesignWizard(ID_WIZARD_WATERMARK); }

// Anything other than ID_WIZARD_LOGO is set up as the watermark, so a third design wizard would
// need more than a new id here.
void CWizardCt::RunDesignWizard(UINT commandId)
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    const bool logo = commandId == ID_WIZARD_LOGO;
    CAreaWizard wizard;
    const CString caption = QCResString(logo ? IDS_WIZARD_LOGO_TITLE : IDS_WIZARD_WATERMARK_TITLE);
    const CString name = QCResString(logo ? IDS_WIZARD_LOGO_NAME : IDS_WIZARD_WATERMARK_NAME);
    wizard.SetTitle(caption);
    wizard.SetFirstAndLastPages(-1, logo ? CAreaWizard::LogoLastPage : CAreaWizard::WatermarkLastPage);
    wizard.SetPicture(logo ? CAreaWizard::LogoPicture : CAreaWizard::WatermarkPicture);
    wizard.SetRootFolder(logo ? L"Templates\\Logo" : L"Templates\\Watermark");
    wizard.SetPlacementMode(logo ? 0 : 2);
    // The address of name is handed over, so the string has to be a local that is still alive
    // while DoModal runs.
    wizard.SetName(&name);
    wizard.SetKindTag(logo ? CAreaWizard::KindLogo : CAreaWizard::KindWatermark);
    wizard.SetPlacementCommand(static_cast<int>(commandId));
    wizard.SetDocument(m_pDoc, m_pView);
    wizard.SetAreaSelection(GetSelection());
    wizard.DoModal();
}

// --- envelope wizard --------------------------------------------------------------------------

void CWizardCt::OnEnvelopeWizard()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr)
        return;
    CEnvelopeWizardInfo info(pSelection);
    // Worked out before the sheet runs, as it decides both which page comes first and whether
    // ApplyEnvelopeWizard takes the old envelope off.
    const bool selectedEnvelope = info.GetSelectedEnvelope() != nullptr;
    // The pages all point to the same record, so a choice made on one is there for the next and
    // for the apply step; info has to outlive them.
    CEnvelopeWizFirst first(&info);
    CEnvelopeWizEdit edit(&info);
    CEnvelopeWizText text(&info);
    CEnvelopeWizSelection selection(&info);
    CWizardSheet sheet(IDS_ENVELOPE_WIZARD_TITLE, m_pView, 0);
    if (selectedEnvelope)
        sheet.AddPage(&edit);
    else
        sheet.AddPage(&first);
    sheet.AddPage(&text);
    sheet.AddPage(&selection);
    sheet.SetWizardMode();
    // Takes the Help button off the sheet, which only works before DoModal reads m_psh.
    sheet.m_psh.dwFlags &= ~PSH_HASHELP;
    // In wizard mode DoModal returns ID_WIZFINISH for Finish, not IDOK. Any other result leaves
    // the preferences and the document untouched.
    if (sheet.DoModal() != ID_WIZFINISH)
        return;
    CPreferences::Wizards().SetEnvelopeWizard(info.m_useNextTime);
    ApplyEnvelopeWizard(info, selectedEnvelope);
}

// With objects selected and m_useSelection set, it works on the selection and stops there.
// Otherwise it wraps the entered text in a new envelope and offers it for placing; an empty text
// ends it with nothing done.
void CWizardCt::ApplyEnvelopeWizard(const CEnvelopeWizardInfo& info, bool selectedEnvelope)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr)
        return;
    if (pSelection->GetCount() > 0 && info.m_useSelection) {
        if (!CheckLocks())
            return;
        // The old envelope comes off first, so that the new style is not put on top of it. With
        // StyleRemove this is the whole job.
        if (selectedEnvelope)
            SendToMainWindow(ID_ENVELOPE_REMOVE);
        // The count is read after the removal command, which may have changed the selection; a
        // style is applied only to a single object.
        if (info.m_style != CEnvelopeWizardInfo::StyleRemove && pSelection->GetCount() == 1)
            m_pDoc->DoCmd(new CCmdEnvelope(CCmdEnvelope::Apply, info.m_style));
        return;
    }
    if (info.m_text.IsEmpty())
        return;
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    text->SetDocumentRoot(&m_pDoc->GetStoryRoot());
    text->SetText(info.m_text);
    m_pDoc->GetObjectDefaults().ApplyTo(text.Get(), false);
    Kernel::CPtr<CEnvelopeDo> envelope(new CEnvelopeDo);
    envelope->GetContainer()->Add(text.Get());
    envelope->GetContainer()->OnChildrenChanged();
    // A style index the table does not have gives null, and the text is then placed in an envelope
    // with no style set.
    if (const Q2DEnvelope* pStyle = Q2DGetDefaultEnvelopeStyles().GetAt(info.m_style)) {
        envelope->SetEnvelope(*pStyle);
        envelope->SetStyleIndex(info.m_style);
    }
    const CSize size = BoundsSize(*envelope);
    BeginPlace(m_pView, new CPlaceableBaseDo(envelope.Get()), size.cx, size.cy, 0);
}

// --- curve text wizard ------------------------------------------------------------------------

void CWizardCt::OnCurveTextWizard()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr)
        return;
    CCurveTextWizardInfo info(pSelection);
    CCurveTextWizFirst first(&info);
    CCurveTextWizEdit edit(&info);
    CCurveTextWizText text(&info);
    CCurveTextWizSelection selection(&info);
    CWizardSheet sheet(IDS_CURVE_TEXT_WIZARD_TITLE, m_pView, 0);
    sheet.AddPage(&first);
    sheet.AddPage(&edit);
    sheet.AddPage(&text);
    sheet.AddPage(&selection);
    sheet.SetWizardMode();
    sheet.m_psh.dwFlags &= ~PSH_HASHELP;
    if (sheet.DoModal() != ID_WIZFINISH)
        return;
    CPreferences::Wizards().SetCurveTextWizard(info.m_useNextTime);
    ApplyCurveTextWizard(info);
}

// Puts a copy of the preset curve under the text and lays the text out again; the copy keeps the
// shared style table from being changed through this object. Preset 0 turns the use of a preset
// off. If the table has no curve for the index, the present path stays, though the index is still
// stored.
void CWizardCt::ApplyPresetPath(int preset, CCurveTextDo& curveText)
{
    if (const Q2DPolyCurve* pStyle = CCurveStyles::Instance().GetAt(preset))
        curveText.SetPath(new Q2DPolyCurve(*pStyle));
    curveText.SetPresetPath(preset);
    curveText.SetUsePresetPath(preset != 0);
    curveText.FitToPresetPath();
    curveText.Relayout();
}

// Two rewrites come before the switch. A preset chosen for some other object, or new text for a
// curve text, becomes CaseNothing and makes a fresh object to place. Text and object with a preset
// becomes CaseArtText. For example, CaseTextAndObject with preset 3 runs as CaseArtText on the
// text alone, while with preset 0 it keeps its own case.
void CWizardCt::ApplyCurveTextWizard(CCurveTextWizardInfo& info)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr)
        return;
    int operation = info.m_case;
    const int preset = info.m_style;
    CArtTextDo* pText = info.GetText();
    const bool hasText = pText != nullptr && !pText->IsEmpty();
    if ((operation == CCurveTextWizardInfo::CaseOther && preset != 0) ||
        (operation == CCurveTextWizardInfo::CaseCurveText && info.m_newText != 0))
        operation = CCurveTextWizardInfo::CaseNothing;
    if (operation == CCurveTextWizardInfo::CaseTextAndObject && preset != 0) {
        // Only the text goes on the preset curve.
        m_pDoc->OpenCmdGroup();
        m_pDoc->BroadcastHint(DocHint::BeginChange);
        for (int i = 0; i < pSelection->GetCount(); ++i)
            if (auto* pArt = dynamic_cast<CArtTextDo*>(pSelection->GetItem(i))) {
                // SetSingle replaces the very selection the loop runs over, so the loop has to end
                // here.
                pSelection->SetSingle(pArt);
                break;
            }
        m_pDoc->BroadcastHint(DocHint::EndChange);
        m_pDoc->CloseCmdGroup();
        operation = CCurveTextWizardInfo::CaseArtText;
    }

    if (operation == CCurveTextWizardInfo::CaseNothing) {
        auto* pPath = dynamic_cast<CFilledDo*>(info.m_path.Get());
        if (!hasText || pPath == nullptr)
            return;
        // Clones go into the new object, so the text and path held by the record stay as they are.
        Kernel::CPtr<CArtTextDo> text(dynamic_cast<CArtTextDo*>(pText->Clone()));
        Kernel::CPtr<CFilledDo> path(dynamic_cast<CFilledDo*>(pPath->Clone()));
        Kernel::CPtr<CCurveTextDo> onCurve(new CCurveTextDo(text.Get(), path.Get()));
        onCurve->SetDocumentRoot(&m_pDoc->GetStoryRoot());
        ApplyPresetPath(preset, *onCurve);
        const CSize size = BoundsSize(*onCurve);
        BeginPlace(m_pView, new CPlaceableBaseDo(onCurve.Get()), size.cx, size.cy, 0);
        return;
    }
    // Asked only after the placing case has returned, because from here on the selection's own
    // spread is changed.
    if (!m_pView->CheckCurrentLayerEditable(pSelection->GetSpreadIndex()))
        return;

    switch (operation) {
    case CCurveTextWizardInfo::CaseCurveText: {
        if (preset == 0)
            return;
        if (preset == CCurveTextWizardInfo::StyleRemove) {
            SendToMainWindow(ID_CURVE_TEXT_STRAIGHTEN);
            return;
        }
        auto* pCurveText = pSelection->GetCount() == 1 ? dynamic_cast<CCurveTextDo*>(pSelection->GetItem(0)) : nullptr;
        if (pCurveText == nullptr)
            return;
        const CString description = L"Curve Edit";
        CDocEditScope edit(*m_pDoc, &description);
        ApplyPresetPath(preset, *pCurveText);
        // The attributes are copied so that the curve text has its own. The second layout is
        // needed because ApplyPresetPath ran before they were set.
        if (pText != nullptr && pText->GetTextAtt() != nullptr)
            pCurveText->SetTextAtt(new CTextAtt(*pText->GetTextAtt()));
        pCurveText->Relayout();
        return;
    }
    case CCurveTextWizardInfo::CaseArtText: {
        m_pDoc->OpenCmdGroup();
        // The fit command is to leave a curve text selected. The selection is looked at afresh
        // afterwards, and if it holds no single curve text, the preset is not applied.
        SendToMainWindow(ID_CURVE_TEXT_FIT);
        m_pDoc->BroadcastHint(DocHint::BeginEdit);
        if (pSelection->GetCount() == 1)
            if (auto* pCurveText = dynamic_cast<CCurveTextDo*>(pSelection->GetItem(0))) {
                ApplyPresetPath(preset, *pCurveText);
                if (pText != nullptr && pText->GetTextAtt() != nullptr)
                    pCurveText->SetTextAtt(new CTextAtt(*pText->GetTextAtt()));
                pCurveText->Relayout();
            }
        m_pDoc->BroadcastHint(DocHint::EndEdit);
        m_pDoc->CloseCmdGroup();
        return;
    }
    // The selected object becomes the path for a copy of the wizard's text: it is converted to
    // curves, the copy is added to the spread, and both are selected for the fit command.
    case CCurveTextWizardInfo::CaseOther: {
        if (!hasText)
            return;
        CSpread* pSpread = pSelection->GetSpread();
        if (pSpread == nullptr)
            return;
        const int spread = pSelection->GetSpreadIndex();
        m_pDoc->OpenCmdGroup();
        m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
        m_pDoc->BroadcastHint(DocHint::BeginChange);
        SendToMainWindow(ID_CONVERT_TO_CURVES);
        SendToMainWindow(ID_CLEAN_CURVES);
        // Kept in a pointer of its own because the selection is replaced and emptied before this
        // object goes back in. It is null if the conversion left nothing selected.
        CBaseDoPtr converted = pSelection->GetCount() > 0 ? pSelection->GetItem(0) : nullptr;
        CBaseDoPtr copy(pText->Clone());
        copy->SetDocumentRoot(&m_pDoc->GetStoryRoot());
        pSpread->AddObject(copy.Get());
        // CUndoAdd is built from the selection, so the copy has to be alone in it here; the
        // converted path is not a newly added object.
        pSelection->SetSingle(copy.Get(), spread);
        UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), nullptr);
        pSelection->RemoveAll();
        pSelection->Add(copy.Get(), spread);
        if (converted != nullptr)
            pSelection->Add(converted.Get(), spread);
        SendToMainWindow(ID_CURVE_TEXT_FIT);
        m_pDoc->BroadcastHint(DocHint::EndChange);
        m_pDoc->CloseCmdGroup();
        return;
    }
    // Reached only with preset 0, as the rewrite above takes the others. The first art text in the
    // selection is used, and without one it returns before a group is opened.
    case CCurveTextWizardInfo::CaseTextAndObject: {
        const int spread = pSelection->GetSpreadIndex();
        CBaseDoPtr text;
        for (int i = 0; i < pSelection->GetCount() && text == nullptr; ++i)
            if (dynamic_cast<CArtTextDo*>(pSelection->GetItem(i)) != nullptr)
                text = pSelection->GetItem(i);
        if (text == nullptr)
            return;
        m_pDoc->OpenCmdGroup();
        m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
        m_pDoc->BroadcastHint(DocHint::BeginChange);
        // The text leaves the selection while the rest is converted; otherwise it would be turned
        // into curves too, with no text left to fit. The spread index was read before, for putting
        // it back.
        pSelection->RemoveAt(pSelection->IndexOf(text.Get()));
        SendToMainWindow(ID_CONVERT_TO_CURVES);
        SendToMainWindow(ID_CLEAN_CURVES);
        pSelection->Add(text.Get(), spread);
        SendToMainWindow(ID_CURVE_TEXT_FIT);
        m_pDoc->BroadcastHint(DocHint::EndChange);
        m_pDoc->CloseCmdGroup();
        return;
    }
    default: return;
    }
}

// --- border wizard ----------------------------------------------------------------------------

namespace {

// The first border of the list, searching containers depth first.
CBorderDo* FindBorder(CDoContainer& list)
{
    // An object is tested before its children, and its children before its next sibling: a group
    // holding border A, followed by border B, gives A.
    for (int i = 0; i < list.GetCount(); ++i) {
        CBaseDo* pObject = list.GetAt(i);
        if (auto* pBorder = dynamic_cast<CBorderDo*>(pObject))
            return pBorder;
        if (CDoContainer* pChildren = pObject->GetContainer())
            if (CBorderDo* pFound = FindBorder(*pChildren))
                return pFound;
    }
    return nullptr;
}

CRect MarginsOf(CSpread& spread)
{
    // On a spread of several pages only the first page's margins count.
    return spread.GetPageCount() > 0 ? spread.GetPage(0)->GetMarginRect() : spread.GetBounds();
}

} // namespace

// Finds the border to edit, if there is one, before opening the sheet. A single selected object is
// the target if it is a border; with nothing selected it is the paper layer's border; with several
// objects there is none. Two selected shapes give m_hasSelection 1, m_editing 0 and
// PositionAroundSelection, while no selection on a page with a border gives 0, 1 and PositionPage.
void CWizardCt::OnBorderWizard()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr)
        return;
    const int spread = pSelection->GetCount() > 0 ? pSelection->GetSpreadIndex() : m_pView->GetCurrentSpreadIndex();
    CSpread* pSpread = m_pDoc->GetSpread(spread);
    if (pSpread == nullptr)
        return;
    pSelection->Sort(CSelection::SortStacking);
    CLayer* pPaper = pSpread->FindLayerByName(QCResString(IDS_LAYER_PAPER));
    // Looked up even when something is selected, since the selected border may be the page border
    // itself, which the comparison at the end has to find out.
    Kernel::CPtr<CBorderDo> pageBorder(pPaper != nullptr ? FindBorder(*pPaper) : nullptr);
    Kernel::CPtr<CBorderDo> target;
    if (pSelection->GetCount() == 1)
        target = dynamic_cast<CBorderDo*>(pSelection->GetItem(0));
    else if (pSelection->GetCount() == 0)
        target = pageBorder;

    CBorderWizardInfo info;
    info.m_hasSelection = pSelection->GetCount() > 0 ? 1 : 0;
    info.m_editing = target != nullptr ? 1 : 0;
    info.m_position = info.m_hasSelection && !info.m_editing ? CBorderWizardInfo::PositionAroundSelection
                                                             : CBorderWizardInfo::PositionPage;
    info.m_pView = m_pView;
    // The pages work on a fresh border that only takes over the target's design, so cancelling
    // leaves the target as it was.
    info.m_border = new CBorderDo;
    if (target != nullptr)
        info.m_border->CopyDesign(*target);
    CBorderWType type(&info);
    CBorderWPage position(&info);
    CBorderWPredefined predefined(&info);
    CBorderWStyle style(&info);
    CWizardSheet sheet(IDS_BORDER_WIZARD_TITLE, m_pView, 0);
    sheet.AddPage(&type);
    sheet.AddPage(&position);
    sheet.AddPage(&predefined);
    sheet.AddPage(&style);
    sheet.SetWizardMode();
    sheet.m_psh.dwFlags &= ~PSH_HASHELP;
    if (sheet.DoModal() != ID_WIZFINISH)
        return;
    ApplyBorderWizard(info, target.Get(), target != nullptr && target == pageBorder);
}

// Makes the change in one command group. With a border chosen, it updates the target, fills the
// margins, surrounds the selection or starts placing; with none chosen, it removes the target if
// there is one.
void CWizardCt::ApplyBorderWizard(const CBorderWizardInfo& info, CBorderDo* pTarget, bool targetIsPageBorder)
{
    CSelection* pSelection = GetSelection();
    CBorderDo* pBorder = info.m_border.Get();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr || pBorder == nullptr)
        return;
    const int spread = pSelection->GetCount() > 0 ? pSelection->GetSpreadIndex() : m_pView->GetCurrentSpreadIndex();
    CSpread* pSpread = m_pDoc->GetSpread(spread);
    if (pSpread == nullptr)
        return;
    const CString description = QCResString(IDS_WIZARD_BORDER);
    // This CString constructor loads the IDS_NONE text from the resources, so the name is compared
    // with that text, not with a fixed word.
    const bool none = pBorder->GetBorderName().CompareNoCase(CString(MAKEINTRESOURCE(IDS_NONE))) == 0;
    const int mode = info.m_position;
    bool placing = false;
    m_pDoc->OpenCmdGroup();
    if (!none) {
        if (pTarget != nullptr && mode != CBorderWizardInfo::PositionCustom) {
            if (targetIsPageBorder) {
                const CString width = QCResString(IDS_WIZARD_BORDER_WIDTH);
                UndoDoc::AddUndoEvent(m_pDoc, new CUndoNothing, &width);
                // For the page border the record's own border is sized to the margins and handed
                // over, as for a new one; pTarget is not edited.
                pBorder->SetBorderRect(MarginsOf(*pSpread));
                pBorder->SetKind(CPageWizard::KindBorder);
                PlacePageDecoration(pBorder, m_pDoc, m_pView);
            } else {
                CDocEditScope edit(*m_pDoc, &description);
                pTarget->CopyDesign(*pBorder);
            }
        } else {
            pBorder->SetKind(CPageWizard::KindBorder);
            if (mode == CBorderWizardInfo::PositionPage) {
                pBorder->SetBorderRect(MarginsOf(*pSpread));
                PlacePageDecoration(pBorder, m_pDoc, m_pView);
            } else if (mode == CBorderWizardInfo::PositionAroundSelection) {
                // The bounds are brought up to date before they are read, and read before
                // SetSingle replaces the selection with the border.
                pSelection->RecalcBounds();
                pBorder->SetBorderRect(pSelection->GetOutlineBounds());
                pBorder->SetName(description);
                pSpread->AddObject(pBorder);
                // The border is selected before the undo event is built, because CUndoAdd gets its
                // objects from the selection.
                pSelection->SetSingle(pBorder, spread);
                UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), &description);
                m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
            } else {
                UndoDoc::AddUndoEvent(m_pDoc, new CUndoNothing, &description);
                const CSize size = BoundsSize(*pBorder);
                placing = BeginPlace(m_pView, new CPlaceableBaseDo(pBorder), size.cx, size.cy, 0);
            }
        }
    } else if (pTarget != nullptr) {
        if (targetIsPageBorder) {
            RemovePageDecorations(CPageWizard::KindBorder, m_pDoc, m_pView);
        } else if (!pTarget->HasFlag(CBaseDo::FlagLocked)) {
            // Built while the border is still selected and on the spread; after the two removals
            // the selection would have nothing left to record.
            auto* pEvent = new CUndoRem(*pSelection);
            UndoDoc::AddUndoEvent(m_pDoc, pEvent, &description);
            m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
            pSpread->RemoveObject(pTarget);
            pSelection->RemoveAll();
        } else {
            SendToMainWindow(ID_EDIT_CLEAR);
        }
    }
    m_pDoc->CloseCmdGroup();
    // Left out while an object is being placed, since choosing the pointer tool would take over
    // from the placing.
    if (!placing)
        SendToMainWindow(ID_TOOL_POINTER);
}

void CWizardCt::OnWizardCategory()
{
    // Without a current toolbar combo there is no index to pass on, and the gallery keeps its
    // category.
    CComboBox* pCombo = GetCurrentToolbarCombo();
    if (pCombo == nullptr)
        return;
    CWaitCursor wait;
    GetWizardGallery().SelectCategory(pCombo->GetCurSel(), false);
}

// The list keeps whatever the user chose; there is nothing to update.
void CWizardCt::OnUpdateWizardCategory(CCmdUI*) {}
