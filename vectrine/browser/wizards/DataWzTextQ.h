// The data wizard's text question: a heading and up to four text lines,
// each line the answer of its own field.
#pragma once

#include "browser/wizards/DataWizard.h"

class CDataWzTextQ : public CDataWzPage
{
    DECLARE_DYNAMIC(CDataWzTextQ)
public:
    CDataWzTextQ();

    BOOL OnSetActive() override;

    // The longest line a text answer takes.
    static const int kMaxLine = 80;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};
