/*
 * Takes the text typed by the user, writes it into the record's text object when the page is left,
 * and picks the page Back returns to.
 */
#include "browser/wizards/CurveTextWizText.h"

#include "browser/wizards/CurveTextWizardInfo.h"
#include "model/objects/text/ArtTextDo.h"

#include "Vectrine/WizardsRes.h"

CCurveTextWizText::CCurveTextWizText(CCurveTextWizardInfo* pInfo)
    : CWizardPage(IDD_CURVE_TEXT_WIZ_TEXT, 0), m_pInfo(pInfo)
{
}

void CCurveTextWizText::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_TextLineFeeds(pDX, IDC_WIZ_TEXT, m_text);
}

BOOL CCurveTextWizText::OnSetActive()
{
    if (!CWizardPage::OnSetActive())
        return FALSE;
    UpdateData(FALSE);
    return TRUE;
}

BOOL CCurveTextWizText::OnKillActive()
{
    if (!CWizardPage::OnKillActive())
        return FALSE;
    // An empty box leaves the record's text as it was, so a text taken from the selection
    // survives.
    if (!m_text.IsEmpty())
        if (CArtTextDo* pText = m_pInfo->GetText())
            pText->SetText(m_text);
    return TRUE;
}

LRESULT CCurveTextWizText::OnWizardBack()
{
    return m_pInfo->m_case == CCurveTextWizardInfo::CaseCurveText ? IDD_CURVE_TEXT_WIZ_EDIT : IDD_CURVE_TEXT_WIZ_FIRST;
}
