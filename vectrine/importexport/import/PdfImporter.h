// PDF files opened as new drawings: the PDF library walks each page and the
// importer turns its paths into drawing objects on the page of the same
// number, clipped as the file clips them; the error handler counts what the
// library did not understand, for one report after the import.
#pragma once

#include <PdfImport/PdfDocument.h>

#include <Q2DLtGeneral.h>

#include <afxwin.h>

#include <memory>

class CBaseDo;
namespace QuarnGDI {
class BitmapResource;
}
class CPageSizes;
class CSpread;
class QCPaperSize;
class CVectrineDoc;
class QCProgress;

class PdfImportErrorHandler : public QuarnPdfImport::CErrorHandler
{
public:
    void Reset(const CString& fileName);
    void SetPage(int page);
    void OnError(int type) override;

    const CString& GetFileName() const { return m_fileName; }
    int GetCurrentPage() const { return m_currentPage; }
    int GetFirstErrorPage() const { return m_firstErrorPage; }
    int GetErrorCount() const { return m_errorCount; }
    int GetErrorPageCount() const { return m_errorPageCount; }
    bool IsNewerVersion() const { return m_newerVersion != 0; }

private:
    CString m_fileName;
    int m_currentPage { -1 };
    bool m_pageCounted { false };
    int m_firstErrorPage { -1 };
    int m_errorCount { 0 };
    int m_errorPageCount { 0 };
    int m_newerVersion { 0 };
};

class PdfImporter : public QuarnPdfImport::CVisitor
{
public:
    PdfImporter();
    ~PdfImporter() override;
    PdfImporter(const PdfImporter&) = delete;
    PdfImporter& operator=(const PdfImporter&) = delete;

    static bool IsPdfFile(LPCTSTR lpszPathName);

    bool OpenFile(LPCTSTR lpszPathName);
    int GetPageCount() const;
    // The first page drawn with its longer side size pixels long (the Open
    // dialog's preview asks for 2000), as a new resource the caller owns;
    // null when no file is open or the page cannot be drawn.
    QuarnGDI::BitmapResource* GetThumbnail(int size);
    // Imports every page into the document; false when the library gave up
    // part way (the pages so far stay).
    bool Import(CVectrineDoc* pDoc, QCProgress* pProgress);
    // Tells the user what was not understood, once; always true.
    bool ReportErrors();
    void ReportOpenFailure();
    // The text the two reports show (empty when there is nothing to report).
    CString GetErrorReport() const;
    CString GetOpenFailureText() const;

    const PdfImportErrorHandler& GetErrorHandler() const { return *m_pErrors; }

    void VisitPath(int page, const QuarnPdfImport::CGraphicsState& state, const QuarnPdfImport::CPath& path,
                   const QuarnPdfImport::CMatrix& transform, int paintMode, bool evenOdd) override;
    void VisitText(int page, const QuarnPdfImport::CGraphicsState& state, const QuarnPdfImport::CTextColumn& column,
                   const QuarnPdfImport::CMatrix& transform) override;
    void VisitImage(int page, const QuarnPdfImport::CGraphicsState& state, const QuarnPdfImport::CBitmap& bitmap,
                    const QuarnPdfImport::CRect& rect, const QuarnPdfImport::CMatrix& transform) override;
    // A linear or radial fill over the band or box the shading paints.
    void VisitGradient(int page, const QuarnPdfImport::CGraphicsState& state, const QuarnPdfImport::CGradient& gradient,
                       const QuarnPdfImport::CMatrix& transform) override;

protected:
    virtual void SetupPageSize();
    virtual int CreatePages();
    virtual void ImportPage(int index);
    virtual void AddLine(const POINT& from, const POINT& to, double width, const QuarnPdfImport::CGraphicsState& state);
    virtual void RectToLine(const CRect& rect, const QuarnPdfImport::CGraphicsState& state);
    virtual void AddRectangle(const CRect& rect, const QuarnPdfImport::CGraphicsState& state);
    virtual void ApplyStyle(CBaseDo* pObject, const QuarnPdfImport::CGraphicsState& state, int paintMode,
                            double lineScale);
    virtual bool IsLineLikeRect(const CRect& rect, const QuarnPdfImport::CGraphicsState& state) const;
    // The paper's size and code become the document's sheet.
    virtual void SetPageSize(const QCPaperSize& paper);
    // The page size of the list whose sides match width and height either
    // way round (within 5 units), turned as they are; false when none does.
    virtual bool MatchStandardPageSize(int width, int height, const CPageSizes& sizes);
    virtual void AddObject(CBaseDo* pObject, const QuarnPdfImport::CGraphicsState& state);
    // The object clipped as the state says, or null when nothing of it shows
    // (the object is then deleted).
    virtual CBaseDo* ApplyClipping(CBaseDo* pObject, const QuarnPdfImport::CGraphicsState& state);
    // The column as artistic text in the face (empty: the story's own),
    // styled and placed as the file shows it; false when it cannot be.
    virtual bool AddText(const CString& face, const QuarnPdfImport::CGraphicsState& state,
                         const QuarnPdfImport::CTextColumn& column, const QuarnPdfImport::CMatrix& transform);
    // The column's glyph outlines as one shape.
    virtual void AddOutlines(const QuarnPdfImport::CGraphicsState& state, const QuarnPdfImport::CTextColumn& column);

private:
    // From a record's user space to document units on the current page.
    QuarnPdfImport::CMatrix ToDocument(const QuarnPdfImport::CMatrix& transform) const;

    std::unique_ptr<QuarnPdfImport::CPdfDocument> m_pPdf;
    std::unique_ptr<PdfImportErrorHandler> m_pErrors;
    QuarnPdfImport::CMatrix m_pageTransform; // page space (points) to document units
    CVectrineDoc* m_pDoc { nullptr };
    CSpread* m_pSpread { nullptr };
};
