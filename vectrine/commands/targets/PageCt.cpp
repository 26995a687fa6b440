/*
 * Moves the view between spreads, opens the page dialogs and changes the document's sheet.
 * Navigation works on the view's spread index, counted from 0, and the update handlers test the
 * same limits as the commands. Orientation, the paper box and a drawing's Page Setup each prepare
 * a changed document model and pass it to ChangePageLayout, which drops a change that alters
 * nothing. An animation's Page Setup applies its own dialog but keeps the same order: group,
 * change scope, selection cleared, layout, hint, then the command stack emptied.
 */
#include "commands/targets/PageCt.h"

#include "Vectrine/MainFrameRes.h"
#include "Vectrine/MenuTargetsRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/StatusBarRes.h"
#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "dialogs/PageSizeComboBox.h"
#include "dialogs/animation/AnimationPageSetupDlg.h"
#include "dialogs/document/PageManager.h"
#include "model/document/DocHint.h"
#include "model/document/DrawingScale.h"
#include "model/document/VectrineDoc.h"
#include "model/undo/DocChangeScope.h"
#include "model/document/VnDocModel.h"
#include "model/document/VnDocPrintInfo.h"
#include "model/units/Measure.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>
#include <QuarnUiGdi/DocModel.h>
#include <QuarnUiGdi/PageSetupDialog.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

IMPLEMENT_DYNAMIC(CPageCt, CBaseCt)

BEGIN_MESSAGE_MAP(CPageCt, CBaseCt)
    ON_COMMAND(ID_PAGE_MANAGER, &CPageCt::OnPageManager)
    ON_COMMAND(ID_PAGE_INDICATOR, &CPageCt::OnPageManager)
    ON_UPDATE_COMMAND_UI(ID_PAGE_INDICATOR, &CPageCt::OnUpdatePageCounter)
    ON_COMMAND(ID_PAGE_INSERT, &CPageCt::OnInsertPages)
    ON_UPDATE_COMMAND_UI(ID_PAGE_INSERT, &CPageCt::OnUpdateInsertPages)
    ON_COMMAND(ID_PAGE_NEXT, &CPageCt::OnNextPage)
    ON_UPDATE_COMMAND_UI(ID_PAGE_NEXT, &CPageCt::OnUpdateNextPage)
    ON_COMMAND(ID_PAGE_FIRST, &CPageCt::OnFirstPage)
    ON_UPDATE_COMMAND_UI(ID_PAGE_FIRST, &CPageCt::OnUpdateFirstPage)
    ON_COMMAND(ID_PAGE_PREVIOUS, &CPageCt::OnPreviousPage)
    ON_UPDATE_COMMAND_UI(ID_PAGE_PREVIOUS, &CPageCt::OnUpdateFirstPage)
    ON_COMMAND(ID_PAGE_LAST, &CPageCt::OnLastPage)
    ON_UPDATE_COMMAND_UI(ID_PAGE_LAST, &CPageCt::OnUpdateLastPage)
    ON_COMMAND_RANGE(ID_PAGE_LANDSCAPE, ID_PAGE_PORTRAIT, &CPageCt::OnOrientation)
    ON_UPDATE_COMMAND_UI_RANGE(ID_PAGE_LANDSCAPE, ID_PAGE_PORTRAIT, &CPageCt::OnUpdateOrientation)
    ON_COMMAND(ID_PAGE_HINT, &CPageCt::OnPageHint)
    ON_COMMAND(ID_FILE_PAGE_SETUP, &CPageCt::OnPageSetup)
    ON_UPDATE_COMMAND_UI(ID_FILE_PAGE_SETUP, &CPageCt::OnUpdatePageSetup)
    ON_CBN_SELCHANGE(ID_CONTEXT_PAGESIZE_COMBO, &CPageCt::OnPaperChosen)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_PAGESIZE_COMBO, &CPageCt::OnUpdatePaperSize)
END_MESSAGE_MAP()

void CPageCt::RunPageManager(int mode)
{
    if (m_pView == nullptr || m_pDoc == nullptr || m_pDoc->GetPageCount() == 0)
        return;
    CPageManager manager(m_pView, mode);
    manager.DoModal();
}

bool CPageCt::IsOnLastSpread() const
{
    // With 3 spreads, index 2 is the last. The comparison also holds for a document without
    // spreads, where the limit is -1. A missing view or document gives false, so callers that
    // negate the result must test both pointers themselves.
    return m_pView != nullptr && m_pDoc != nullptr && m_pView->GetCurrentSpreadIndex() >= m_pDoc->GetSpreadCount() - 1;
}

