// The "Page" page of the "Export HPGL" sheet: the page to export, where the
// plotter's origin lies, plotter units per inch and the curve resolution
// in inches, centimetres or millimetres. It writes into the settings.
#pragma once

#include "HPGLSettings.h"

#include <afxcmn.h>
#include <afxdlgs.h>

namespace QuarnHPGL {

class CExportHPGLPageDlg : public CPropertyPage
{
public:
    enum ResolutionUnit : int { UnitInches = 0, UnitCentimetres = 1, UnitMillimetres = 2 };

    // Sets the settings' curve resolution (0.016 inch) and origin (Bottom Left).
    CExportHPGLPageDlg(CPropertySheet* pSheet, CHPGLSettings* pSettings);

    // The resolution in the unit's steps: thousandths of an inch, or tenths
    // of a millimetre for both metric units.
    int GetResolutionValue() const { return m_value; }
    int GetResolutionUnit() const { return m_unit; }
    const CString& GetResolutionText() const { return m_resolutionText; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnUnitsKillFocus();
    afx_msg void OnResolutionKillFocus();
    afx_msg void OnResolutionSpin(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnResolutionUnitChange();
    afx_msg void OnOriginClicked();
    DECLARE_MESSAGE_MAP()

private:
    void RefreshResolution();

    CHPGLSettings* m_pSettings;
    int m_maximum { 254 };
    CString m_resolutionText { L"0.04" };
    int m_unit { UnitCentimetres };
    int m_originChoice { OriginBottomLeft };
    int m_value { 4 };
};

} // namespace QuarnHPGL
