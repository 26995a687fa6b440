// CThreeAndFourColourTranspDlg: the editor of a three- or four-point
// transparency: the opacity in per cent of each corner, in an edit with its
// up-down at that corner.
#pragma once

#include "dialogs/fills/CornerDlgBase.h"

class CVectrineDoc;

class CThreeAndFourColourTranspDlg : public CCornerDlgBase
{
public:
    CThreeAndFourColourTranspDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent = nullptr);

protected:
    std::vector<UINT> GetCornerControls(int corner) const override;
    void OnControlsReady() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowCorner(int corner);
    void OnOpacityChanged(int corner);
    void OnOpacityKillFocus(int corner);

    // The corner whose edit the dialog is filling in: -1 none, kAllCorners
    // while the controls are made and set up (the up-downs write their first
    // positions into the edits).
    static constexpr int kAllCorners = 4;
    int m_settingCorner { kAllCorners };
};
