// Replicate: a grid of copies of the selection, columns by rows (1 to 100
// each), spaced apart by lengths shown in the current display units (up to
// 23 inches either way).
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "dialogs/controls/EditUnit.h"

class CReplicateDlg : public CAnsweredDialog
{
public:
    explicit CReplicateDlg(CWnd* pParent = nullptr);

    static constexpr int kMaxSpacing = 1656000;

    int m_nColumns { 2 };
    int m_nRows { 1 };
    // Document units.
    int m_nSpaceX { 0 };
    int m_nSpaceY { 0 };

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditUnit m_columnsEdit, m_rowsEdit, m_spaceXEdit, m_spaceYEdit;
};
