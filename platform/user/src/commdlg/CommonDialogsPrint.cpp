// PrintDlg, PrintDlgEx and PageSetupDlg over Qt's print dialogs. The
// settings travel as a DEVNAMES and a DEVMODEW in movable global memory, as
// the program keeps them; the device L"PDF" (Qt's print to file) is always
// there, and is the default where the system has no printer.
#include "CommonDialogs.h"
#include <user/Modal.h>
#include <vncommdlg.h>
#include <vngdi.h>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>

using namespace vn::user;

namespace {

// Carries print settings from the caller's global memory through a dialog and back. Each entry
// point reads the blocks with ReadSettings, flattens them into a VNPRINTANSWER with StartAnswer,
// lets Ask have it edited, then rebuilds a DEVMODEW with DevModeOf and replaces the blocks with
// WriteSettings. SetUpPrinter and ReadPrinter translate the same record to and from a QPrinter.
// Requests for defaults skip the dialog. The installed answer function is shared between calls and
// takes the place of Qt's dialogs.
std::atomic<VN_PRINTDLG_ANSWER> g_printAnswer { nullptr };
const wchar_t kPdfDevice[] = L"PDF";
const wchar_t kDriver[] = L"winspool";

// Compared without case, so "pdf" from a caller names the same device.
bool IsPdf(const std::wstring &device) { return wcscasecmp(device.c_str(), kPdfDevice) == 0; }

std::wstring DefaultDevice()
{
    // Printer names are asked for only once the Qt application is there; without it, or without a
    // default printer, the answer is the PDF device.
    if (EnsureGuiApplication()) {
        const QString name = QPrinterInfo::defaultPrinterName();
        if (!name.isEmpty())
            return name.toStdWString();
    }
    return kPdfDevice;
}

bool DeviceExists(const std::wstring &device)
{
    // Tested first, so the PDF device is found even where no Qt application can be started.
    if (IsPdf(device))
        return true;
    return EnsureGuiApplication() && !QPrinterInfo::printerInfo(QString::fromStdWString(device)).isNull();
}

// Takes the array size from the type, cuts longer text to N - 1 characters and terminates it, so a
// 32-character field holds at most 31.
template <size_t N> void CopyText(WCHAR (&to)[N], const std::wstring &from)
{
    const size_t n = std::min(from.size(), N - 1);
    wmemcpy(to, from.data(), n);
    to[n] = 0;
}

// ---------------------------------------------------------------------------
// Paper

struct Paper {
    short id;
    QPageSize::PageSizeId qt;
};
// Read in both directions, by PageSizeOf and PaperOf. Each id and each Qt size stands here once,
// so a listed paper survives the round trip; an added pair must keep that.
constexpr Paper kPapers[] = {
    { DMPAPER_LETTER, QPageSize::Letter }, { DMPAPER_TABLOID, QPageSize::Tabloid },
    { DMPAPER_LEGAL, QPageSize::Legal },   { DMPAPER_EXECUTIVE, QPageSize::Executive },
    { DMPAPER_A3, QPageSize::A3 },         { DMPAPER_A4, QPageSize::A4 },
    { DMPAPER_A5, QPageSize::A5 },         { DMPAPER_B4, QPageSize::JisB4 },
    { DMPAPER_B5, QPageSize::JisB5 },      { DMPAPER_ENV_10, QPageSize::Comm10E },
    { DMPAPER_ENV_DL, QPageSize::DLE },
};

QPageSize PageSizeOf(short paper)
{
    for (const Paper &p : kPapers)
        if (p.id == paper)
            return QPageSize(p.qt);
    // A paper that is not in the table is treated as A4, as in PaperOf.
    return QPageSize(QPageSize::A4);
}

short PaperOf(const QPageSize &size)
{
    for (const Paper &p : kPapers)
        if (p.qt == size.id())
            return p.id;
    return DMPAPER_A4;
}

// ---------------------------------------------------------------------------
// Global memory

struct Settings {
    std::wstring device;
    std::wstring output;
    DEVMODEW devMode {};
    // Tells a DEVMODEW that was read from the zeroed one a fresh Settings holds.
    bool haveDevMode { false };
};

// Copies what it needs and leaves both blocks with the caller, unlocked and unchanged. A missing
// or too small block leaves its part of the result empty.
Settings ReadSettings(HGLOBAL hDevNames, HGLOBAL hDevMode)
{
    Settings s;
    if (hDevNames) {
        const SIZE_T bytes = GlobalSize(hDevNames);
        if (const auto *names = static_cast<const DEVNAMES *>(GlobalLock(hDevNames))) {
            const auto *chars = reinterpret_cast<const WCHAR *>(names);
            // The offsets count characters, so the block's byte size is converted before
            // comparing.
            const size_t count = bytes / sizeof(WCHAR);
            // Offsets come from the caller: each must land inside the block.
            auto at = [&](WORD offset) {
                // Offset 0 would point at the DEVNAMES header itself, so it stands for no text.
                if (offset == 0 || offset >= count)
                    return std::wstring();
                // The search for the terminator stops at the end of the block, so an unterminated
                // last string is cut there.
                return std::wstring(chars + offset, wcsnlen(chars + offset, count - offset));
            };
            if (bytes >= sizeof(DEVNAMES)) {
                s.device = at(names->wDeviceOffset);
                s.output = at(names->wOutputOffset);
            }
            GlobalUnlock(hDevNames);
        }
    }
    if (hDevMode && GlobalSize(hDevMode) >= sizeof(DEVMODEW)) {
        if (const auto *dm = static_cast<const DEVMODEW *>(GlobalLock(hDevMode))) {
            s.devMode = *dm;
            s.devMode.dmDeviceName[CCHDEVICENAME - 1] = 0;
            s.haveDevMode = true;
            // The name in DEVNAMES wins; the one in the DEVMODEW, which is limited in length, only
            // fills a gap.
            if (s.device.empty())
                s.device = s.devMode.dmDeviceName;
            GlobalUnlock(hDevMode);
        }
    }
    // "FILE:" is a port name that means printing to a file, not a file to write, so it must not
    // reach setOutputFileName.
    if (s.output == L"FILE:")
        s.output.clear();
    return s;
}

DEVMODEW DefaultDevMode(const std::wstring &device)
{
    DEVMODEW dm {};
    CopyText(dm.dmDeviceName, device);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEW);
    // dmFields says which members count. StartAnswer goes by these bits too, so a member without
    // its bit is replaced by a default there.
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_COLLATE;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_A4;
    // Only a real printer can be asked for its default paper; the PDF device keeps A4.
    if (!IsPdf(device) && EnsureGuiApplication()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdWString(device));
        if (!info.isNull())
            dm.dmPaperSize = PaperOf(info.defaultPageSize());
    }
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmPrintQuality = 600;
    dm.dmYResolution = 600;
    dm.dmColor = DMCOLOR_COLOR;
    dm.dmDuplex = DMDUP_SIMPLEX;
    dm.dmCollate = DMCOLLATE_TRUE;
    return dm;
}

