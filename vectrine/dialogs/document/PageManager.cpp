/*
 * Runs a property sheet with up to three tabs that insert, delete or go to pages, and carries out
 * the request on the document. The constructor drops the tabs the document model does not allow,
 * and DoModal adds the rest. On OK the active tab's OnKillActive checks its fields and page combos
 * first; then OnOK runs, and the active tab calls InsertPages, RemovePages or GoToPage on the
 * sheet. Page ids count from 0, and the combos turn them into names and back through the document
 * model. Insertions and removals each add an undo event and broadcast a refresh.
 */
#include "dialogs/document/PageManager.h"

#include "Vectrine/ViewRes.h"
#include "model/base/ResourceString.h"
#include "model/document/DocHint.h"
#include "model/document/PageTransfer.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/selection/Selection.h"
#include "model/undo/DocChangeScope.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEventsPages.h"
#include "view/VectrineView.h"

#include <QUI/BitmapCtrl.h>
#include <QUI/UnitEditSpin.h>

#include <afxwin.h>

#include <algorithm>
#include <climits>

namespace {

constexpr DWORD_PTR kHelpContext = 122;
constexpr UINT kHelpContextCommand = 0x0001;

// Shared by every sheet. While it is empty, OnInitDialog leaves the sheet to the user.
CPageManager::Answer& PageManagerTestAnswer()
{
    static CPageManager::Answer answer;
    return answer;
}

} // namespace

// An index into the full sheet of three tabs: 0 Insert, 1 Delete, 2 Goto. It lasts for the life of
// the process.
int CPageManager::s_lastTab = 2;

// What the three tabs share: their sheet, its help, and the page combos whose
// text must name a page of the document before the tab can be left.
class CPageManagerTab : public CPropertyPage
{
public:
    CPageManagerTab(CPageManager& manager, UINT templateId) : CPropertyPage(templateId), m_manager(manager)
    {
        m_psp.dwFlags |= PSP_HASHELP;
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The sheet's Help button arrives at the tab as this command, so each tab passes it on to
        // the sheet.
        if (LOWORD(wParam) == ID_HELP) {
            m_manager.ShowHelp();
            return TRUE;
        }
        return CPropertyPage::OnCommand(wParam, lParam);
    }

    CString ComboText(int comboId) const
    {
        CString text;
        GetDlgItemText(comboId, text);
        return text;
    }
    // Negative when the text names no page, which the callers test for.
    int ComboPage(int comboId) const { return m_manager.GetComboPageId(ComboText(comboId)); }

    // False, after telling the user, when the combo names no page.
    bool CheckCombo(int comboId)
    {
        if (ComboPage(comboId) >= 0)
            return true;
        AfxMessageBox(CResourceString(IDS_GOTO_PAGE_UNKNOWN).Get(), MB_OK | MB_ICONEXCLAMATION);
        // Focus goes to the combo at fault, as one tab may have two of them.
        if (CWnd* pCombo = GetDlgItem(comboId))
            pCombo->SetFocus();
        return false;
    }

    // True when this tab is the one the OK was pressed on; the sheet notes it.
    bool ActingOnOk()
    {
        // The framework calls OnOK on each tab that has been shown, not just the one in front.
        // Without this test, visiting Delete and then pressing OK on Goto would also delete pages.
        if (!m_manager.IsActiveTab(this))
            return false;
        m_manager.NoteOk();
        return true;
    }

    CPageManager& m_manager;
};

namespace {

// The Insert tab: how many pages, before or after which page, and whether
// they take a copy of another page's drawing.
class CInsertPage : public CPageManagerTab
{
public:
    explicit CInsertPage(CPageManager& manager) : CPageManagerTab(manager, IDD_INSERT_PAGE)
    {
        const CVnDocModel* pModel = manager.GetView() != nullptr ? manager.GetView()->GetDocModel() : nullptr;
        // Proposes one full sequence of the document model, or a single page when there is no
        // view.
        m_nCount = pModel != nullptr ? pModel->GetPagesPerSequence() : 1;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CPageManagerTab::DoDataExchange(pDX);
        DDX_Unit_Control(pDX, IDC_INSERT_PAGE_COUNT, m_count, m_nCount, 1, INT_MAX);
        DDX_Radio(pDX, IDC_INSERT_PAGE_BEFORE, m_nWhere);
        DDX_BitmapControl(pDX, IDC_INSERT_PAGE_BEFORE_PICTURE, m_before, IDB_INSERT_PAGE, 0, 2);
        DDX_BitmapControl(pDX, IDC_INSERT_PAGE_AFTER_PICTURE, m_after, IDB_INSERT_PAGE, 1, 2);
        DDX_Check(pDX, IDC_INSERT_PAGE_COPY, m_bCopy);
    }

