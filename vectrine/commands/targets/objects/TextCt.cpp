/*
 * Carries the text commands of the menus, the context toolbar and the font list to the selected
 * objects, and keeps the toolbar showing the attributes of the selected text. Changes of weight,
 * size, face and alignment ask Permits first, then go to TextAttChanges as a delta or as frame
 * settings with a mask. What the toolbar shows is read from the document's defaults of
 * KindSelection, and that same state decides which way a toggle goes. OnAlign, OnParagraph and
 * OnDetachText join several changes in one command group. OnEditText may first have to create a
 * text for the story editor and take it back on Cancel.
 */
#include "commands/targets/objects/TextCt.h"

#include "Vectrine/MainFrameRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/TextPictureCmdsRes.h"
#include "Vectrine/TextRes.h"
#include "dialogs/StoryEditor.h"
#include "dialogs/text/TextCharacterDlg.h"
#include "dialogs/text/TextFrameArtisticDlg.h"
#include "dialogs/text/TextFrameDlg.h"
#include "dialogs/text/TextParagraphDlg.h"
#include "model/commands/TextAttChanges.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/defaults/TextAtts.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/stdobj/ContextIds.h"
#include "model/stdobj/PopupMenuDef.h"
#include "model/stdobj/StudioNotify.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/units/Measure.h"
#include "view/VectrineView.h"

#include <Common/CmdStack.h>
#include <Common/ResString.h>
#include <Story/Cmd.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <Story/Root.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <cmath>

namespace {

// Font weights on the scale that LOGFONT uses. Bold counts as on only at exactly 700: text of
// weight 600 throughout shows as off, and the button takes it to 700.
constexpr int kWeightNormal = 400;
constexpr int kWeightBold = 700;
// Sizes of 100000 points and more are refused.
constexpr double kSizeLimit = 100000.0 * 1000.0;
// The context toolbar's combos: a choice made (the view takes the focus
// back), and one made while the combo keeps the focus.
constexpr UINT kComboApply = 0x201;
constexpr UINT kComboApplyKeepFocus = 0x203;

} // namespace

IMPLEMENT_DYNAMIC(CTextCt, CBaseCt)

