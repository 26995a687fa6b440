// Bytes opened as a PDF file; what opens has every page walked by a visitor
// that reads all it is handed (glyph outlines and gradients too), and a
// small thumbnail drawn.
#include <PdfImport/PdfDocument.h>

#include <cstddef>
#include <cstdint>

namespace {

// Each callback adds numbers from what it is handed to one running sum, so that the values are
// really read. All four start with Touch, which covers the matrix, line width and clip paths, and
// then read what belongs to their own kind of object. The entry point opens the bytes straight
// from memory, asks for each page's info, and passes the same reader to every visited page, so the
// sum carries over from one page to the next.
struct CReader : QuarnPdfImport::CVisitor {
  double sum = 0;
  void Touch(const QuarnPdfImport::CGraphicsState& state, const QuarnPdfImport::CMatrix& m) {
    sum += m.a + m.f + state.lineStyle.width;
    for (const auto& c : state.clipPaths)
      sum += c.path.Bounds(c.transform).Width();
  }
  void VisitPath(int, const QuarnPdfImport::CGraphicsState& state, const QuarnPdfImport::CPath& path,
                 const QuarnPdfImport::CMatrix& m, int, bool) override {
    Touch(state, m);
    QuarnPdfImport::CRect r;
    // The rectangle is read only when GetRect says the path is one under this matrix; any other
    // path has its bounds computed instead.
    sum += path.GetRect(m, r) ? r.Width() : path.Bounds(m).Height();
  }
  void VisitText(int, const QuarnPdfImport::CGraphicsState& state, const QuarnPdfImport::CTextColumn& column,
                 const QuarnPdfImport::CMatrix& m) override {
    Touch(state, m);
    for (const auto& p : column.origins)
      sum += p.x;
    sum += column.text.size() + column.size + column.charactersKnown;
    // Outlines are optional, and are measured with their own transform, not with m.
    if (!column.outline.IsEmpty())
      sum += column.outline.Bounds(column.outlineTransform).Width();
  }
  void VisitGradient(int, const QuarnPdfImport::CGraphicsState& state, const QuarnPdfImport::CGradient& gradient,
                     const QuarnPdfImport::CMatrix& m) override {
    Touch(state, m);
    sum += gradient.from.x + gradient.to.y + gradient.radius;
    for (const auto& [at, colour] : gradient.stops)
      sum += at + colour.red + colour.black;
  }
  void VisitImage(int, const QuarnPdfImport::CGraphicsState& state, const QuarnPdfImport::CBitmap& bitmap,
                  const QuarnPdfImport::CRect&, const QuarnPdfImport::CMatrix& m) override {
    Touch(state, m);
    for (std::uint32_t p : bitmap.pixels)
      sum += p & 0xFF;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The document is given this handler's address, so the handler is declared first and is
  // destroyed after the document.
  QuarnPdfImport::CErrorHandler handler;
  QuarnPdfImport::CPdfDocument doc;
  doc.SetErrorHandler(&handler);
  if (!doc.OpenMemory(data, size))
    return 0;
  CReader reader;
  const int pages = doc.GetPageCount();
  // Page numbers start at 0, and a file with 500 pages is walked only from page 0 to page 7.
  for (int i = 0; i < pages && i < 8; ++i) {
    QuarnPdfImport::CPageInfo info;
    doc.GetPageInfo(i, info);
    doc.VisitPageContents(i, reader);
  }
  doc.GetThumbnail(32);
  return 0;
}
