// CPropertySheet: the framework's object over the window layer's property
// sheet, modal, modeless, or a child inside a dialog.
#include "afxdlgs.h"

// Shows a list of CPropertyPage objects as a property sheet, modal through DoModal or modeless
// through Create. Both have BuildHeader turn the pages into handles and then call PropertySheetW
// between hooking and unhooking window creation for this object. Create also fills
// t_creatingSheet, from which SheetCallback takes the frame's styles. Until the window exists,
// pages, title and start page are kept in members; afterwards changes are also sent to it as PSM_
// messages. OnInitDialog strips the buttons from a modeless sheet that is not a wizard.
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CPropertySheet::HandleInitDialog)
END_MESSAGE_MAP()

namespace {

// The sheet being made on this thread, for the frame's style.
thread_local CPropertySheet *t_creatingSheet = nullptr;

} // namespace

CPropertySheet::CPropertySheet() { CommonConstruct(nullptr, 0); }

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd *pParentWnd, UINT iSelectPage)
{
    Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd *pParentWnd, UINT iSelectPage)
{
    Construct(pszCaption, pParentWnd, iSelectPage);
}

CPropertySheet::~CPropertySheet()
{
    // The map check keeps the destructor from destroying a window that is attached to another
    // object.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd *pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    if (nIDCaption)
        m_strCaption.LoadString(nIDCaption);
}

void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd *pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    m_strCaption = pszCaption;
}

void CPropertySheet::CommonConstruct(CWnd *pParentWnd, UINT iSelectPage)
{
    // The wizard flags survive the reset, so wizard mode chosen before a call to Construct is not
    // lost.
    const DWORD keep = m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97);
    m_psh = PROPSHEETHEADER {};
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = keep;
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
}

void CPropertySheet::AddPage(CPropertyPage *pPage)
{
    if (!pPage)
        return;
    m_pages.Add(pPage);
    // A sheet already showing needs the page's handle at once; otherwise the page waits in m_pages
    // for BuildHeader.
    if (m_hWnd) {
        pPage->m_psp.hInstance = AfxFindResourceHandle(pPage->m_psp.pszTemplate, RT_DIALOG);
        HPROPSHEETPAGE hPage = ::CreatePropertySheetPageW(&pPage->m_psp);
        if (!hPage || !::SendMessageW(m_hWnd, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(hPage))) {
            ::DestroyPropertySheetPage(hPage);
            // Takes the refused page, which is the last entry, back out so that the list still
            // matches the sheet.
            m_pages.RemoveAt(m_pages.GetSize() - 1);
        }
    }
}

void CPropertySheet::RemovePage(CPropertyPage *pPage)
{
    const int nPage = GetPageIndex(pPage);
    if (nPage >= 0)
        RemovePage(nPage);
}

void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    if (m_hWnd)
        ::SendMessageW(m_hWnd, PSM_REMOVEPAGE, static_cast<WPARAM>(nPage), 0);
    m_pages.RemoveAt(nPage);
}

int CPropertySheet::GetPageCount() const { return static_cast<int>(m_pages.GetSize()); }

CPropertyPage *CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? static_cast<CPropertyPage *>(m_pages.GetAt(nPage)) : nullptr;
}

// Gives the first match if a page was added twice, and -1 if it is not in the list.
int CPropertySheet::GetPageIndex(CPropertyPage *pPage) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i) == pPage)
            return i;
    return -1;
}

int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd)
        return static_cast<int>(m_psh.nStartPage);
    HWND hWndPage = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    const int nPage = static_cast<int>(::SendMessageW(m_hWnd, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(hWndPage), 0));
    // A negative index means the sheet couldn't place the page window, so the start page stands
    // in.
    return nPage >= 0 ? nPage : static_cast<int>(m_psh.nStartPage);
}

CPropertyPage *CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int nPage)
{
    // Before the window exists the index is kept as the start page for DoModal or Create.
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return static_cast<BOOL>(::SendMessageW(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage *pPage)
{
    const int nPage = GetPageIndex(pPage);
    return nPage >= 0 && SetActivePage(nPage);
}

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText;
    // Only PSH_PROPTITLE is taken from nStyle, so its other bits can't change the header's flags.
    m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (nStyle & PSH_PROPTITLE);
    if (m_hWnd)
        ::SendMessageW(m_hWnd, PSM_SETTITLEW, nStyle, reinterpret_cast<LPARAM>(m_strCaption.GetString()));
}

CTabCtrl *CPropertySheet::GetTabControl() const
{
    HWND hWndTab = m_hWnd ? reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0)) : nullptr;
    return reinterpret_cast<CTabCtrl *>(CWnd::FromHandle(hWndTab));
}

