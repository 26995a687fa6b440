/*
 * Runs the option pages of an export: small dialogs whose controls mirror values in an option set,
 * shown one at a time next to a list box. An edit reaches the page through Notify, waits for a
 * timer if a delay is given, and is then written to the options by Refresh, which also shows what
 * the options made of it. While a page fills its own controls, m_loading keeps the resulting
 * notifications from counting as edits. The page set owns the pages, and the UI class handles just
 * their windows and the selection.
 */
#include "AVUI/OptionPages.h"

#include "AVUI/GraphControls.h"
#include "AVUI/Module.h"

#include <algorithm>

namespace QuarnAV::UI {

// ---------------------------------------------------------------------------
// CGraphOptionPage

BEGIN_MESSAGE_MAP(CGraphOptionPage, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CGraphOptionPage::CGraphOptionPage(CGraphOptionPages& pages) : m_pages(pages) {}

// The window goes while the page's own class still exists, because handlers overridden here are
// out of reach once the base destructor runs.
CGraphOptionPage::~CGraphOptionPage()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

// The scope makes MFC look up the dialog template in the localised resources and puts the former
// handle back on return.
BOOL CGraphOptionPage::Create(CWnd* parent)
{
    if (!parent)
        return FALSE;
    CResourceScope scope;
    return CDialog::Create(GetDialogID(), parent);
}

CGraphOptions* CGraphOptionPage::GetOptions() const
{
    return m_pages.GetOptions();
}

// A control registered twice is kept once, so that it is not exchanged or updated twice.
void CGraphOptionPage::AddControl(CUpdateGraphControl* control)
{
    if (std::find(m_controls.begin(), m_controls.end(), control) == m_controls.end())
        m_controls.push_back(control);
}

void CGraphOptionPage::AddControlToUpdate(CUpdateGraphControl* control)
{
    if (std::find(m_toWrite.begin(), m_toWrite.end(), control) == m_toWrite.end())
        m_toWrite.push_back(control);
}

// All controls of the page share one timer, and each call restarts it. With a delay of 500 ms,
// edits at 0 and 200 ms lead to a single write at 700 ms that covers every control queued until
// then. A delay of zero or less writes at once.
void CGraphOptionPage::Notify(long delayMs, CUpdateGraphControl* control)
{
    AddControlToUpdate(control);
    if (m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
    if (delayMs <= 0)
        Refresh();
    else
        m_timer = SetTimer(kOptionWriteTimer, static_cast<UINT>(delayMs), nullptr);
}

// Takes the values from the window, writes the queued controls to the options and shows the
// result. The flag is cleared first, so if it is set afterwards it was raised during this pass;
// other options may then have moved, and all controls are read again.
void CGraphOptionPage::Refresh()
{
    m_optionsChanged = false;
    UpdateData(TRUE);
    UpdateGraphFromVars();
    ShowVars();
    if (m_optionsChanged) {
        UpdateVarsFromGraph();
        ShowVars();
        m_optionsChanged = false;
    }
}

BOOL CGraphOptionPage::OnInitDialog()
{
    // The first exchange fills the controls: no change of the user's.
    const bool loading = m_loading;
    m_loading = true;
    const BOOL result = CDialog::OnInitDialog();
    m_loading = loading;
    return result;
}

// The former flag is restored and not simply cleared, so a call nested in another load does not
// end that load early.
void CGraphOptionPage::ShowVars()
{
    const bool loading = m_loading;
    m_loading = true;
    UpdateData(FALSE);
    m_loading = loading;
}

void CGraphOptionPage::UpdateControl(CUpdateGraphControl& control)
{
    const bool loading = m_loading;
    m_loading = true;
    control.UpdateControl();
    m_loading = loading;
}

// Carries out a delayed write now. Without it, an edit made just before the options are used would
// still be waiting for the timer.
void CGraphOptionPage::Finalise()
{
    if (!m_timer)
        return;
    KillTimer(m_timer);
    m_timer = 0;
    Refresh();
}

void CGraphOptionPage::OnTimer(UINT_PTR id)
{
    // KillTimer does not remove a WM_TIMER already in the queue. With m_timer at zero such a late
    // message goes to the base class and causes no second write.
    if (id != kOptionWriteTimer || !m_timer) {
        CDialog::OnTimer(id);
        return;
    }
    KillTimer(m_timer);
    m_timer = 0;
    Refresh();
}

void CGraphOptionPage::UpdateVarsFromGraph()
{
    if (!GetOptions())
        return;
    // Showing an option's value is no change of the user's.
    const bool loading = m_loading;
    m_loading = true;
    for (CUpdateGraphControl* control : m_controls)
        control->UpdateControl();
    m_loading = loading;
}

// The queue is emptied even when there are no options, so old edits are not written into a set
// that arrives later.
void CGraphOptionPage::UpdateGraphFromVars()
{
    if (GetOptions())
        for (CUpdateGraphControl* control : m_toWrite)
            control->UpdateGraph();
    m_toWrite.clear();
}

void CGraphOptionPage::UpdateControls()
{
    UpdateVarsFromGraph();
    ShowVars();
    UpdateDialogControls(this, FALSE);
}

void CGraphOptionPage::OnActivate()
{
    UpdateVarsFromGraph();
    ShowVars();
    m_active = true;
}

void CGraphOptionPage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (CUpdateGraphControl* control : m_controls)
        control->DoDataExchange(pDX);
}

// During a load, commands and scroll messages bypass the controls, or filling a field would look
// like typing in it. Otherwise the controls are asked in order of registration, and the first
// non-zero result ends the search and becomes the answer.
LRESULT CGraphOptionPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_loading && (message == WM_COMMAND || message == WM_HSCROLL))
        return CDialog::WindowProc(message, wParam, lParam);
    for (CUpdateGraphControl* control : m_controls)
        if (const LRESULT handled = control->OnWindowProc(message, wParam, lParam))
            return handled;
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// CGraphOptionPages

CGraphOptionPages::~CGraphOptionPages()
{
    // The set owns its pages, and deleting one also destroys its window.
    for (CGraphOptionPage* page : m_pages)
        delete page;
}

CGraphOptionPage* CGraphOptionPages::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[index] : nullptr;
}