BEGIN_MESSAGE_MAP(CTextCt, CBaseCt)
    ON_COMMAND(ID_TEXT_FLOW, &CTextCt::OnTextFlow)
    ON_COMMAND(ID_TEXT_PARAGRAPH, &CTextCt::OnParagraph)
    ON_COMMAND(ID_TEXT_CHARACTER, &CTextCt::OnCharacter)
    ON_UPDATE_COMMAND_UI(ID_TEXT_CHARACTER, &CTextCt::OnUpdateFormatting)
    ON_UPDATE_COMMAND_UI(ID_TEXT_PARAGRAPH, &CTextCt::OnUpdateFormatting)
    ON_UPDATE_COMMAND_UI(ID_TEXT_FLOW, &CTextCt::OnUpdateTextFlow)
    ON_COMMAND(ID_CONTEXT_BOLD, &CTextCt::OnBold)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_BOLD, &CTextCt::OnUpdateBold)
    ON_COMMAND(ID_CONTEXT_ITALIC, &CTextCt::OnItalic)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_ITALIC, &CTextCt::OnUpdateItalic)
    ON_COMMAND(ID_CONTEXT_UNDERLINE, &CTextCt::OnUnderline)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_UNDERLINE, &CTextCt::OnUpdateUnderline)
    ON_COMMAND_RANGE(ID_CONTEXT_ALIGN_LEFT, ID_CONTEXT_JUSTIFY, &CTextCt::OnAlign)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CONTEXT_ALIGN_LEFT, ID_CONTEXT_JUSTIFY, &CTextCt::OnUpdateAlign)
    ON_COMMAND(ID_TEXT_VALIGN_TOP, &CTextCt::OnVAlignTop)
    ON_COMMAND(ID_TEXT_VALIGN_CENTRE, &CTextCt::OnVAlignCentre)
    ON_COMMAND(ID_TEXT_VALIGN_BOTTOM, &CTextCt::OnVAlignBottom)
    ON_COMMAND(ID_TEXT_VALIGN_JUSTIFY, &CTextCt::OnVAlignJustify)
    ON_UPDATE_COMMAND_UI(ID_TEXT_VALIGN_TOP, &CTextCt::OnUpdateVAlign)
    ON_UPDATE_COMMAND_UI(ID_TEXT_VALIGN_CENTRE, &CTextCt::OnUpdateVAlign)
    ON_UPDATE_COMMAND_UI(ID_TEXT_VALIGN_BOTTOM, &CTextCt::OnUpdateVAlign)
    ON_UPDATE_COMMAND_UI(ID_TEXT_VALIGN_JUSTIFY, &CTextCt::OnUpdateVAlign)
    ON_COMMAND(ID_TEXT_FONT_SIZE, &CTextCt::OnFontSize)
    ON_UPDATE_COMMAND_UI(ID_TEXT_FONT_SIZE, &CTextCt::OnUpdateFormatting)
    ON_CONTROL(kComboApply, ID_CONTEXT_POINT_SIZE, &CTextCt::OnSizeComboApply)
    ON_CONTROL(kComboApplyKeepFocus, ID_CONTEXT_POINT_SIZE, &CTextCt::OnSizeComboApply)
    ON_CBN_SELENDOK(ID_CONTEXT_POINT_SIZE, &CTextCt::OnSizeComboPicked)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_POINT_SIZE, &CTextCt::OnUpdateSizeBox)
    ON_CONTROL(kComboApply, ID_CONTEXT_FONT_COMBO, &CTextCt::OnFontComboApply)
    ON_CONTROL(kComboApplyKeepFocus, ID_CONTEXT_FONT_COMBO, &CTextCt::OnFontComboApply)
    ON_CBN_SELENDOK(ID_CONTEXT_FONT_COMBO, &CTextCt::OnFontComboApply)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_FONT_COMBO, &CTextCt::OnUpdateFontCombo)
    ON_NOTIFY(StudioApplyFont, StudioNotifyId, &CTextCt::OnApplyFont)
    ON_NOTIFY(StudioFontDragCursor, StudioNotifyId, &CTextCt::OnFontDragCursor)
    ON_NOTIFY(StudioFontDrop, StudioNotifyId, &CTextCt::OnFontDrop)
    ON_COMMAND(ID_TEXT_STORY_EDITOR, &CTextCt::OnEditText)
    ON_UPDATE_COMMAND_UI(ID_TEXT_STORY_EDITOR, &CTextCt::OnUpdateEditText)
    ON_COMMAND(ID_TEXT_DETACH, &CTextCt::OnDetachText)
    ON_UPDATE_COMMAND_UI(ID_TEXT_DETACH, &CTextCt::OnUpdateDetachText)
END_MESSAGE_MAP()

CTextCt::CTextCt()
{
    // The table is shared, so the menu is entered only if it is not there yet, while the default
    // command is set at each construction.
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    if (!table.HasMenu(IDS_TEXT_ARTTEXT_CONTEXT))
        table.SetItem(IDS_TEXT_ARTTEXT_CONTEXT, kObjectContextMenu, 4);
    table.SetDefault(IDS_TEXT_ARTTEXT_CONTEXT, ID_TEXT_STORY_EDITOR);
}

// Turns typed text into thousandths of a point: 12 gives 12000 and 10.5 gives 10500. size is
// written only on success, so a caller has to test the result first. The lower limit depends on
// the mode: with rounding a value under 1.0 is refused, without it everything from 0 up passes,
// and 0.7 is cut to 0.
bool CTextCt::ParseFontSize(const CString& text, bool rounded, int& size)
{
    // Points unless the text names another unit, at a drawing scale of 1.
    const double scale = SetUnitsScale(1.0);
    double value = 0.0;
    const bool parsed = ParseMeasurement(value, text.GetString(), kUnitPoints);
    // The former scale goes back before the first return, so a refused text cannot leave the units
    // at a scale of 1.
    SetUnitsScale(scale);
    if (!parsed || value >= kSizeLimit || value < (rounded ? 1.0 : 0.0))
        return false;
    // The limit is tested before rounding, so the largest possible result is 100000000, which an
    // int still holds.
    size = static_cast<int>(rounded ? std::round(value) : std::trunc(value));
    return true;
}

