/*
 * Shows the PDF export choices in a dialog whose controls are built in code and copies them to and
 * from the caller's settings object. Checks ties each tick box to a settings member, and its order
 * fixes the rows, the control numbers and the copying both ways. DoModal leads to OnInitDialog,
 * which creates the controls, fills them and may then let a registered callback answer in place of
 * the user. OK takes the values over, and closes the dialog only if the passwords can be held.
 */
#include "QuarnUiGdi/PublishPdfPropertySheet.h"

#include "DialogTemplate.h"

#include "QuarnUiGdi/PublishPDFSettings.h"

#include <memory>

namespace QuarnUiGdi {

namespace {

// One callback shared by all sheets of the process. It stays in force for later sheets until
// SetAnswer replaces it; an empty one leaves the dialog to the user.
PublishPdfPropertySheet::Answer& SheetAnswer()
{
    static PublishPdfPropertySheet::Answer answer;
    return answer;
}

} // namespace

void PublishPdfPropertySheet::SetAnswer(Answer answer) { SheetAnswer() = std::move(answer); }

// The two password rows must stay first: OnInitDialog places the password boxes at fixed heights
// of 40 and 62, beside rows 0 and 1.
const std::vector<PublishPdfPropertySheet::Check>& PublishPdfPropertySheet::Checks()
{
    static const std::vector<Check> checks = {
        { L"User password:", &PublishPDFSettings::m_bUserPassword },
        { L"Master password:", &PublishPDFSettings::m_bMasterPassword },
        { L"No printing", &PublishPDFSettings::m_bNoPrinting },
        { L"No modifying", &PublishPDFSettings::m_bNoModifying },
        { L"No copying", &PublishPDFSettings::m_bNoCopying },
        { L"No annotations", &PublishPDFSettings::m_bNoAnnotations },
        { L"Linearise for fast web view", &PublishPDFSettings::m_bLinearise },
        { L"Subset fonts", &PublishPDFSettings::m_bSubsetFonts },
        { L"Open fitting the page", &PublishPDFSettings::m_bFitPage },
        { L"Open fitting the width", &PublishPDFSettings::m_bFitWidth },
        { L"View the PDF after publishing", &PublishPDFSettings::m_bOpenAfter },
        { L"Impose pages as the print settings do", &PublishPDFSettings::m_bImposition },
        { L"Page hints as notes", &PublishPDFSettings::m_bHintsAsNotes },
        { L"Page marks", &PublishPDFSettings::m_bPageMarks },
        { L"Bleed (3 mm)", &PublishPDFSettings::m_bBleed },
    };
    return checks;
}

// The sheet keeps a reference, so the settings object must outlive it. The two unnamed numbers are
// ignored.
PublishPdfPropertySheet::PublishPdfPropertySheet(PublishPDFSettings& settings, CWnd* pParent, int, int)
    : m_settings(settings)
{
    m_pParentWnd = pParent;
}

INT_PTR PublishPdfPropertySheet::DoModal()
{
    // The template is a local that lives until the modal loop has returned, so its memory is there
    // while the dialog is being created.
    const CDialogTemplate dialog(L"PDF Settings", 260, 260);
    InitModalIndirect(dialog.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL PublishPdfPropertySheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int rows = static_cast<int>(Checks().size());
    // The sizes wanted are for the client area, so the frame, window less client, is added on top.
    // With 15 rows the client is 80 + 15 * 22 = 410 high: the rows end at 370 and the buttons
    // reach from 378 to 402.
    SetWindowPos(nullptr, 0, 0, 420 + window.Width() - client.Width(),
                 80 + rows * 22 + window.Height() - client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CFont* font = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    m_compatibility.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(8, 8, 200, 200), this,
                           IdCompatibility);
    // The position in this list is the value kept in m_nCompatibility, 0 to 4, so the order must
    // not change and the list must not be sorted.
    for (LPCTSTR text : { L"PDF 1.3", L"PDF 1.4", L"PDF 1.5", L"PDF/X-1:2001", L"PDF/X-1a:2001" })
        m_compatibility.AddString(text);
    m_compatibility.SetFont(font);
    int y = 40;
    for (size_t i = 0; i < Checks().size(); ++i, y += 22) {
        // Each button is held through a pointer because its window is tied to the object's
        // address, which must not move when the vector grows.
        auto check = std::make_unique<CButton>();
        check->Create(Checks()[i].text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(8, y, 220, y + 20),
                      this, IdFirstCheck + static_cast<int>(i));
        check->SetFont(font);
        m_checks.push_back(std::move(check));
    }
    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    m_user.Create(edit | ES_PASSWORD, CRect(224, 40, 410, 60), this, IdUserPassword);
    m_master.Create(edit | ES_PASSWORD, CRect(224, 62, 410, 82), this, IdMasterPassword);
    m_pagesLabel.Create(L"Pages:", WS_CHILD | WS_VISIBLE, CRect(224, 11, 268, 28), this, IDC_STATIC);
    m_pagesLabel.SetFont(font);
    m_pages.Create(edit, CRect(270, 8, 410, 28), this, IdPages);
    for (CEdit* pEdit : { &m_user, &m_master, &m_pages })
        pEdit->SetFont(font);
    m_currentOnly.Create(L"Current page only", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                         CRect(224, 88, 410, 108), this, IdCurrentPage);
    m_currentOnly.SetFont(font);
    m_ok.Create(L"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(240, y + 8, 320, y + 32), this, IDOK);
    m_cancel.Create(L"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(328, y + 8, 410, y + 32), this, IDCANCEL);
    m_ok.SetFont(font);
    m_cancel.SetFont(font);
    // Filling comes after every control exists and before the callback, which thus sees the sheet
    // as a user would.
    ShowSettings();
    // A result of 0 leaves the dialog open for the user, IDOK goes through the same checks as a
    // pressed button, and any other value closes the sheet with that result.
    if (Answer answer = SheetAnswer()) {
        const int result = answer(*this);
        if (result == IDOK) {
            OnOK();
            // A scripted OK the settings refused ends as a cancel, its
            // message shown.
            if (!m_bAccepted)
                EndDialog(IDCANCEL);
        } else if (result != 0) {
            EndDialog(result);
        }
    }
    return TRUE;
}

void PublishPdfPropertySheet::ShowSettings()
{
    m_compatibility.SetCurSel(m_settings.m_nCompatibility);
    for (size_t i = 0; i < m_checks.size(); ++i)
        m_checks[i]->SetCheck(m_settings.*(Checks()[i].member) ? BST_CHECKED : BST_UNCHECKED);
    m_user.SetWindowText(m_settings.m_strUserPassword);
    m_master.SetWindowText(m_settings.m_strMasterPassword);
    // The page text appears only when the page range is in use; for the other ranges the box
    // starts empty, which TakeSettings reads as all pages.
    m_pages.SetWindowText(m_settings.m_nRange == PublishPDFSettings::RangePages ? m_settings.m_strPages : CString());
    m_currentOnly.SetCheck(m_settings.m_nRange == PublishPDFSettings::RangeCurrent ? BST_CHECKED : BST_UNCHECKED);
}

void PublishPdfPropertySheet::TakeSettings()
{
    // With nothing selected GetCurSel gives -1, which is raised to 0, the first entry.
    m_settings.m_nCompatibility = std::max(0, m_compatibility.GetCurSel());
    for (size_t i = 0; i < m_checks.size(); ++i)
        m_settings.*(Checks()[i].member) = m_checks[i]->GetCheck() == BST_CHECKED;
    m_user.GetWindowText(m_settings.m_strUserPassword);
    m_master.GetWindowText(m_settings.m_strMasterPassword);
    CString pages;
    m_pages.GetWindowText(pages);
    pages.Trim();
    // The range follows from two controls: empty or blank text means all pages, other text means
    // those pages, and the current page box overrides both. The text is stored in each case.
    m_settings.m_nRange = pages.IsEmpty() ? PublishPDFSettings::RangeAll : PublishPDFSettings::RangePages;
    if (m_currentOnly.GetCheck() == BST_CHECKED)
        m_settings.m_nRange = PublishPDFSettings::RangeCurrent;
    m_settings.m_strPages = pages;
}

void PublishPdfPropertySheet::OnOK()
{
    // CanHoldPasswords reads the settings object, not the controls, so the values must be taken
    // over first.
    TakeSettings();
    if (!m_settings.CanHoldPasswords()) {
        AfxMessageBox(L"A PDF password can hold at most 32 characters, each a letter, digit or sign of the Western "
                      L"European alphabet. Please choose another password.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Set only once the passwords have passed; OnInitDialog reads it to tell a refused scripted OK
    // from an accepted one.
    m_bAccepted = true;
    EndDialog(IDOK);
}

} // namespace QuarnUiGdi