// Returns a movable block holding a copy of the data, or null when it cannot be allocated. Whoever
// receives the handle owns it.
HGLOBAL NewBlock(const void *data, size_t bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!block)
        return nullptr;
    void *p = GlobalLock(block);
    memcpy(p, data, bytes);
    GlobalUnlock(block);
    return block;
}

HGLOBAL NewDevNames(const std::wstring &device, const std::wstring &output, bool isDefault)
{
    // Offsets count characters from the structure's start.
    constexpr size_t header = (sizeof(DEVNAMES) + sizeof(WCHAR) - 1) / sizeof(WCHAR);
    // The text starts behind the header, rounded up to whole characters. With a 2-byte WCHAR the
    // 8-byte header takes 4, so "winspool" lies at 4, the device at 4 + 9 = 13 and, for "PDF", the
    // output at 13 + 4 = 17.
    std::vector<WCHAR> chars(header, 0);
    const std::wstring driver = kDriver;
    auto add = [&](const std::wstring &text) {
        const size_t at = chars.size();
        chars.insert(chars.end(), text.begin(), text.end());
        chars.push_back(0);
        return static_cast<WORD>(at);
    };
    DEVNAMES names {};
    names.wDriverOffset = add(driver);
    names.wDeviceOffset = add(device);
    names.wOutputOffset = add(output);
    names.wDefault = isDefault ? DN_DEFAULTPRN : 0;
    // Written last, because the offsets are known only after all three strings are in place.
    memcpy(chars.data(), &names, sizeof(names));
    return NewBlock(chars.data(), chars.size() * sizeof(WCHAR));
}

