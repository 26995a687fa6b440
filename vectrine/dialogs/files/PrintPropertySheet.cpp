/*
 * Runs the print dialog and holds its answers. A caller fills the sheet and calls DoModal; the
 * general page copies the sheet's fields into its controls on opening and writes them back on OK,
 * after which the caller reads the getters or calls StoreInPrintInfo. Over a document the sheet
 * also has a preview window, which OnInitSheet makes and OnPrintSettingsChanged refreshes. The
 * printer chosen last lives in a process-wide static that MakeCurrentPrinter sets and
 * TakeCurrentPrinter reads. Two more statics hold test functions that replace the dialog or drive
 * it once shown.
 */
#include "dialogs/files/PrintPropertySheet.h"

#include "Vectrine/PrintRes.h"
#include "dialogs/files/VnColourCounter.h"
#include "model/base/ResourceString.h"
#include "model/document/DrawingScale.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/document/VnDocPrintInfo.h"
#include "view/PrintRenderer.h"

#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnUiGdi/ColourCounter.h>
#include <QuarnUiGdi/Imposition.h>
#include <QuarnUiGdi/PrinterPaper.h>

#include <afxwin.h>

#include <vngdi_print.h>

#include <algorithm>
#include <memory>
#include <string>

using QuarnUiGdi::CPrintBasePropertySheet;
IMPLEMENT_DYNAMIC(CPrintPropertySheet, CPrintBasePropertySheet)

namespace {

// The sheet's help topic.
constexpr UINT kPrintHelpContext = 98;

// The printer chosen last, kept for the process.
std::unique_ptr<CPrintPropertySheet>& CurrentPrinter()
{
    // Null until MakeCurrentPrinter first runs and again after ForgetCurrentPrinter, so readers
    // test it and fall back to the system's default queue.
    static std::unique_ptr<CPrintPropertySheet> current;
    return current;
}

// The system's default print queue; empty when there is none.
CString DefaultPrinterName()
{
    wchar_t name[256] {};
    DWORD length = 256;
    // The call fails both when no default is set and when the name with its terminator exceeds 256
    // characters; either way callers see an empty name and treat it as no queue.
    if (!::GetDefaultPrinterW(name, &length))
        return CString();
    return CString(name);
}

} // namespace

// Leaves m_pDoc null, which the other methods take as the mark of a printer-only sheet: no
// preview, no layout settings and no colour counter.
CPrintPropertySheet::CPrintPropertySheet() : CPrintBasePropertySheet(QuarnUiGdi::CDocPrintInfo()) {}

// The document is kept by plain pointer and used by the preview while it draws, so it must outlive
// the sheet.
CPrintPropertySheet::CPrintPropertySheet(CVectrineDoc& doc, CWnd* pParent)
    : CPrintBasePropertySheet(doc.GetPrintInfo(), pParent), m_pDoc(&doc)
{
}

CPrintPropertySheet::~CPrintPropertySheet() = default;

void CPrintPropertySheet::SetPaper(int widthTenthsMm, int heightTenthsMm)
{
    // Zero or a negative size becomes 0, and CreatePrinterDC leaves the paper to the device unless
    // both sides are above 0.
    m_paperWidth = widthTenthsMm > 0 ? widthTenthsMm : 0;
    m_paperHeight = heightTenthsMm > 0 ? heightTenthsMm : 0;
    // Before the sheet is initialised the sizes are only stored; OnInitSheet reads the paper later
    // through UpdatePrinterPaper.
    if (IsInitialised()) {
        UpdatePrinterPaper();
        PrintSettingsChanged();
    }
}

void CPrintPropertySheet::UpdatePrinterPaper()
{
    HDC hdc = CreatePrinterDC();
    // With no DC a default CPrinterPaper is set, so the paper of an earlier printer doesn't
    // linger. The DC is needed only while the paper is read and is deleted here.
    SetCurrentPrinter(hdc != nullptr ? QuarnUiGdi::CPrinterPaper::FromDC(hdc) : QuarnUiGdi::CPrinterPaper());
    if (hdc != nullptr)
        ::DeleteDC(hdc);
}

