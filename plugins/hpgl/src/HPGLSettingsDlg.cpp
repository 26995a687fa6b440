/*
 * Shows the pen and page settings as two pages of one property sheet, both working on the settings
 * given by the caller. The sheet owns the pages. A script set beforehand is run on the open sheet
 * by a message the sheet posts to itself.
 */
#include <QuarnHPGL/ExportHPGLPageDlg.h>
#include <QuarnHPGL/ExportHPGLPenDlg.h>
#include <QuarnHPGL/HPGLModule.h>
#include <QuarnHPGL/HPGLSettingsDlg.h>

#include "QuarnHPGLImportExportRes.h"

namespace QuarnHPGL {

namespace {

constexpr UINT kRunScript = WM_APP + 0x58;

CHPGLSettingsDlg::Script& TestScript()
{
    static CHPGLSettingsDlg::Script script;
    return script;
}

} // namespace

IMPLEMENT_DYNAMIC(CHPGLSettingsDlg, CPropertySheet)

CHPGLSettingsDlg::CHPGLSettingsDlg(CHPGLSettings* pSettings, CWnd* pParent)
    : CPropertySheet(LoadHPGLString(IDS_HPGL_SHEET_CAPTION), pParent, 0), m_pSettings(pSettings)
{
    m_pPens = std::make_unique<CExportHPGLPenDlg>(this, pSettings);
    m_pPage = std::make_unique<CExportHPGLPageDlg>(this, pSettings);
    AddPage(m_pPens.get());
    AddPage(m_pPage.get());
    // The sheet has OK and Cancel, no Apply.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

CHPGLSettingsDlg::~CHPGLSettingsDlg() = default;

void CHPGLSettingsDlg::SetTestScript(Script script)
{
    // The script stays set after a run, so it runs in each later sheet until an empty one replaces
    // it.
    TestScript() = std::move(script);
}

INT_PTR CHPGLSettingsDlg::DoModal()
{
    return CPropertySheet::DoModal();
}

BOOL CHPGLSettingsDlg::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    SetWindowText(LoadHPGLString(IDS_HPGL_PROGRESS));
    CenterWindow();
    SetActivePage(0);
    // Posted, not called, so that the script starts after initialisation has returned.
    if (TestScript())
        PostMessage(kRunScript);
    return result;
}

LRESULT CHPGLSettingsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunScript) {
        if (TestScript())
            TestScript()(*this);
        return 0;
    }
    return CPropertySheet::WindowProc(message, wParam, lParam);
}

} // namespace QuarnHPGL
