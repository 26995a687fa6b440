// Custom Rotate: the angle, in degrees, to turn the selection by.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CRotationDlg : public CAnsweredDialog
{
public:
    explicit CRotationDlg(CWnd* pParent = nullptr);

    // The angle in hundredths of a degree, as entered (not yet wrapped).
    int GetAngle() const;

    double m_degrees { 0.0 };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
