/*
 * Asks whether the envelope goes round the selection or round new text, and keeps the answer in
 * the shared record's m_useSelection. The choice is loaded from the record on entry, stored on
 * leaving, and sends Next either to the shape page or to the following page.
 */
#include "browser/wizards/EnvelopeWizFirst.h"

#include "browser/wizards/EnvelopeWizardInfo.h"

#include "Vectrine/WizardsRes.h"

CEnvelopeWizFirst::CEnvelopeWizFirst(CEnvelopeWizardInfo* pInfo)
    : CWizardPage(IDD_ENVELOPE_WIZ_FIRST, 0), m_pInfo(pInfo)
{
    SetWizardButtons(PSWIZB_NEXT);
}

void CEnvelopeWizFirst::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_WIZ_APPLY, m_choice);
}

BOOL CEnvelopeWizFirst::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    // With nothing to envelope the selection button is greyed, which leaves new text as the
    // choice.
    if (!m_pInfo->m_useSelection)
        if (CWnd* pSelection = GetDlgItem(IDC_WIZ_APPLY))
            pSelection->EnableWindow(FALSE);
    return TRUE;
}

BOOL CEnvelopeWizFirst::OnSetActive()
{
    m_choice = m_pInfo->m_useSelection ? ChoiceSelection : ChoiceNewText;
    if (!CWizardPage::OnSetActive())
        return FALSE;
    UpdateData(FALSE);
    return TRUE;
}

BOOL CEnvelopeWizFirst::OnKillActive()
{
    if (!CWizardPage::OnKillActive())
        return FALSE;
    m_pInfo->m_useSelection = m_choice == ChoiceSelection ? 1 : 0;
    return TRUE;
}

LRESULT CEnvelopeWizFirst::OnWizardNext()
{
    UpdateData(TRUE);
    return m_choice == ChoiceSelection ? IDD_ENVELOPE_WIZ_SELECTION : 0;
}