QCUnit::UnitId CPrintPropertySheet::GetUnit() const
{
    if (m_pDoc == nullptr)
        return CPrintBasePropertySheet::GetUnit();
    return QCUnit::UnitId(m_pDoc->GetDrawingScale().GetPageUnit());
}

std::unique_ptr<QuarnUiGdi::CColourCounter> CPrintPropertySheet::CreateColourCounter()
{
    if (m_pDoc == nullptr)
        return nullptr;
    auto counter = std::make_unique<CVnColourCounter>(*m_pDoc);
    // The preview's own imposition is reused when there is one. Otherwise a temporary one is built
    // from the same settings and printer; it lives only to the end of the block, so the counting
    // is done inside it.
    if (const QuarnUiGdi::CImposition* pImposition = m_preview.GetImposition()) {
        counter->Count(*pImposition, false);
    } else {
        QuarnUiGdi::CImposition imposition(m_pDoc->GetDocModel(), GetDocPrintInfo(), &GetCurrentPrinter());
        imposition.Impose(1);
        counter->Count(imposition, false);
    }
    return counter;
}

void CPrintPropertySheet::OnInitSheet()
{
    if (m_pDoc == nullptr)
        return;
    m_preview.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, IdPreview);
    m_preview.Init(m_pDoc->GetDocModel(), this);
    CVectrineDoc* pDoc = m_pDoc;
    // The drawer captures the document pointer rather than the sheet. The placements are a named
    // local because they must last until Render returns.
    m_preview.SetPageDrawer([pDoc](QuarnGDI::CRenderContextStack& stack, const QuarnUiGdi::CImposition& imposition,
                                   int sheet) {
        const std::vector<CPrintRenderer::Placement> placements = CPrintRenderer::PlacementsOf(imposition, sheet, *pDoc);
        CPrintRenderer renderer(placements, *pDoc);
        renderer.Render(&stack);
    });
    SetPreviewWnd(&m_preview);
    // Done after the preview has been made and attached.
    UpdatePrinterPaper();
}

void CPrintPropertySheet::OnHelp()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WinHelp(kPrintHelpContext);
}

void CPrintPropertySheet::OnPrintSettingsChanged()
{
    // The handler's own calls (a message box, the preview) may come back here.
    static bool busy = false;
    // Settings can change before the sheet or its preview window exists, and a sheet without a
    // document never makes one; there is nothing to refresh then.
    if (busy || !IsInitialised() || m_preview.GetSafeHwnd() == nullptr)
        return;
    busy = true;
    m_preview.SetDocPrintInfo(GetDocPrintInfo(), GetCurrentPrinter());
    m_preview.UpdatePreview();
    // PageFits is asked after UpdatePreview, so it judges the new settings. The flag is set before
    // the box opens and cleared only by DoModal, which limits the warning to one per showing.
    if (!m_warned && !m_preview.PageFits()) {
        m_warned = true;
        AfxMessageBox(CResourceString(IDS_PRINT_PAGE_DOES_NOT_FIT).Get(), MB_OK | MB_ICONEXCLAMATION);
    }
    busy = false;
}

