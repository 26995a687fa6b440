// Which wizards appear, and whether new colours join the palette.
#pragma once

#include <afx.h>

class CWizardPrefs
{
public:
    BOOL IsStartupWizard() const { return m_bStartupWizard; }
    BOOL IsImportWizard() const { return m_bImportWizard; }
    BOOL IsFillWizard() const { return m_bFillWizard; }
    BOOL IsAutoAddPalette() const { return m_bAutoAddPalette; }
    BOOL IsEnvelopeWizard() const { return m_bEnvelopeWizard; }
    BOOL IsCurveTextWizard() const { return m_bCurveTextWizard; }
    BOOL IsReplicateWizard() const { return m_bReplicateWizard; }
    BOOL IsTransformWizard() const { return m_bTransformWizard; }
    void SetStartupWizard(BOOL on) { m_bStartupWizard = on; }
    void SetImportWizard(BOOL on) { m_bImportWizard = on; }
    void SetAutoAddPalette(BOOL on) { m_bAutoAddPalette = on; }
    void SetEnvelopeWizard(BOOL on) { m_bEnvelopeWizard = on; }
    void SetCurveTextWizard(BOOL on) { m_bCurveTextWizard = on; }
    void SetReplicateWizard(BOOL on) { m_bReplicateWizard = on; }
    void SetTransformWizard(BOOL on) { m_bTransformWizard = on; }

private:
    friend class CPreferences;

    BOOL m_bStartupWizard { FALSE };
    BOOL m_bImportWizard { FALSE };
    BOOL m_bFillWizard { FALSE };
    BOOL m_bAutoAddPalette { TRUE };
    BOOL m_bEnvelopeWizard { FALSE };
    BOOL m_bCurveTextWizard { FALSE };
    BOOL m_bReplicateWizard { FALSE };
    BOOL m_bTransformWizard { FALSE };
};