// The kinds as they are used here: 0 goes with giving an object a text, 1 with detaching it, 2
// with changing attributes and 3 with editing the story. Without a selection each kind is refused,
// so a handler that got past this test has a selection.
bool CTextCt::Permits(int kind) const
{
    CSelection* pSelection = GetSelection();
    return pSelection != nullptr && pSelection->HasStoryPermission(kind);
}

// The results are the check states of CCmdUI::SetCheck, where 2 is the indeterminate mark, so the
// update handlers can pass them straight on. No document and an empty range both count as off. The
// mixed test comes before the value is read, since a single value cannot speak for a mixed range.
int CTextCt::GlyphIntState(int attribute, int value) const
{
    if (m_pDoc == nullptr)
        return 0;
    const CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
    const Story::CGlyphAttsRange& range = defaults.GetTextAtts(CObjectDefaults::KindSelection).GetGlyphRange();
    if (range.IsEmpty())
        return 0;
    if (range.IsIntMixed(attribute))
        return 2;
    return range.GetValues()->GetInt(attribute) == value ? 1 : 0;
}

// Callers pass a delta fresh from new and do not use it afterwards.
void CTextCt::ApplyGlyphDelta(Story::CGlyphAttsDelta* pDelta)
{
    // The pointer takes hold of the delta before the selection is looked up, so it is held on the
    // path without a selection too.
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(pDelta);
    if (CSelection* pSelection = GetSelection())
        TextAttChanges::ApplyGlyphDelta(*pSelection, delta.Get());
}

// Fully on becomes off; mixed or off becomes on.
void CTextCt::ToggleGlyphInt(int attribute, int on, int off)
{
    if (!Permits(2))
        return;
    auto* pDelta = new Story::CGlyphAttsDelta;
    // For bold, 700 throughout is state 1 and sets 400, while a mix of 400 and 700 is state 2 and
    // sets 700. Clearing bold from mixed text therefore takes two presses.
    pDelta->SetInt(attribute, GlyphIntState(attribute, on) == 1 ? off : on);
    ApplyGlyphDelta(pDelta);
}

// Shared by the character, paragraph and font size commands, which all need permission of kind 2.
void CTextCt::OnUpdateFormatting(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Permits(2));
}

void CTextCt::OnBold()
{
    ToggleGlyphInt(Story::GlyphIntWeight, kWeightBold, kWeightNormal);
}

void CTextCt::OnUpdateBold(CCmdUI* pCmdUI)
{
    const bool enabled = Permits(2);
    pCmdUI->Enable(enabled);
    // Without permission the check is cleared as well, so a disabled button does not keep showing
    // the state of an earlier selection.
    pCmdUI->SetCheck(enabled ? GlyphIntState(Story::GlyphIntWeight, kWeightBold) : 0);
}

// Italic and underline are plain 1 and 0 integers, so both go through the same toggle as the
// weight.
void CTextCt::OnItalic()
{
    ToggleGlyphInt(Story::GlyphIntItalic, 1, 0);
}

void CTextCt::OnUpdateItalic(CCmdUI* pCmdUI)
{
    const bool enabled = Permits(2);
    pCmdUI->Enable(enabled);
    pCmdUI->SetCheck(enabled ? GlyphIntState(Story::GlyphIntItalic, 1) : 0);
}

void CTextCt::OnUnderline()
{
    ToggleGlyphInt(Story::GlyphIntUnderline, 1, 0);
}

void CTextCt::OnUpdateUnderline(CCmdUI* pCmdUI)
{
    const bool enabled = Permits(2);
    pCmdUI->Enable(enabled);
    pCmdUI->SetCheck(enabled ? GlyphIntState(Story::GlyphIntUnderline, 1) : 0);
}

