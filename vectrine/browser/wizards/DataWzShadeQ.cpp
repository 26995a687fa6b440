/*
 * Asks for one of five numbers on radio buttons, and serves both shade and contrast through a
 * table of values, a default and a flag. Activation reads the options and the stored answer and
 * passes the number to SetShadeValue, which a click on a button calls as well. That method keeps
 * button, answer and preview together, and changes the wizard's current fill when the preview is
 * on. A random answer goes straight to the database.
 */
#include "browser/wizards/DataWzShadeQ.h"

#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"
#include "studio/editors/FillPreviewWnd.h"

#include <QuarnGDI/fills/Fill.h>

#include <afxwin.h>
#include <crtrand.h>

#include <cwchar>

namespace {

// The five buttons have consecutive ids, 5017 to 5021, and button i stands for element i of the
// value tables below.
const int kFirstValue = 5017;
const int kPreviewPlace = 5011;
const int kShades[CDataWzShadeQ::kValues] { 100, 50, 20, 10, 5 };
const int kContrasts[CDataWzShadeQ::kValues] { 50, 25, 0, -25, -50 };

} // namespace

IMPLEMENT_DYNAMIC(CDataWzShadeQ, CDataWzPage)

BEGIN_MESSAGE_MAP(CDataWzShadeQ, CDataWzPage)
END_MESSAGE_MAP()

CDataWzShadeQ::CDataWzShadeQ() : CDataWzShadeQ(DataWizardPages::Shade, kShades, 100, false) {}

// Only a pointer to the values is kept, so the array must outlive the page, as the constant tables
// above do.
CDataWzShadeQ::CDataWzShadeQ(UINT nIDTemplate, const int (&values)[kValues], int emptyValue, bool contrast)
    : CDataWzPage(nIDTemplate), m_values(values), m_emptyValue(emptyValue), m_contrast(contrast),
      m_pPreview(std::make_unique<CFillPreviewWnd>())
{
    SetRepaintControl(DataWizardControls::SidePicture);
}

CDataWzShadeQ::~CDataWzShadeQ() = default;

BOOL CDataWzShadeQ::OnSetActive()
{
    if (!CDataWzPage::OnSetActive())
        return FALSE;
    CDatabase* questions = m_pWizard->GetQuestions();
    const int first = m_pWizard->GetFirstField();
    if (questions == nullptr || first < 0)
        return TRUE;
    const CField& field = questions->GetField(first);
    // Must be set before SetShadeValue, which updates the preview only when this is on.
    m_previewOn = field.GetDelimitedField(2).Find(L'P') >= 0;
    // The preview is made once, where the template's placeholder stands, and
    // shown only when the first question that activates the page asks for it.
    if (m_pPreview->GetSafeHwnd() == nullptr && GetDlgItem(kPreviewPlace) != nullptr) {
        const bool shown = m_previewOn;
        if (m_pPreview->CreateInPlaceOf(this, kPreviewPlace))
            m_pPreview->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
    SetDlgItemText(DataWizardControls::Prompt, field.GetName());
    const CRecord& answers = questions->GetRecord(1);
    const CString answer = first < answers.GetCount() ? answers.GetStringCopyAt(first) : CString();
    // An empty answer takes the default, 100 for shade and 50 for contrast. Text that is not a
    // number reads as 0.
    SetShadeValue(answer.IsEmpty() ? m_emptyValue : static_cast<int>(std::wcstol(answer, nullptr, 10)));
    return TRUE;
}

void CDataWzShadeQ::SetShadeValue(int value)
{
    // A value without a button is still stored unchanged: for shade, 30 checks the button for 100
    // but writes "30".
    int checked = 0;
    for (int i = 0; i < kValues; ++i)
        if (m_values[i] == value)
            checked = i;
    if (GetSafeHwnd() != nullptr)
        CheckRadioButton(kFirstValue, kFirstValue + kValues - 1, kFirstValue + checked);
    CString answer;
    answer.Format(L"%d", value);
    m_pWizard->GetQuestions()->GetRecord(1).SetAt(m_pWizard->GetFirstField(), answer);
    if (m_previewOn && m_pPreview->GetSafeHwnd() != nullptr) {
        QuarnGDI::CFill& fill = *m_pWizard->GetCurrentFill().fill;
        // Shade is passed on inverted, so an answer of 20 sets 80; contrast goes through as it is,
        // so -25 stays -25. The fill is the wizard's own, not a copy.
        fill.SetShade(m_contrast ? value : 100 - value);
        m_pPreview->SetFill(fill);
        m_pPreview->Invalidate();
    }
}

// Handles the whole range of buttons here instead of through message map entries. Other commands,
// and clicks before the wizard has questions, go to the base class.
BOOL CDataWzShadeQ::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id >= kFirstValue && id < kFirstValue + kValues && m_pWizard != nullptr
        && m_pWizard->GetQuestions() != nullptr) {
        for (int i = 0; i < kValues; ++i)
            if (IsDlgButtonChecked(kFirstValue + i) == BST_CHECKED) {
                SetShadeValue(m_values[i]);
                break;
            }
        return TRUE;
    }
    return CDataWzPage::OnCommand(wParam, lParam);
}

// Needs no window: buttons and preview follow when the page is next activated.
void CDataWzShadeQ::ChooseRandomAnswer()
{
    const int value = m_values[vn_rand() % kValues];
    CString answer;
    answer.Format(L"%d", value);
    m_pWizard->GetQuestions()->GetRecord(1).SetAt(m_pWizard->GetFirstField(), answer);
}

IMPLEMENT_DYNAMIC(CDataWzContrastQ, CDataWzShadeQ)

CDataWzContrastQ::CDataWzContrastQ() : CDataWzShadeQ(DataWizardPages::Contrast, kContrasts, 50, true) {}
