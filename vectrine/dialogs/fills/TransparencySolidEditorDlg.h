// CTransparencySolidEditorDlg: the editor of a flat transparency: its
// opacity in per cent. After OK the edited transparency is read.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

class CTransparencySolidEditorDlg : public CAnsweredDialog
{
public:
    explicit CTransparencySolidEditorDlg(const QuarnGDI::CTransparencyFlat& transparency, CWnd* pParent = nullptr);
    ~CTransparencySolidEditorDlg() override;

    const QuarnGDI::CTransparencyFlat& GetTransparency() const { return *m_pTransparency; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    std::unique_ptr<QuarnGDI::CTransparencyFlat> m_pTransparency;
};