// The alignment is the distance of the command's id from ID_CONTEXT_ALIGN_LEFT: left is 0, the
// next id is 1, and so on. The ids up to ID_CONTEXT_JUSTIFY must therefore keep the order of the
// alignment values. The value is written twice, to the text frame and to the paragraphs, and the
// group makes one undo step of the two.
void CTextCt::OnAlign(UINT id)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || !Permits(2))
        return;
    const int align = static_cast<int>(id - ID_CONTEXT_ALIGN_LEFT);
    m_pDoc->OpenCmdGroup();
    CTextFrameSettings settings;
    settings.artisticAlign = align;
    // Only the alignment was filled in above. The mask names it as the one member to apply, so the
    // defaults in the rest of settings stay out of the change.
    TextAttChanges::ApplyTextFrameChange(*pSelection, settings, CTextAtt::MaskArtisticAlign);
    Kernel::CPtr<Story::CParaAttsDelta> delta(new Story::CParaAttsDelta);
    delta->SetInt(Story::ParaIntAlign, align);
    TextAttChanges::ApplyParaDelta(*pSelection, delta.Get());
    m_pDoc->CloseCmdGroup();
}

void CTextCt::OnUpdateAlign(CCmdUI* pCmdUI)
{
    const bool enabled = Permits(2);
    pCmdUI->Enable(enabled);
    if (!enabled || m_pDoc == nullptr)
        return;
    const CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
    const Story::CParaAttsRange& range = defaults.GetTextAtts(CObjectDefaults::KindSelection).GetParaRange();
    // Worked out from the id as in OnAlign, or the wrong button would show as pressed. The
    // paragraphs alone decide the check; the frame's artistic alignment is not looked at.
    const int align = static_cast<int>(pCmdUI->m_nID - ID_CONTEXT_ALIGN_LEFT);
    if (range.IsEmpty())
        pCmdUI->SetCheck(0);
    else if (range.IsIntMixed(Story::ParaIntAlign))
        pCmdUI->SetCheck(2);
    else
        pCmdUI->SetCheck(range.GetValues()->GetInt(Story::ParaIntAlign) == align ? 1 : 0);
}

void CTextCt::OnVAlignTop() { OnVAlign(ID_TEXT_VALIGN_TOP); }
void CTextCt::OnVAlignCentre() { OnVAlign(ID_TEXT_VALIGN_CENTRE); }
void CTextCt::OnVAlignBottom() { OnVAlign(ID_TEXT_VALIGN_BOTTOM); }
void CTextCt::OnVAlignJustify() { OnVAlign(ID_TEXT_VALIGN_JUSTIFY); }

// Turns the command into the stored value: 0 for top, 1 for centre, 2 for bottom and 3 for
// justify. OnUpdateVAlign repeats this mapping, so the two have to change together.
void CTextCt::OnVAlign(UINT id)
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || !Permits(2))
        return;
    CTextFrameSettings settings;
    switch (id) {
    case ID_TEXT_VALIGN_CENTRE: settings.vAlign = 1; break;
    case ID_TEXT_VALIGN_BOTTOM: settings.vAlign = 2; break;
    case ID_TEXT_VALIGN_JUSTIFY: settings.vAlign = 3; break;
    default: settings.vAlign = 0; break;
    }
    TextAttChanges::ApplyTextFrameChange(*pSelection, settings, CTextAtt::MaskVAlign);
}

void CTextCt::OnUpdateVAlign(CCmdUI* pCmdUI)
{
    const bool enabled = Permits(2);
    pCmdUI->Enable(enabled);
    if (!enabled || m_pDoc == nullptr)
        return;
    int align = 0;
    switch (pCmdUI->m_nID) {
    case ID_TEXT_VALIGN_CENTRE: align = 1; break;
    case ID_TEXT_VALIGN_BOTTOM: align = 2; break;
    case ID_TEXT_VALIGN_JUSTIFY: align = 3; break;
    default: break;
    }
    const CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
    const int present = defaults.GetTextAtts(CObjectDefaults::KindSelection).GetFrameSettings().vAlign;
    // Mixed is tested first because it is no alignment of its own: each of the four commands then
    // gets the indeterminate mark.
    pCmdUI->SetCheck(present == CTextFrameSettings::Mixed ? 2 : present == align ? 1 : 0);
}

// The common end of the three size handlers. A text that does not parse is dropped without a
// message, and OnUpdateSizeBox puts the real size back once the box has lost the focus.
void CTextCt::ApplyFontSize(const CString& text, bool rounded)
{
    int size = 0;
    if (!Permits(2) || !ParseFontSize(text, rounded, size))
        return;
    auto* pDelta = new Story::CGlyphAttsDelta;
    pDelta->SetInt(Story::GlyphIntSize, size);
    ApplyGlyphDelta(pDelta);
}

