/*
 * Implements the shared behaviour of wizard pages and the sheet that holds them. A page keeps its
 * button flags and sends them to the sheet on activation, so each page brings back its own set
 * when the user returns to it. Button presses made by program reach the sheet as PSM_PRESSBUTTON,
 * where the result is recorded before the default handling runs. A scripted answer waits in one
 * process-wide slot until the next sheet initialises, and is then run from a posted message. Two
 * free functions fill dialog controls with text.
 */
#include "browser/wizards/WizardPage.h"

#include "Vectrine/WizardsRes.h"

#include <afxwin.h>
#include <commctrl.h>

IMPLEMENT_DYNCREATE(CWizardPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CWizardPage, CPropertyPage)
    ON_MESSAGE(WM_USER, &CWizardPage::OnRepaintControl)
END_MESSAGE_MAP()

CWizardPage::CWizardPage() : CPropertyPage(0U)
{
    CommonConstruct();
}

CWizardPage::CWizardPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate, nIDCaption)
{
    CommonConstruct();
}

CWizardPage::~CWizardPage() = default;

void CWizardPage::CommonConstruct()
{
    m_wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
    m_repaintControl = 0;
    // Wizards show no Help button.
    m_psp.dwFlags &= ~PSP_HASHELP;
}

void CWizardPage::SetWizardButtons(DWORD flags)
{
    m_wizardButtons = flags;
    // Sent, not posted: the buttons follow while the page is active.
    if (GetSafeHwnd() != nullptr)
        if (CWnd* pSheet = GetParent())
            pSheet->SendMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

BOOL CWizardPage::OnSetActive()
{
    if (!CPropertyPage::OnSetActive())
        return FALSE;
    if (CWnd* pSheet = GetParent())
        pSheet->SendMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(m_wizardButtons));
    // After the sheet has shown the page, the page paints around the control
    // before the control paints itself.
    if (m_repaintControl != 0)
        PostMessage(WM_USER, m_repaintControl, 0);
    return TRUE;
}

// Runs from the message OnSetActive posts. Validating the control's area takes it out of the
// page's pending paint, so UpdateWindow paints at once everything but that area. A control of 100
// by 40 at (20, 30) has the client area (0, 0, 100, 40), which maps to (20, 30, 120, 70) on the
// page.
LRESULT CWizardPage::OnRepaintControl(WPARAM controlId, LPARAM)
{
    CWnd* pControl = GetDlgItem(static_cast<int>(controlId));
    if (pControl == nullptr)
        return 0;
    CRect area;
    pControl->GetClientRect(&area);
    pControl->MapWindowPoints(this, &area);
    ValidateRect(&area);
    UpdateWindow();
    return 0;
}

BOOL CWizardPage::OnWizardFinish()
{
    if (!CPropertyPage::OnWizardFinish())
        return FALSE;
    UpdateData(TRUE);
    return TRUE;
}

LRESULT CWizardPage::PressNextButton()
{
    CWnd* pSheet = GetParent();
    return pSheet != nullptr ? pSheet->SendMessage(PSM_PRESSBUTTON, PSBTN_NEXT, 0) : 0;
}

LRESULT CWizardPage::PressFinishButton()
{
    CWnd* pSheet = GetParent();
    return pSheet != nullptr ? pSheet->SendMessage(PSM_PRESSBUTTON, PSBTN_FINISH, 0) : 0;
}

IMPLEMENT_DYNCREATE(CWizardSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CWizardSheet, CPropertySheet)
    ON_MESSAGE(PSM_PRESSBUTTON, &CWizardSheet::OnPressButton)
    ON_MESSAGE(WM_APP + 0x57, &CWizardSheet::OnRunAnswer)
END_MESSAGE_MAP()

namespace {

CWizardSheet::Answer& PendingAnswer()
{
    // One slot serves the whole process, so a second SetAnswer before a sheet runs replaces the
    // first.
    static CWizardSheet::Answer answer;
    return answer;
}

} // namespace

void CWizardSheet::SetAnswer(Answer answer) { PendingAnswer() = std::move(answer); }

BOOL CWizardSheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    // Posted, so the answer starts only after this initialisation has returned and messages are
    // being handled.
    if (PendingAnswer())
        PostMessage(WM_APP + 0x57);
    return result;
}

LRESULT CWizardSheet::OnRunAnswer(WPARAM, LPARAM)
{
    // The slot is emptied before the answer runs. Otherwise a second sheet opened by the answer
    // would run the same answer again, and an answer set meanwhile for a later sheet would be
    // lost.
    Answer answer = std::move(PendingAnswer());
    PendingAnswer() = nullptr;
    if (!answer)
        return 0;
    answer(*this);
    // The answer may have closed the sheet already, so the window is checked before Cancel is
    // pressed.
    if (GetSafeHwnd() != nullptr && ::IsWindow(GetSafeHwnd()))
        PressButton(PSBTN_CANCEL);
    return 0;
}

CWizardSheet::CWizardSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
}

LRESULT CWizardSheet::OnPressButton(WPARAM button, LPARAM)
{
    // The result a modal run returns when this press ends it.
    switch (button) {
    case PSBTN_BACK: m_nEndID = ID_WIZBACK; break;
    case PSBTN_NEXT: m_nEndID = ID_WIZNEXT; break;
    case PSBTN_FINISH: m_nEndID = ID_WIZFINISH; break;
    case PSBTN_CANCEL: m_nEndID = IDCANCEL; break;
    default: break;
    }
    // Default passes the same message on to the property sheet control, which does the press;
    // m_nEndID must be set by then because the press may end the sheet.
    return Default();
}

void SetDialogItemText(CWnd* pDialog, int controlId, LPCTSTR suffix, LPCTSTR text)
{
    if (pDialog == nullptr)
        return;
    CString shown;
    // Null and empty text differ: null shows the hint, an empty string shows the suffix alone.
    if (text != nullptr)
        shown = text;
    else
        shown.LoadString(IDS_WIZARD_HINT);
    if (suffix != nullptr)
        shown += suffix;
    if (CWnd* pControl = pDialog->GetDlgItem(controlId)) {
        pControl->SetWindowText(shown);
        pControl->Invalidate(TRUE);
    }
}

void DDX_TextLineFeeds(CDataExchange* pDX, int controlId, CString& text)
{
    if (pDX->m_bSaveAndValidate) {
        CString shown;
        DDX_Text(pDX, controlId, shown);
        shown.Remove(L'\r');
        text = shown;
        return;
    }
    CString shown = text;
    // Existing carriage returns go first, or "a\r\nb" would become "a\r\r\nb". The work is done on
    // a copy, so showing the text does not change the caller's string.
    shown.Remove(L'\r');
    shown.Replace(L"\n", L"\r\n");
    DDX_Text(pDX, controlId, shown);
}