bool CPageCt::CanAddPages() const { return m_pDoc != nullptr && m_pDoc->GetDocModel().CanAddPages(); }

void CPageCt::OnPageManager() { RunPageManager(CPageManager::TabAll); }

void CPageCt::OnInsertPages() { RunPageManager(CPageManager::TabInsert); }

void CPageCt::OnUpdateInsertPages(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pView != nullptr && CanAddPages()); }

void CPageCt::OnNextPage()
{
    if (m_pView == nullptr || m_pDoc == nullptr)
        return;
    // Past the last spread the user may add pages first.
    if (IsOnLastSpread()) {
        if (CanAddPages())
            RunPageManager(CPageManager::TabInsert);
        // Asked again because the page manager may have been cancelled or may have added nothing
        // after this spread; the view moves on only when a spread now follows.
        if (IsOnLastSpread())
            return;
    }
    m_pView->GoToSpread(m_pView->GetCurrentSpreadIndex() + 1);
}

void CPageCt::OnUpdateNextPage(CCmdUI* pCmdUI)
{
    // On the last spread the command stays enabled while pages can be added, because OnNextPage
    // then offers to insert some.
    pCmdUI->Enable(m_pView != nullptr && m_pDoc != nullptr && (!IsOnLastSpread() || CanAddPages()));
}

CString CPageCt::GetNameForSpread(const QuarnUiGdi::CDocModel& model, int spreadId)
{
    CString text;
    // Page ids count from 0 and the text from 1: a spread of 2 pages whose first id is 1, in a
    // document of 5, reads "2-3 of 5". A negative id means the spread has no page, shown as "0 of
    // 5".
    const int first = model.GetFirstPageIdForSpreadId(spreadId);
    if (first < 0) {
        text.Format(L"0 of %d", model.GetPageCount());
        return text;
    }
    const int count = model.GetPageCountForSpreadId(spreadId);
    if (count > 1)
        text.Format(L"%d-%d of %d", first + 1, first + count, model.GetPageCount());
    else
        text.Format(L"%d of %d", first + 1, model.GetPageCount());
    return text;
}

void CPageCt::OnUpdatePageCounter(CCmdUI* pCmdUI)
{
    CVectrineView* pView = GetView();
    CVectrineDoc* pDoc = pView != nullptr ? pView->GetDocument() : nullptr;
    if (pDoc == nullptr)
        return;
    // The view's spread index is passed as the model's spread id, so the two numberings must
    // agree.
    pCmdUI->SetText(GetNameForSpread(pDoc->GetDocModel(), pView->GetCurrentSpreadIndex()));
}

void CPageCt::OnFirstPage()
{
    if (m_pView != nullptr && m_pView->GetCurrentSpreadIndex() > 0)
        m_pView->GoToSpread(0);
}

void CPageCt::OnPreviousPage()
{
    if (m_pView != nullptr && m_pView->GetCurrentSpreadIndex() > 0)
        m_pView->GoToSpread(m_pView->GetCurrentSpreadIndex() - 1);
}

void CPageCt::OnUpdateFirstPage(CCmdUI* pCmdUI)
{
    // Serves the previous-page command too, since both need a spread before the current one.
    pCmdUI->Enable(m_pView != nullptr && m_pView->GetCurrentSpreadIndex() > 0);
}

void CPageCt::OnLastPage()
{
    if (m_pView != nullptr && m_pDoc != nullptr && !IsOnLastSpread())
        m_pView->GoToSpread(m_pDoc->GetSpreadCount() - 1);
}

void CPageCt::OnUpdateLastPage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pView != nullptr && m_pDoc != nullptr && !IsOnLastSpread()); }

// Page layout.