CGraphOptionPage* CGraphOptionPages::GetPageFromPageID(UINT id) const
{
    for (CGraphOptionPage* page : m_pages)
        if (page && page->GetPageID() == id)
            return page;
    return nullptr;
}

// Flushes pending writes. Pages without a window are passed over, since their timer hangs on the
// window.
void CGraphOptionPages::FinalisePages()
{
    for (CGraphOptionPage* page : m_pages)
        if (page && page->GetSafeHwnd())
            page->Finalise();
}

void CGraphOptionPages::OnGraphBuilt(long result)
{
    for (CGraphOptionPage* page : m_pages)
        if (page && page->GetSafeHwnd())
            page->OnGraphBuilt(result);
}

void CGraphOptionPages::OnPreDestroyGraph()
{
    for (CGraphOptionPage* page : m_pages)
        if (page && page->GetSafeHwnd())
            page->OnPreDestroyGraph();
}

void CGraphOptionPages::UpdateControls()
{
    for (CGraphOptionPage* page : m_pages)
        if (page && page->GetSafeHwnd())
            page->UpdateControls();
}

// ---------------------------------------------------------------------------
// CGraphOptionPagesUI

CGraphOptionPagesUI::~CGraphOptionPagesUI()
{
    // Only windows are destroyed, as the pages belong to the page set. That set must still exist
    // here, unless it was detached with a null pointer before.
    if (m_pages)
        for (int i = 0; i < m_pages->GetPageCount(); ++i)
            if (CGraphOptionPage* page = m_pages->GetPage(i); page && page->GetSafeHwnd())
                page->DestroyWindow();
}

// The placeholder control marks where pages go. Its rectangle is converted to the parent's client
// coordinates, then the control is removed so that it does not lie under the pages.
bool CGraphOptionPagesUI::Create(UINT listBoxId, UINT placeholderId, CWnd* parent)
{
    if (!parent)
        return false;
    m_parent = parent;
    m_list.SubclassDlgItem(listBoxId, parent);
    if (CWnd* placeholder = parent->GetDlgItem(placeholderId)) {
        placeholder->GetWindowRect(&m_area);
        parent->ScreenToClient(&m_area);
        placeholder->DestroyWindow();
    }
    UpdatePages();
    return true;
}

CRect CGraphOptionPagesUI::GetDialogRect() const
{
    CRect rect = m_area;
    rect.DeflateRect(2, 2);
    return rect;
}

// Rebuilds the list with four spaces of indent per level and brackets around disabled pages. Each
// item carries its page ID because positions may differ from page indices once null pages are
// skipped.
int CGraphOptionPagesUI::UpdatePages()
{
    if (!m_list.GetSafeHwnd())
        return 0;
    m_list.ResetContent();
    if (!m_pages)
        return 0;
    for (int i = 0; i < m_pages->GetPageCount(); ++i) {
        CGraphOptionPage* page = m_pages->GetPage(i);
        if (!page)
            continue;
        CString name = page->GetPageName();
        if (!page->IsEnabled())
            name = L"(" + name + L")";
        const int item = m_list.AddString(CString(L' ', 4 * page->GetPageLevel()) + name);
        m_list.SetItemData(item, page->GetPageID());
    }
    return m_pages->GetPageCount();
}

