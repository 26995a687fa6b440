// CThreeAndFourColourFillDlg: the editor of a three- or four-colour fill: a
// colour button and a tint edit at each corner, and the tint of the whole fill.
#pragma once

#include "dialogs/fills/CornerDlgBase.h"
#include "studio/editors/TintEditSpinCtrl.h"

#include <array>

class CVectrineDoc;

class CThreeAndFourColourFillDlg : public CCornerDlgBase
{
public:
    CThreeAndFourColourFillDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent = nullptr);

protected:
    std::vector<UINT> GetCornerControls(int corner) const override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnControlsReady() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnColourButton(UINT id);
    void OnCornerTint(UINT id);
    afx_msg void OnFillTint();
    DECLARE_MESSAGE_MAP()

private:
    void ShowCorner(int corner);

    CVectrineDoc* m_pDoc;
    std::array<CButton, 4> m_buttons;
    std::array<CTintEditSpinCtrl, 4> m_tints;
    CTintEditSpinCtrl m_fillTint;
};
