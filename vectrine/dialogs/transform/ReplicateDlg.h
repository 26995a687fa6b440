// Replicate: how many columns and rows of copies, and the space between
// them in document units.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CReplicateDlg : public CAnsweredDialog
{
public:
    explicit CReplicateDlg(CWnd* pParent = nullptr);

    int m_nColumns { 2 };
    int m_nRows { 1 };
    int m_nSpaceX { 0 };
    int m_nSpaceY { 0 };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
