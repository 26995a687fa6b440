// Blend: how many steps lie between the two objects, 1 to 100. Starts with
// the "Blend Steps" preference and keeps the number chosen there.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "dialogs/controls/EditUnit.h"

class CBlendStepsDlg : public CAnsweredDialog
{
public:
    explicit CBlendStepsDlg(CWnd* pParent = nullptr);

    int m_nSteps { 10 };

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditUnit m_stepsEdit;
};