    BOOL OnInitDialog() override
    {
        CPageManagerTab::OnInitDialog();
        const int current = m_manager.GetCurrentPageId();
        // Proposes the last page of the current spread: current page 4 on a two-page spread gives
        // 5. Together with the default of inserting after, new pages then follow the spread and do
        // not split it.
        m_manager.FillPageCombo(*this, IDC_INSERT_PAGE_REFERENCE, current + m_manager.GetSpreadPageCount() - 1);
        m_manager.FillPageCombo(*this, IDC_INSERT_PAGE_COPY_FROM, current);
        // The base OnInitDialog has already run the data exchange, so the box and m_bCopy agree
        // here.
        EnableCopyCombo();
        return TRUE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == IDC_INSERT_PAGE_COPY && HIWORD(wParam) == BN_CLICKED) {
            // Only the box is read: a count being typed is checked when the
            // tab is left.
            m_bCopy = IsDlgButtonChecked(IDC_INSERT_PAGE_COPY) == BST_CHECKED;
            EnableCopyCombo();
            return TRUE;
        }
        return CPageManagerTab::OnCommand(wParam, lParam);
    }

    BOOL OnKillActive() override
    {
        if (!CPageManagerTab::OnKillActive())
            return FALSE;
        // The base call has just read the controls, so m_bCopy is current. The source combo is
        // checked only when copying, so text in the disabled combo cannot block the tab.
        return CheckCombo(IDC_INSERT_PAGE_REFERENCE) && (!m_bCopy || CheckCombo(IDC_INSERT_PAGE_COPY_FROM));
    }

    void OnOK() override
    {
        if (ActingOnOk() && m_nCount > 0) {
            const int reference = ComboPage(IDC_INSERT_PAGE_REFERENCE);
            // A source of -1 asks InsertPages for blank pages.
            const int source = m_bCopy ? ComboPage(IDC_INSERT_PAGE_COPY_FROM) : -1;
            // InsertPages takes the id the first new page will have: for reference page 3 that is
            // 3 for before and 4 for after.
            if (reference >= 0)
                m_manager.InsertPages(reference + (m_nWhere == 1 ? 1 : 0), m_nCount, source);
        }
        CPageManagerTab::OnOK();
    }

private:
    void EnableCopyCombo()
    {
        if (CWnd* pCombo = GetDlgItem(IDC_INSERT_PAGE_COPY_FROM))
            pCombo->EnableWindow(m_bCopy != FALSE);
    }

    QUIUnitEditSpin m_count;
    QUIBitmapCtrl m_before;
    QUIBitmapCtrl m_after;
    int m_nCount { 1 };
    int m_nWhere { 1 };  // after
    int m_bCopy { FALSE };
};

// The Delete tab: how many pages from which page.
class CDeletePage : public CPageManagerTab
{
public:
    explicit CDeletePage(CPageManager& manager) : CPageManagerTab(manager, IDD_DELETE_PAGE)
    {
        const CVnDocModel* pModel = manager.GetView() != nullptr ? manager.GetView()->GetDocModel() : nullptr;
        // Facing pages propose a pair. The next line cuts this to the page count, so a one-page
        // document proposes 1.
        m_nCount = pModel != nullptr && pModel->IsOptionalFacingPages() ? 2 : 1;
        m_nCount = std::min(m_nCount, std::max(1, manager.GetDocPageCount()));
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CPageManagerTab::DoDataExchange(pDX);
        // The inner max keeps the upper limit at 1 when there is no document, where a count of 0
        // would fall below the lower limit.
        DDX_Unit_Control(pDX, IDC_DELETE_PAGE_COUNT, m_count, m_nCount, 1, std::max(1, m_manager.GetDocPageCount()));
    }

    BOOL OnInitDialog() override
    {
        CPageManagerTab::OnInitDialog();
        m_manager.FillPageCombo(*this, IDC_DELETE_PAGE_FROM, m_manager.GetCurrentPageId());
        return TRUE;
    }

    BOOL OnKillActive() override
    {
        return CPageManagerTab::OnKillActive() && CheckCombo(IDC_DELETE_PAGE_FROM);
    }

    void OnOK() override
    {
        if (ActingOnOk() && m_nCount > 0) {
            // RemovePages trims a count that runs past the end, so only the first page is checked
            // here.
            const int first = ComboPage(IDC_DELETE_PAGE_FROM);
            if (first >= 0)
                m_manager.RemovePages(first, m_nCount);
        }
        CPageManagerTab::OnOK();
    }

private:
    QUIUnitEditSpin m_count;
    int m_nCount { 1 };
};

