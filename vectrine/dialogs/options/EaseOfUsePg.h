// CEaseOfUsePg: the Options dialog's Ease of Use page: the wizards, event
// tips (with a reset of the tips already shown), page hints and helpful
// cursors. The picture wizard's box is hidden and disabled: it only carries
// the preference through unchanged.
#pragma once

#include "dialogs/options/OptionsManagerPage.h"

class CEaseOfUsePg : public OptionsManagerPage
{
public:
    CEaseOfUsePg(CVectrineDoc* pDoc, OptionsManager* pManager);

    BOOL m_bStartupWizard { TRUE };
    BOOL m_bPictureWizard { TRUE };
    BOOL m_bEnvelopeWizard { TRUE };
    BOOL m_bCurveTextWizard { TRUE };
    BOOL m_bReplicateWizard { FALSE };
    BOOL m_bTransformWizard { FALSE };
    BOOL m_bHelpfulCursors { FALSE };
    BOOL m_bPageHints { TRUE };
    BOOL m_bEventTips { TRUE };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnResetTips();
    DECLARE_MESSAGE_MAP()
};
