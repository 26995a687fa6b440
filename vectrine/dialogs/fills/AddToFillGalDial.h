// CAddToFillGalDial: asks the name under which a fill goes into a gallery,
// and which of the fill galleries takes it; it proposes the gallery of the
// fill's kind and a name new to it. After OK (or TakeProposal, when the
// dialog is not shown) the table, the name and the fill are read.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <QuarnGDI/QuarnGDIForward.h>

class CFillTableBase;

class CAddToFillGalDial : public CAnsweredDialog
{
public:
    CAddToFillGalDial(const QuarnGDI::CFill& fill, LPCTSTR name, CWnd* pParent = nullptr);

    // What OK would take without the dialog being shown.
    void TakeProposal();

    CFillTableBase* GetTable() const { return m_pTable; }
    const QuarnGDI::CFill& GetFill() const { return m_fill; }
    const CString& GetName() const { return m_strName; }

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    const QuarnGDI::CFill& m_fill;
    CString m_strName;
    int m_nTable { 0 };
    CFillTableBase* m_pTable { nullptr };
};
