// CPublishPdf: writes a document as a PDF file. BeginDocument sets the PDF
// document up from the publishing settings (compatibility or PDF/X,
// passwords and permissions, opening view, document information);
// PublishPages lays the pages out on sheets, renders each sheet with its
// page marks, trim and bleed boxes and, on request, the page hints as notes;
// Shutdown finishes the file. A PDF error ends the publication with its
// message (never the program): the file that was there stays as it was.
#pragma once

#include "importexport/pdf/PdfPrinter.h"

#include <QuarnUiGdi/PageMarksHelper.h>

#include <afxwin.h>

#include <memory>
#include <vnpdflib.h>

class CVectrineDoc;
class CVnDocPrintInfo;
namespace QuarnGDI {
class CPdfRC;
}
namespace QuarnUiGdi {
class CImposition;
class PublishPDFSettings;
}

class CPublishPdf
{
public:
    CPublishPdf(CVectrineDoc& doc, QuarnUiGdi::PublishPDFSettings& settings);
    ~CPublishPdf();
    CPublishPdf(const CPublishPdf&) = delete;
    CPublishPdf& operator=(const CPublishPdf&) = delete;

    // False when the file cannot be written there (or the settings hold a
    // password a PDF cannot, after its message: HasFailed).
    bool BeginDocument(const CString& path);
    // True when the user cancelled while sheets were being written.
    bool PublishPages();
    void Shutdown();

    // An error ended the publication (its message has been shown).
    bool HasFailed() const { return m_failed; }
    // The error texts of the last publication's drawing.
    const CStringArray& GetOutputErrors() const { return m_errors; }

private:
    static void OnPdfError(PDF* p, int type, const char* message);
    void SetUpDocument();
    void SetInfo(const char* key, const CString& value);
    bool RenderSheet(QuarnGDI::CPdfRC& rc, const QuarnUiGdi::CImposition& imposition, int sheet,
                     const CVnDocPrintInfo& info);

    CVectrineDoc& m_doc;
    QuarnUiGdi::PublishPDFSettings& m_settings;
    PDF* m_pdf { nullptr };
    CString m_path;
    bool m_failed { false };
    bool m_begun { false };
    CStringArray m_errors;
};