// Replaces the caller's blocks with the chosen settings.
bool WriteSettings(HGLOBAL &hDevNames, HGLOBAL &hDevMode, const std::wstring &device, const std::wstring &output,
                   const DEVMODEW &dm)
{
    // Both new blocks are made before an old one is freed, so a failed allocation leaves the
    // caller's handles valid.
    HGLOBAL names = NewDevNames(device, output, device == DefaultDevice());
    HGLOBAL mode = NewBlock(&dm, sizeof(dm));
    if (!names || !mode) {
        GlobalFree(names);
        GlobalFree(mode);
        SetCommDlgError(CDERR_MEMALLOCFAILURE);
        return false;
    }
    if (hDevNames)
        GlobalFree(hDevNames);
    if (hDevMode)
        GlobalFree(hDevMode);
    // The old handles are gone by now, so any copy the program kept of them is no longer valid.
    hDevNames = names;
    hDevMode = mode;
    return true;
}

// The settings the dialog opens with: the caller's, or the default printer's.
VNPRINTANSWER StartAnswer(const Settings &settings)
{
    VNPRINTANSWER a {};
    std::wstring device = settings.device;
    // A device that is not named or no longer exists is replaced by the default one, so the dialog
    // opens on something usable.
    if (device.empty() || !DeviceExists(device))
        device = DefaultDevice();
    CopyText(a.szDevice, device);
    CopyText(a.szOutput, settings.output);
    // The caller's DEVMODEW is used even when its device was replaced, which keeps orientation,
    // paper and copies.
    const DEVMODEW dm = settings.haveDevMode ? settings.devMode : DefaultDevMode(device);
    a.dmOrientation = (dm.dmFields & DM_ORIENTATION) ? dm.dmOrientation : DMORIENT_PORTRAIT;
    a.dmPaperSize = (dm.dmFields & DM_PAPERSIZE) ? dm.dmPaperSize : DMPAPER_A4;
    // dmCopies is signed, so zero and negative counts become 1 before the cast to DWORD.
    a.nCopies = (dm.dmFields & DM_COPIES) && dm.dmCopies > 0 ? static_cast<DWORD>(dm.dmCopies) : 1;
    if ((dm.dmFields & DM_COLLATE) && dm.dmCollate == DMCOLLATE_TRUE)
        a.Flags |= PD_COLLATE;
    return a;
}

DEVMODEW DevModeOf(const Settings &settings, const VNPRINTANSWER &a)
{
    const std::wstring device = a.szDevice;
    // The caller's DEVMODEW is the base only if it was made for the chosen device; another device
    // starts from its own defaults. Settings the dialogs do not touch survive in the first case.
    DEVMODEW dm = settings.haveDevMode && wcscasecmp(settings.devMode.dmDeviceName, a.szDevice) == 0
                      ? settings.devMode
                      : DefaultDevMode(device);
    CopyText(dm.dmDeviceName, device);
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
    dm.dmOrientation = a.dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // A paper that did not change keeps an explicit width and length, so a custom size passes
    // through a dialog where nothing was altered.
    if (a.dmPaperSize > 0 && a.dmPaperSize != dm.dmPaperSize) {
        dm.dmPaperSize = a.dmPaperSize;
        // A named paper replaces a size given in millimetres.
        dm.dmFields &= ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
    }
    // Keeps the count within 1 to 9999 before it goes into a short: 0 becomes 1 and 12000 becomes
    // 9999.
    dm.dmCopies = static_cast<short>(std::clamp<DWORD>(a.nCopies, 1, 9999));
    dm.dmCollate = (a.Flags & PD_COLLATE) ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    return dm;
}

