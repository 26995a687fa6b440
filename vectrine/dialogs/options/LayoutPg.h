// CLayoutPg: the Options dialog's Layout page: the ruler unit (which becomes
// the working drawing scale's ruler unit when the page is left), the nudge
// distance, rulers and scroll bars, and the document's connector distances.
// The distances are kept in document units and shown in the ruler unit.
#pragma once

#include "dialogs/controls/EditUnit.h"
#include "dialogs/options/OptionsManagerPage.h"

class CLayoutPg : public OptionsManagerPage
{
public:
    CLayoutPg(CVectrineDoc* pDoc, OptionsManager* pManager);

    int m_nRulerUnitIndex { 0 };  // in the drawing-scale units
    int m_nNudge { 750 };
    BOOL m_bShowRulers { TRUE };
    BOOL m_bLockRulers { FALSE };
    BOOL m_bScrollbars { TRUE };
    int m_nBridgeRadius { 0 };
    int m_nBridgeGap { 0 };
    int m_nStandoff { 0 };

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnUnitChanged();
    DECLARE_MESSAGE_MAP()

private:
    struct Distance {
        CEditUnit* edit;
        int id;
        int* value;
        int maximum;
    };
    // The working scale's ruler unit into the combo.
    void TakeRulerUnit();
    // Every distance shown again in the combo's unit.
    void ShowInUnit(int index);
    int DisplayUnit() const;

    CEditUnit m_nudge;
    CEditUnit m_bridgeRadius;
    CEditUnit m_bridgeGap;
    CEditUnit m_standoff;
    Distance m_distances[4];
};
