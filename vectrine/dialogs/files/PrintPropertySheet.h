// The print property sheet: the printer, the range of pages, where the job
// goes and how sheets are ordered on its general page; the layout and
// separations pages of the library's sheet over a copy of the document's
// print settings, with a live preview of the first sheet and a warning, once
// a sheet, when the page does not fit the paper. Printing reads its answers
// once the user confirmed it.
#pragma once

#include <QuarnUiGdi/PrintBasePropertySheet.h>

#include <afxdlgs.h>

#include <functional>
#include <vector>

class CVectrineDoc;
class CVnDocPrintInfo;

class CPrintPropertySheet : public QuarnUiGdi::CPrintBasePropertySheet
{
    DECLARE_DYNAMIC(CPrintPropertySheet)
public:
    // Range types.
    enum Range : int { RangeAll = 0, RangeCurrentPage = 1, RangePages = 2, RangeSelection = 3 };
    // Destinations (the print-to value).
    enum PrintTo : int { ToPrinter = 0, ToFile = 1, ToFilePerSheet = 2, ToFilePerSeparation = 3 };
    // Which sheets print.
    enum Sheets : int { SheetsAll = 0, SheetsOdd = 1, SheetsEven = 2 };

    // Result of the sheet's "Save Settings" button: keep the settings
    // without printing.
    static constexpr INT_PTR kSaveSettings = 12321;

    // A sheet of the printer alone, or one over a document's print settings
    // with the layout and separations pages and the preview.
    CPrintPropertySheet();
    explicit CPrintPropertySheet(CVectrineDoc& doc, CWnd* pParent = nullptr);
    ~CPrintPropertySheet() override;

    // Shows the sheet's one page (printer, range, destination, copies,
    // order): IDOK to print, kSaveSettings, or IDCANCEL.
    INT_PTR DoModal() override;
    // Tests answer the sheet without showing it: the function gets the sheet
    // as the caller filled it, may change it, and returns how it ends.
    using Answer = std::function<INT_PTR(CPrintPropertySheet&)>;
    static void SetTestAnswer(Answer answer);
    // Tests drive the shown sheet: the function runs once its window and
    // pages are made and returns the button that ends it (IDOK or IDCANCEL).
    static void SetShownAnswer(Answer answer);

    // What the caller tells the sheet before it runs: whether a selection
    // exists (so its range can be chosen), the current page (1-based) and
    // the document's page count.
    void SetSelectionExists(bool exists) { m_selectionExists = exists; }
    bool GetSelectionExists() const { return m_selectionExists; }
    void SetCurrentPage(int page) { m_currentPage = page > 0 ? page : 1; }
    int GetCurrentPage() const { return m_currentPage; }
    void SetPageCount(int count) { m_pageCount = count > 0 ? count : 0; }
    int GetPageCount() const { return m_pageCount; }
    // Reads a page list such as "1-3, 6": 1-based numbers in the order
    // given, each within 1 to the page count; false when the text names
    // none or holds anything else.
    static bool ParsePageList(const CString& text, int pageCount, std::vector<int>& pages);

    // The printer: a print queue by name, or the PDF device ("PDF"). Its
    // settings are the paper (tenths of a millimetre; 0 leaves the device's
    // own), the resolution and whether it is a PostScript printer, whose
    // files are written as PostScript.
    const CString& GetPrinterName() const { return m_printer; }
    void SetPrinterName(LPCTSTR name) { m_printer = name; }
    void SetPaper(int widthTenthsMm, int heightTenthsMm);
    int GetResolution() const { return m_resolution; }
    void SetResolution(int dpi) { m_resolution = dpi > 0 ? dpi : 600; }
    bool IsPostscriptPrinter() const { return m_postscript; }
    void SetPostscriptPrinter(bool on) { m_postscript = on; }
    // The printer DC of the current printer (the caller deletes it); null
    // when it cannot be made.
    HDC CreatePrinterDC() const;
    // The printer the program prints to now: the one a print sheet last
    // chose, else the system's default print queue. Null when there is none.
    static HDC CreateCurrentPrinterDC();
    // This sheet's printer becomes the current one.
    void MakeCurrentPrinter() const;
    // This sheet takes the current printer: the one a sheet last chose, else
    // the system's default queue; it keeps its own (the PDF device) when
    // there is neither.
    void TakeCurrentPrinter();
    static void ForgetCurrentPrinter();

    // The printer's port, for the progress text.
    CString GetPrinterPort() const;

    int GetRangeType() const { return m_range; }
    void SetRangeType(int range) { m_range = range; }
    // Page numbers (1-based) of range types 1 and 2, in printing order.
    const std::vector<int>& GetPageNumbers() const { return m_pages; }
    void SetPageNumbers(std::vector<int> pages) { m_pages = std::move(pages); }

    int GetPrintTo() const { return m_printTo; }
    void SetPrintTo(int destination) { m_printTo = destination; }

    // Copies of the whole job: the printer makes them itself when it can
    // collate, so the job then runs once.
    int GetCopies() const { return m_copies; }
    void SetCopies(int copies) { m_copies = copies > 0 ? copies : 1; }
    int GetPrinterCopies(int sheetCount) const;

    int GetSheets() const { return m_sheets; }
    void SetSheets(int sheets) { m_sheets = sheets; }
    bool IsReverse() const { return m_reverse; }
    void SetReverse(bool on) { m_reverse = on; }
    bool IsSeparations() const { return GetDocPrintInfo().GetSeparations(); }
    void SetSeparations(bool on) { GetDocPrintInfo().SetSeparations(on); }
    bool IsSuppress() const { return m_suppress; }
    void SetSuppress(bool on) { m_suppress = on; }

    // Stores the copies and the separations choice in the document's print
    // settings for this job; a sheet over a document stores its layout and
    // separations pages' settings as well.
    void StoreInPrintInfo(CVnDocPrintInfo& info) const;

    // The paper the preview shows: the current printer's.
    void UpdatePrinterPaper();
    bool WasFitWarningShown() const { return m_warned; }

    QCUnit::UnitId GetUnit() const override;
    std::unique_ptr<QuarnUiGdi::CColourCounter> CreateColourCounter() override;
    void OnPrintSettingsChanged() override;
    void OnInitSheet() override;
    void OnHelp() override;
    BOOL OnInitDialog() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CVectrineDoc* m_pDoc { nullptr };
    QuarnUiGdi::CPrintPreviewWnd m_preview;
    bool m_warned { false };
    CString m_printer { L"PDF" };
    int m_paperWidth { 0 };
    int m_paperHeight { 0 };
    int m_resolution { 600 };
    bool m_postscript { false };
    int m_range { RangeAll };
    std::vector<int> m_pages;
    int m_printTo { ToPrinter };
    int m_copies { 1 };
    int m_sheets { SheetsAll };
    bool m_reverse { false };
    bool m_suppress { false };
    bool m_selectionExists { false };
    int m_currentPage { 1 };
    int m_pageCount { 0 };
};