// ---------------------------------------------------------------------------
// Qt's dialogs

QWidget *OwnerWidget(HWND owner) { return owner ? WidgetOf(GetAncestor(owner, GA_ROOT)) : nullptr; }

// Loads the record into the printer that the dialog will edit; ReadPrinter is its counterpart.
void SetUpPrinter(QPrinter &printer, const VNPRINTANSWER &a)
{
    if (IsPdf(a.szDevice)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        if (a.szOutput[0])
            printer.setOutputFileName(QString::fromWCharArray(a.szOutput));
    } else {
        printer.setPrinterName(QString::fromWCharArray(a.szDevice));
    }
    printer.setPageSize(PageSizeOf(a.dmPaperSize));
    printer.setPageOrientation(a.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(static_cast<int>(std::max<DWORD>(a.nCopies, 1)));
    printer.setCollateCopies((a.Flags & PD_COLLATE) != 0);
}

void ReadPrinter(const QPrinter &printer, VNPRINTANSWER &a)
{
    // The person may have switched between a printer and a file in the dialog, so the output
    // format decides here, not the device asked for.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        CopyText(a.szDevice, kPdfDevice);
        CopyText(a.szOutput, printer.outputFileName().toStdWString());
        a.Flags |= PD_PRINTTOFILE;
    } else {
        CopyText(a.szDevice, printer.printerName().toStdWString());
        // A file name from an earlier PDF choice must not stay with a real printer.
        a.szOutput[0] = 0;
        a.Flags &= ~PD_PRINTTOFILE;
    }
    a.dmPaperSize = PaperOf(printer.pageLayout().pageSize());
    a.dmOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    a.nCopies = static_cast<DWORD>(std::max(printer.copyCount(), 1));
    a.Flags = printer.collateCopies() ? (a.Flags | PD_COLLATE) : (a.Flags & ~PD_COLLATE);
}

// Shared by both Qt dialogs. The loop ends on finished or when the dialog is no longer visible,
// and only an accepted dialog counts as true.
bool RunQtDialog(QDialog &dialog, HWND owner)
{
    bool done = false;
    QObject::connect(&dialog, &QDialog::finished, [&done](int) {
        done = true;
        // Wakes a loop that waits for a message, so it notices done without further input.
        PostMessageW(nullptr, WM_NULL, 0, 0);
    });
    dialog.setModal(true);
    dialog.show();
    RunModalLoopUntil(owner, MSGF_DIALOGBOX, [&] { return done || !dialog.isVisible(); });
    return dialog.result() == QDialog::Accepted;
}

bool ShowPrint(HWND owner, VNPRINTANSWER &a, DWORD flags, DWORD minPage, DWORD maxPage)
{
    // The printer is declared before the dialog that points to it, so it is destroyed after it.
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, a);
    QPrintDialog dialog(&printer, OwnerWidget(owner));
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize
                                                       | QAbstractPrintDialog::PrintCollateCopies;
    // The caller's flags switch features off while Qt's switch them on, hence the negated tests.
    if (!(flags & PD_NOPAGENUMS))
        options |= QAbstractPrintDialog::PrintPageRange;
    if (!(flags & PD_NOSELECTION))
        options |= QAbstractPrintDialog::PrintSelection;
    // The current page is left out only when PD_NOCURRENTPAGE is set without PD_CURRENTPAGE.
    if (flags & PD_CURRENTPAGE || !(flags & PD_NOCURRENTPAGE))
        options |= QAbstractPrintDialog::PrintCurrentPage;
    if (!(flags & (PD_DISABLEPRINTTOFILE | PD_HIDEPRINTTOFILE)))
        options |= QAbstractPrintDialog::PrintToFile;
    dialog.setOptions(options);
    // Limits are passed on only if they form a range with a last page above 0; 1 to 10 is set, 0
    // to 0 is not.
    if (minPage <= maxPage && maxPage > 0)
        dialog.setMinMax(static_cast<int>(minPage), static_cast<int>(maxPage));
    if (a.Flags & PD_PAGENUMS) {
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        dialog.setFromTo(static_cast<int>(a.nFromPage), static_cast<int>(a.nToPage));
    } else if (a.Flags & PD_SELECTION) {
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    }
    if (!RunQtDialog(dialog, owner))
        return false;
    ReadPrinter(printer, a);
    // The range flags are cleared and then at most one is set, so printing all pages is the state
    // with none of them.
    a.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_CURRENTPAGE);
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::PageRange:
        a.Flags |= PD_PAGENUMS;
        a.nFromPage = static_cast<DWORD>(dialog.fromPage());
        a.nToPage = static_cast<DWORD>(dialog.toPage());
        break;
    case QAbstractPrintDialog::Selection: a.Flags |= PD_SELECTION; break;
    case QAbstractPrintDialog::CurrentPage: a.Flags |= PD_CURRENTPAGE; break;
    default: break;
    }
    return true;
}

