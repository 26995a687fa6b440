// Printer device contexts over Qt's print support: system print queues, and
// PDF files as an output device.
#include "GdiInternal.h"
#include <vnpath.h>

#include <errhandlingapi.h>
#include <winerror.h>

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif

namespace VnGdi {

HDC NewDc(std::shared_ptr<Dc> dc);


// Chooses the paper. An explicit width and length win over a paper code; they are in tenths of a
// millimetre, so 2100 is 210 mm. given tells ApplyDevMode whether the program really asked for a
// size or merely gets the A4 fallback.
static QPageSize PaperFrom(const DEVMODEW *dm, bool &given)
{
    given = false;
    if (!dm) return QPageSize(QPageSize::A4);
    if ((dm->dmFields & DM_PAPERWIDTH) && (dm->dmFields & DM_PAPERLENGTH) && dm->dmPaperWidth > 0 &&
        dm->dmPaperLength > 0) {
        given = true;
        return QPageSize(QSizeF(dm->dmPaperWidth / 10.0, dm->dmPaperLength / 10.0), QPageSize::Millimeter);
    }
    if (dm->dmFields & DM_PAPERSIZE) {
        given = true;
        switch (dm->dmPaperSize) {
        case DMPAPER_LETTER: return QPageSize(QPageSize::Letter);
        case DMPAPER_LEGAL: return QPageSize(QPageSize::Legal);
        case DMPAPER_TABLOID: return QPageSize(QPageSize::Tabloid);
        case DMPAPER_EXECUTIVE: return QPageSize(QPageSize::Executive);
        case DMPAPER_A3: return QPageSize(QPageSize::A3);
        case DMPAPER_A5: return QPageSize(QPageSize::A5);
        case DMPAPER_B4: return QPageSize(QPageSize::JisB4);
        case DMPAPER_B5: return QPageSize(QPageSize::JisB5);
        case DMPAPER_ENV_10: return QPageSize(QPageSize::Comm10E);
        case DMPAPER_ENV_DL: return QPageSize(QPageSize::DLE);
        case DMPAPER_A4: return QPageSize(QPageSize::A4);
        // An unknown code counts as no request, so a system printer keeps its own default paper.
        default: given = false; break;
        }
    }
    return QPageSize(QPageSize::A4);
}

// Transfers just the settings flagged in dmFields; the others stay as the printer has them. With a
// null dm a system printer is left unchanged, while a PDF still gets A4 and zero margins.
static void ApplyDevMode(QPrinter &p, const DEVMODEW *dm, bool pdf)
{
    bool given = false;
    QPageSize size = PaperFrom(dm, given);
    if (given || pdf) p.setPageSize(size);
    if (dm && (dm->dmFields & DM_ORIENTATION))
        p.setPageOrientation(dm->dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (dm && (dm->dmFields & DM_COPIES) && dm->dmCopies > 0) p.setCopyCount(dm->dmCopies);
    if (dm && (dm->dmFields & DM_COLOR))
        p.setColorMode(dm->dmColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
    if (dm && (dm->dmFields & DM_DUPLEX))
        p.setDuplex(dm->dmDuplex == DMDUP_VERTICAL ? QPrinter::DuplexLongSide
                    : dm->dmDuplex == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                                       : QPrinter::DuplexNone);
    if (dm && (dm->dmFields & DM_COLLATE)) p.setCollateCopies(dm->dmCollate == DMCOLLATE_TRUE);
    // Positive values are dots per inch. Negative ones are the symbolic DMRES qualities and are
    // ignored.
    if (dm && (dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0) p.setResolution(dm->dmPrintQuality);
    // Without margins the printable area of a PDF is the entire sheet, so UpdateCaps finds zero
    // offsets. It comes after size and orientation, which shape the page layout.
    if (pdf) p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The device's capabilities from the printer's layout.
static void UpdateCaps(Dc &dc)
{
    // Must run again after each ApplyDevMode, because paper, orientation, margins and resolution
    // all enter these numbers.
    QPrinter &p = *dc.job->printer;
    dc.dpiX = dc.dpiY = p.resolution();
    // From the paper's size in millimetres: device pixels in points are rounded.
    QPageLayout layout = p.pageLayout();
    QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    QRectF page = layout.paintRect(QPageLayout::Millimeter);
    // At 600 dpi, the 210 mm width of A4 gives 4960.6 and so 4961 pixels. One resolution serves
    // both axes.
    auto px = [&](double mm) { return (int)std::lround(mm * dc.dpiX / 25.4); };
    dc.physWidth = px(paper.width());
    dc.physHeight = px(paper.height());
    dc.physOffX = px(page.left());
    dc.physOffY = px(page.top());
    dc.horzRes = px(page.width());
    dc.vertRes = px(page.height());
}

// Builds a printer DC, or with info set one for asking about the device, which PrinterDc refuses
// for printing. The name "PDF", in any case, selects the file device; other names must be known
// print queues. Settings are applied before the capabilities are measured.
HDC CreatePrinterDC(LPCWSTR device, const DEVMODEW *dm, bool info)
{
    EnsureGuiApp();
    QString name = QString::fromWCharArray(device);
    bool pdf = name.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0;
    auto job = std::make_unique<PrintJob>();
    job->pdf = pdf;
    if (pdf) {
        job->printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        job->printer->setOutputFormat(QPrinter::PdfFormat);
        // Just a starting value: a print quality in the caller's DEVMODE replaces it in
        // ApplyDevMode.
        job->printer->setResolution(600);
    } else {
        QPrinterInfo pi = QPrinterInfo::printerInfo(name);
        if (pi.isNull()) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return nullptr;
        }
        job->printer = std::make_shared<QPrinter>(pi, QPrinter::HighResolution);
    }
    ApplyDevMode(*job->printer, dm, pdf);
    auto dc = std::make_shared<Dc>(info ? DcKind::Info : DcKind::Printer);
    dc->technology = DT_RASPRINTER;
    // A plain pointer to the printer. The job moved into the DC on the next line keeps that
    // printer alive.
    dc->device = job->printer.get();
    dc->job = std::move(job);
    UpdateCaps(*dc);
    return NewDc(dc);
}

// Entry check for the document calls: the handle must be a DC with a job and of the printing kind.
// The shared pointer it returns keeps the DC alive for the whole call, even while an abort
// procedure runs.
static std::shared_ptr<Dc> PrinterDc(HDC hdc)
{
    auto dc = GetDc(hdc);
    if (!dc || !dc->job || dc->kind != DcKind::Printer) {
        SetBadHandle();
        return nullptr;
    }
    return dc.Shared();
}

}  // namespace VnGdi

using namespace VnGdi;

// Changes the settings between pages. It is refused inside a page, where the size and resolution
// are already in use for drawing. It looks the handle up with GetDc, so information DCs are
// accepted too.
HDC ResetDCW(HDC hdc, const DEVMODEW *dm)
{
    auto dc = GetDc(hdc);
    if (!dc || !dc->job || dc->job->inPage) return nullptr;
    ApplyDevMode(*dc->job->printer, dm, dc->job->pdf);
    UpdateCaps(*dc);
    return hdc;
}

// Opens the document but doesn't start the painter; the first StartPage does that, so ResetDCW can
// still change the settings in between. One document at a time is allowed per DC.
int StartDocW(HDC hdc, const DOCINFOW *di)
{
    auto dc = PrinterDc(hdc);
    if (!dc || !di || dc->job->inDoc) return SP_ERROR;
    PrintJob &job = *dc->job;
    if (di->lpszDocName) job.printer->setDocName(QString::fromWCharArray(di->lpszDocName));
    if (di->lpszOutput) {
        // Output to a file: the file is a PDF. The name is the program's
        // (C:\... with backslashes), made a path of this system first.
        const std::string native = VnToNativePath(di->lpszOutput);
        if (native.empty()) {
            SetBadParam();
            return SP_ERROR;
        }
        job.outFile = QFile::decodeName(native.c_str());
        job.printer->setOutputFormat(QPrinter::PdfFormat);
        // An output path turns a system queue into a PDF file as well. The PDF device has no other
        // destination, so the branch below refuses it when no path is given.
        job.printer->setOutputFileName(job.outFile);
    } else if (job.pdf) {
        SetBadParam();
        return SP_ERROR;
    }
    job.inDoc = true;
    job.pages = 0;
    static int jobIds = 0;
    // Counting starts at 1, so a job number can't be mistaken for SP_ERROR, which is negative.
    return ++jobIds;
}

// Valid inside a document with no page open. The first page starts the painter on the printer,
// later ones ask the printer for a new sheet. If the painter can't start, it is dropped and begun
// stays false, so a later call tries again.
int StartPage(HDC hdc)
{
    auto dc = PrinterDc(hdc);
    if (!dc || !dc->job->inDoc || dc->job->inPage) return SP_ERROR;
    PrintJob &job = *dc->job;
    if (!job.begun) {
        dc->painter = std::make_unique<QPainter>();
        if (!dc->painter->begin(job.printer.get())) {
            dc->painter.reset();
            return SP_ERROR;
        }
        job.begun = true;
    } else if (!job.printer->newPage()) {
        return SP_ERROR;
    }
    job.inPage = true;
    ++job.pages;
    return 1;
}

// Marks the page as finished without feeding paper. The feed waits for the next StartPage, so the
// last page isn't followed by a blank one.
int EndPage(HDC hdc)
{
    auto dc = PrinterDc(hdc);
    if (!dc || !dc->job->inPage) return SP_ERROR;
    // Cleared before the abort procedure is called, so the program sees the page as closed from
    // inside its callback.
    dc->job->inPage = false;
    // The abort procedure returns zero to stop printing, which discards the whole document.
    if (dc->abortProc && !dc->abortProc(hdc, 0)) {
        AbortDoc(hdc);
        return SP_APPABORT;
    }
    return 1;
}

// Ending the painter completes the output, and its result decides the return value. A document
// without pages never had a painter and counts as successful.
int EndDoc(HDC hdc)
{
    auto dc = PrinterDc(hdc);
    if (!dc || !dc->job->inDoc) return SP_ERROR;
    PrintJob &job = *dc->job;
    if (job.inPage) EndPage(hdc);
    bool ok = true;
    if (dc->painter) ok = dc->painter->end();
    dc->painter.reset();
    job.inDoc = job.begun = job.inPage = false;
    return ok ? 1 : SP_ERROR;
}

// Cancels an open document. The painter is ended before the output file is removed, so nothing is
// still drawing to it, and clearing the flags lets a new StartDocW follow.
int AbortDoc(HDC hdc)
{
    auto dc = PrinterDc(hdc);
    if (!dc) return SP_ERROR;
    PrintJob &job = *dc->job;
    if (!job.inDoc) return SP_ERROR;
    job.printer->abort();
    if (dc->painter && dc->painter->isActive()) dc->painter->end();
    dc->painter.reset();
    // Nothing half-written stays behind.
    if (!job.outFile.isEmpty()) QFile::remove(job.outFile);
    job.inDoc = job.begun = job.inPage = false;
    return 1;
}

// A null procedure turns the callback off, as EndPage tests for it.
int SetAbortProc(HDC hdc, ABORTPROC proc)
{
    auto dc = PrinterDc(hdc);
    if (!dc) return SP_ERROR;
    dc->abortProc = proc;
    return 1;
}

BOOL GetDefaultPrinterW(LPWSTR buf, LPDWORD cch)
{
    if (!cch) {
        SetBadParam();
        return FALSE;
    }
    EnsureGuiApp();
    QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::wstring w = name.toStdWString();
    // Sizes are in characters and include the terminator, so a six-letter name needs 7. If the
    // buffer is missing or too small, the needed size is returned through cch and the caller can
    // try again.
    if (!buf || *cch < w.size() + 1) {
        *cch = (DWORD)w.size() + 1;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buf, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
    *cch = (DWORD)w.size() + 1;
    return TRUE;
}

// Mode 0 asks for the size of the structure. With an output buffer the function builds defaults,
// overlays the caller's flagged settings and returns the merged result. No dialog is shown.
LONG DocumentPropertiesW(HWND, HANDLE, LPWSTR device, PDEVMODEW out, PDEVMODEW in, DWORD mode)
{
    if (mode == 0) return (LONG)sizeof(DEVMODEW);
    if (!(mode & DM_OUT_BUFFER) || !out) return (mode & DM_IN_BUFFER) ? 1 : -1;
    EnsureGuiApp();
    // Built in a local copy and stored at the end, so in and out may be the same buffer.
    DEVMODEW dm{};
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEW);
    // One character less than the field holds; the zeroed structure supplies the terminator.
    if (device) wcsncpy(dm.dmDeviceName, device, CCHDEVICENAME - 1);
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_COLLATE;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmCopies = 1;
    dm.dmScale = 100;
    dm.dmPrintQuality = 600;
    dm.dmYResolution = 600;
    dm.dmColor = DMCOLOR_COLOR;
    dm.dmDuplex = DMDUP_SIMPLEX;
    dm.dmCollate = DMCOLLATE_TRUE;
    QPrinterInfo pi = device ? QPrinterInfo::printerInfo(QString::fromWCharArray(device)) : QPrinterInfo();
    if (!pi.isNull() && pi.defaultPageSize().id() == QPageSize::Letter) dm.dmPaperSize = DMPAPER_LETTER;
    if ((mode & DM_IN_BUFFER) && in) {
        DWORD f = in->dmFields;
        if (f & DM_ORIENTATION) dm.dmOrientation = in->dmOrientation;
        if (f & DM_PAPERSIZE) dm.dmPaperSize = in->dmPaperSize;
        // The explicit paper sizes are flagged only if the caller gave them, because PaperFrom
        // prefers them to the paper code.
        if (f & DM_PAPERLENGTH) { dm.dmPaperLength = in->dmPaperLength; dm.dmFields |= DM_PAPERLENGTH; }
        if (f & DM_PAPERWIDTH) { dm.dmPaperWidth = in->dmPaperWidth; dm.dmFields |= DM_PAPERWIDTH; }
        if (f & DM_COPIES) dm.dmCopies = in->dmCopies;
        if (f & DM_PRINTQUALITY) dm.dmPrintQuality = in->dmPrintQuality;
        if (f & DM_COLOR) dm.dmColor = in->dmColor;
        if (f & DM_DUPLEX) dm.dmDuplex = in->dmDuplex;
        if (f & DM_COLLATE) dm.dmCollate = in->dmCollate;
    }
    *out = dm;
    return 1;
}
