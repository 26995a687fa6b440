// CPropertyPage: a page's object, attached to its dialog when the sheet
// makes it, hearing the sheet's PSN_ notifications as virtual calls.
#include "afxdlgs.h"

// Ties a page object to the dialog window a property sheet makes for it. CommonConstruct puts the
// object's address in m_psp.lParam; when the sheet creates the page, PageProc gets it back at
// WM_INITDIALOG and subclasses the window. OnNotify then turns the sheet's PSN_ codes into virtual
// calls and hands their answers back. By default, leaving a page reads its controls into the
// members, and coming back shows the members again.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, DWORD)
{
    CommonConstruct(MAKEINTRESOURCEW(nIDTemplate), nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption, DWORD)
{
    CommonConstruct(lpszTemplateName, nIDCaption);
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle, DWORD)
{
    CommonConstruct(MAKEINTRESOURCEW(nIDTemplate), nIDCaption);
    // The flag goes on only if the string loaded. m_psp keeps a pointer into m_strHeaderTitle, so
    // that string must stay unchanged while a sheet may read it.
    if (nIDHeaderTitle && m_strHeaderTitle.LoadString(nIDHeaderTitle)) {
        m_psp.pszHeaderTitle = m_strHeaderTitle;
        m_psp.dwFlags |= PSP_USEHEADERTITLE;
    }
    if (nIDHeaderSubTitle && m_strHeaderSubTitle.LoadString(nIDHeaderSubTitle)) {
        m_psp.pszHeaderSubTitle = m_strHeaderSubTitle;
        m_psp.dwFlags |= PSP_USEHEADERSUBTITLE;
    }
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) { CommonConstruct(MAKEINTRESOURCEW(nIDTemplate), nIDCaption); }

void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption) { CommonConstruct(lpszTemplateName, nIDCaption); }

void CPropertyPage::CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption)
{
    // Wipes the whole structure, so header titles have to be set after this call.
    m_psp = PROPSHEETPAGE {};
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.pszTemplate = lpszTemplateName;
    m_psp.pfnDlgProc = &CPropertyPage::PageProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    m_lpszTemplateName = lpszTemplateName;
    // Only a template given by number supplies a help ID; a template name leaves m_nIDHelp alone.
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    if (nIDCaption && m_strCaption.LoadString(nIDCaption)) {
        m_psp.pszTitle = m_strCaption;
        m_psp.dwFlags |= PSP_USETITLE;
    }
    m_bFirstSetActive = TRUE;
}

// The page's dialog procedure: it attaches the object as the page starts,
// after which the object's message map sees everything.
INT_PTR CALLBACK CPropertyPage::PageProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    const auto *psp = reinterpret_cast<const PROPSHEETPAGE *>(lParam);
    auto *pPage = psp ? reinterpret_cast<CPropertyPage *>(psp->lParam) : nullptr;
    // An object already attached to a window is not moved to a second one.
    if (!pPage || pPage->m_hWnd || !pPage->SubclassWindow(hWnd))
        return TRUE;
    pPage->PreInitDialog();
    return pPage->OnInitDialog();
}

CPropertySheet *CPropertyPage::GetSheet() const
{
    // Looks only at permanent objects, so a parent window with no framework object attached gives
    // null.
    CWnd *pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    return pParent && pParent->IsKindOf(RUNTIME_CLASS(CPropertySheet)) ? static_cast<CPropertySheet *>(pParent)
                                                                        : nullptr;
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    if (m_hWnd)
        ::SendMessageW(::GetParent(m_hWnd), bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CPropertyPage::CancelToClose()
{
    if (m_hWnd)
        ::SendMessageW(::GetParent(m_hWnd), PSM_CANCELTOCLOSE, 0, 0);
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam)
{
    // The sheet asks its pages in turn until one answers nonzero; 0 also stands for a page without
    // a window.
    return m_hWnd ? ::SendMessageW(::GetParent(m_hWnd), PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

BOOL CPropertyPage::OnSetActive()
{
    // The page starts from its members once; later visits show them again.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

// If UpdateData rejects a value, the FALSE goes back through OnNotify and keeps the user on this
// page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// An override that returns FALSE refuses the apply and keeps the sheet open on this page.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    const auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
    // Only the parent's notifications are decoded here; those from the page's own controls go to
    // CDialog.
    if (!hdr || hdr->hwndFrom != ::GetParent(m_hWnd))
        return CDialog::OnNotify(wParam, lParam, pResult);
    switch (hdr->code) {
    // 0 accepts the activation, while -1 sends the sheet on to a neighbouring page.
    case PSN_SETACTIVE: *pResult = OnSetActive() ? 0 : -1; break;
    // The sheet reads nonzero as a refusal and the virtual returns TRUE to agree, hence the
    // negation here and for PSN_QUERYCANCEL and PSN_WIZFINISH.
    case PSN_KILLACTIVE: *pResult = !OnKillActive(); break;
    case PSN_APPLY: *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
    case PSN_RESET: OnReset(); *pResult = 0; break;
    case PSN_QUERYCANCEL: *pResult = !OnQueryCancel(); break;
    // Wizard answers pass unchanged: 0 moves on, -1 stays, and another value names the page to go
    // to.
    case PSN_WIZNEXT: *pResult = OnWizardNext(); break;
    case PSN_WIZBACK: *pResult = OnWizardBack(); break;
    case PSN_WIZFINISH: *pResult = !OnWizardFinish(); break;
    case PSN_HELP: SendMessage(WM_COMMAND, ID_HELP); *pResult = 0; break;
    default: return CDialog::OnNotify(wParam, lParam, pResult);
    }
    ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, *pResult);
    // TRUE tells the dialog manager to use the answer in DWLP_MSGRESULT.
    return TRUE;
}

// Keys are the sheet's: its tab order runs through the page.
BOOL CPropertyPage::PreTranslateMessage(MSG *) { return FALSE; }
