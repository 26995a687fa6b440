/*
 * Stores the chosen envelope as a decimal number in record 1 at the question's first field, and an
 * optional line of text in the field after it. A button stands for an index into a table of
 * envelope numbers, which Choose translates for clicks, random answers and the initial state
 * alike. The text takes the data exchange instead.
 */
#include "browser/wizards/DataWzEnvelopeQ.h"

#include "browser/wizards/DataWzTextQ.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"

#include <afxwin.h>
#include <crtrand.h>

#include <cwchar>

namespace {

const int kFirstEnvelope = 5017;
const int kEnvelopeText = 5026;

} // namespace

IMPLEMENT_DYNAMIC(CDataWzEnvelopeQ, CDataWzPage)

BEGIN_MESSAGE_MAP(CDataWzEnvelopeQ, CDataWzPage)
END_MESSAGE_MAP()

CDataWzEnvelopeQ::CDataWzEnvelopeQ() : CDataWzPage(DataWizardPages::Envelope)
{
    SetRepaintControl(DataWizardControls::SidePicture);
}

// Has to run before Choose, since the member array starts as zeros. The table is in button order:
// the third button, index 2, stores 23.
void CDataWzEnvelopeQ::SetEnvelopes()
{
    static const int kEnvelopes[kChoices] { -1, 3, 23, 6, 2, 15 };
    for (int i = 0; i < kChoices; ++i)
        m_envelopes[i] = kEnvelopes[i];
}

void CDataWzEnvelopeQ::Choose(int index)
{
    CString answer;
    answer.Format(L"%d", m_envelopes[index]);
    m_pWizard->GetQuestions()->GetRecord(1).SetAt(m_pWizard->GetFirstField(), answer);
}

BOOL CDataWzEnvelopeQ::OnSetActive()
{
    SetEnvelopes();
    if (!CDataWzPage::OnSetActive())
        return FALSE;
    CDatabase* questions = m_pWizard->GetQuestions();
    const int first = m_pWizard->GetFirstField();
    if (questions == nullptr || first < 0)
        return TRUE;
    SetDlgItemText(DataWizardControls::Prompt, questions->GetField(first).GetName());
    if (CWnd* pText = GetDlgItem(kEnvelopeText))
        pText->ShowWindow(m_pWizard->GetFieldCount() == 2 ? SW_SHOW : SW_HIDE);
    m_exchangeEnabled = TRUE;
    UpdateData(FALSE);
    const CRecord& answers = questions->GetRecord(1);
    // An empty or missing answer reads as 0, which matches no entry, so index 0 remains and -1 is
    // stored. A stored 6 is found at index 3 and written back unchanged.
    const int envelope = first < answers.GetCount() ? std::wcstol(answers.GetStringCopyAt(first), nullptr, 10) : 0;
    int chosen = 0;
    for (int i = 0; i < kChoices; ++i)
        if (m_envelopes[i] == envelope) {
            chosen = i;
            break;
        }
    Choose(chosen);
    return TRUE;
}

BOOL CDataWzEnvelopeQ::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id >= kFirstEnvelope && id < kFirstEnvelope + kChoices && m_pWizard != nullptr && m_pWizard->GetQuestions() != nullptr) {
        if (code == BN_CLICKED) {
            Choose(id - kFirstEnvelope);
            return TRUE;
        }
        // The first click of the pair has already stored the choice, so only the page change is
        // left to do.
        if (code == BN_DOUBLECLICKED) {
            PressNextButton();
            return TRUE;
        }
    }
    return CDataWzPage::OnCommand(wParam, lParam);
}

void CDataWzEnvelopeQ::DoDataExchange(CDataExchange* pDX)
{
    CDataWzPage::DoDataExchange(pDX);
    // With a field count of 1 the next field is not part of this question and must stay untouched.
    // With 2, an envelope in field 4 has its text in field 5.
    if (!m_exchangeEnabled || m_pWizard == nullptr || m_pWizard->GetQuestions() == nullptr
        || m_pWizard->GetFieldCount() != 2)
        return;
    CRecord& answers = m_pWizard->GetQuestions()->GetRecord(1);
    const int field = m_pWizard->GetFirstField() + 1;
    CString text = field < answers.GetCount() ? answers.GetStringCopyAt(field) : CString();
    DDX_Text(pDX, kEnvelopeText, text);
    // When saving, a text over the limit throws here, so SetAt is not reached.
    DDV_MaxChars(pDX, text, CDataWzTextQ::kMaxLine);
    if (pDX->m_bSaveAndValidate)
        answers.SetAt(field, text);
}

void CDataWzEnvelopeQ::ChooseRandomAnswer()
{
    // The page may not have been shown yet, so the table is filled here too.
    SetEnvelopes();
    Choose(vn_rand() % kChoices);
}
