// The envelope wizard's last page: the default envelope shapes and a
// preview of the selection or the new text in the chosen one, made from
// copies so that the document is not touched.
#pragma once

#include "browser/wizards/WizardPage.h"
#include "dialogs/controls/McBitmapLb.h"

#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>

#include <memory>

class CDoPane;
class CEnvelopeWizardInfo;

class CEnvelopeWizSelection : public CWizardPage
{
public:
    explicit CEnvelopeWizSelection(CEnvelopeWizardInfo* pInfo);
    ~CEnvelopeWizSelection() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardBack() override;
    BOOL OnWizardFinish() override;

    CBaseDo* GetPreview() const { return m_preview.Get(); }
    CDoPane* GetPreviewPane() const { return m_pPreviewPane.get(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnEnvelopeChosen();
    afx_msg void OnListDoubleClick();
    DECLARE_MESSAGE_MAP()

private:
    void BuildPreviewFromSelection();
    void BuildPreviewFromText();
    void ShowPreview();

    CEnvelopeWizardInfo* m_pInfo;
    std::unique_ptr<CDoPane> m_pPreviewPane;
    CBaseDoPtr m_preview;
    CMcBitmapLb m_envelopes;
    int m_index { 0 };
};