void CPropertySheet::SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }

void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    // Without a window the call is lost, so it has to come once the sheet exists, for instance
    // from a page's OnSetActive.
    if (m_hWnd)
        ::SendMessageW(m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwFlags));
}

void CPropertySheet::SetFinishText(LPCTSTR lpszText)
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(lpszText));
}

BOOL CPropertySheet::PressButton(int nButton)
{
    if (!m_hWnd || nButton < 0 || nButton > PSBTN_MAX)
        return FALSE;
    ::SendMessageW(m_hWnd, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0);
    return TRUE;
}

void CPropertySheet::EndDialog(int nEndID)
{
    // Stored first, because the cancel below ends PropertySheetW with 0, and DoModal then returns
    // this value.
    m_nEndID = nEndID;
    if (!m_hWnd)
        return;
    // A modal sheet must leave the loop inside PropertySheetW, so it is closed through its Cancel
    // button; a modeless one can be destroyed directly.
    if (m_bModeless)
        DestroyWindow();
    else
        PressButton(PSBTN_CANCEL);
}

void CPropertySheet::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

// The pages' handles and the header the window layer reads.
void CPropertySheet::BuildHeader(std::vector<HPROPSHEETPAGE> &pages)
{
    pages.clear();
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage *pPage = GetPage(i);
        // Each page gets the module that holds its template, which may differ from the one holding
        // the sheet's resources.
        pPage->m_psp.hInstance = AfxFindResourceHandle(pPage->m_psp.pszTemplate, RT_DIALOG);
        if (HPROPSHEETPAGE hPage = ::CreatePropertySheetPageW(&pPage->m_psp))
            pages.push_back(hPage);
    }
    // With PSH_PROPSHEETPAGE set, phpage would be read as an array of PROPSHEETPAGE structures
    // instead of handles.
    m_psh.dwFlags &= ~PSH_PROPSHEETPAGE;
    // Points into the vector, which must not change until PropertySheetW has returned.
    m_psh.phpage = pages.data();
    m_psh.nPages = static_cast<UINT>(pages.size());
    m_psh.pszCaption = m_strCaption;
    m_psh.hInstance = AfxGetResourceHandle();
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd)
        return -1;
    m_bModeless = FALSE;
    m_nEndID = 0;
    BuildHeader(m_handles);
    HWND hWndOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!hWndOwner)
        if (CWnd *pMain = AfxGetMainWnd())
            hWndOwner = pMain->GetSafeHwnd();
    // A modal sheet disables its owner, so the owner has to be the top-level window and not a
    // child in it.
    m_psh.hwndParent = hWndOwner ? ::GetAncestor(hWndOwner, GA_ROOT) : nullptr;
    // Clears what an earlier Create left on, so the same object can be shown modally later.
    m_psh.dwFlags &= ~(PSH_MODELESS | PSH_USECALLBACK);
    // Each showing makes new page windows, so the first OnSetActive must again count as the first
    // visit.
    for (int i = 0; i < GetPageCount(); ++i)
        GetPage(i)->m_bFirstSetActive = TRUE;
    AfxHookWindowCreate(this);
    const INT_PTR nResult = ::PropertySheetW(&m_psh);
    AfxUnhookWindowCreate();
    m_psh.phpage = nullptr;
    m_handles.clear();      // the sheet released them
    // A handle left from the closed sheet would make the next DoModal or Create refuse to run.
    if (m_hWnd && !::IsWindow(m_hWnd))
        Detach();
    if (nResult < 0)
        return -1;
    // Zero means cancelled: after EndDialog(5) the result is 5, after a plain Cancel it is
    // IDCANCEL.
    if (nResult == 0)
        return m_nEndID ? m_nEndID : IDCANCEL;
    return IsWizard() ? ID_WIZFINISH : IDOK;
}

