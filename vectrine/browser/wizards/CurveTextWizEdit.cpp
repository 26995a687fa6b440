/*
 * Offers three radio choices for a selected curve text and moves them between the buttons and the
 * shared record. OnSetActive works the choice out from the record, OnChoiceClicked keeps the
 * wizard buttons in step, and TakeChoice writes the choice back when the page is left or Finish is
 * pressed. m_choice is the radio index, so its values must follow the order of the buttons in the
 * dialog's radio group.
 */
#include "browser/wizards/CurveTextWizEdit.h"

#include "browser/wizards/CurveTextWizardInfo.h"

#include "Vectrine/WizardsRes.h"

BEGIN_MESSAGE_MAP(CCurveTextWizEdit, CWizardPage)
    ON_BN_CLICKED(IDC_WIZ_APPLY, &CCurveTextWizEdit::OnChoiceClicked)
    ON_BN_CLICKED(IDC_WIZ_REMOVE, &CCurveTextWizEdit::OnChoiceClicked)
    ON_BN_CLICKED(IDC_WIZ_CREATE_NEW, &CCurveTextWizEdit::OnChoiceClicked)
END_MESSAGE_MAP()

CCurveTextWizEdit::CCurveTextWizEdit(CCurveTextWizardInfo* pInfo)
    : CWizardPage(IDD_CURVE_TEXT_WIZ_EDIT, 0), m_pInfo(pInfo)
{
}

void CCurveTextWizEdit::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_WIZ_APPLY, m_choice);
}

BOOL CCurveTextWizEdit::OnSetActive()
{
    // Removal is tested first, so it wins even when m_newText is still set from an earlier visit.
    m_choice = m_pInfo->m_style == CCurveTextWizardInfo::StyleRemove ? ChoiceRemove
               : m_pInfo->m_newText != 0                                ? ChoiceCreateNew
                                                                        : ChoiceApply;
    if (!CWizardPage::OnSetActive())
        return FALSE;
    UpdateData(FALSE);
    ShowButtonsForChoice();
    return TRUE;
}

void CCurveTextWizEdit::TakeChoice()
{
    switch (m_choice) {
    case ChoiceApply: m_pInfo->m_newText = 0; break;
    case ChoiceRemove: m_pInfo->m_style = CCurveTextWizardInfo::StyleRemove; break;
    case ChoiceCreateNew: m_pInfo->m_newText = 1; break;
    default: break;
    }
}

BOOL CCurveTextWizEdit::OnKillActive()
{
    if (!CWizardPage::OnKillActive())
        return FALSE;
    TakeChoice();
    return TRUE;
}

LRESULT CCurveTextWizEdit::OnWizardNext()
{
    UpdateData(TRUE);
    switch (m_choice) {
    case ChoiceApply: return IDD_CURVE_TEXT_WIZ_SELECTION;
    case ChoiceCreateNew: return IDD_CURVE_TEXT_WIZ_TEXT;
    // -1 keeps the page; it covers removal, which ends with Finish, and a group with no button
    // checked.
    default: return -1;
    }
}

BOOL CCurveTextWizEdit::OnWizardFinish()
{
    if (!CWizardPage::OnWizardFinish())
        return FALSE;
    TakeChoice();
    return TRUE;
}

void CCurveTextWizEdit::OnChoiceClicked()
{
    UpdateData(TRUE);
    ShowButtonsForChoice();
}

void CCurveTextWizEdit::ShowButtonsForChoice()
{
    // Removing the curve asks nothing more: the page finishes the wizard.
    SetWizardButtons(m_choice == ChoiceRemove ? (PSWIZB_BACK | PSWIZB_FINISH) : (PSWIZB_BACK | PSWIZB_NEXT));
}