HDC CPrintPropertySheet::CreatePrinterDC() const
{
    DEVMODEW mode {};
    mode.dmSize = sizeof mode;
    mode.dmSpecVersion = DM_SPECVERSION;
    // The driver heeds only the members named in dmFields, so the paper flags are added below
    // together with their values.
    mode.dmFields = DM_PRINTQUALITY | DM_ORIENTATION;
    mode.dmPrintQuality = static_cast<short>(m_resolution);
    mode.dmOrientation = DMORIENT_PORTRAIT;
    // Sizes are in tenths of a millimetre, as DEVMODE expects: A4 is 2100 by 2970. If either side
    // is 0, neither is sent and the device keeps its own paper.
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
    const QuarnUiGdi::CDocPrintInfo& mine = GetDocPrintInfo();
    // Separations and copies are set on the general page, so they are stored for a printer-only
    // sheet too. The settings after the return come from the layout and separations pages, which
    // are added only over a document.
    info.SetSeparations(mine.GetSeparations());
    info.SetCopies(m_copies);
    if (m_pDoc == nullptr)
        return;
    info.SetBestFit(mine.GetBestFit());
    info.SetScale(mine.GetScale());
    info.SetPrintMarks(mine.GetPrintMarks());
    info.SetTrapping(mine.GetTrapping());
    info.SetTextThreshold(mine.GetTextThreshold());
    info.SetTextTrap(mine.GetTextTrap());
    info.SetGraphicTrapMax(mine.GetGraphicTrapMax());
    info.SetGraphicTrapPercent(mine.GetGraphicTrapPercent());
    info.SetOpiImages(mine.GetOpiImages());
}

void CPrintPropertySheet::MakeCurrentPrinter() const
{
    // A fresh printer-only sheet carries the five printer fields alone: the range, copies and
    // destination of this job don't reach the next one, and no document pointer is kept beyond the
    // document's life.
    auto current = std::make_unique<CPrintPropertySheet>();
    current->m_printer = m_printer;
    current->m_paperWidth = m_paperWidth;
    current->m_paperHeight = m_paperHeight;
    current->m_resolution = m_resolution;
    current->m_postscript = m_postscript;
    CurrentPrinter() = std::move(current);
}

void CPrintPropertySheet::TakeCurrentPrinter()
{
    if (const auto& current = CurrentPrinter()) {
        m_printer = current->m_printer;
        m_paperWidth = current->m_paperWidth;
        m_paperHeight = current->m_paperHeight;
        m_resolution = current->m_resolution;
        m_postscript = current->m_postscript;
        return;
    }
    // The fallback replaces the name only; paper, resolution and the PostScript flag stay as this
    // sheet had them.
    const CString name = DefaultPrinterName();
    if (!name.IsEmpty())
        m_printer = name;
}

void CPrintPropertySheet::ForgetCurrentPrinter()
{
    CurrentPrinter().reset();
}

HDC CPrintPropertySheet::CreateCurrentPrinterDC()
{
    if (CurrentPrinter())
        return CurrentPrinter()->CreatePrinterDC();
    const CString name = DefaultPrinterName();
    if (name.IsEmpty())
        return nullptr;
    // No DEVMODE is passed, so the default queue prints with its own settings, unlike a remembered
    // printer, whose paper and resolution are applied by CreatePrinterDC.
    return ::CreateDCW(L"WINSPOOL", name, nullptr, nullptr);
}

namespace {

// Holds the function that DoModal calls in place of showing the sheet; empty means the sheet is
// shown as usual.
CPrintPropertySheet::Answer& PrintSheetTestAnswer()
{
    static CPrintPropertySheet::Answer answer;
    return answer;
}

// Holds the function that runs against the real window: OnInitDialog posts a message when it is
// set, and WindowProc calls it.
CPrintPropertySheet::Answer& PrintSheetShownAnswer()
{
    static CPrintPropertySheet::Answer answer;
    return answer;
}

// Posted to the shown sheet for a test's answer.
constexpr UINT kRunShownAnswer = WM_APP + 0x156;

// The printers the page offers: the system's default print queue when there
// is one, then the two file devices (PDF, and PostScript written from the
// PDF).
constexpr LPCWSTR kPdfDevice = L"PDF";
// A list entry only, never stored as a printer name: OnOK saves it as the PDF device with the
// PostScript flag on, and OnInitDialog turns that pair back into this entry.
constexpr LPCWSTR kPostscriptEntry = L"PostScript file";

// The sheet's one page: it reads the sheet when it opens and writes the
// user's choice back on OK.
class CPrintGeneralPage : public CPropertyPage
{
public:
    explicit CPrintGeneralPage(CPrintPropertySheet& sheet) : CPropertyPage(IDD_PRINT_GENERAL), m_sheet(sheet)
    {
        // Enables the sheet's Help button while this page is active; DoModal sets the matching
        // flag on the sheet so that the button is there.
        m_psp.dwFlags |= PSP_HASHELP;
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == ID_HELP) {
            m_sheet.OnHelp();
            return TRUE;
        }
        return CPropertyPage::OnCommand(wParam, lParam);
    }