bool CPageCt::ChangePageLayout(const QuarnUiGdi::CDocModel& model, const QuarnUiGdi::CDocPrintInfo* pInfo)
{
    // Replaces the document's layout with the model and, when pInfo is given, the print settings;
    // a null pInfo leaves those as they are. Returns true only when something changed.
    if (m_pDoc == nullptr)
        return false;
    // A layout that changes nothing (Portrait on a portrait sheet) keeps the
    // history: only a real change ends it.
    QuarnUiGdi::CDocPrintInfo& printInfo = m_pDoc->GetPrintInfo();
    // The cast makes this a comparison of two QuarnUiGdi::CDocModel objects, the type that callers
    // pass in.
    const bool sameModel = static_cast<const QuarnUiGdi::CDocModel&>(m_pDoc->GetDocModel()) == model;
    if (sameModel && (pInfo == nullptr || printInfo == *pInfo))
        return false;
    m_pDoc->OpenCmdGroup();
    {
        // The inner block ends this scope before the command group is closed.
        CDocChangeScope change(*m_pDoc);
        // The selection goes before the sheet changes. Without a view the document's own selection
        // is emptied directly.
        if (m_pView != nullptr)
            m_pView->ClearSelection();
        else
            m_pDoc->GetSelection().RemoveAll();
        if (!sameModel)
            m_pDoc->SetDocModel(model);
        if (pInfo != nullptr)
            printInfo = *pInfo;
        m_pDoc->SetModifiedFlag();
        m_pDoc->BroadcastHint(DocHint::RefreshAll);
    }
    m_pDoc->CloseCmdGroup();
    // Emptied after the group is closed, so the layout change itself cannot be undone either.
    m_pDoc->ClearCmdStack();
    m_pDoc->SaveSettingsAsDefaultsIfEnabled();
    return true;
}

QCUnit::UnitId CPageCt::DisplayUnit(int unit)
{
    // Turns the drawing scale's unit number into the dialog's unit. A number without a case here
    // is shown in millimetres, so a new unit needs its own case.
    switch (unit) {
    case kUnitCentimetres: return QCUnit::UnitId(QCUnit::Centimetres);
    case kUnitInches: return QCUnit::UnitId(QCUnit::Inches);
    case kUnitPoints: return QCUnit::UnitId(QCUnit::Points);
    case kUnitPicas: return QCUnit::UnitId(QCUnit::Picas);
    case kUnitPixels: return QCUnit::UnitId(QCUnit::Pixels);
    case kUnitInchTenths: return QCUnit::UnitId(QCUnit::TenthsOfAnInch);
    case kUnitFeet: return QCUnit::UnitId(QCUnit::Feet);
    case kUnitMetres: return QCUnit::UnitId(QCUnit::Metres);
    default: return QCUnit::UnitId(QCUnit::Millimetres);
    }
}

// Page Setup of a drawing: the sheet, margins, facing pages and fitting to
// the printer's paper, shown in the drawing scale's page unit.
void CPageCt::DrawingPageSetup()
{
    // Uses m_pDoc unchecked; OnPageSetup has tested it before calling.
    QuarnUiGdi::CPageSetupDialog dialog(DisplayUnit(m_pDoc->GetDrawingScale().GetPageUnit()), m_pView);
    dialog.Set(m_pDoc->GetDocModel(), m_pDoc->GetPrintInfo());
    if (dialog.DoModal() != IDOK)
        return;
    // OK on untouched values is caught by the comparison in ChangePageLayout, which then keeps the
    // history.
    ChangePageLayout(dialog.GetDocModel(), &dialog.GetDocPrintInfo());
}

// Page Setup: a drawing's page in its page unit, an animation's in pixels.
// A changed page ends the history as any layout change does; OK on the page
// as it was changes nothing.
void CPageCt::OnPageSetup()
{
    if (m_pDoc == nullptr)
        return;
    if (!m_pDoc->IsAnimation()) {
        DrawingPageSetup();
        return;
    }
    CAnimationPageSetupDlg dialog(QCUnit::UnitId(QCUnit::Pixels, 1.0), m_pView);
    dialog.ReadDocModel(m_pDoc->GetDocModel(), m_pDoc->GetPrintInfo());
    // The page as the dialog shows it: within a pixel of the sheet.
    const int shown[] = { dialog.m_nWidth, dialog.m_nHeight, dialog.m_nLeft, dialog.m_nTop, dialog.m_nRight, dialog.m_nBottom };
    // Copied before DoModal, like the six numbers above, because the same members hold the user's
    // choices afterwards.
    const int orientation = dialog.m_nOrientation;
    if (dialog.DoModal() != IDOK)
        return;
    const int chosen[] = { dialog.m_nWidth, dialog.m_nHeight, dialog.m_nLeft, dialog.m_nTop, dialog.m_nRight, dialog.m_nBottom };
    // One pixel in the document's units: 72000 to the inch over 96 to the inch is 750. A side or
    // margin that differs by 749 still counts as the same page; a difference of 750 is a change.
    constexpr int kPixel = 72000 / 96;
    bool samePage = dialog.m_nOrientation == orientation;
    for (size_t i = 0; i < std::size(shown); ++i)
        samePage = samePage && std::abs(shown[i] - chosen[i]) < kPixel;
    if (samePage)
        return;
    m_pDoc->OpenCmdGroup();
    {
        CDocChangeScope change(*m_pDoc);
        if (m_pView != nullptr)
            m_pView->ClearSelection();
        else
            m_pDoc->GetSelection().RemoveAll();
        // The dialog writes its values into the document itself, which is why this path does not
        // go through ChangePageLayout.
        dialog.Apply(*m_pDoc);
        m_pDoc->BroadcastHint(DocHint::RefreshAll);
    }
    m_pDoc->CloseCmdGroup();
    m_pDoc->ClearCmdStack();
    m_pDoc->SaveSettingsAsDefaultsIfEnabled();
    // The rulers belong to a view with a window, so a view that has none is passed over.
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->UpdateRulersAndNavigator();
}