// Margins travel in hundredths of a millimetre or thousandths of an inch.
double UnitsPerMm(DWORD flags) { return (flags & PSD_INTHOUSANDTHSOFINCHES) ? 1000.0 / 25.4 : 100.0; }

bool ShowPageSetup(HWND owner, VNPRINTANSWER &a, DWORD flags)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, a);
    const double perMm = UnitsPerMm(flags);
    // Qt gets millimetres: 2540 hundredths / 100 and 1000 thousandths / 39.37 are both 25.4. The
    // result is scaled back by the same factor and rounded.
    printer.setPageMargins(QMarginsF(a.rtMargin.left / perMm, a.rtMargin.top / perMm, a.rtMargin.right / perMm,
                                     a.rtMargin.bottom / perMm),
                           QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer, OwnerWidget(owner));
    if (!RunQtDialog(dialog, owner))
        return false;
    ReadPrinter(printer, a);
    const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
    a.rtMargin = { static_cast<LONG>(std::lround(m.left() * perMm)), static_cast<LONG>(std::lround(m.top() * perMm)),
                   static_cast<LONG>(std::lround(m.right() * perMm)), static_cast<LONG>(std::lround(m.bottom() * perMm)) };
    return true;
}

// ---------------------------------------------------------------------------

enum class Asked { Ok, Cancel, NoDialog };

// Decides who edits the record. The show callback captures the same record by reference, so both
// ways leave their result in it, and NoDialog tells a missing display apart from a cancel.
Asked Ask(HWND owner, VNPRINTANSWER &a, bool setup, const std::function<bool()> &show)
{
    if (VN_PRINTDLG_ANSWER answer = g_printAnswer.load())
        return answer(&a, setup ? TRUE : FALSE) ? Asked::Ok : Asked::Cancel;
    if (EnsureGuiApplication() && VnHasDisplay())
        return show() ? Asked::Ok : Asked::Cancel;
    return Asked::NoDialog;
}

// The chosen device must exist (an answer may name anything).
bool CheckDevice(const VNPRINTANSWER &a)
{
    if (!a.szDevice[0] || !DeviceExists(a.szDevice)) {
        SetCommDlgError(PDERR_PRINTERNOTFOUND);
        return false;
    }
    return true;
}

// With neither flag it returns null without an error, so callers must look at the flags before
// they take null for a failure. PD_RETURNDC wins if both are set.
HDC MakeDc(DWORD flags, const std::wstring &device, const DEVMODEW &dm)
{
    if (!(flags & (PD_RETURNDC | PD_RETURNIC)))
        return nullptr;
    // The printer DCs are the drawing layer's, below this one.
    HDC hdc = (flags & PD_RETURNDC) ? CreateDCW(L"WINSPOOL", device.c_str(), nullptr, &dm)
                                    : CreateICW(L"WINSPOOL", device.c_str(), nullptr, &dm);
    if (!hdc)
        SetCommDlgError(PDERR_CREATEICFAILURE);
    return hdc;
}

