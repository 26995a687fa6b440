// CSaveSettingsDialog: "Save Settings": which groups of settings become the
// application's defaults (Options, Page Size and Margins, Object Defaults)
// and whether they are saved on exit. Ends with 6 for "Save Now", IDOK for
// "Close" and IDCANCEL for "Cancel".
#pragma once

#include <afxdialog.h>

#include <functional>

class CSaveSettingsDialog : public CDialog
{
public:
    enum { SaveNow = 6 };

    explicit CSaveSettingsDialog(CWnd* pParent = nullptr);

    INT_PTR DoModal() override;

    BOOL m_bSaveOnExit { FALSE };
    // Save categories 0 (Options), 1 (Page Size and Margins), 2 (Object Defaults).
    BOOL m_bCategory[3] { FALSE, FALSE, FALSE };

    // Tests answer the dialog without showing it: the function sees the
    // dialog as filled and returns how it ends. Null: the dialog is shown.
    using Answer = std::function<INT_PTR(CSaveSettingsDialog&)>;
    static void SetTestAnswer(Answer answer);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSaveNow();

    DECLARE_MESSAGE_MAP()
};