// Finds the box by its id among all windows below the main one. With FALSE the search may return a
// temporary CWnd; the cast to CComboBox then gives null, and the window text is read instead of
// the list entry.
CString CTextCt::GetSizeBoxText(bool picked)
{
    CWnd* pMain = AfxGetMainWnd();
    CWnd* pBox = pMain != nullptr ? pMain->GetDescendantWindow(ID_CONTEXT_POINT_SIZE, FALSE) : nullptr;
    CString text;
    auto* pCombo = dynamic_cast<CComboBox*>(pBox);
    // A size picked from the list is not in the edit field yet.
    if (picked && pCombo != nullptr && pCombo->GetCurSel() >= 0)
        pCombo->GetLBText(pCombo->GetCurSel(), text);
    else if (pBox != nullptr)
        pBox->GetWindowText(text);
    return text;
}

// The one size handler that rounds: a value of 10000.6 gives 10001 here but 10000 through the two
// combo handlers below.
void CTextCt::OnFontSize()
{
    ApplyFontSize(GetSizeBoxText(false), true);
}

void CTextCt::OnSizeComboApply()
{
    ApplyFontSize(GetSizeBoxText(false), false);
}

void CTextCt::OnSizeComboPicked()
{
    ApplyFontSize(GetSizeBoxText(true), false);
}

// The box shows the selected text's size in points while it is the same
// throughout, else nothing; not while the user types into it.
void CTextCt::OnUpdateSizeBox(CCmdUI* pCmdUI)
{
    const bool enabled = Permits(2);
    pCmdUI->Enable(enabled);
    CWnd* pMain = AfxGetMainWnd();
    CWnd* pBox = pMain != nullptr ? pMain->GetDescendantWindow(ID_CONTEXT_POINT_SIZE, FALSE) : nullptr;
    CWnd* pFocus = CWnd::GetFocus();
    // While the user types, the focus is in the combo's edit child and not in the combo itself, so
    // both are tested. Writing the box then would overwrite the half-typed size.
    if (!enabled || pBox == nullptr || m_pDoc == nullptr || (pFocus != nullptr && (pFocus == pBox || pBox->IsChild(pFocus))))
        return;
    const Story::CGlyphAttsRange& range =
        m_pDoc->GetObjectDefaults().GetTextAtts(CObjectDefaults::KindSelection).GetGlyphRange();
    CString shown;
    if (!range.IsEmpty() && !range.IsIntMixed(Story::GlyphIntSize)) {
        // Points, as they are typed: whole ones bare, others to a tenth.
        const int size = range.GetValues()->GetInt(Story::GlyphIntSize);
        // 12000 shows as 12, 10500 as 10.5 and 12340 as 12.3. The stored size is not changed by
        // being shown to a tenth.
        if (size % 1000 == 0)
            shown.Format(L"%d", size / 1000);
        else
            shown.Format(L"%.1f", size / 1000.0);
    }
    CString present;
    pBox->GetWindowText(present);
    // Update handlers run again and again in idle time, so the text is set only when it differs,
    // which avoids flicker and needless change messages.
    if (present != shown)
        pBox->SetWindowText(shown);
}

// The combo shows the selected text's face while it is the same throughout.
void CTextCt::OnUpdateFontCombo(CCmdUI* pCmdUI)
{
    const bool enabled = Permits(2);
    pCmdUI->Enable(enabled);
    CWnd* pMain = AfxGetMainWnd();
    auto* pCombo = pMain != nullptr ? dynamic_cast<CComboBox*>(pMain->GetDescendantWindow(ID_CONTEXT_FONT_COMBO, FALSE))
                                    : nullptr;
    if (!enabled || pCombo == nullptr || m_pDoc == nullptr || CWnd::GetFocus() == pCombo)
        return;
    const Story::CGlyphAttsRange& range =
        m_pDoc->GetObjectDefaults().GetTextAtts(CObjectDefaults::KindSelection).GetGlyphRange();
    // CB_ERR is -1, and SetCurSel(-1) clears the choice. Mixed faces, an empty range and a face
    // that is not in the list therefore all leave the combo without a choice.
    const int index = range.IsEmpty() || range.IsFaceMixed() ? CB_ERR
                                                             : pCombo->FindStringExact(-1, range.GetValues()->GetFace());
    if (pCombo->GetCurSel() != index)
        pCombo->SetCurSel(index);
}