void ClampRange(DWORD &from, DWORD &to, DWORD minPage, DWORD maxPage)
{
    // A minimum above the maximum means there are no limits to apply, and std::clamp needs ordered
    // bounds.
    if (minPage > maxPage)
        return;
    from = std::clamp(from, minPage, maxPage);
    to = std::clamp(to, minPage, maxPage);
    // Puts a reversed range in order: 12 to 3 within 1 to 10 is clamped to 10 and 3, then returned
    // as 3 to 10.
    if (to < from)
        std::swap(from, to);
}

} // namespace

BOOL PrintDlgW(LPPRINTDLGW pd)
{
    SetCommDlgError(0);
    if (!pd || pd->lStructSize < sizeof(PRINTDLGW)) {
        SetCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (pd->Flags & PD_RETURNDEFAULT) {
        // A request for defaults needs both handles empty, since the new blocks are the answer.
        if (pd->hDevMode || pd->hDevNames) {
            SetCommDlgError(PDERR_RETDEFFAILURE);
            return FALSE;
        }
        const std::wstring device = DefaultDevice();
        const DEVMODEW dm = DefaultDevMode(device);
        if (!WriteSettings(pd->hDevNames, pd->hDevMode, device, L"", dm))
            return FALSE;
        pd->hDC = MakeDc(pd->Flags, device, dm);
        // Succeeds if no device context was wanted or one was made.
        return !(pd->Flags & (PD_RETURNDC | PD_RETURNIC)) || pd->hDC ? TRUE : FALSE;
    }
    const Settings settings = ReadSettings(pd->hDevNames, pd->hDevMode);
    VNPRINTANSWER a = StartAnswer(settings);
    const bool setup = (pd->Flags & PD_PRINTSETUP) != 0;
    a.Flags |= pd->Flags & (PD_PAGENUMS | PD_SELECTION | PD_CURRENTPAGE | PD_PRINTTOFILE);
    a.nFromPage = pd->nFromPage;
    a.nToPage = pd->nToPage;
    // The caller's own count overrides the one in its DEVMODEW, unless the flag says the DEVMODEW
    // is in charge of copies.
    if (!(pd->Flags & PD_USEDEVMODECOPIESANDCOLLATE) && pd->nCopies > 0)
        a.nCopies = pd->nCopies;
    const Asked asked = Ask(pd->hwndOwner, a, setup, [&] {
        // The 0 selects hundredths of a millimetre. This function returns no margins, so the unit
        // does not reach the caller.
        return setup ? ShowPageSetup(pd->hwndOwner, a, 0) : ShowPrint(pd->hwndOwner, a, pd->Flags, pd->nMinPage, pd->nMaxPage);
    });
    if (asked != Asked::Ok || !CheckDevice(a))
        return FALSE;
    // The range is worked out in DWORDs and cut to the structure's 16-bit fields only when stored.
    DWORD from = a.nFromPage, to = a.nToPage;
    ClampRange(from, to, pd->nMinPage, pd->nMaxPage);
    DEVMODEW dm = DevModeOf(settings, a);
    // A setup dialog changes only the device settings; flags, pages and copies of the caller stay
    // as they were.
    if (!setup) {
        pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_CURRENTPAGE | PD_PRINTTOFILE | PD_COLLATE);
        pd->Flags |= a.Flags & (PD_PAGENUMS | PD_SELECTION | PD_CURRENTPAGE | PD_PRINTTOFILE | PD_COLLATE);
        pd->nFromPage = static_cast<WORD>(std::min<DWORD>(from, 0xFFFF));
        pd->nToPage = static_cast<WORD>(std::min<DWORD>(to, 0xFFFF));
        // Without PD_USEDEVMODECOPIESANDCOLLATE the caller makes the copies itself.
        if (!(pd->Flags & PD_USEDEVMODECOPIESANDCOLLATE)) {
            pd->nCopies = static_cast<WORD>(std::clamp<DWORD>(a.nCopies, 1, 0xFFFF));
            // The count may stand in one place only, or copies would multiply. Three copies give
            // nCopies 3 and dmCopies 1 here; in the other case nCopies is 1 and dmCopies is 3.
            dm.dmCopies = 1;
            dm.dmCollate = DMCOLLATE_FALSE;
        } else {
            pd->nCopies = 1;
        }
    }
    // Comes before the device context is made, so the caller holds the new settings even when
    // MakeDc fails.
    if (!WriteSettings(pd->hDevNames, pd->hDevMode, a.szDevice, a.szOutput, dm))
        return FALSE;
    pd->hDC = MakeDc(pd->Flags, a.szDevice, dm);
    return !(pd->Flags & (PD_RETURNDC | PD_RETURNIC)) || pd->hDC ? TRUE : FALSE;
}

