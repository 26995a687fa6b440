// CGeneralPg: the Options dialog's General page: undo depth, autosave,
// clean curves and the resolution of pictures handed to other programs
// (which the page stores itself on OK).
#pragma once

#include "dialogs/controls/EditUnit.h"
#include "dialogs/options/DpiComboBox.h"
#include "dialogs/options/OptionsManagerPage.h"

class CGeneralPg : public OptionsManagerPage
{
public:
    CGeneralPg(CVectrineDoc* pDoc, OptionsManager* pManager);

    BOOL m_bAutosave { TRUE };
    int m_nAutosaveMinutes { 15 };
    int m_nUndoLevels { 8 };
    BOOL m_bCleanCurves { FALSE };

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnAutosaveClicked();
    DECLARE_MESSAGE_MAP()

private:
    void EnableMinutes();

    CEditUnit m_minutes;
    CEditUnit m_undo;
    CDpiComboBox m_resolution;
};
