#include "dialogs/PrintPropertySheet.h"

#include "view/VnDocPrintInfo.h"

#include <vngdi_print.h>

IMPLEMENT_DYNAMIC(CPrintPropertySheet, CPropertySheet)

CPrintPropertySheet::CPrintPropertySheet() : CPropertySheet(L"Print") {}

CPrintPropertySheet::~CPrintPropertySheet() = default;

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
    mode.dmFields = DM_PRINTQUALITY | DM_ORIENTATION;
    mode.dmPrintQuality = static_cast<short>(m_resolution);
    mode.dmOrientation = DMORIENT_PORTRAIT;
    if (m_paperWidth > 0 && m_paperHeight > 0) {
        mode.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        mode.dmPaperWidth = static_cast<short>(m_paperWidth);
        mode.dmPaperLength = static_cast<short>(m_paperHeight);
    }
    return ::CreateDCW(L"WINSPOOL", m_printer, nullptr, &mode);
}

CString CPrintPropertySheet::GetPrinterPort() const
{
    return m_printer;
}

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