// Follows the same path as PrintDlgW but reports through an HRESULT, keeps page ranges in the
// caller's array, and returns S_OK for a cancel with the outcome in dwResultAction.
HRESULT PrintDlgExW(LPPRINTDLGEXW pd)
{
    SetCommDlgError(0);
    if (!pd || pd->lStructSize < sizeof(PRINTDLGEXW))
        return E_INVALIDARG;
    if (pd->Flags & PD_RETURNDEFAULT) {
        if (pd->hDevMode || pd->hDevNames)
            return E_INVALIDARG;
        const std::wstring device = DefaultDevice();
        const DEVMODEW dm = DefaultDevMode(device);
        if (!WriteSettings(pd->hDevNames, pd->hDevMode, device, L"", dm))
            return E_OUTOFMEMORY;
        pd->hDC = MakeDc(pd->Flags, device, dm);
        return S_OK;
    }
    // A page range can only be returned in the caller's array, so asking for one requires an array
    // with room.
    if ((pd->Flags & PD_PAGENUMS) && (!pd->lpPageRanges || pd->nMaxPageRanges == 0))
        return E_INVALIDARG;
    const Settings settings = ReadSettings(pd->hDevNames, pd->hDevMode);
    VNPRINTANSWER a = StartAnswer(settings);
    a.Flags |= pd->Flags & (PD_PAGENUMS | PD_SELECTION | PD_CURRENTPAGE | PD_PRINTTOFILE);
    // The dialog handles a single range, so only the first of the caller's ranges is shown.
    if (pd->nPageRanges > 0 && pd->lpPageRanges) {
        a.nFromPage = pd->lpPageRanges[0].nFromPage;
        a.nToPage = pd->lpPageRanges[0].nToPage;
    }
    if (!(pd->Flags & PD_USEDEVMODECOPIESANDCOLLATE) && pd->nCopies > 0)
        a.nCopies = pd->nCopies;
    const Asked asked = Ask(pd->hwndOwner, a, false, [&] {
        return ShowPrint(pd->hwndOwner, a, pd->Flags, pd->nMinPage, pd->nMaxPage);
    });
    if (asked == Asked::NoDialog) {
        pd->dwResultAction = PD_RESULT_CANCEL;
        return S_OK;
    }
    if (asked == Asked::Cancel) {
        pd->dwResultAction = PD_RESULT_CANCEL;
        return S_OK;
    }
    if (!CheckDevice(a))
        return E_FAIL;
    DEVMODEW dm = DevModeOf(settings, a);
    pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_CURRENTPAGE | PD_PRINTTOFILE | PD_COLLATE);
    pd->Flags |= a.Flags & (PD_PAGENUMS | PD_SELECTION | PD_CURRENTPAGE | PD_PRINTTOFILE | PD_COLLATE);
    // Written only if pages were chosen and the array has room. The one range replaces the list,
    // so nPageRanges becomes 1.
    if ((pd->Flags & PD_PAGENUMS) && pd->lpPageRanges && pd->nMaxPageRanges > 0) {
        DWORD from = a.nFromPage, to = a.nToPage;
        ClampRange(from, to, pd->nMinPage, pd->nMaxPage);
        pd->lpPageRanges[0] = { from, to };
        pd->nPageRanges = 1;
    }
    if (!(pd->Flags & PD_USEDEVMODECOPIESANDCOLLATE)) {
        // nCopies is a DWORD in this structure, so unlike in PrintDlgW no upper limit is needed.
        pd->nCopies = std::max<DWORD>(a.nCopies, 1);
        dm.dmCopies = 1;
        dm.dmCollate = DMCOLLATE_FALSE;
    } else {
        pd->nCopies = 1;
    }
    if (!WriteSettings(pd->hDevNames, pd->hDevMode, a.szDevice, a.szOutput, dm))
        return E_OUTOFMEMORY;
    pd->hDC = MakeDc(pd->Flags, a.szDevice, dm);
    pd->dwResultAction = PD_RESULT_PRINT;
    return S_OK;
}

