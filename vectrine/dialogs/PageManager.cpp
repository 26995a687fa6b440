/*
 * A property sheet with one Goto tab, which lists the pages of the view's document and moves the
 * view to the chosen one. The tab holds no page data: it asks the sheet to fill the combo, to turn
 * the combo's text back into a page id, and to go there. Page ids count from 0, while the names
 * and typed numbers the user sees count from 1.
 */
#include "dialogs/PageManager.h"

#include "Vectrine/ViewRes.h"
#include "core/ResourceString.h"
#include "core/VectrineDoc.h"
#include "core/document/VnDocModel.h"
#include "view/VectrineView.h"

#include <afxctl.h>
#include <afxwin.h>

#include <cwchar>

namespace {

CPageManager::Answer& PageManagerTestAnswer()
{
    // Outlives any one sheet, so an answer stays in force for later sheets until it is replaced;
    // an empty function means the sheet is really shown.
    static CPageManager::Answer answer;
    return answer;
}

int ViewPageCount(CVectrineView* pView)
{
    CVectrineDoc* pDoc = pView != nullptr ? pView->GetDocument() : nullptr;
    return pDoc != nullptr ? pDoc->GetPageCount() : 0;
}

// The Goto tab: a combo of the document's pages, the current one chosen;
// OK shows the chosen page.
class CGotoPage : public CPropertyPage
{
public:
    explicit CGotoPage(CPageManager& manager) : CPropertyPage(IDD_GOTO_PAGE), m_manager(manager) {}

protected:
    BOOL OnInitDialog() override
    {
        CPropertyPage::OnInitDialog();
        m_manager.FillPageCombo(*this, IDC_GOTO_PAGE_COMBO, m_manager.GetCurrentPageId());
        return TRUE;
    }

    // Runs before the tab is left and before OK is carried out; FALSE keeps the sheet open on this
    // tab, so a text that names no page is caught here.
    BOOL OnKillActive() override
    {
        if (m_manager.GetComboPageId(ComboText()) < 0) {
            AfxMessageBox(L"Choose a page of the document.", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        return CPropertyPage::OnKillActive();
    }

    void OnOK() override
    {
        const int page = m_manager.GetComboPageId(ComboText());
        if (page >= 0)
            m_manager.GoToPage(page);
        CPropertyPage::OnOK();
    }

private:
    CString ComboText() const
    {
        CString text;
        GetDlgItemText(IDC_GOTO_PAGE_COMBO, text);
        return text;
    }

    CPageManager& m_manager;
};

} // namespace

CPageManager::CPageManager(CVectrineView* pView, int mode)
    : CPropertySheet(CResourceString(IDS_PAGE_MANAGER).Get().GetString(), pView), m_pView(pView)
{
    // Only the Goto bit survives the mask, and an empty mode falls back to Goto below: mode 3
    // (insert and delete) becomes 0, then 4.
    m_mode = mode & TabGoto;
    if (ViewPageCount(pView) == 1)
        m_mode &= ~TabGoto;
    if (m_mode == 0)
        m_mode = TabGoto;
}

CPageManager::~CPageManager() = default;

void CPageManager::SetTestAnswer(Answer answer) { PageManagerTestAnswer() = std::move(answer); }

INT_PTR CPageManager::DoModal()
{
    if (PageManagerTestAnswer())
        return PageManagerTestAnswer()(*this);
    // The page lives on the stack and the sheet keeps only a pointer to it, so it is removed again
    // before this function returns.
    CGotoPage gotoPage(*this);
    AddPage(&gotoPage);
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    const INT_PTR result = CPropertySheet::DoModal();
    RemovePage(&gotoPage);
    return result;
}

int CPageManager::GetCurrentPageId() const { return m_pView != nullptr ? m_pView->GetCurrentPageId() : 0; }

int CPageManager::GetSpreadPageCount() const
{
    CVectrineDoc* pDoc = m_pView != nullptr ? m_pView->GetDocument() : nullptr;
    if (pDoc == nullptr)
        return 0;
    return pDoc->GetDocModel().GetPageCountForSpreadId(m_pView->GetCurrentSpreadIndex());
}

CString CPageManager::GetPageName(int pageId)
{
    CString name;
    name.Format(L"Page %d", pageId + 1);
    return name;
}

// Pages are added in id order from 0. A selection out of range falls back to the first page, and
// to -1, no selection, when there are no pages.
void CPageManager::FillPageCombo(CWnd& dialog, int comboId, int select) const
{
    dialog.SendDlgItemMessage(comboId, CB_RESETCONTENT);
    const int count = ViewPageCount(m_pView);
    for (int page = 0; page < count; ++page)
        dialog.SendDlgItemMessage(comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetPageName(page).GetString()));
    dialog.SendDlgItemMessage(comboId, CB_SETCURSEL,
                              static_cast<WPARAM>(select >= 0 && select < count ? select : (count > 0 ? 0 : -1)));
}

// Names are tried first, ignoring case and outer spaces, then plain digits. With 12 pages, " page
// 3 " gives 2, "12" gives 11, and "0" or "13" gives -1.
int CPageManager::GetComboPageId(const CString& text) const
{
    const int count = ViewPageCount(m_pView);
    CString trimmed = text;
    trimmed.Trim();
    for (int page = 0; page < count; ++page)
        if (trimmed.CompareNoCase(GetPageName(page)) == 0)
            return page;
    // A page number typed in place of a name.
    if (trimmed.IsEmpty() || trimmed.GetLength() > 6 || trimmed.SpanIncluding(L"0123456789") != trimmed)
        return -1;
    // At most six digits get this far, so the value is 999999 at the most and fits an int; signs
    // and inner spaces, too, were turned away above.
    const int number = static_cast<int>(std::wcstol(trimmed.GetString(), nullptr, 10));
    return number >= 1 && number <= count ? number - 1 : -1;
}

void CPageManager::GoToPage(int pageId)
{
    if (m_pView != nullptr)
        m_pView->GoToPage(pageId);
}
