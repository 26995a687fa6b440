// CPaletteNameDlg: asks the name of a new palette file.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CPaletteNameDlg : public CAnsweredDialog
{
public:
    explicit CPaletteNameDlg(CWnd* pParent = nullptr);

    const CString& GetName() const { return m_name; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CString m_name;
};
