// The "Pens" page of the "Export HPGL" sheet: the 256 plotter pens with
// their colour names, widths and velocities, the pen libraries and custom
// colours kept in the registry. Whatever it leaves in the settings' pens
// is what the file header and the pen choice use.
#pragma once

#include "HPGLPenLibrary.h"

#include <afxcmn.h>
#include <afxdlgs.h>

#include <vector>

namespace QuarnHPGL {

class CExportHPGLPenDlg : public CPropertyPage
{
public:
    CExportHPGLPenDlg(CPropertySheet* pSheet, CHPGLSettings* pSettings);

    const std::vector<CHPGLPenLibrary>& GetLibraries() const { return m_libraries; }
    const CHPGLPenLibrary& GetCurrentLibrary() const { return m_current; }
    // A pen's row of the list: number, colour, width and velocity.
    static CString FormatRow(int pen, const CHPGLPen& data);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPenSelected();
    afx_msg void OnWidthChanged();
    afx_msg void OnWidthKillFocus();
    afx_msg void OnWidthSpin(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnVelocityChanged();
    afx_msg void OnVelocityKillFocus();
    afx_msg void OnPenUnused();
    afx_msg void OnColourChosen();
    afx_msg void OnReset();
    afx_msg void OnLibraryEdited();
    afx_msg void OnLibrarySelected();
    afx_msg void OnLibrarySave();
    afx_msg void OnLibraryDelete();
    DECLARE_MESSAGE_MAP()

private:
    int SelectedPen() const;
    void ShowSelectedPen();
    void UpdateButtons();
    void RefreshRow(int index);
    void ApplyLibrary();
    void ChooseColour(bool custom);

    CHPGLSettings* m_pSettings;
    std::vector<CHPGLPenLibrary> m_libraries;
    CHPGLPenLibrary m_current;
    CHPGLPenStore m_store;
    CString m_unusedText;
    CString m_customText;
    CListBox m_pens;
    CComboBox m_colours;
    int m_velocity { 0 };
    CSpinButtonCtrl m_widthSpin;
    CSpinButtonCtrl m_velocitySpin;
    CString m_widthText;
    CComboBox m_libraryBox;
    // The velocity edit reports changes only once the page has its controls.
    bool m_ready { false };
};

} // namespace QuarnHPGL
