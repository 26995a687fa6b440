// Size Items: whether the selected objects take the width, the height or
// both of the last selected object.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CSizeDlg : public CAnsweredDialog
{
public:
    explicit CSizeDlg(CWnd* pParent = nullptr);

    int m_bHorizontal { TRUE };
    int m_bVertical { TRUE };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