    BOOL OnInitDialog() override
    {
        CPropertyPage::OnInitDialog();
        // The lists are reached by their messages: the dialog's controls have
        // no combo box objects of their own.
        const CString name = DefaultPrinterName();
        if (!name.IsEmpty() && name != kPdfDevice)
            AddItem(IDC_PRINT_PRINTER, name);
        AddItem(IDC_PRINT_PRINTER, kPdfDevice);
        AddItem(IDC_PRINT_PRINTER, kPostscriptEntry);
        const CString shown = m_sheet.IsPostscriptPrinter() ? CString(kPostscriptEntry) : m_sheet.GetPrinterName();
        // When the sheet's printer isn't in the list, the first entry is taken: the default queue,
        // or PDF when there is none.
        if (SendDlgItemMessage(IDC_PRINT_PRINTER, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(shown.GetString())) == CB_ERR)
            SendDlgItemMessage(IDC_PRINT_PRINTER, CB_SETCURSEL, 0);

        // The texts stand in the order of the PrintTo values, because the list index is used
        // directly as the value here and in OnOK: index 2 is ToFilePerSheet. The sheets list below
        // follows the Sheets enum in the same way.
        for (LPCWSTR text : { L"Printer", L"File", L"One file per sheet", L"One file per separation" })
            AddItem(IDC_PRINT_DESTINATION, text);
        SendDlgItemMessage(IDC_PRINT_DESTINATION, CB_SETCURSEL, static_cast<WPARAM>(m_sheet.GetPrintTo()));
        for (LPCWSTR text : { L"All sheets", L"Odd sheets", L"Even sheets" })
            AddItem(IDC_PRINT_SHEETS, text);
        SendDlgItemMessage(IDC_PRINT_SHEETS, CB_SETCURSEL, static_cast<WPARAM>(m_sheet.GetSheets()));

        int range = m_sheet.GetRangeType();
        // The selection button is disabled when nothing is selected, so a range left on it falls
        // back to all pages.
        if (range == CPrintPropertySheet::RangeSelection && !m_sheet.GetSelectionExists())
            range = CPrintPropertySheet::RangeAll;
        // The range value is added to the first button's id, so the four radio buttons need
        // consecutive ids in the order of the Range enum. OnOK subtracts the same id to get the
        // value back.
        CheckRadioButton(IDC_PRINT_RANGE_ALL, IDC_PRINT_RANGE_SELECTION, IDC_PRINT_RANGE_ALL + range);
        GetDlgItem(IDC_PRINT_RANGE_SELECTION)->EnableWindow(m_sheet.GetSelectionExists());
        CString pages;
        pages.Format(L"%d", m_sheet.GetCurrentPage());
        SetDlgItemText(IDC_PRINT_PAGES, pages);
        SetDlgItemInt(IDC_PRINT_COPIES, static_cast<UINT>(m_sheet.GetCopies()), FALSE);
        CheckDlgButton(IDC_PRINT_REVERSE, m_sheet.IsReverse() ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_PRINT_SEPARATIONS, m_sheet.IsSeparations() ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }

    BOOL OnKillActive() override
    {
        // A page list that names no page keeps the sheet open.
        if (GetCheckedRadioButton(IDC_PRINT_RANGE_ALL, IDC_PRINT_RANGE_SELECTION) == IDC_PRINT_PAGES_RADIO) {
            CString text;
            GetDlgItemText(IDC_PRINT_PAGES, text);
            std::vector<int> pages;
            if (!CPrintPropertySheet::ParsePageList(text, m_sheet.GetPageCount(), pages)) {
                AfxMessageBox(L"Enter page numbers and ranges, such as 1-3, 6.", MB_OK | MB_ICONEXCLAMATION);
                GetDlgItem(IDC_PRINT_PAGES)->SetFocus();
                // FALSE keeps the page active and stops the sheet from closing, so OnOK runs only
                // with a list that parsed. The parsed numbers are dropped here and read again
                // there.
                return FALSE;
            }
        }
        return CPropertyPage::OnKillActive();
    }

    void OnOK() override
    {
        const CString printer = SelectedText(IDC_PRINT_PRINTER);
        const bool postscript = printer == kPostscriptEntry;
        // The name is set before the destination is checked, since the check below reads it back
        // from the sheet. "PostScript file" with destination Printer thus becomes PDF, flag on,
        // ToFile.
        m_sheet.SetPrinterName(postscript ? kPdfDevice : printer.GetString());
        m_sheet.SetPostscriptPrinter(postscript);
        int destination = Selected(IDC_PRINT_DESTINATION);
        if (destination < 0)
            destination = CPrintPropertySheet::ToPrinter;
        // The file devices have no paper: their output always goes to a file.
        if (m_sheet.GetPrinterName() == kPdfDevice && destination == CPrintPropertySheet::ToPrinter)
            destination = CPrintPropertySheet::ToFile;
        m_sheet.SetPrintTo(destination);
        const int sheets = Selected(IDC_PRINT_SHEETS);
        m_sheet.SetSheets(sheets < 0 ? CPrintPropertySheet::SheetsAll : sheets);
        const int range = GetCheckedRadioButton(IDC_PRINT_RANGE_ALL, IDC_PRINT_RANGE_SELECTION) - IDC_PRINT_RANGE_ALL;
        // With no button checked the id is 0, the difference is negative and all pages are taken.
        m_sheet.SetRangeType(range >= 0 ? range : CPrintPropertySheet::RangeAll);
        // Only these two ranges set page numbers; for all pages or the selection the sheet's list
        // stays as it was.
        if (range == CPrintPropertySheet::RangeCurrentPage) {
            m_sheet.SetPageNumbers({ m_sheet.GetCurrentPage() });
        } else if (range == CPrintPropertySheet::RangePages) {
            CString text;
            GetDlgItemText(IDC_PRINT_PAGES, text);
            std::vector<int> pages;
            CPrintPropertySheet::ParsePageList(text, m_sheet.GetPageCount(), pages);
            m_sheet.SetPageNumbers(std::move(pages));
        }
        BOOL read = FALSE;
        const UINT copies = GetDlgItemInt(IDC_PRINT_COPIES, &read, FALSE);
        // An unreadable number gives 1 copy, 1200 gives 999, and 0 is raised to 1 by SetCopies.
        m_sheet.SetCopies(read ? static_cast<int>(std::min<UINT>(copies, 999)) : 1);
        m_sheet.SetReverse(IsDlgButtonChecked(IDC_PRINT_REVERSE) == BST_CHECKED);
        m_sheet.SetSeparations(IsDlgButtonChecked(IDC_PRINT_SEPARATIONS) == BST_CHECKED);
        CPropertyPage::OnOK();
    }

private:
    void AddItem(int comboId, LPCWSTR text)
    {
        SendDlgItemMessage(comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }

    // The chosen entry of a list, -1 when none is.
    int Selected(int comboId) const
    {
        const LRESULT selected = SendDlgItemMessage(comboId, CB_GETCURSEL);
        return selected == CB_ERR ? -1 : static_cast<int>(selected);
    }

    CString SelectedText(int comboId) const
    {
        CString text;
        const int selected = Selected(comboId);
        const LRESULT length = selected >= 0 ? SendDlgItemMessage(comboId, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected)) : CB_ERR;
        if (length == CB_ERR || length < 0)
            return text;
        // The buffer has one character more than the reported length, for the terminator.
        // ReleaseBuffer must follow before the string is used, as it sets the length from the text
        // written.
        SendDlgItemMessage(comboId, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                           reinterpret_cast<LPARAM>(text.GetBuffer(static_cast<int>(length) + 1)));
        text.ReleaseBuffer();
        return text;
    }

    CPrintPropertySheet& m_sheet;
};

} // namespace