void CPageCt::OnUpdatePageSetup(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pDoc != nullptr); }

void CPageCt::OnOrientation(UINT nID)
{
    if (m_pDoc == nullptr)
        return;
    QuarnUiGdi::CDocModel model(m_pDoc->GetDocModel());
    const CSize sheet = model.GetDocSheetSize();
    const LONG shorter = std::min(sheet.cx, sheet.cy);
    const LONG longer = std::max(sheet.cx, sheet.cy);
    // Sorting the sides first makes the result independent of the present orientation: a 600 by
    // 800 sheet becomes 800 by 600 for landscape. Choosing landscape again gives the same size,
    // and ChangePageLayout then does nothing.
    model.SetDocSheetSize(nID == ID_PAGE_PORTRAIT ? CSize(shorter, longer) : CSize(longer, shorter));
    ChangePageLayout(model);
}

void CPageCt::OnUpdateOrientation(CCmdUI* pCmdUI)
{
    if (m_pDoc == nullptr)
        return;
    const CSize sheet = m_pDoc->GetDocModel().GetDocSheetSize();
    // A square sheet counts as portrait. An item is checked when its own identity and the sheet
    // agree: on an 800 by 600 sheet portrait is false, so the landscape item, for which the test
    // is also false, gets the check.
    const bool portrait = sheet.cx <= sheet.cy;
    pCmdUI->SetCheck((pCmdUI->m_nID == ID_PAGE_PORTRAIT) == portrait ? 1 : 0);
}

// A page hint is placed with the ruler tool.
void CPageCt::OnPageHint()
{
    // SendMessage waits for each command to finish, so the ruler tool is active before the hint
    // command arrives.
    if (CWnd* pMain = AfxGetMainWnd()) {
        pMain->SendMessage(WM_COMMAND, ID_TOOL_RULER);
        pMain->SendMessage(WM_COMMAND, ID_CREATE_PAGE_HINT);
    }
}

// The paper-size box.

namespace {

CPageSizeComboBox* PaperBox()
{
    CWnd* pMain = AfxGetMainWnd();
    // Found by its identifier among all descendants of the main window. The cast gives null when
    // the window with that identifier is not a paper-size box, so callers must test the result.
    return pMain != nullptr ? dynamic_cast<CPageSizeComboBox*>(pMain->GetDescendantWindow(ID_CONTEXT_PAGESIZE_COMBO, FALSE))
                            : nullptr;
}

// Puts the shorter side first, so that two sizes can be compared whichever way round they lie.
CSize Portrait(const CSize& size) { return CSize(std::min(size.cx, size.cy), std::max(size.cx, size.cy)); }

// Papers are the same within the paper table's rounding.
bool SameSize(const CSize& a, const CSize& b)
{
    return std::abs(a.cx - b.cx) <= QCPaperSizes::kTolerance && std::abs(a.cy - b.cy) <= QCPaperSizes::kTolerance;
}

} // namespace

bool CPageCt::ChoosePaper(const QCPaperSize& paper)
{
    // A custom entry carries no fixed size to apply and is refused.
    if (m_pDoc == nullptr || paper.IsCustom())
        return false;
    QuarnUiGdi::CDocModel model(m_pDoc->GetDocModel());
    const CSize sheet = model.GetDocSheetSize();
    // The sheet keeps its orientation: a paper of 600 by 800 chosen on a landscape sheet is set as
    // 800 by 600. The paper's code and name go along with the turned size.
    const CSize upright = Portrait(paper.AsCSize());
    const bool landscape = sheet.cx > sheet.cy;
    model.SetDocSheetSize(
        QCPaperSize(paper.GetPaperCode(), landscape ? CSize(upright.cy, upright.cx) : upright, paper.GetName()));
    return ChangePageLayout(model);
}

