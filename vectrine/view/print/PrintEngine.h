// The print job: the document's pages imposed on printer sheets, each sheet
// rendered with its page marks and, for separations, once per plate, and the
// output sent to the printer, to one file, to one file per sheet or to one
// file per separation, with a cancellable progress dialog. The print command
// target derives from it and answers the document to print.
#pragma once

#include <afxwin.h>

#include <QuarnUiGdi/SeparationDrawMode.h>

#include <vector>

class CPrintPropertySheet;
class CSelection;
class CVectrineDoc;
namespace QuarnGDI {
class CPrinterRC;
struct COpiPicture;
}
namespace QuarnUiGdi {
class CImposition;
}

class CPrintEngine
{
public:
    CPrintEngine();
    virtual ~CPrintEngine();

    virtual CVectrineDoc* GetPrintDocument() = 0;

    // Runs the job the sheet describes; always true (failures have shown
    // their message or ended the job quietly).
    BOOL Print(CPrintPropertySheet& sheet, CSelection* pSelection);

    // Imposes the pages of the sheet's range type.
    void ImposeRange(QuarnUiGdi::CImposition& imposition, CPrintPropertySheet& sheet, CSelection* pSelection);
    // Draws one sheet (page marks, then the placed pages) in the context's
    // current draw mode.
    void RenderSheet(QuarnGDI::CPrinterRC& context, QuarnUiGdi::CImposition& imposition, int sheet,
                     CSelection* pSelection);
    // PostScript output: the header file the job uses (false when the
    // configured name is not a plain file name: the default is used then);
    // OPI images of the print settings for the PostScript files the job
    // writes; trapping when the settings ask for trapping and separations,
    // its sizes in the printer's units.
    BOOL SetupPostscript(QuarnGDI::CPrinterRC& context, CPrintPropertySheet& sheet);
    const CString& GetPostscriptHeader() const { return m_postscriptHeader; }
    // The print-to-file dialog; false when cancelled.
    virtual BOOL AskPrintFile(CString& path, BOOL bPostscript);

    // Output names: the name part of the path replaced, and reduced to a
    // plain file name in the path's folder.
    static CString GetSheetFileName(const CString& path, const QuarnUiGdi::CImposition& imposition, int sheet);
    static CString GetSeparationFileName(const CString& path, const QuarnUiGdi::CSeparationDrawMode& mode);
    static CString CleanFileName(const CString& name);
    // An EPS file holds one page: the name of the file of page n (from 1).
    static CString GetEpsPageFileName(const CString& path, int page);

    // The progress texts shown so far in this job, for people and tests.
    const CStringArray& GetProgressLog() const { return m_progress; }

private:
    void ShowProgress(LPCTSTR text);
    // Turns the job's PDF into the PostScript target (one EPS file per page
    // when an EPS job has several) and puts the header in; removes the PDF.
    BOOL FinishPostscript(const CString& pdfPath, const CString& target, int pages);
    // Puts the header file's PostScript after the file's header comments.
    // Without a readable header the file stays as it is.
    BOOL InsertPostscriptHeader(const CString& target) const;
    // Puts the OPI comment blocks of the pictures sent as references at the
    // end of their pages (page from 1; 0 for every page of the file).
    // False when a page of the file cannot be found.
    BOOL InsertOpiPictures(const CString& target, int page) const;

    // What maps the printer's pixels onto PostScript points.
    struct PostscriptPage {
        int dpiX { 0 }, dpiY { 0 }, height { 0 }, offsetX { 0 }, offsetY { 0 };
    };
    PostscriptPage m_psPage;
    // The pictures sent as references, per page of the file being written.
    std::vector<std::vector<QuarnGDI::COpiPicture>> m_opiPages;
    CString m_postscriptHeader;
    CStringArray m_progress;
    // The plate the sheets draw now (the none mode for the composite).
    QuarnUiGdi::CSeparationDrawMode m_plate;
    class CPrintingDialog* m_pDialog { nullptr };
};
