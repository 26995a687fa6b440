// CAddToTransGalDial: asks the name under which a transparency goes into the
// transparency gallery, proposing one the gallery does not hold yet. After
// OK (or TakeProposal, when the dialog is not shown) the name and the
// transparency are read.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <QuarnGDI/QuarnGDIForward.h>

class CAddToTransGalDial : public CAnsweredDialog
{
public:
    CAddToTransGalDial(const QuarnGDI::CFill& transparency, CWnd* pParent = nullptr);

    void TakeProposal();

    const QuarnGDI::CFill& GetTransparency() const { return m_transparency; }
    const CString& GetName() const { return m_strName; }

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    const QuarnGDI::CFill& m_transparency;
    CString m_strName;
};