void CGraphOptionPagesUI::CreatePages()
{
    if (!m_pages || !m_parent || !m_parent->GetSafeHwnd())
        return;
    for (int i = 0; i < m_pages->GetPageCount(); ++i)
        if (CGraphOptionPage* page = m_pages->GetPage(i); page && !page->GetSafeHwnd())
            page->Create(m_parent);
}

// Deselecting comes first, so that the visible page gets OnDeactivate while its window still
// exists.
void CGraphOptionPagesUI::DestroyPages()
{
    SelectPage(static_cast<UINT>(-1));
    if (m_parent && m_parent->GetSafeHwnd())
        m_parent->InvalidateRect(&m_area);
    if (!m_pages)
        return;
    for (int i = 0; i < m_pages->GetPageCount(); ++i)
        if (CGraphOptionPage* page = m_pages->GetPage(i); page && page->GetSafeHwnd())
            page->DestroyWindow();
}

// The old windows are destroyed while m_pages still points to the old set, so that set must be
// alive during this call. Null detaches the pages and leaves the list empty.
void CGraphOptionPagesUI::SetGraphOptionPages(CGraphOptionPages* pages)
{
    DestroyPages();
    m_pages = pages;
    CreatePages();
    const UINT remembered = m_current;
    m_current = static_cast<UINT>(-1);
    UpdatePages();
    if (!m_pages)
        return;
    const UINT select = m_pages->GetPageFromPageID(remembered) ? remembered : m_pages->GetDefaultPageID();
    SelectPage(select);
    // SetCurSel sends no LBN_SELCHANGE, so the list's highlight and the visible page have to be
    // set separately.
    if (m_list.GetSafeHwnd())
        for (int i = 0; i < m_list.GetCount(); ++i)
            if (static_cast<UINT>(m_list.GetItemData(i)) == select)
                m_list.SetCurSel(i);
}

// An unknown or disabled ID counts as no page: the current one is hidden and nothing replaces it.
// The ID -1 asks for that directly. A missing window is created on demand.
void CGraphOptionPagesUI::SelectPage(UINT id)
{
    if (!m_pages)
        return;
    CGraphOptionPage* page = id == static_cast<UINT>(-1) ? nullptr : m_pages->GetPageFromPageID(id);
    if (page && !page->IsEnabled())
        page = nullptr;
    if (CGraphOptionPage* shown = m_pages->GetPageFromPageID(m_current); shown && shown->GetSafeHwnd()) {
        shown->OnDeactivate();
        shown->ShowWindow(SW_HIDE);
    }
    m_current = page ? id : static_cast<UINT>(-1);
    if (!page)
        return;
    if (!page->GetSafeHwnd() && !page->Create(m_parent))
        return;
    // Values are loaded before the window is shown, so the page does not appear with old ones.
    page->OnActivate();
    const CRect rect = GetDialogRect();
    page->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CGraphOptionPagesUI::EnablePage(UINT id, bool enabled)
{
    if (CGraphOptionPage* page = m_pages ? m_pages->GetPageFromPageID(id) : nullptr)
        page->SetEnabled(enabled);
}

// GetCurSel returns a negative number when nothing is selected, and this is passed on as the ID
// for no page.
void CGraphOptionPagesUI::OnLBSelect()
{
    const int item = m_list.GetSafeHwnd() ? m_list.GetCurSel() : -1;
    SelectPage(item < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(m_list.GetItemData(item)));
}

// ---------------------------------------------------------------------------
// Property pages

CGraphOptionsPropPage::CGraphOptionsPropPage(UINT dialogId) : CPropertyPage(dialogId) {}

bool CGraphOptionsPropPage::IsPropSheetVisible() const
{
    CWnd* sheet = GetParent();
    return sheet && sheet->GetSafeHwnd() && (sheet->GetStyle() & WS_VISIBLE);
}

CGraphOptionUIPage::CGraphOptionUIPage(UINT dialogId, UINT listBoxId, UINT placeholderId)
    : CGraphOptionsPropPage(dialogId), m_listBoxId(listBoxId), m_placeholderId(placeholderId)
{
}

// The list box and the placeholder exist only once the base class has initialised the dialog, so
// the UI is attached after that call.
BOOL CGraphOptionUIPage::OnInitDialog()
{
    CGraphOptionsPropPage::OnInitDialog();
    m_ui.Create(m_listBoxId, m_placeholderId, this);
    return TRUE;
}

BOOL CGraphOptionUIPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == m_listBoxId && HIWORD(wParam) == LBN_SELCHANGE) {
        m_ui.OnLBSelect();
        return TRUE;
    }
    return CGraphOptionsPropPage::OnCommand(wParam, lParam);
}

} // namespace QuarnAV::UI