void CPrintPropertySheet::SetTestAnswer(Answer answer) { PrintSheetTestAnswer() = std::move(answer); }

void CPrintPropertySheet::SetShownAnswer(Answer answer) { PrintSheetShownAnswer() = std::move(answer); }

INT_PTR CPrintPropertySheet::DoModal()
{
    // A test's answer returns before any page or window is made, so OnInitSheet, OnKillActive and
    // the page's OnOK don't run; the function sets the fields itself.
    if (PrintSheetTestAnswer())
        return PrintSheetTestAnswer()(*this);
    CPrintGeneralPage page(*this);
    AddPage(&page);
    if (m_pDoc != nullptr)
        AddPrintPages();
    m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
    m_warned = false;
    const INT_PTR result = CPropertySheet::DoModal();
    // The pages come off and the preview is detached before this function ends: the general page
    // is a local, and the sheet would otherwise keep a pointer to it. Destroying the preview
    // window lets a second DoModal create it again.
    RemovePrintPages();
    RemovePage(&page);
    SetPreviewWnd(nullptr);
    if (m_preview.GetSafeHwnd() != nullptr)
        m_preview.DestroyWindow();
    return result;
}

BOOL CPrintPropertySheet::OnInitDialog()
{
    const BOOL result = CPrintBasePropertySheet::OnInitDialog();
    // Posted rather than called, so the function runs from the message loop after initialisation
    // has finished.
    if (PrintSheetShownAnswer())
        PostMessage(kRunShownAnswer);
    return result;
}