// The Goto tab: a combo of the document's pages, the current one chosen;
// OK shows the chosen page.
class CGotoPage : public CPageManagerTab
{
public:
    explicit CGotoPage(CPageManager& manager) : CPageManagerTab(manager, IDD_GOTO_PAGE) {}

protected:
    BOOL OnInitDialog() override
    {
        CPageManagerTab::OnInitDialog();
        m_manager.FillPageCombo(*this, IDC_GOTO_PAGE_COMBO, m_manager.GetCurrentPageId());
        return TRUE;
    }

    BOOL OnKillActive() override { return CPageManagerTab::OnKillActive() && CheckCombo(IDC_GOTO_PAGE_COMBO); }

    void OnOK() override
    {
        if (ActingOnOk()) {
            // Read again from the combo's text, since the tab keeps no page id of its own.
            const int page = ComboPage(IDC_GOTO_PAGE_COMBO);
            if (page >= 0)
                m_manager.GoToPage(page);
        }
        CPageManagerTab::OnOK();
    }
};

} // namespace

IMPLEMENT_DYNAMIC(CPageManager, CPropertySheet)

CPageManager::CPageManager(CVectrineView* pView, int mode)
    : CPropertySheet(CResourceString(IDS_PAGE_MANAGER).Get().GetString(), pView), m_pView(pView)
{
    // Bits outside the three tabs are dropped, so that the comparison with TabAll in DoModal
    // holds.
    m_mode = mode & TabAll;
    const CVnDocModel* pModel = GetModel();
    if (pModel == nullptr || !pModel->CanAddPages())
        m_mode &= ~TabInsert;
    if (pModel == nullptr || !pModel->CanRemovePages())
        m_mode &= ~TabDelete;
    // With a single page there is nowhere to go.
    if (GetDocPageCount() == 1)
        m_mode &= ~TabGoto;
    // A sheet needs at least one tab, so Goto comes back even for a one-page document when nothing
    // else is left.
    if (m_mode == 0)
        m_mode = TabGoto;
}

CPageManager::~CPageManager() = default;

void CPageManager::SetTestAnswer(Answer answer) { PageManagerTestAnswer() = std::move(answer); }

INT_PTR CPageManager::DoModal()
{
    // The tabs live on this stack frame and refer back to the sheet, so they must exist until the
    // modal loop has ended.
    CInsertPage insertPage(*this);
    CDeletePage deletePage(*this);
    CGotoPage gotoPage(*this);
    if (m_mode & TabInsert)
        AddPage(&insertPage);
    if (m_mode & TabDelete)
        AddPage(&deletePage);
    if (m_mode & TabGoto)
        AddPage(&gotoPage);
    const bool full = m_mode == TabAll;
    // The remembered index fits only the full sheet; with tabs left out the same number would mean
    // another tab, so those sheets start at their first.
    m_psh.nStartPage = full ? static_cast<UINT>(std::clamp(s_lastTab, 0, 2)) : 0;
    m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
    // Reset for each run, because -1 afterwards means that no tab accepted the OK.
    m_nOkTab = -1;
    m_bOkRefused = false;
    const INT_PTR result = CPropertySheet::DoModal();
    // Cancel, or a sheet with fewer tabs, leaves the remembered tab as it was.
    if (result == IDOK && full && m_nOkTab >= 0)
        s_lastTab = m_nOkTab;
    // Takes out the pointers to the local tabs before they are destroyed. Removing index 0
    // repeatedly works for however many were added.
    while (GetPageCount() > 0)
        RemovePage(0);
    return result;
}

BOOL CPageManager::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    // Runs after the base call, when the sheet and its first tab exist for the answer to work on.
    // A copy is called, so the stored answer may be replaced meanwhile.
    if (const Answer answer = PageManagerTestAnswer()) {
        const INT_PTR button = answer(*this);
        if (button == IDOK) {
            PressButton(PSBTN_OK);
            // A tab that refused to be left keeps the sheet open: end it.
            m_bOkRefused = m_nOkTab < 0;
            if (m_bOkRefused)
                PressButton(PSBTN_CANCEL);
        } else {
            PressButton(PSBTN_CANCEL);
        }
    }
    return result;
}

bool CPageManager::IsActiveTab(const CPropertyPage* pPage) const
{
    return pPage != nullptr && GetActivePage() == pPage;
}

// Called from the active tab's OnOK, so the active index is the tab that acted.
void CPageManager::NoteOk() { m_nOkTab = GetActiveIndex(); }

void CPageManager::ShowHelp()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WinHelp(kHelpContext, kHelpContextCommand);
}

CVectrineDoc* CPageManager::GetDocument() const { return m_pView != nullptr ? m_pView->GetDocument() : nullptr; }

const CVnDocModel* CPageManager::GetModel() const
{
    const CVectrineDoc* pDoc = GetDocument();
    // The pointer is to the document's own model and is valid no longer than the document.
    return pDoc != nullptr ? &pDoc->GetDocModel() : nullptr;
}