int CALLBACK CPropertySheet::SheetCallback(HWND, UINT message, LPARAM lParam)
{
    CPropertySheet *pSheet = t_creatingSheet;
    // PSCB_PRECREATE brings the dialog template before the window is made, so styles can still be
    // changed in it.
    if (message != PSCB_PRECREATE || !pSheet || !lParam)
        return 0;
    // The frame's template (extended: its style at byte 12) takes the style asked for.
    auto *bytes = reinterpret_cast<BYTE *>(lParam);
    // 0xFFFF in the second word marks an extended template, with the extended style at byte 8 and
    // the style at 12; a plain one has them at 4 and 0.
    const bool extended = reinterpret_cast<const WORD *>(bytes)[1] == 0xFFFF;
    BYTE *styleAt = bytes + (extended ? 12 : 0);
    BYTE *exStyleAt = bytes + (extended ? 8 : 4);
    DWORD style, exStyle;
    memcpy(&style, styleAt, sizeof style);
    memcpy(&exStyle, exStyleAt, sizeof exStyle);
    // The font bits stay as the template has them, because DS_SETFONT says that font data follows;
    // changing it would make the rest be misread.
    style = pSheet->m_dwCreateStyle | (style & (DS_SETFONT | DS_FIXEDSYS | DS_3DLOOK));
    // WS_EX_CONTROLPARENT lets the Tab key move into the pages' controls.
    exStyle = pSheet->m_dwCreateExStyle | WS_EX_CONTROLPARENT;
    if (!(style & WS_CHILD) && (style & WS_CAPTION))
        exStyle |= WS_EX_DLGMODALFRAME;
    memcpy(styleAt, &style, sizeof style);
    memcpy(exStyleAt, &exStyle, sizeof exStyle);
    return 0;
}

BOOL CPropertySheet::Create(CWnd *pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    if (m_hWnd)
        return FALSE;
    m_bModeless = TRUE;
    // -1 stands for the default style, a visible popup with caption and system menu.
    m_dwCreateStyle = dwStyle == static_cast<DWORD>(-1)
                          ? (WS_SYSMENU | WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CONTEXTHELP | WS_VISIBLE)
                          : dwStyle;
    m_dwCreateExStyle = dwExStyle;
    // A null parent keeps the one given at construction.
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    BuildHeader(m_handles);
    // Unlike DoModal, the parent is not climbed to its root, since a child sheet must sit inside
    // the very window given. A child sheet also gets no fallback to the main window.
    m_psh.hwndParent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!m_psh.hwndParent && !(m_dwCreateStyle & WS_CHILD))
        if (CWnd *pMain = AfxGetMainWnd())
            m_psh.hwndParent = pMain->GetSafeHwnd();
    m_psh.dwFlags |= PSH_MODELESS | PSH_USECALLBACK;
    m_psh.pfnCallback = &CPropertySheet::SheetCallback;
    for (int i = 0; i < GetPageCount(); ++i)
        GetPage(i)->m_bFirstSetActive = TRUE;
    // SheetCallback gets no pointer to the object, so it finds it here; the slot is filled only
    // for the call.
    t_creatingSheet = this;
    AfxHookWindowCreate(this);
    const INT_PTR nResult = ::PropertySheetW(&m_psh);
    AfxUnhookWindowCreate();
    t_creatingSheet = nullptr;
    m_psh.phpage = nullptr;
    m_handles.clear();
    if (nResult == -1 || nResult == 0) {
        if (m_hWnd && !::IsWindow(m_hWnd))
            Detach();
        return FALSE;
    }
    // A sheet that was made but never attached to this object counts as failed.
    return m_hWnd != nullptr;
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CPropertySheet::OnInitDialog()
{
    // The sheet's own setup runs first, so the measuring below sees the buttons where it put them.
    const BOOL bResult = static_cast<BOOL>(Default());
    if (m_bModeless && !IsWizard()) {
        // A modeless sheet leaves OK, Cancel and Apply Now to its owner:
        // the buttons go and the sheet ends above them.
        CRect buttons;
        HWND hWndOK = ::GetDlgItem(m_hWnd, IDOK);
        if (hWndOK) {
            ::GetWindowRect(hWndOK, &buttons);
            // Screen coordinates become client ones, to be compared with client.bottom.
            ScreenToClient(&buttons);
        }
        for (int nID : { IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP })
            if (HWND hWnd = ::GetDlgItem(m_hWnd, nID))
                ::ShowWindow(hWnd, SW_HIDE);
        if (hWndOK) {
            CRect client, window;
            GetClientRect(&client);
            GetWindowRect(&window);
            // Everything from the top of OK down is cut: a client bottom of 400 and OK at 365 take
            // 35 off the window's height.
            const int shrink = client.bottom - buttons.top;
            SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - shrink,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return bResult;
}

BOOL CPropertySheet::PreTranslateMessage(MSG *pMsg)
{
    // Keys go through the sheet's dialog navigation, pages included.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !m_hWnd)
        return FALSE;
    // Keys for windows outside the sheet are left alone; IsChild also covers controls deep inside
    // the pages.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    // Nonzero means the sheet has used the key, so it must not be dispatched again.
    return static_cast<BOOL>(::SendMessageW(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)));
}

// Nothing is deleted here, so the object outlives its window and stays its owner's to free.
void CPropertySheet::PostNcDestroy() {}
