// A PDF file opened for import: its pages, their sizes, their contents
// walked for a visitor, and thumbnails.
#pragma once

#include <PdfImport/ErrorHandler.h>
#include <PdfImport/Types.h>

#include <memory>
#include <string>

namespace QuarnPdfImport {

// Paint modes of a path (bits).
enum PaintMode { PaintStroke = 1, PaintFill = 2 };

// Receives a page's contents in drawing order. Paths and images come with
// the transform from their user space to page space; the graphics state
// holds the clipping paths, each with its own transform.
class CVisitor {
public:
  virtual ~CVisitor() = default;
  // paintMode: PaintFill, PaintStroke or both; evenOdd picks the fill rule.
  virtual void VisitPath(int page, const CGraphicsState& state, const CPath& path, const CMatrix& transform,
                         int paintMode, bool evenOdd) = 0;
  virtual void VisitText(int page, const CGraphicsState& state, const CTextColumn& column,
                         const CMatrix& transform) = 0;
  // The bitmap fills rect = (0, 0)-(1, 1), row 0 at the top (y 0), mapped to
  // page space by transform.
  virtual void VisitImage(int page, const CGraphicsState& state, const CBitmap& bitmap, const CRect& rect,
                          const CMatrix& transform) = 0;
  // A smooth shading painted over everything the clips let through; its
  // points are in the user space the transform maps to page space. A
  // visitor that takes no gradients gets them as nothing.
  virtual void VisitGradient(int page, const CGraphicsState& state, const CGradient& gradient,
                             const CMatrix& transform);
};

struct CPageInfo {
  CRect trimBox;  // in default user space (y upwards), as the file has it
  CRect cropBox;
  int rotation = 0;  // 0, 90, 180 or 270 degrees clockwise
  // The trim box's width and height in points once rotated.
  double Width() const { return (rotation % 180) ? trimBox.Height() : trimBox.Width(); }
  double Height() const { return (rotation % 180) ? trimBox.Width() : trimBox.Height(); }
};

class CPdfDocument : public CErrorForwarder {
public:
  CPdfDocument();
  ~CPdfDocument() override;
  CPdfDocument(const CPdfDocument&) = delete;
  CPdfDocument& operator=(const CPdfDocument&) = delete;

  // Whether the file starts like a PDF file ("%PDF-" in its first kilobyte).
  static bool IsPdfFile(const char* path);

  // Opens a file (UTF-8 path), or bytes held in memory (copied). False when
  // the file cannot be read, is not a PDF file, is damaged past repair or
  // needs a password; a file that was open is closed first.
  bool OpenFile(const char* path);
  bool OpenMemory(const void* data, size_t size);
  void Close();
  bool IsOpen() const;

  int GetPageCount() const;
  // page: 0-based. False for a page that does not exist.
  bool GetPageInfo(int page, CPageInfo& info) const;
  // Walks one page (0-based) in page space for the visitor; false when the
  // page does not exist. Problems go to the error handler.
  bool VisitPageContents(int page, CVisitor& visitor);
  // The first page drawn on white so that its longer side is size pixels
  // (at least 1); an empty bitmap when no file is open.
  CBitmap GetThumbnail(int size, int page = 0);

private:
  struct CImpl;
  std::unique_ptr<CImpl> m_impl;
};

}  // namespace QuarnPdfImport
