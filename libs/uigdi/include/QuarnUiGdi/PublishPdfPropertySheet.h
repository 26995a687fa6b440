// The publishing settings shown for confirmation before a PDF publication:
// compatibility, passwords and permissions, the opening view, imposition,
// marks, bleed, notes and the pages. OK takes the controls into the
// settings; a password the PDF security handler cannot hold is refused with
// a message and the sheet stays open.
#pragma once

#include "QuarnUiGdiForward.h"

#include <afxwin.h>

#include <functional>
#include <vector>

namespace QuarnUiGdi {

class PublishPdfPropertySheet : public CDialog
{
public:
    // A scripted answer sees the sheet once its controls hold the settings
    // and returns the button that ends it (0 leaves it to the user).
    using Answer = std::function<int(PublishPdfPropertySheet&)>;
    static void SetAnswer(Answer answer);

    PublishPdfPropertySheet(PublishPDFSettings& settings, CWnd* pParent, int options = 0, int pages = 3);

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    PublishPDFSettings& GetSettings() { return m_settings; }
    // The controls by role, for people and answers.
    enum ControlId : int {
        IdCompatibility = 1001, IdUserPassword, IdMasterPassword, IdPages, IdCurrentPage, IdFirstCheck = 1100
    };
    // Writes the settings into the controls, and back.
    void ShowSettings();
    void TakeSettings();

private:
    struct Check {
        LPCTSTR text;
        bool PublishPDFSettings::*member;
    };
    static const std::vector<Check>& Checks();

    PublishPDFSettings& m_settings;
    CComboBox m_compatibility;
    CEdit m_user, m_master, m_pages;
    // Empty pages: every page; the current page alone when that is checked.
    CStatic m_pagesLabel;
    CButton m_currentOnly;
    std::vector<std::unique_ptr<CButton>> m_checks;
    CButton m_ok, m_cancel;
    bool m_bAccepted { false };
};

} // namespace QuarnUiGdi
