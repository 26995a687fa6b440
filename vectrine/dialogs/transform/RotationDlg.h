// Rotation: an angle typed in degrees, 0 to 359.99, for the selection to turn
// through.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "dialogs/controls/EditUnit.h"

class CRotationDlg : public CAnsweredDialog
{
public:
    explicit CRotationDlg(CWnd* pParent = nullptr);

    // Hundredths of a degree.
    int GetAngle() const { return m_nAngle; }

    unsigned short m_nAngle { 0 };

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditUnit m_angleEdit;
};
