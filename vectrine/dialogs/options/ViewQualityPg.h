// CViewQualityPg: the Options dialog's View Quality page: the resolution
// effects are drawn at, whether filter effects are drawn and smoothed, and
// real-time editing of fills.
#pragma once

#include "dialogs/options/DpiComboBox.h"
#include "dialogs/options/OptionsManagerPage.h"

class CViewQualityPg : public OptionsManagerPage
{
public:
    CViewQualityPg(CVectrineDoc* pDoc, OptionsManager* pManager);

    int m_nResolution { 96 };
    BOOL m_bFilterEffects { TRUE };
    BOOL m_bSmoothing { TRUE };
    BOOL m_bRealTimeEditing { FALSE };

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CDpiComboBox m_resolution;
};
