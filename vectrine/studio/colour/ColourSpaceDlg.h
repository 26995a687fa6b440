// ColourSpaceDlg: the "Colour Management" dialog. It switches colour
// management on or off and chooses the installed ICC profiles of the
// internal RGB and CMYK spaces, the monitor and the printer, and whether the
// screen proofs for the printer. The settings are the application's
// ("Colour Management"), read and written through the document's colour
// management part; after OK every view of the document sets up its screen
// again (update hint 1).
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <afxcoll.h>

class CVectrineDoc;

class ColourSpaceDlg : public CAnsweredDialog
{
public:
    ColourSpaceDlg(CVectrineDoc* pDoc, CWnd* pParent);

    // The profile file chosen in a list (pairs: name, file).
    static CString ChosenFile(const CComboBox& list, const CStringArray& pairs);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnControlsReady() override;
    void OnOK() override;
    afx_msg void OnEnable();
    afx_msg void OnProof();
    DECLARE_MESSAGE_MAP()

private:
    static void FillList(CComboBox& list, const CStringArray& pairs, const CString& current);
    void UpdateEnabling();

    int m_proof { 0 };
    int m_enable { 0 };
    CButton m_proofButton;
    CButton m_enableButton;
    CComboBox m_rgbList;
    CComboBox m_cmykList;
    CComboBox m_printerList;
    CComboBox m_monitorList;
    CString m_rgbProfile;
    CString m_cmykProfile;
    CString m_monitorProfile;
    CString m_printerProfile;
    CString m_proofingProfile;
    CVectrineDoc* m_pDoc;
    CStringArray m_printerPairs;
    CStringArray m_monitorPairs;
    CStringArray m_rgbPairs;
    CStringArray m_cmykPairs;
    bool m_cmykPresent { true };
    bool m_printerPresent { true };
};
