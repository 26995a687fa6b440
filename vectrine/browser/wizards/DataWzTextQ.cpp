/*
 * Shows up to four labelled edit lines for one text question and exchanges them with the answers
 * in record 1. The question's first field supplies only the prompt; each field after it is one
 * line. Activation shows the lines in use and then loads them through DoDataExchange, which also
 * validates and stores them when the page's data is saved.
 */
#include "browser/wizards/DataWzTextQ.h"

#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"

#include <afxdc.h>
#include <afxwin.h>

namespace {

// Labels have ids 5013 to 5016 and edits 5017 to 5020, so line n uses 5012 + n and 5016 + n.
const int kFirstLabel = 5013;
const int kFirstEdit = 5017;
const int kLines = 4;

} // namespace

IMPLEMENT_DYNAMIC(CDataWzTextQ, CDataWzPage)

BEGIN_MESSAGE_MAP(CDataWzTextQ, CDataWzPage)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDataWzTextQ::CDataWzTextQ() : CDataWzPage(DataWizardPages::Text)
{
    SetRepaintControl(DataWizardControls::SidePicture);
}

BOOL CDataWzTextQ::OnSetActive()
{
    if (!CDataWzPage::OnSetActive())
        return FALSE;
    CDatabase* questions = m_pWizard->GetQuestions();
    const int first = m_pWizard->GetFirstField();
    const int count = m_pWizard->GetFieldCount();
    if (questions == nullptr || first < 0)
        return TRUE;
    SetDlgItemText(DataWizardControls::Prompt, questions->GetField(first).GetName());
    for (int line = 1; line <= kLines; ++line) {
        CWnd* pLabel = GetDlgItem(kFirstLabel + line - 1);
        CWnd* pEdit = GetDlgItem(kFirstEdit + line - 1);
        const bool used = line < count;
        if (pLabel != nullptr) {
            // An unused line borrows the first field, because first + line might lie past the last
            // one.
            const CField& field = questions->GetField(used ? first + line : first);
            if (used)
                pLabel->SetWindowText(field.GetName());
            // An S in part 0 hides the label only; the edit stays visible.
            pLabel->ShowWindow(used && field.GetDelimitedField(0).Find(L'S') < 0 ? SW_SHOW : SW_HIDE);
        }
        if (pEdit != nullptr)
            pEdit->ShowWindow(used ? SW_SHOW : SW_HIDE);
    }
    // MFC runs an exchange when the dialog is created; the flag holds it off until the question's
    // fields are known.
    m_exchangeEnabled = TRUE;
    UpdateData(FALSE);
    return TRUE;
}

void CDataWzTextQ::DoDataExchange(CDataExchange* pDX)
{
    CDataWzPage::DoDataExchange(pDX);
    if (!m_exchangeEnabled || m_pWizard == nullptr || m_pWizard->GetQuestions() == nullptr)
        return;
    CRecord& answers = m_pWizard->GetQuestions()->GetRecord(1);
    const int first = m_pWizard->GetFirstField();
    for (int line = 1; line < m_pWizard->GetFieldCount() && line <= kLines; ++line) {
        const int field = first + line;
        CString value = field < answers.GetCount() ? answers.GetStringCopyAt(field) : CString();
        DDX_Text(pDX, kFirstEdit + line - 1, value);
        // An over-long line stops the exchange with the framework's message
        // and the focus on it; the page is not left.
        DDV_MaxChars(pDX, value, kMaxLine);
        if (pDX->m_bSaveAndValidate)
            answers.SetAt(field, value);
    }
}

HBRUSH CDataWzTextQ::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The base class goes first, since it may set the text colour itself; only the four labels are
    // then turned blue.
    HBRUSH brush = CDataWzPage::OnCtlColor(pDC, pWnd, nCtlColor);
    const int id = pWnd != nullptr ? pWnd->GetDlgCtrlID() : 0;
    if (id >= kFirstLabel && id < kFirstLabel + kLines)
        pDC->SetTextColor(RGB(0, 0, 255));
    return brush;
}
