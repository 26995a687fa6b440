// CHPGLSettingsDlg: the "Export HPGL" sheet over one export's settings, with
// the Pens page first and the Page page second. OK leaves the settings for
// the export; Cancel ends it.
#pragma once

#include "HPGLSettings.h"

#include <afxdlgs.h>

#include <functional>
#include <memory>

namespace QuarnHPGL {

class CExportHPGLPageDlg;
class CExportHPGLPenDlg;

class CHPGLSettingsDlg : public CPropertySheet
{
    DECLARE_DYNAMIC(CHPGLSettingsDlg)
public:
    CHPGLSettingsDlg(CHPGLSettings* pSettings, CWnd* pParent);
    ~CHPGLSettingsDlg() override;

    INT_PTR DoModal() override;
    CExportHPGLPenDlg& GetPensPage() const { return *m_pPens; }
    CExportHPGLPageDlg& GetPagePage() const { return *m_pPage; }

    // Tests drive the sheet as a user would: the script runs once the modal
    // sheet shows, inside its loop, and ends it with a button.
    using Script = std::function<void(CHPGLSettingsDlg&)>;
    static void SetTestScript(Script script);

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CHPGLSettings* m_pSettings;
    std::unique_ptr<CExportHPGLPenDlg> m_pPens;
    std::unique_ptr<CExportHPGLPageDlg> m_pPage;
};

} // namespace QuarnHPGL
