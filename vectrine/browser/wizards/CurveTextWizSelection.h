// The curve text wizard's last page: the curve styles to choose from, the
// selection's own outline, and a preview of the text on the chosen curve,
// made from copies so that the document is not touched.
#pragma once

#include "browser/wizards/WizardPage.h"
#include "dialogs/controls/McBitmapLb.h"

#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>

#include <memory>

class CCurveTextWizardInfo;
class CDoPane;

class CCurveTextWizSelection : public CWizardPage
{
public:
    explicit CCurveTextWizSelection(CCurveTextWizardInfo* pInfo);
    ~CCurveTextWizSelection() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardBack() override;
    BOOL OnWizardFinish() override;

    CBaseDo* GetPreview() const { return m_preview.Get(); }
    CDoPane* GetPreviewPane() const { return m_pPreviewPane.get(); }

protected:
    afx_msg void OnCurveChosen();
    afx_msg void OnUseCurrentSelection();
    afx_msg void OnListDoubleClick();
    DECLARE_MESSAGE_MAP()

private:
    void BuildCurveTextPreview();

    CCurveTextWizardInfo* m_pInfo;
    CBaseDoPtr m_preview;
    std::unique_ptr<CDoPane> m_pPreviewPane;
    CMcBitmapLb m_curves;
};
