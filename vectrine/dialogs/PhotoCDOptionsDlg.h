// The "Kodak PhotoCD Options" dialog: the resolutions the image offers, and
// true colour, 256 colours, 16 colours or grey.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <afxstr.h>

#include <vector>

class CPhotoCDOptionsDlg : public CAnsweredDialog
{
public:
    // The resolutions as "width x height" lines, largest last.
    CPhotoCDOptionsDlg(std::vector<CString> resolutions, CWnd* pParent = nullptr);

    // The index in the resolution list, and the colour choice from 1 (true
    // colour) to 4 (grey).
    int m_nResolution { 0 };
    int m_nColours { 1 };

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    std::vector<CString> m_resolutions;
    int m_nColourButton { 0 };
};
