// Create Contour: how far from the object the contour runs (three sizes in
// percent of the object or a custom percentage) and on which side. The
// choices of the last OK come back the next time, for this run only.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CCreateContourDlg : public CAnsweredDialog
{
public:
    explicit CCreateContourDlg(CWnd* pParent = nullptr);

    // 0 Small, 1 Medium, 2 Large, 3 Custom.
    int m_nChoice { 0 };
    // 0 outside, 1 inside.
    int m_nSide { 0 };
    // The custom percentage, 0 to 100.
    int m_nCustom { 0 };

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChoice(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void EnableCustom();
};
