// CAddToTransGalDial: asks the name under which a transparency goes into the
// transparency gallery, shows it and proposes the first name of its kind the
// gallery does not hold; a name the gallery holds is refused and the dialog
// stays open. After OK (or at once, when the dialog is not shown) the name
// and the transparency are read.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

class CFillPreviewWnd;

class CAddToTransGalDial : public CAnsweredDialog
{
public:
    CAddToTransGalDial(const QuarnGDI::CFill& transparency, CWnd* pParent = nullptr);
    ~CAddToTransGalDial() override;

    const QuarnGDI::CFill& GetTransparency() const { return *m_pTransparency; }
    const CString& GetName() const { return m_strName; }

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    std::unique_ptr<CFillPreviewWnd> m_pPreview;
    std::unique_ptr<QuarnGDI::CFill> m_pTransparency;
    CString m_strName;
};
