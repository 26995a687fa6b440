/*
 * Edits the text for a new enveloped text in m_text, a copy of the shared record's text. The copy
 * is loaded when the page opens and written back when it is left, so a refused leave keeps the
 * record as it was.
 */
#include "browser/wizards/EnvelopeWizText.h"

#include "browser/wizards/EnvelopeWizardInfo.h"

#include "Vectrine/WizardsRes.h"

CEnvelopeWizText::CEnvelopeWizText(CEnvelopeWizardInfo* pInfo)
    : CWizardPage(IDD_ENVELOPE_WIZ_TEXT, 0), m_pInfo(pInfo)
{
}

void CEnvelopeWizText::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_TextLineFeeds(pDX, IDC_WIZ_TEXT, m_text);
}

BOOL CEnvelopeWizText::OnSetActive()
{
    m_text = m_pInfo->m_text;
    if (!CWizardPage::OnSetActive())
        return FALSE;
    UpdateData(FALSE);
    return TRUE;
}

BOOL CEnvelopeWizText::OnKillActive()
{
    if (!CWizardPage::OnKillActive())
        return FALSE;
    m_pInfo->m_text = m_text;
    return TRUE;
}
