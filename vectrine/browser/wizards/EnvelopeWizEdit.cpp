/*
 * Turns the three radio choices into the m_style and m_useSelection values the wizard's pages
 * share. OnSetActive works the choice out from that record, each click reads it again and swaps
 * Next for Finish, and OnKillActive or OnWizardFinish writes it back. OnWizardNext picks the
 * following page from the same choice.
 */
#include "browser/wizards/EnvelopeWizEdit.h"

#include "browser/wizards/EnvelopeWizardInfo.h"

#include "Vectrine/WizardsRes.h"

BEGIN_MESSAGE_MAP(CEnvelopeWizEdit, CWizardPage)
    ON_BN_CLICKED(IDC_WIZ_APPLY, &CEnvelopeWizEdit::OnChoiceClicked)
    ON_BN_CLICKED(IDC_WIZ_REMOVE, &CEnvelopeWizEdit::OnChoiceClicked)
    ON_BN_CLICKED(IDC_WIZ_CREATE_NEW, &CEnvelopeWizEdit::OnChoiceClicked)
END_MESSAGE_MAP()

CEnvelopeWizEdit::CEnvelopeWizEdit(CEnvelopeWizardInfo* pInfo)
    : CWizardPage(IDD_ENVELOPE_WIZ_EDIT, 0), m_pInfo(pInfo)
{
    SetWizardButtons(PSWIZB_NEXT);
}

void CEnvelopeWizEdit::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_WIZ_APPLY, m_choice);
}

BOOL CEnvelopeWizEdit::OnSetActive()
{
    // The style is tested first because a removal also has m_useSelection at 1; the other order
    // would show it as ChoiceApply.
    m_choice = m_pInfo->m_style == CEnvelopeWizardInfo::StyleRemove ? ChoiceRemove
               : m_pInfo->m_useSelection                             ? ChoiceApply
                                                                     : ChoiceCreateNew;
    if (!CWizardPage::OnSetActive())
        return FALSE;
    UpdateData(FALSE);
    ShowButtonsForChoice();
    return TRUE;
}

BOOL CEnvelopeWizEdit::OnKillActive()
{
    if (!CWizardPage::OnKillActive())
        return FALSE;
    // Removal counts as using the selection: choices 0 and 1 store 1, choice 2 stores 0.
    m_pInfo->m_useSelection = m_choice != ChoiceCreateNew ? 1 : 0;
    return TRUE;
}

LRESULT CEnvelopeWizEdit::OnWizardNext()
{
    UpdateData(TRUE);
    switch (m_choice) {
    // A dialog id jumps to that page, 0 goes on to the following page and -1 stays here.
    case ChoiceApply: return IDD_ENVELOPE_WIZ_SELECTION;
    case ChoiceCreateNew: return 0;
    default: m_pInfo->m_style = CEnvelopeWizardInfo::StyleRemove; return -1;
    }
}

BOOL CEnvelopeWizEdit::OnWizardFinish()
{
    if (!CWizardPage::OnWizardFinish())
        return FALSE;
    if (m_choice == ChoiceRemove) {
        m_pInfo->m_style = CEnvelopeWizardInfo::StyleRemove;
        m_pInfo->m_useSelection = 1;
    }
    return TRUE;
}

void CEnvelopeWizEdit::OnChoiceClicked()
{
    UpdateData(TRUE);
    ShowButtonsForChoice();
}

void CEnvelopeWizEdit::ShowButtonsForChoice()
{
    // Removing the envelope asks nothing more: the page finishes the wizard.
    SetWizardButtons(m_choice == ChoiceRemove ? PSWIZB_FINISH : PSWIZB_NEXT);
}
