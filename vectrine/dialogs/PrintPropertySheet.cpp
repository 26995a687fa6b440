/*
 * Holds a printer choice and turns it into a device context for that printer. MakeCurrentPrinter
 * puts a copy of the choice in one slot shared by the process, CreateCurrentPrinterDC works from
 * that slot, and ForgetCurrentPrinter empties it, after which the system's default printer is
 * used. The contexts handed out belong to the caller, who deletes them, and are null when none
 * could be made.
 */
#include "dialogs/PrintPropertySheet.h"

#include "view/VnDocPrintInfo.h"

#include <vngdi_print.h>

#include <memory>

IMPLEMENT_DYNAMIC(CPrintPropertySheet, CPropertySheet)

namespace {

// The printer chosen last, kept for the process.
std::unique_ptr<CPrintPropertySheet>& CurrentPrinter()
{
    static std::unique_ptr<CPrintPropertySheet> current;
    return current;
}

} // namespace

CPrintPropertySheet::CPrintPropertySheet() : CPropertySheet(L"Print") {}

CPrintPropertySheet::~CPrintPropertySheet() = default;

// A side of zero or less is stored as 0, and CreatePrinterDC sends a paper size only when both
// sides are set.
void CPrintPropertySheet::SetPaper(int widthTenthsMm, int heightTenthsMm)
{
    m_paperWidth = widthTenthsMm > 0 ? widthTenthsMm : 0;
    m_paperHeight = heightTenthsMm > 0 ? heightTenthsMm : 0;
}

HDC CPrintPropertySheet::CreatePrinterDC() const
{
    DEVMODEW mode {};
    mode.dmSize = sizeof mode;
    mode.dmSpecVersion = DM_SPECVERSION;
    // The driver heeds only the members flagged here, so each value filled in needs its flag.
    mode.dmFields = DM_PRINTQUALITY | DM_ORIENTATION;
    mode.dmPrintQuality = static_cast<short>(m_resolution);
    mode.dmOrientation = DMORIENT_PORTRAIT;
    if (m_paperWidth > 0 && m_paperHeight > 0) {
        mode.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        // DEVMODE also measures paper in tenths of a millimetre, so A4 goes in as 2100 by 2970
        // unconverted; a short holds up to 32767.
        mode.dmPaperWidth = static_cast<short>(m_paperWidth);
        mode.dmPaperLength = static_cast<short>(m_paperHeight);
    }
    return ::CreateDCW(L"WINSPOOL", m_printer, nullptr, &mode);
}

CString CPrintPropertySheet::GetPrinterPort() const
{
    return m_printer;
}

// With m_copies at 3, a job of 4 sheets to a printer gives 3, while output to a file or a job
// without sheets gives 1.
int CPrintPropertySheet::GetPrinterCopies(int sheetCount) const
{
    // Files hold one copy; a printer given a multi-sheet job collates
    // nothing itself here, so the job runs once per copy.
    if (m_printTo != ToPrinter || sheetCount <= 0)
        return 1;
    return m_copies;
}

void CPrintPropertySheet::StoreInPrintInfo(CVnDocPrintInfo& info) const
{
    info.SetSeparations(m_separations);
    info.SetCopies(m_copies);
}

void CPrintPropertySheet::MakeCurrentPrinter() const
{
    // A window object cannot be copied, so the fields are carried over one by one. Copies and
    // separations are left out and have their initial values in the stored sheet; a new field that
    // CreatePrinterDC reads must be added here too.
    auto current = std::make_unique<CPrintPropertySheet>();
    current->m_printer = m_printer;
    current->m_paperWidth = m_paperWidth;
    current->m_paperHeight = m_paperHeight;
    current->m_resolution = m_resolution;
    current->m_postscript = m_postscript;
    CurrentPrinter() = std::move(current);
}

void CPrintPropertySheet::ForgetCurrentPrinter()
{
    CurrentPrinter().reset();
}

HDC CPrintPropertySheet::CreateCurrentPrinterDC()
{
    if (CurrentPrinter())
        return CurrentPrinter()->CreatePrinterDC();
    wchar_t name[256] {};
    DWORD length = 256;
    // The length counts characters, not bytes. The call fails when there is no default printer.
    if (!::GetDefaultPrinterW(name, &length) || !name[0])
        return nullptr;
    // Without a DEVMODE the driver uses its own default settings.
    return ::CreateDCW(L"WINSPOOL", name, nullptr, nullptr);
}