void CTextCt::OnFontComboApply()
{
    CWnd* pMain = AfxGetMainWnd();
    auto* pCombo = pMain != nullptr ? dynamic_cast<CComboBox*>(pMain->GetDescendantWindow(ID_CONTEXT_FONT_COMBO, FALSE))
                                    : nullptr;
    if (pCombo == nullptr || !Permits(2))
        return;
    // With nothing chosen GetCurSel returns CB_ERR, which is negative and ends the handler before
    // GetLBText is asked for a missing entry.
    const int index = pCombo->GetCurSel();
    if (index < 0)
        return;
    CString face;
    pCombo->GetLBText(index, face);
    ApplyFace(face);
}

// Takes the face from the combo as well as from a font sent by notification. The permission is
// asked here because OnApplyFont makes no test of its own.
void CTextCt::ApplyFace(const CString& face)
{
    if (face.IsEmpty() || !Permits(2))
        return;
    auto* pDelta = new Story::CGlyphAttsDelta;
    pDelta->SetFace(face);
    ApplyGlyphDelta(pDelta);
}

void CTextCt::OnApplyFont(NMHDR* pNotify, LRESULT*)
{
    if (const auto* pFont = StudioRecord<LOGFONTW>(pNotify))
        ApplyFace(CString(pFont->lfFaceName));
}

void CTextCt::OnFontDragCursor(NMHDR*, LRESULT* pResult)
{
    SetDropCursor(pResult, IDC_DROP_FONT, false);
}

void CTextCt::OnFontDrop(NMHDR* pNotify, LRESULT* pResult)
{
    // The object under the cursor is selected first, so the font goes where it was dropped and the
    // permission test in ApplyFace looks at the new selection.
    SelectAtPoint(GetCursorScreenPos());
    OnApplyFont(pNotify, pResult);
}

// Runs the story editor on the one selected object. Once the group is open, each way out has to
// call closeAdded exactly once: with false to drop the text made for the editor, with true to keep
// it. The edited story is applied only after the group is closed.
void CTextCt::OnEditText()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() != 1)
        return;
    // The text an object without one gets for the editor is a step of its
    // own only when the edit is kept: Cancel, or OK with nothing written,
    // takes it back and leaves the drawing and its undo list as they were.
    // (An object takes a text here only while it may hold one and has none.)
    const bool added = pSelection->HasStoryPermission(0);
    // added had to be read before this point: once CreateOptionalText has run, the object has a
    // text and kind 0 no longer tells whether it had one before.
    m_pDoc->OpenCmdGroup();
    TextAttChanges::CreateOptionalText(*pSelection);
    // Abandon comes while the group is still open, so the created text is dropped before the
    // closing could record it.
    const auto closeAdded = [this](bool keep) {
        if (!keep)
            m_pDoc->GetCmdStack().Abandon();
        m_pDoc->CloseCmdGroup();
    };
    // Object and frame are looked up only after CreateOptionalText, since the frame may have come
    // into being there.
    CBaseDo* pObject = pSelection->GetItem(0);
    CTextAtt* pFrame = pObject != nullptr ? pObject->FindTextAtt() : nullptr;
    if (!pSelection->HasStoryPermission(3) || pFrame == nullptr || pFrame->GetStory() == nullptr) {
        closeAdded(false);
        return;
    }
    const double zoom = m_pView != nullptr ? m_pView->GetZoom() : 1.0;
    const Story::CSelection& edited = pFrame->GetSelection();
    CStoryEditor editor(pFrame->GetStory(), zoom, m_pView, edited.GetFirst(), edited.GetLast());
    if (editor.DoModal() != IDOK || !editor.IsChanged()) {
        closeAdded(false);
        return;
    }
    // An emptied text is removed, not stored empty. One made just for the editor went with the
    // abandoned group; one the object had before is removed here as a change of its own.
    if (editor.IsEmpty()) {
        closeAdded(false);
        if (!added)
            TextAttChanges::RemoveOptionalTextAtts(*pSelection, true);
        return;
    }
    closeAdded(true);
    // The text with its attributes is replaced as one step.
    TextAttChanges::ApplyStoryChange(*pSelection, new Story::CCmdReplaceStory(*editor.GetStory()),
                                     QCResString(IDS_CMD_EDIT_TEXT), true);
}

