/*
 * Fits a layout to a printer's page and, for PDF output, opens a printer device context of its own
 * and runs the print job on it. CPdfRC expects Create, then BeginPage and EndPage for each page,
 * then Close. m_inDoc and m_inPage record how far the job has got, and a page call out of turn
 * returns FALSE.
 */
#include <vngdi.h>
#include <QuarnGDI/PrinterRC.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace QuarnGDI {

CPrinterRC::CPrinterRC()
{
    // Printers and PDF pages get rasterised fills finer than the screen's.
    SetRasterDpi(300);
}

CPrinterRC::~CPrinterRC() = default;

BOOL CPrinterRC::Create(HDC hdcPrinter, const CRect &layoutRect, BOOL bStretch)
{
    if (!hdcPrinter) return FALSE;
    const int w = ::GetDeviceCaps(hdcPrinter, HORZRES), h = ::GetDeviceCaps(hdcPrinter, VERTRES);
    const int dpi = ::GetDeviceCaps(hdcPrinter, LOGPIXELSX);
    CRect layout = layoutRect;
    layout.NormalizeRect();
    if (w <= 0 || h <= 0 || layout.IsRectEmpty()) return FALSE;
    m_printable.SetRect(0, 0, w, h);
    CRect device = m_printable;
    if (!bStretch) {
        // The largest rectangle of the layout's proportions, centred.
        const double k = std::min(double(w) / layout.Width(), double(h) / layout.Height());
        const LONG dw = LONG(std::lround(layout.Width() * k)), dh = LONG(std::lround(layout.Height() * k));
        // On a 4800 by 6600 page a square layout of 1000 gets k = 4.8, so it is 4800 each way and
        // starts at y = (6600 - 4800) / 2 = 900.
        device.SetRect((w - dw) / 2, (h - dh) / 2, (w - dw) / 2 + dw, (h - dh) / 2 + dh);
    }
    if (!InitOnDC(hdcPrinter, device, dpi, layout)) return FALSE;
    // The clip is the whole printable area, not just the fitted rectangle, so drawing may reach
    // into the margins.
    SetClipRect(m_printable);
    return TRUE;
}

// ---- CPdfRC -------------------------------------------------------------------

CPdfRC::CPdfRC() = default;

// An unfinished job is dropped, not completed, and this must happen while its device context still
// exists.
CPdfRC::~CPdfRC()
{
    if (m_inDoc) Abort();
    if (m_printer) ::DeleteDC(m_printer);
}

BOOL CPdfRC::Create(LPCWSTR lpszPath, const CRect &sheetRect, int nUnitsPerInch, LPCWSTR lpszTitle)
{
    CRect sheet = sheetRect;
    sheet.NormalizeRect();
    if (m_printer || !lpszPath || !*lpszPath || sheet.IsRectEmpty() || nUnitsPerInch < 1) return FALSE;
    // Paper in tenths of a millimetre, as the printer settings hold it.
    const double w = sheet.Width() * 254.0 / nUnitsPerInch, h = sheet.Height() * 254.0 / nUnitsPerInch;
    // The DEVMODE paper fields are shorts, hence the upper limit. A sheet 8500 wide at 1000 units
    // per inch gives 8500 * 254 / 1000 = 2159.
    if (w < 1 || h < 1 || w > 32767 || h > 32767) return FALSE;
    DEVMODEW dm {};
    dm.dmSize = sizeof dm;
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
    dm.dmPaperWidth = short(std::lround(w));
    dm.dmPaperLength = short(std::lround(h));
    dm.dmOrientation = DMORIENT_PORTRAIT;
    m_printer = ::CreateDCW(L"WINSPOOL", L"PDF", nullptr, &dm);
    if (!m_printer) return FALSE;
    DOCINFOW di {};
    di.cbSize = sizeof di;
    di.lpszDocName = lpszTitle ? lpszTitle : L"";
    di.lpszOutput = lpszPath;
    if (::StartDocW(m_printer, &di) <= 0) {
        ::DeleteDC(m_printer);
        // Cleared so that Create, which refuses while a device context is held, can be tried
        // again.
        m_printer = nullptr;
        return FALSE;
    }
    m_inDoc = true;
    m_sheet = sheet;
    m_pages = 0;
    return CPrinterRC::Create(m_printer, sheet, TRUE);
}

BOOL CPdfRC::BeginPage()
{
    if (!m_inDoc || m_inPage) return FALSE;
    if (::StartPage(m_printer) <= 0) return FALSE;
    m_inPage = true;
    ++m_pages;
    return TRUE;
}

BOOL CPdfRC::EndPage()
{
    if (!m_inPage) return FALSE;
    // Cleared before the call, so even a failed EndPage leaves no page marked open.
    m_inPage = false;
    return ::EndPage(m_printer) > 0;
}

BOOL CPdfRC::Close()
{
    if (!m_inDoc) return FALSE;
    if (m_inPage) EndPage();
    // A document of no page is still a document: one blank page.
    if (m_pages == 0 && BeginPage()) EndPage();
    m_inDoc = false;
    return ::EndDoc(m_printer) > 0;
}

void CPdfRC::Abort()
{
    if (!m_inDoc) return;
    ::AbortDoc(m_printer);
    m_inDoc = m_inPage = false;
}

}  // namespace QuarnGDI
