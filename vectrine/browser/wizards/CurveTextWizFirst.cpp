/*
 * Analyses the selection when the page's dialog is made, and lets the resulting case pick the page
 * that Next opens.
 */
#include "browser/wizards/CurveTextWizFirst.h"

#include "browser/wizards/CurveTextWizardInfo.h"

#include "Vectrine/WizardsRes.h"

CCurveTextWizFirst::CCurveTextWizFirst(CCurveTextWizardInfo* pInfo)
    : CWizardPage(IDD_CURVE_TEXT_WIZ_FIRST, 0), m_pInfo(pInfo)
{
    SetWizardButtons(PSWIZB_NEXT);
}

BOOL CCurveTextWizFirst::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    m_pInfo->AnalyseSelection();
    return TRUE;
}

LRESULT CCurveTextWizFirst::OnWizardNext()
{
    switch (m_pInfo->m_case) {
    case CCurveTextWizardInfo::CaseCurveText: return IDD_CURVE_TEXT_WIZ_EDIT;
    case CCurveTextWizardInfo::CaseArtText:
    case CCurveTextWizardInfo::CaseTextAndObject: return IDD_CURVE_TEXT_WIZ_SELECTION;
    // CaseNothing and CaseOther brought no text, so the text page asks for one.
    default: return IDD_CURVE_TEXT_WIZ_TEXT;
    }
}
