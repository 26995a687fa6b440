// Transform: a turn (0 to 359.99 degrees), a scale (-200 % to 200 %, never 0)
// and, for a series of copies, their number and offset (up to 23 inches
// either way); applied once in place or to copies, each transformed once more
// than the one before. The copies' controls follow "Apply to copies".
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "dialogs/controls/EditUnit.h"

class CTransformDlg : public CAnsweredDialog
{
public:
    explicit CTransformDlg(CWnd* pParent = nullptr);

    static constexpr int kMaxOffset = 1656000;

    // The scale as a factor (shown as a percentage) and the turn in
    // hundredths of a degree (shown in degrees).
    double m_dScale { 1.0 };
    int m_nRotation { 0 };
    int m_nX { 0 };
    int m_nY { 0 };
    int m_nCopies { 1 };
    int m_bApplyToCopies { TRUE };

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnApplyToCopies();
    DECLARE_MESSAGE_MAP()

private:
    // Every control from the copies' group box up to OK is enabled exactly
    // while "Apply to copies" is ticked.
    void EnableCopies();

    CEditUnit m_rotationEdit, m_scaleEdit, m_copiesEdit, m_xEdit, m_yEdit;
};