CString CPageCt::CustomPaperText(const CSize& sheet, int unit)
{
    // Three decimals more than the unit normally shows keep nearly equal sheets apart.
    // OnUpdatePaperSize looks items up by this text, so sheets with equal text share one item.
    const int decimals = GetUnitRecord(unit).m_nDecimals + 3;
    CString width, height, text;
    FormatMeasurementExact(width, sheet.cx, unit, decimals);
    FormatMeasurementExact(height, sheet.cy, unit, decimals);
    // IsCustomItem recognises the item by the custom name, a space and an opening bracket, so this
    // format and that test must change together.
    text.Format(L"%s (%s, %s)", QCResString(IDS_PAPER_CUSTOM).GetString(), width.Trim().GetString(),
                height.Trim().GetString());
    return text;
}

namespace {

// The custom sheet's item: its text starts with the custom name.
bool IsCustomItem(CPageSizeComboBox& box, int item)
{
    // An item with a paper behind it is not the custom one, whatever its text. The range test also
    // turns away -1, the index of a box with no selection.
    if (item < 0 || item >= box.GetCount() || box.GetPaper(item) != nullptr)
        return false;
    CString text;
    box.GetLBText(item, text);
    return text.Find(QCResString(IDS_PAPER_CUSTOM) + L" (") == 0;
}

} // namespace

void CPageCt::OnPaperChosen()
{
    CPageSizeComboBox* pBox = PaperBox();
    const QCPaperSize* pPaper = pBox != nullptr ? pBox->GetPaper(pBox->GetCurSel()) : nullptr;
    // A listed paper is applied at once; the custom item has no paper to apply, so it opens Page
    // Setup, where a size can be entered.
    if (pPaper != nullptr)
        ChoosePaper(*pPaper);
    else if (pBox != nullptr && IsCustomItem(*pBox, pBox->GetCurSel()))
        OnPageSetup();
    // Focus goes back to the view because OnUpdatePaperSize leaves the box alone while it has the
    // focus, and would not show the new sheet.
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->SetFocus();
}

// The box shows the document's paper (either way round) unless it is in use.
void CPageCt::OnUpdatePaperSize(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    // m_pOther is the control being updated and is null for a menu item, so the cast result must
    // be tested before use.
    auto* pBox = dynamic_cast<CPageSizeComboBox*>(pCmdUI->m_pOther);
    if (pBox == nullptr || m_pDoc == nullptr || pBox->GetDroppedState() || ::GetFocus() == pBox->GetSafeHwnd())
        return;
    const CSize sheet = Portrait(m_pDoc->GetDocModel().GetDocSheetSize());
    // Serves as both result and stop signal: the loop ends at the first paper that matches within
    // the tolerance, and -1 means that none did.
    int found = -1;
    for (int i = 0; i < pBox->GetCount() && found < 0; ++i)
        if (const QCPaperSize* pPaper = pBox->GetPaper(i); pPaper != nullptr && SameSize(Portrait(pPaper->AsCSize()), sheet))
            found = i;
    if (found < 0) {
        // A sheet of no paper in the list shows as the custom size with its
        // width and height, an item of its own that takes the new size.
        const CString text = CustomPaperText(m_pDoc->GetDocModel().GetDocSheetSize(), m_pDoc->GetDrawingScale().GetPageUnit());
        // An unchanged custom sheet finds its item here, so repeated updates do not delete and add
        // it again.
        found = pBox->FindStringExact(-1, text);
        if (found < 0) {
            // Runs from the end because deleting an item moves the later ones down; the indices
            // still to be visited stay valid.
            for (int i = pBox->GetCount() - 1; i >= 0; --i)
                if (IsCustomItem(*pBox, i))
                    pBox->DeleteString(i);
            // The index comes from AddString, since a sorted box may not put the item last. A
            // negative value means it was not added, and there is then no item to give data to.
            found = pBox->AddString(text);
            if (found >= 0)
                pBox->SetItemDataPtr(found, nullptr);
        }
    }
    // Set only on a difference, which spares a redraw at each update. SetCurSel sends no
    // selection-change notification, so OnPaperChosen does not run from here.
    if (pBox->GetCurSel() != found)
        pBox->SetCurSel(found);
}