int CPageManager::GetCurrentPageId() const { return m_pView != nullptr ? m_pView->GetCurrentPageId() : 0; }

int CPageManager::GetSpreadPageCount() const { return m_pView != nullptr ? m_pView->GetCurrentPageCount() : 0; }

int CPageManager::GetDocPageCount() const
{
    const CVectrineDoc* pDoc = GetDocument();
    return pDoc != nullptr ? pDoc->GetPageCount() : 0;
}

CString CPageManager::GetPageName(int pageId) const
{
    const CVnDocModel* pModel = GetModel();
    return pModel != nullptr ? pModel->GetNameForPageId(pageId) : CString();
}

void CPageManager::FillPageCombo(CWnd& dialog, int comboId, int select) const
{
    // Rows are added in page order and selected by page id, so the combo must not sort. An id out
    // of range selects the first page: 7 of 5 pages selects row 0. Without pages, -1 clears the
    // selection.
    dialog.SendDlgItemMessage(comboId, CB_RESETCONTENT);
    const int count = GetDocPageCount();
    for (int page = 0; page < count; ++page)
        dialog.SendDlgItemMessage(comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetPageName(page).GetString()));
    dialog.SendDlgItemMessage(comboId, CB_SETCURSEL,
                              static_cast<WPARAM>(select >= 0 && select < count ? select : (count > 0 ? 0 : -1)));
}

int CPageManager::GetComboPageId(const CString& text) const
{
    const CVnDocModel* pModel = GetModel();
    // Without a model every text counts as unknown, so CheckCombo refuses it.
    return pModel != nullptr ? pModel->GetPageIdForName(text) : -1;
}

void CPageManager::GoToPage(int pageId)
{
    if (m_pView != nullptr)
        m_pView->GoToPage(pageId);
}

bool CPageManager::InsertPages(int position, int count, int sourcePageId)
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || count <= 0)
        return false;
    // Taken before the insertion, as it serves both to check the source id and to work out how
    // many pages were really added.
    const int before = pDoc->GetPageCount();
    const bool copy = sourcePageId >= 0 && sourcePageId < before;
    {
        CDocChangeScope scope(*pDoc);
        pDoc->GetSelection().RemoveAll();
        if (!pDoc->InsertPages(position, count))
            return false;
        // The document may take fewer pages than asked for (it has a limit).
        const int inserted = pDoc->GetPageCount() - before;
        if (copy) {
            // Pages at or after the insertion point have moved up. With 2 pages inserted at 3,
            // source page 5 is now 7, while source page 2 is still 2.
            const int source = sourcePageId >= position ? sourcePageId + inserted : sourcePageId;
            for (int page = position; page < position + inserted; ++page)
                CopyPageContents(*pDoc, page, source);
        }
        const CString description = CResourceString(IDS_UNDO_INSERT_PAGES).Get();
        // Records the number really inserted, not the number asked for, so that undo covers
        // exactly the new pages.
        UndoDoc::AddUndoEvent(pDoc, new CUndoAddPages(pDoc, position, inserted), &description);
        pDoc->BroadcastHint(DocHint::RefreshAll);
        GoToPage(position);
    }
    return true;
}

bool CPageManager::RemovePages(int firstPageId, int count)
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return false;
    // The count is cut to the pages from the first one on and to what the minimum allows. With 10
    // pages, a minimum of 1 and 5 asked for from page 8, it is min(5, 2, 9) = 2.
    const int pages = pDoc->GetPageCount();
    // One page always stays: asking for all of them deletes all but the last.
    count = std::min({ count, pages - firstPageId, pages - pDoc->GetDocModel().GetMinimumPageCount() });
    // A first page at or past the end has already made the count zero or negative, so this refuses
    // it too.
    if (firstPageId < 0 || count <= 0)
        return false;
    CDocChangeScope scope(*pDoc);
    pDoc->GetSelection().RemoveAll();
    // The event is made before the removal because its record is handed to RemovePages to be
    // filled. Until AddUndoEvent takes the event it belongs to this method, hence the delete on
    // failure.
    auto* pEvent = new CUndoRemovePages(pDoc);
    if (!pDoc->RemovePages(pEvent->GetRecord(), firstPageId, count)) {
        delete pEvent;
        return false;
    }
    const CString description = CResourceString(IDS_UNDO_DELETE_PAGES).Get();
    UndoDoc::AddUndoEvent(pDoc, pEvent, &description);
    // The refresh follows the recorded change, and the view is then moved to the place where the
    // removed pages began.
    pDoc->BroadcastHint(DocHint::RefreshAll);
    GoToPage(firstPageId);
    return true;
}
