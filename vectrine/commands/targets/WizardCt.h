// CWizardCt: the command target of the wizards started from the menus: the
// logo and watermark design wizards, and the envelope, curve text and
// border wizards, whose records it turns into undoable changes or into an object
// to place.
#pragma once

#include "commands/targets/BaseCt.h"

class CBorderDo;
class CBorderWizardInfo;
class CCurveTextWizardInfo;
class CCurveTextDo;
class CEnvelopeWizardInfo;

class CWizardCt : public CBaseCt
{
    DECLARE_DYNAMIC(CWizardCt)
public:
    CWizardCt() = default;

    // What the wizards' Finish leads to, apart from their sheets.
    void ApplyEnvelopeWizard(const CEnvelopeWizardInfo& info, bool selectedEnvelope);
    void ApplyCurveTextWizard(CCurveTextWizardInfo& info);
    void ApplyBorderWizard(const CBorderWizardInfo& info, CBorderDo* pTarget, bool targetIsPageBorder);

protected:
    afx_msg void OnLogoWizard();
    afx_msg void OnWatermarkWizard();
    afx_msg void OnEnvelopeWizard();
    afx_msg void OnCurveTextWizard();
    afx_msg void OnBorderWizard();
    afx_msg void OnWizardCategory();
    afx_msg void OnUpdateWizardCategory(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void RunDesignWizard(UINT commandId);
    static void ApplyPresetPath(int preset, CCurveTextDo& curveText);
};
