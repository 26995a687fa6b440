// Transform: a scale, a turn and an offset, applied once in place or to a
// series of copies, each copy transformed once more than the one before.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CTransformDlg : public CAnsweredDialog
{
public:
    explicit CTransformDlg(CWnd* pParent = nullptr);

    // The scale as a factor (shown as a percentage) and the turn in
    // hundredths of a degree (shown in degrees).
    double m_dScale { 1.0 };
    int m_nRotation { 0 };
    int m_nX { 0 };
    int m_nY { 0 };
    int m_nCopies { 1 };
    int m_bApplyToCopies { TRUE };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