// Kind 0 is enough too, because OnEditText creates the missing text itself.
void CTextCt::OnUpdateEditText(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Permits(3) || Permits(0));
}

// Works in two phases inside one command group: first the texts are taken out of their objects and
// wrapped in new artistic texts, then these are put on the spread, selected and recorded as added.
// The group lets a single undo take back both phases.
void CTextCt::OnDetachText()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || !Permits(1))
        return;
    // Text on a path is straightened instead.
    if (pSelection->GetCount() == 1 && dynamic_cast<CCurveTextDo*>(pSelection->GetItem(0)) != nullptr) {
        // SendMessage returns only when the command has been handled, and the command takes the
        // same route as a menu choice.
        if (CWnd* pMain = AfxGetMainWnd())
            pMain->SendMessage(WM_COMMAND, ID_CURVE_TEXT_UNCURVE);
        return;
    }
    const int spread = pSelection->GetSpreadIndex();
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    const CString description = QCResString(IDS_CMD_TEXT_AS_OBJECT);
    // Recorded before the loop, while the objects still have their texts.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoEdit(*pSelection), &description);
    CBaseDoVector detached;
    const CBaseDoVector objects = pSelection->GetObjects();
    for (const CBaseDoPtr& object : objects) {
        auto* pFilled = dynamic_cast<CFilledDo*>(object.Get());
        if (pFilled == nullptr || !pSelection->HasStoryPermission(1))
            continue;
        // This pointer holds the text attributes while SetTextAtt(nullptr) makes the object let go
        // of them, so that they can move to the new text.
        Kernel::CPtr<CTextAtt> frame(pFilled->GetTextAtt());
        if (!frame)
            continue;
        // Measured before the text is removed, as the bounds may change without it.
        const CRect box = pFilled->GetBoundsRect(0);
        pFilled->SetTextAtt(nullptr);
        pSelection->SetDirty();
        Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
        frame->SetWrapping(CTextFrameSettings::WrapArtistic);
        text->SetTextAtt(frame.Get());
        text->InvalidateAll();
        // The new text starts where the object's text was.
        const CRect at = text->GetBoundsRect(0);
        // A pure shift: with the old box at left 5000 and the new text at left 200, the text moves
        // 4800 to the right.
        text->Transform(Q2DLtGeneral(1, 0, box.left - at.left, 0, 1, box.top - at.top));
        detached.emplace_back(text.Get());
    }
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    CSpread* pSpread = m_pDoc->GetSpread(spread);
    if (pSpread != nullptr && !detached.empty()) {
        for (const CBaseDoPtr& text : detached)
            pSpread->AddObject(text.Get());
        // The undo event below is built from the selection, so the selection must first hold the
        // new texts and nothing else.
        pSelection->SetObjects(detached, spread);
        m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
        // No description here, because the group already got one with its first event.
        UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), nullptr);
    }
    m_pDoc->BroadcastHint(DocHint::EndChange);
    m_pDoc->CloseCmdGroup();
}

void CTextCt::OnUpdateDetachText(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Permits(1));
}

// --- text flow --------------------------------------------------------------------------------

void CTextCt::OnTextFlow()
{
    CSelection* pSelection = GetSelection();
    CFilledDo* pObject = pSelection != nullptr ? GetSingleFilledDo(pSelection) : nullptr;
    CTextAtt* pText = pObject != nullptr ? pObject->GetTextAtt() : nullptr;
    if (pText == nullptr)
        return;
    // The dialog starts from the width the text has now; the object keeps
    // its settings until OK.
    CTextFrameSettings settings = pText->GetSettings();
    settings.measure = pText->GetMeasure();
    int mask = 0;
    // Artistic text has a dialog of its own, but both dialogs fill the same settings and mask, so
    // the one call at the end serves either.
    if (dynamic_cast<CArtTextDo*>(pObject) != nullptr) {
        CTextFrameArtisticDlg dialog(settings, AfxGetMainWnd());
        if (dialog.DoModal() != IDOK)
            return;
        dialog.FillFrameSettings(settings, mask);
    } else {
        CTextFrameDlg dialog(settings, AfxGetMainWnd());
        if (dialog.DoModal() != IDOK)
            return;
        dialog.FillFrameSettings(settings, mask);
    }
    TextAttChanges::ApplyTextFrameChange(*pSelection, settings, mask);
}