LRESULT CPrintPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunShownAnswer) {
        // Works on a copy, so the function may call SetShownAnswer itself while it runs. The
        // result presses a real button, which takes the page through its usual checks; a result
        // other than IDOK cancels.
        const Answer answer = PrintSheetShownAnswer();
        if (answer)
            PressButton(answer(*this) == IDOK ? PSBTN_OK : PSBTN_CANCEL);
        return 0;
    }
    return CPrintBasePropertySheet::WindowProc(message, wParam, lParam);
}

// Walks the text once with a single index shared by the two helpers. For "1-3, 6" and 10 pages it
// yields 1, 2, 3, 6. On false the list may hold the numbers read before the error, so callers must
// not use it then.
bool CPrintPropertySheet::ParsePageList(const CString& text, int pageCount, std::vector<int>& pages)
{
    pages.clear();
    const std::wstring s(text.GetString());
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == L' ' || s[i] == L'\t'))
            ++i;
    };
    // A number of at most six digits (no page count comes near it).
    auto number = [&](int& value) {
        skipBlanks();
        const size_t start = i;
        value = 0;
        while (i < s.size() && s[i] >= L'0' && s[i] <= L'9' && i - start < 6)
            value = value * 10 + (s[i++] - L'0');
        // A seventh digit is left unread and makes this false, so the value stays below 1000000
        // and can't overflow.
        return i > start && (i >= s.size() || s[i] < L'0' || s[i] > L'9');
    };
    while (true) {
        int first = 0;
        if (!number(first))
            return false;
        int last = first;
        skipBlanks();
        if (i < s.size() && s[i] == L'-') {
            ++i;
            if (!number(last))
                return false;
            skipBlanks();
        }
        // Checked before the loop below, so a range adds at most pageCount numbers. A page count
        // of 0 refuses every number.
        if (first < 1 || last < 1 || first > pageCount || last > pageCount)
            return false;
        // Counts down when the range is reversed: "5-3" gives 5, 4, 3. Repeated pages are kept, so
        // "2, 2" prints page 2 twice.
        for (int page = first; first <= last ? page <= last : page >= last; page += first <= last ? 1 : -1)
            pages.push_back(page);
        if (i >= s.size())
            break;
        if (s[i] != L',')
            return false;
        // After a comma another number must follow, so "1," fails on the next round.
        ++i;
    }
    return !pages.empty();
}
