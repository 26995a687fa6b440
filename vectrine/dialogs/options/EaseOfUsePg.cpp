/*
 * Exchanges nine check boxes with public flags, which hold the page's state between exchanges. The
 * reset button alone acts at once, through the tip manager.
 */
#include "dialogs/options/EaseOfUsePg.h"

#include "dialogs/TipMan.h"
#include "Vectrine/OptionsRes.h"

BEGIN_MESSAGE_MAP(CEaseOfUsePg, OptionsManagerPage)
    ON_BN_CLICKED(IDC_EASE_RESET_TIPS, &CEaseOfUsePg::OnResetTips)
END_MESSAGE_MAP()

CEaseOfUsePg::CEaseOfUsePg(CVectrineDoc* pDoc, OptionsManager* pManager)
    : OptionsManagerPage(IDD_OPTIONS_EASE_OF_USE, pDoc, pManager)
{
}

// Runs both ways: pDX decides whether the flags fill the boxes or take their state.
void CEaseOfUsePg::DoDataExchange(CDataExchange* pDX)
{
    OptionsManagerPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_EASE_STARTUP_WIZARD, m_bStartupWizard);
    DDX_Check(pDX, IDC_EASE_PICTURE_WIZARD, m_bPictureWizard);
    DDX_Check(pDX, IDC_EASE_ENVELOPE_WIZARD, m_bEnvelopeWizard);
    DDX_Check(pDX, IDC_EASE_CURVE_TEXT_WIZARD, m_bCurveTextWizard);
    DDX_Check(pDX, IDC_EASE_REPLICATE_WIZARD, m_bReplicateWizard);
    DDX_Check(pDX, IDC_EASE_TRANSFORM_WIZARD, m_bTransformWizard);
    DDX_Check(pDX, IDC_EASE_EVENT_TIPS, m_bEventTips);
    DDX_Check(pDX, IDC_EASE_PAGE_HINTS, m_bPageHints);
    DDX_Check(pDX, IDC_EASE_HELPFUL_CURSORS, m_bHelpfulCursors);
}

// Takes effect at the click; nothing in this page undoes it on Cancel.
void CEaseOfUsePg::OnResetTips() { GetTipMan()->ResetFiredTips(); }