BOOL PageSetupDlgW(LPPAGESETUPDLGW psd)
{
    SetCommDlgError(0);
    if (!psd || psd->lStructSize < sizeof(PAGESETUPDLGW)) {
        SetCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if ((psd->Flags & PSD_RETURNDEFAULT) && (psd->hDevMode || psd->hDevNames)) {
        SetCommDlgError(PDERR_RETDEFFAILURE);
        return FALSE;
    }
    // With PSD_RETURNDEFAULT both handles are null here, so this yields empty settings and
    // StartAnswer fills in the default device.
    const Settings settings = ReadSettings(psd->hDevNames, psd->hDevMode);
    VNPRINTANSWER a = StartAnswer(settings);
    const double perMm = UnitsPerMm(psd->Flags);
    // The default margin is one inch in the caller's unit: 2540 hundredths of a millimetre or 1000
    // thousandths of an inch.
    const LONG inch = static_cast<LONG>(std::lround(25.4 * perMm));
    a.rtMargin = (psd->Flags & PSD_MARGINS) ? psd->rtMargin : RECT { inch, inch, inch, inch };
    if (!(psd->Flags & PSD_RETURNDEFAULT)) {
        const Asked asked = Ask(psd->hwndOwner, a, true, [&] { return ShowPageSetup(psd->hwndOwner, a, psd->Flags); });
        if (asked != Asked::Ok || !CheckDevice(a))
            return FALSE;
    }
    // Applied after the dialog, so a smaller choice is raised: 300 with a minimum of 500 becomes
    // 500.
    if (psd->Flags & PSD_MINMARGINS) {
        a.rtMargin.left = std::max(a.rtMargin.left, psd->rtMinMargin.left);
        a.rtMargin.top = std::max(a.rtMargin.top, psd->rtMinMargin.top);
        a.rtMargin.right = std::max(a.rtMargin.right, psd->rtMinMargin.right);
        a.rtMargin.bottom = std::max(a.rtMargin.bottom, psd->rtMinMargin.bottom);
    }
    const DEVMODEW dm = DevModeOf(settings, a);
    QSizeF paper = PageSizeOf(dm.dmPaperSize).size(QPageSize::Millimeter);
    // An explicit size replaces the named paper. It is in tenths of a millimetre, so 2100 is 210
    // mm.
    if ((dm.dmFields & DM_PAPERWIDTH) && (dm.dmFields & DM_PAPERLENGTH) && dm.dmPaperWidth > 0 && dm.dmPaperLength > 0)
        paper = QSizeF(dm.dmPaperWidth / 10.0, dm.dmPaperLength / 10.0);
    // Sizes are held upright, so landscape swaps them: A4 is then reported as 29700 by 21000
    // hundredths of a millimetre.
    if (dm.dmOrientation == DMORIENT_LANDSCAPE)
        paper.transpose();
    psd->ptPaperSize = { static_cast<LONG>(std::lround(paper.width() * perMm)),
                         static_cast<LONG>(std::lround(paper.height() * perMm)) };
    psd->rtMargin = a.rtMargin;
    // With no unit flag the values were computed in hundredths of a millimetre, and the flag tells
    // the caller so.
    if (!(psd->Flags & (PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS)))
        psd->Flags |= PSD_INHUNDREDTHSOFMILLIMETERS;
    return WriteSettings(psd->hDevNames, psd->hDevMode, a.szDevice, a.szOutput, dm) ? TRUE : FALSE;
}

// Returns the function that was installed before, so a caller can put it back afterwards; null
// brings back Qt's dialogs.
VN_PRINTDLG_ANSWER VnSetPrintDlgAnswer(VN_PRINTDLG_ANSWER pfnAnswer) { return g_printAnswer.exchange(pfnAnswer); }