// Needs a single object that already has a text; unlike the story editor, this command does not
// create one.
void CTextCt::OnUpdateTextFlow(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    const CFilledDo* pObject = pSelection != nullptr ? GetSingleFilledDo(pSelection) : nullptr;
    pCmdUI->Enable(pObject != nullptr && pObject->GetTextAtt() != nullptr);
}

// --- paragraph --------------------------------------------------------------------------------

void CTextCt::OnParagraph()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || !Permits(2))
        return;
    const CTextAtts& atts = m_pDoc->GetObjectDefaults().GetTextAtts(CObjectDefaults::KindSelection);
    const Story::CGlyphAttsRange& glyphs = atts.GetGlyphRange();
    // An empty glyph range has no values to read, so the dialog gets a height of 0.
    const int height = glyphs.IsEmpty() ? 0 : glyphs.GetValues()->GetInt(Story::GlyphIntSize);
    CTextParagraphDlg dialog(atts.GetParaRange(), atts.GetFrameSettings().artisticAlign, height, AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    Kernel::CPtr<Story::CParaAttsDelta> delta(new Story::CParaAttsDelta);
    dialog.FillParaDelta(*delta);
    m_pDoc->OpenCmdGroup();
    TextAttChanges::ApplyParaDelta(*pSelection, delta.Get());
    // A negative m_alignment leaves the frame as it is. From 0 up the frame follows the
    // paragraphs, as in OnAlign, within the same undo step.
    if (dialog.m_alignment >= 0) {
        CTextFrameSettings settings;
        settings.artisticAlign = dialog.m_alignment;
        TextAttChanges::ApplyTextFrameChange(*pSelection, settings, CTextAtt::MaskArtisticAlign);
    }
    m_pDoc->CloseCmdGroup();
}

// --- character --------------------------------------------------------------------------------

void CTextCt::OnCharacter()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || !Permits(2))
        return;
    const CTextAtts& atts = m_pDoc->GetObjectDefaults().GetTextAtts(CObjectDefaults::KindSelection);
    // The preview shows the word at the caret of text being edited, if any.
    Kernel::CPtr<Story::CStory> sample;
    if (const Story::CSelection* pEdited = m_pDoc->GetStoryRoot().GetCurrentSelection(); pEdited != nullptr && pEdited->GetStory() != nullptr) {
        const Story::CStory& story = *pEdited->GetStory();
        // Both ends start at the first selected glyph and move outwards over word parts, so the
        // length of a selection does not matter. With the caret at 7 in "hello world", first goes
        // back to 6 and last on to 11, which gives "world". Between two spaces they stay equal and
        // there is no sample.
        int first = pEdited->GetFirst(), last = first;
        while (first > 0 && story.IsWordPart(first - 1))
            --first;
        while (last < story.GetClientGlyphCount() && story.IsWordPart(last))
            ++last;
        if (last > first) {
            sample = new Story::CStory;
            // Copied glyph by glyph, so each character keeps its own attributes in the preview.
            for (int g = first; g < last; ++g)
                sample->Insert(g - first, CString(story.GetChar(g)), story.GetGlyphAtts(g));
        }
    }
    CTextCharacterDlg dialog(atts.GetGlyphRange(), AfxGetMainWnd(), m_pDoc, sample.Get());
    if (dialog.DoModal() != IDOK)
        return;
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    dialog.FillDelta(*delta);
    // An empty delta means that the dialog asks for no change, so OK alone applies nothing.
    if (!delta->IsEmpty())
        TextAttChanges::ApplyGlyphDelta(*pSelection, delta.Get());
}
