/*
 * Runs the questions answered by two radio buttons and keeps the answer as text in record 1, at
 * the question's first field. The shared base sets the prompt and starts a data exchange; the
 * derived pages translate between button and text there and differ in the button an empty answer
 * selects. The random page also reads its stored answer back to decide which page follows.
 */
#include "browser/wizards/DataWzChoiceQ.h"

#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"

#include <afxwin.h>
#include <crtrand.h>

#include <cwchar>

namespace {

const int kFirstButton = 5017;

} // namespace

IMPLEMENT_DYNAMIC(CDataWzChoiceQ, CDataWzPage)

BEGIN_MESSAGE_MAP(CDataWzChoiceQ, CDataWzPage)
END_MESSAGE_MAP()

CDataWzChoiceQ::CDataWzChoiceQ(UINT nIDTemplate) : CDataWzPage(nIDTemplate)
{
    SetRepaintControl(DataWizardControls::SidePicture);
}

BOOL CDataWzChoiceQ::OnSetActive()
{
    if (!CDataWzPage::OnSetActive())
        return FALSE;
    CDatabase* questions = m_pWizard->GetQuestions();
    const int first = m_pWizard->GetFirstField();
    if (questions != nullptr && first >= 0 && first < questions->GetFieldCount())
        SetDlgItemText(DataWizardControls::Prompt, questions->GetField(first).GetName());
    // This must come before UpdateData: the derived exchanges return early while the flag is off,
    // and the buttons would not show the stored answer.
    m_exchangeEnabled = TRUE;
    UpdateData(FALSE);
    return TRUE;
}

// A record too short for the field counts as unanswered. The questions must be loaded, which the
// exchanges test before they call.
CString CDataWzChoiceQ::GetAnswer() const
{
    const CRecord& answers = m_pWizard->GetQuestions()->GetRecord(1);
    const int field = m_pWizard->GetFirstField();
    return field < answers.GetCount() ? answers.GetStringCopyAt(field) : CString();
}

void CDataWzChoiceQ::SetAnswer(LPCTSTR answer)
{
    m_pWizard->GetQuestions()->GetRecord(1).SetAt(m_pWizard->GetFirstField(), answer);
}

BOOL CDataWzChoiceQ::IsFirstChecked() const
{
    return IsDlgButtonChecked(kFirstButton) == BST_CHECKED;
}

void CDataWzChoiceQ::CheckButton(int index)
{
    CheckRadioButton(kFirstButton, kFirstButton + 1, kFirstButton + index);
}

IMPLEMENT_DYNAMIC(CDataWzRandomQ, CDataWzChoiceQ)

CDataWzRandomQ::CDataWzRandomQ() : CDataWzChoiceQ(DataWizardPages::RandomAnswers) {}

void CDataWzRandomQ::DoDataExchange(CDataExchange* pDX)
{
    CDataWzChoiceQ::DoDataExchange(pDX);
    if (!m_exchangeEnabled || m_pWizard == nullptr || m_pWizard->GetQuestions() == nullptr)
        return;
    // An empty answer converts to 0 and checks the second button.
    if (pDX->m_bSaveAndValidate)
        SetAnswer(IsFirstChecked() ? L"1" : L"0");
    else
        CheckButton(std::wcstol(GetAnswer(), nullptr, 10) != 0 ? 0 : 1);
}

LRESULT CDataWzRandomQ::OnWizardNext()
{
    if (!UpdateData(TRUE))
        return -1;
    // The exchange finds its field through GetFirstField, so one that ran after the wizard had
    // moved on would write into another question's answer.
    m_exchangeEnabled = FALSE;
    if (m_pWizard == nullptr)
        return 0;
    return std::wcstol(GetAnswer(), nullptr, 10) != 0 ? m_pWizard->SkipRemainingQuestions() : m_pWizard->GetNextPage();
}

IMPLEMENT_DYNAMIC(CDataWzObjectQ, CDataWzChoiceQ)

CDataWzObjectQ::CDataWzObjectQ() : CDataWzChoiceQ(DataWizardPages::Object) {}

// An empty answer checks the first button here, so an unanswered object is kept.
void CDataWzObjectQ::DoDataExchange(CDataExchange* pDX)
{
    CDataWzChoiceQ::DoDataExchange(pDX);
    if (!m_exchangeEnabled || m_pWizard == nullptr || m_pWizard->GetQuestions() == nullptr)
        return;
    // Only a checked second button drops the object.
    if (pDX->m_bSaveAndValidate)
        SetAnswer(IsDlgButtonChecked(kFirstButton + 1) == BST_CHECKED ? L"0" : L"1");
    else
        CheckButton(GetAnswer() == L"0" ? 1 : 0);
}

void CDataWzObjectQ::ChooseRandomAnswer()
{
    // Writes the record without touching the buttons, so the page needs no window.
    SetAnswer((vn_rand() & 1) != 0 ? L"1" : L"0");
}
