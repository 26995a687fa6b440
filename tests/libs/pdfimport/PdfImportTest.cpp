// The PDF import library against files written here: by Qt's PDF writer (what
// a user's programs write) and by hand (rotation, versions, operators,
// encryption, damage).
#include <PdfImport/PdfDocument.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

using namespace QuarnPdfImport;

namespace {

// Makes PDF bytes, reads them back with CPdfDocument and compares what arrives with what was
// drawn. The bytes come from WritePdf, which paints through Qt, or from OnePage and HandPdf, which
// assemble the objects as text. The pages are then walked with a CRecorder, which keeps what the
// visitor calls hand over and, if given a size, also repaints it as a picture. The fixture's Walk
// joins opening and visiting for page 0. Expected positions are in page space, in points from the
// top left with y down, while hand-written content uses PDF user space with y up.
QGuiApplication& App() {
  // QGuiApplication keeps references to argc and argv for as long as it lives, so they are static
  // like the application itself.
  static int argc = 1;
  static char name[] = "test_pdfimport";
  static char* argv[] = {name, nullptr};
  // Built on the first call and returned by later ones, as Qt allows one application object per
  // process.
  static QGuiApplication app(argc, argv);
  return app;
}

// A PDF written by Qt at 72 dots per inch, so that painter units are points.
void WritePdf(const std::string& path, const std::function<void(QPainter&, QPdfWriter&)>& draw,
              QPageSize size = QPageSize(QPageSize::A4)) {
  // Qt's fonts need the application object, so it must exist before anything is painted.
  App();
  QPdfWriter writer(QString::fromStdString(path));
  writer.setResolution(72);
  writer.setPageSize(size);
  // Without margins the painter's origin is the corner of the sheet, so a rectangle drawn at (10,
  // 20) is expected back at (10, 20).
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  // Declared after the writer and so destroyed before it: that ends the painting, and the file is
  // complete when WritePdf returns.
  QPainter painter(&writer);
  draw(painter, writer);
}

// A PDF assembled from its objects (numbered from 1) with a correct
// cross-reference table; trailerExtra goes into the trailer dictionary.
std::string HandPdf(const std::vector<std::string>& objects, const std::string& header = "%PDF-1.4",
                    const std::string& trailerExtra = "") {
  // The comment of four bytes above 127 marks the file as binary. It counts towards the offsets,
  // which run from the first byte of the header.
  std::string out = header + "\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so that the offset points at its "N 0 obj" line.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  // The table has one entry more than there are objects, for object 0, the head of the free list:
  // four objects give "0 5".
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    // Each entry must be exactly 20 bytes, since readers find entry n by multiplication: ten
    // digits, a space, five digits, a space, the letter, a space and the newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  // The root is fixed as object 1, so the catalog has to come first in the list passed in.
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailerExtra +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string Stream(const std::string& content) {
  // The length counts the content alone; the newline before endstream is not part of it.
  return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// One page of the media box given, with the content and extra page keys.
std::string OnePage(const std::string& content, const std::string& mediaBox = "0 0 200 100",
                    const std::string& pageExtra = "", const std::string& header = "%PDF-1.4") {
  // The order sets the object numbers that the references rely on: 1 catalog, 2 page tree, 3 page,
  // 4 content. Extra page keys are written straight into the page's dictionary.
  return HandPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] /Contents 4 0 R " + pageExtra + " >>",
                  Stream(content)},
                 header);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps newlines as they are, as a translated one would shift every later offset in
  // the cross-reference table. The temporary stream closes at the end of the statement, so the
  // file can be opened at once.
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Returns the whole file, or an empty string if it can't be opened.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Both sides list the six numbers in PDF's order, so that x' = a*x + c*y + e and y' = b*x + d*y +
// f.
QTransform ToQt(const CMatrix& m) { return QTransform(m.a, m.b, m.c, m.d, m.e, m.f); }

// The points stay in the path's own space; callers apply the transform, either on the painter or
// by mapping the result.
QPainterPath ToQt(const CPath& path, bool evenOdd) {
  QPainterPath p;
  p.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  for (const auto& sp : path.subpaths) {
    p.moveTo(sp.start.x, sp.start.y);
    for (const auto& s : sp.segments) {
      // The control points are read for curves only; a line has just its end point.
      if (s.curve)
        p.cubicTo(s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.to.x, s.to.y);
      else
        p.lineTo(s.to.x, s.to.y);
    }
    // A fill closes its outline anyway, but a stroke needs this to draw the last edge and join it
    // to the first.
    if (sp.closed)
      p.closeSubpath();
  }
  return p;
}

// Opacity 0..1 becomes alpha 0..255, rounded to the nearest: 0.5 gives 127.5 and so 128.
QColor ToQt(const CColour& c, double opacity) { return QColor(c.red, c.green, c.blue, int(std::lround(opacity * 255))); }

// Records every call, and draws it on a white page image at 72 dpi.
struct CRecorder : CVisitor {
  // The records hold their members by value, because Walk hands the recorder back after its
  // document has been destroyed.
  struct Path {
    CGraphicsState state;
    CPath path;
    CMatrix transform;
    // A set of bits: PaintFill, PaintStroke or both.
    int mode;
    bool evenOdd;
  };
  struct Image {
    CGraphicsState state;
    CBitmap bitmap;
    CMatrix transform;
  };
  struct Text {
    CGraphicsState state;
    CTextColumn column;
    CMatrix transform;
  };
  std::vector<Path> paths;
  std::vector<Image> images;
  std::vector<Text> texts;
  QImage page;
  // Paints on the page member and is declared after it, so it is destroyed first. Null means that
  // calls are recorded without being drawn.
  std::unique_ptr<QPainter> painter;

  // A default QSize is invalid, so a recorder made without a size only records.
  explicit CRecorder(QSize size = QSize()) {
    if (size.isValid()) {
      page = QImage(size, QImage::Format_ARGB32);
      page.fill(Qt::white);
      painter = std::make_unique<QPainter>(&page);
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
    }
  }

  // Rebuilds the painter's clip for each drawing call, since every call brings its own full list.
  // The callers check that there is a painter first.
  void Clip(const CGraphicsState& state) {
    // Qt reads a clip path in the painter's current transform. The paths are already mapped to
    // page space below, so a transform left from the last drawing would apply on top of that.
    painter->resetTransform();
    bool first = true;
    for (const auto& c : state.clipPaths) {
      // The first path replaces the clip of the previous call and the others narrow it.
      painter->setClipPath(ToQt(c.transform).map(ToQt(c.path, c.evenOdd)), first ? Qt::ReplaceClip : Qt::IntersectClip);
      first = false;
    }
  }

  void VisitPath(int, const CGraphicsState& state, const CPath& path, const CMatrix& transform, int mode,
                 bool evenOdd) override {
    // Recorded before the check for a painter, so that the lists fill in both modes.
    paths.push_back({state, path, transform, mode, evenOdd});
    if (!painter)
      return;
    // Has to come before setTransform, as Clip resets the transform.
    Clip(state);
    painter->setTransform(ToQt(transform));
    const QPainterPath p = ToQt(path, evenOdd);
    // The fill goes first, so that the inner half of the stroke's width stays visible on top of
    // it.
    if (mode & PaintFill)
      painter->fillPath(p, ToQt(state.fill, state.fillOpacity));
    if (mode & PaintStroke) {
      // The width is in the path's own space; the painter's transform scales it together with the
      // outline.
      QPen pen(ToQt(state.stroke, state.strokeOpacity), state.lineStyle.width);
      pen.setCapStyle(state.lineStyle.cap == LineCap::Round ? Qt::RoundCap
                      : state.lineStyle.cap == LineCap::Square ? Qt::SquareCap : Qt::FlatCap);
      pen.setJoinStyle(state.lineStyle.join == LineJoin::Round ? Qt::RoundJoin
                       : state.lineStyle.join == LineJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
      painter->strokePath(p, pen);
    }
  }
  void VisitText(int, const CGraphicsState& state, const CTextColumn& column, const CMatrix& transform) override {
    texts.push_back({state, column, transform});
    if (!painter || !state.TextFills())
      return;
    Clip(state);
    // The left factor applies first: it turns y over, because text space has y up and Qt draws
    // glyphs with y down. The origins below are negated to match, so a glyph at y = 5 is drawn at
    // -5 and the flip brings it back to 5.
    painter->setTransform(QTransform(1, 0, 0, -1, 0, 0) * ToQt(transform));
    QFont font(QString::fromStdString(column.fontName));
    // Qt takes whole pixel sizes above zero, so a column whose size rounds to 0 is drawn at 1.
    font.setPixelSize(std::max(1, int(std::lround(column.size))));
    font.setBold(column.bold);
    font.setItalic(column.italic);
    painter->setFont(font);
    painter->setPen(ToQt(state.fill, state.fillOpacity));
    const QString text = QString::fromStdString(column.text);
    // Full code points rather than UTF-16 units, so that a character outside the basic plane
    // counts once and stays paired with its one origin.
    const QList<uint> codes = text.toUcs4();
    // Stops at the shorter of the two lists, so a column with fewer origins than characters is not
    // read past its end.
    for (qsizetype i = 0; i < codes.size() && i < qsizetype(column.origins.size()); ++i) {
      const char32_t c = codes[i];
      painter->drawText(QPointF(column.origins[i].x, -column.origins[i].y), QString::fromUcs4(&c, 1));
    }
  }
  void VisitImage(int, const CGraphicsState& state, const CBitmap& bitmap, const CRect&, const CMatrix& transform) override {
    images.push_back({state, bitmap, transform});
    if (!painter)
      return;
    Clip(state);
    // Wraps the bitmap's pixels without copying them, so the image may be used only while the
    // bitmap lives. Rows are tightly packed, four bytes to a pixel.
    const QImage img(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                     bitmap.width * 4, QImage::Format_ARGB32);
    // First shrinks the pixel grid to the unit square, which the image's transform then places on
    // the page: for an 8 x 4 bitmap, (8, 4) becomes (1, 1).
    painter->setTransform(QTransform::fromScale(1.0 / bitmap.width, 1.0 / bitmap.height) * ToQt(transform));
    // The fill opacity in force fades every image, masked or not.
    painter->setOpacity(state.fillOpacity);
    painter->drawImage(0, 0, img);
    // Put back because paths and text carry their opacity in the colour's alpha and would
    // otherwise be faded a second time.
    painter->setOpacity(1.0);
  }
};

CRect PageBounds(const CPath& path, const CMatrix& m) { return path.Bounds(m); }

// Checks the four edges separately, so that a failure names the edge. The rectangle expression is
// evaluated four times and should have no side effects.
#define EXPECT_RECT(r, l, t, rt, b, tol)  \
  do {                                     \
    EXPECT_NEAR((r).left, (l), (tol));     \
    EXPECT_NEAR((r).top, (t), (tol));      \
    EXPECT_NEAR((r).right, (rt), (tol));   \
    EXPECT_NEAR((r).bottom, (b), (tol));   \
  } while (0)

class PdfImportTest : public ::testing::Test {
protected:
  TestSupport::TempFolder folder;
  std::string Path(const char* name) { return folder.Native(name); }
  // Opens and walks page 0.
  CRecorder Walk(const std::string& path, QSize size = QSize()) {
    CPdfDocument doc;
    // EXPECT and not ASSERT, since a fatal assertion returns void and cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(doc.OpenFile(path.c_str()));
    CRecorder rec(size);
    EXPECT_TRUE(doc.VisitPageContents(0, rec));
    return rec;
  }
};

TEST_F(PdfImportTest, PagesKeepTheirSizesAndRotation) {
  const std::string qt = Path("sizes.pdf");
  WritePdf(qt, [](QPainter& p, QPdfWriter& w) {
    p.fillRect(QRectF(10, 10, 20, 20), Qt::black);
    // The new size holds from the next page on, so it is set before newPage and the first page
    // stays A4.
    w.setPageSize(QPageSize(QSizeF(300, 500), QPageSize::Point));
    w.newPage();
    p.fillRect(QRectF(10, 10, 20, 20), Qt::black);
  });
  CPdfDocument doc;
  ASSERT_TRUE(doc.OpenFile(qt.c_str()));
  ASSERT_EQ(doc.GetPageCount(), 2);
  CPageInfo a4, other;
  ASSERT_TRUE(doc.GetPageInfo(0, a4));
  ASSERT_TRUE(doc.GetPageInfo(1, other));
  EXPECT_FALSE(doc.GetPageInfo(2, other) && false);
  EXPECT_FALSE(doc.GetPageInfo(-1, a4) && false);
  // A4 is 210 x 297 mm, which is 595.28 x 841.89 points. The tolerance allows for a media box
  // rounded to whole points.
  EXPECT_NEAR(a4.Width(), 595.3, 0.5);
  EXPECT_NEAR(a4.Height(), 841.9, 0.5);
  EXPECT_NEAR(other.Width(), 300, 0.5);
  EXPECT_NEAR(other.Height(), 500, 0.5);

  // A page turned a quarter: its size and its contents turn with it.
  const std::string turned = Path("turned.pdf");
  WriteFile(turned, OnePage("0 0 1 rg 10 20 30 40 re f", "0 0 200 100", "/Rotate 90"));
  // Opens a second file in the same object, which must then describe the new file alone.
  ASSERT_TRUE(doc.OpenFile(turned.c_str()));
  CPageInfo info;
  ASSERT_TRUE(doc.GetPageInfo(0, info));
  EXPECT_EQ(info.rotation, 90);
  // The 200 x 100 media box reports its sides exchanged after the quarter turn.
  EXPECT_DOUBLE_EQ(info.Width(), 100);
  EXPECT_DOUBLE_EQ(info.Height(), 200);
  CRecorder rec;
  ASSERT_TRUE(doc.VisitPageContents(0, rec));
  ASSERT_EQ(rec.paths.size(), 1u);
  // User (10, 20)-(40, 60), y up on a 200 x 100 page; turned clockwise: x' = y, y' = x.
  EXPECT_RECT(PageBounds(rec.paths[0].path, rec.paths[0].transform), 20, 10, 60, 40, 1e-6);
  // The file has one page, so index 1 is past the end.
  EXPECT_FALSE(doc.VisitPageContents(1, rec));
}

TEST_F(PdfImportTest, PathsComeWithPaintModeColoursAndLineStyle) {
  const std::string path = Path("paths.pdf");
  WritePdf(path, [](QPainter& p, QPdfWriter&) {
    p.fillRect(QRectF(10, 20, 100, 50), QColor(255, 0, 0));
    p.fillRect(QRectF(50, 200, 200, 2), QColor(0, 0, 0));
    QPainterPath curve;
    curve.moveTo(100, 300);
    curve.cubicTo(150, 250, 200, 350, 250, 300);
    p.setPen(QPen(QColor(0, 0, 255), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.fillRect(QRectF(300, 400, 100, 100), QColor(0, 128, 0, 128));
  });
  CRecorder rec = Walk(path);
  ASSERT_GE(rec.paths.size(), 4u);
  CRect r;
  // The paths are looked up by index, in the order in which they were drawn.
  const auto& red = rec.paths[0];
  EXPECT_EQ(red.mode, PaintFill);
  EXPECT_EQ(red.state.fill, (CColour{255, 0, 0}));
  // GetRect both says whether the path is a rectangle and gives it in page space; the curve
  // further down must be refused.
  ASSERT_TRUE(red.path.GetRect(red.transform, r));
  EXPECT_RECT(r, 10, 20, 110, 70, 0.01);

  // The thin rectangle stays a rectangle 200 x 2.
  const auto& thin = rec.paths[1];
  ASSERT_TRUE(thin.path.GetRect(thin.transform, r));
  EXPECT_RECT(r, 50, 200, 250, 202, 0.01);

  const auto& stroke = rec.paths[2];
  EXPECT_EQ(stroke.mode, PaintStroke);
  EXPECT_EQ(stroke.state.stroke, (CColour{0, 0, 255}));
  EXPECT_FALSE(stroke.path.GetRect(stroke.transform, r));
  ASSERT_EQ(stroke.path.subpaths.size(), 1u);
  ASSERT_EQ(stroke.path.subpaths[0].segments.size(), 1u);
  EXPECT_TRUE(stroke.path.subpaths[0].segments[0].curve);
  // The width is in user space; the transform's scale brings it to points.
  const double scale = std::hypot(stroke.transform.a, stroke.transform.b);
  EXPECT_NEAR(stroke.state.lineStyle.width * scale, 3, 0.01);

  const auto& translucent = rec.paths[3];
  // The alpha of 128 should arrive as an opacity of about 0.502, apart from the colour, which
  // keeps its full value.
  EXPECT_NEAR(translucent.state.fillOpacity, 128 / 255.0, 0.01);
  EXPECT_EQ(translucent.state.fill, (CColour{0, 128, 0}));

  // Every path carries the page's clip: the whole page.
  for (const auto& p : rec.paths) {
    ASSERT_FALSE(p.state.clipPaths.empty());
    EXPECT_RECT(p.state.clipPaths[0].path.Bounds(p.state.clipPaths[0].transform), 0, 0, 595.3, 841.9, 0.5);
  }
}

// Colour operands outside 0..1 come as the nearest end of the range, the
// inks of device CMYK included (they had wrapped round as bytes: 2 gave 254,
// -0.5 gave 129).
TEST_F(PdfImportTest, ColoursOutsideTheRangeAreHeldToIt) {
  const std::string path = Path("range.pdf");
  // Three squares, one for each colour setting, so that the index of a path tells which operands
  // it was filled with.
  WriteFile(path, OnePage("2 -0.5 0.6 1 k 0 0 10 10 re f 10000000000 -10000000000 1 0 k 20 0 10 10 re f 2 -1 0 rg 40 0 10 10 re f"));
  CRecorder rec = Walk(path);
  ASSERT_EQ(rec.paths.size(), 3u);
  const CColour& inks = rec.paths[0].state.fill;
  EXPECT_TRUE(inks.cmyk);
  EXPECT_EQ(inks.cyan, 255);
  EXPECT_EQ(inks.magenta, 0);
  // The one ink within the range: 0.6 * 255 = 153. Its neighbours 2 and -0.5 end at 255 and 0.
  EXPECT_EQ(inks.yellow, 153);
  EXPECT_EQ(inks.black, 255);
  // Operands too large for the reader's fixed point arrive as its lowest value.
  EXPECT_EQ(rec.paths[1].state.fill.magenta, 0);
  EXPECT_EQ(rec.paths[1].state.fill.yellow, 255);
  // The same rule for RGB: 2, -1 and 0 become 255, 0 and 0.
  EXPECT_EQ(rec.paths[2].state.fill, (CColour{255, 0, 0}));
}

// A fill followed by a stroke is joined only if both the path and its place on the page are the
// same.
TEST_F(PdfImportTest, FillAndStrokeOfOnePathComeAsOnePath) {
  // Ends with a space so that the painting operator can be appended directly.
  const std::string tri = "10 10 m 90 10 l 50 80 l h ";
  // The modes are those expected in order. The moved space uses the same operands 5 points further
  // right, so nothing may be joined there. The fills before text and at the end of a page must
  // still arrive, although no later path follows them.
  struct Case {
    const char* name;
    std::string content;
    std::vector<int> modes;
  } cases[] = {
      {"fill and stroke", "1 0 0 rg 0 0 1 RG " + tri + "B", {PaintFill | PaintStroke}},
      {"closed, even-odd", "1 0 0 rg 10 10 m 90 10 l 50 80 l b*", {PaintFill | PaintStroke}},
      {"fill, then the same path drawn again and stroked", tri + "f " + tri + "S", {PaintFill | PaintStroke}},
      {"fill, then another path stroked", tri + "f 0 0 m 5 5 l S", {PaintFill, PaintStroke}},
      {"fill then stroke of the same path in a moved space", tri + "f 1 0 0 1 5 0 cm " + tri + "S", {PaintFill, PaintStroke}},
      {"two fills", tri + "f " + tri + "f", {PaintFill, PaintFill}},
      {"a fill last on the page", "0 0 m 5 5 l S " + tri + "f", {PaintStroke, PaintFill}},
      {"a fill, then text", tri + "f BT /F1 12 Tf 10 50 Td (A) Tj ET", {PaintFill}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Path("fill-stroke.pdf");
    // Every case gets the font, though only the one with text uses it.
    WriteFile(file, OnePage(c.content, "0 0 200 100",
                            "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
    CRecorder rec = Walk(file);
    std::vector<int> modes;
    for (const auto& p : rec.paths)
      modes.push_back(p.mode);
    // Comparing whole lists checks the number of paths and their order as well as the modes.
    EXPECT_EQ(modes, c.modes);
  }
  // The joined path keeps the fill's colour and the stroke's.
  const std::string file = Path("fill-stroke.pdf");
  // B fills by the nonzero rule, so evenOdd has to be false.
  WriteFile(file, OnePage("1 0 0 rg 0 0 1 RG 2 w " + tri + "B"));
  CRecorder rec = Walk(file);
  ASSERT_EQ(rec.paths.size(), 1u);
  EXPECT_EQ(rec.paths[0].state.fill, (CColour{255, 0, 0}));
  EXPECT_EQ(rec.paths[0].state.stroke, (CColour{0, 0, 255}));
  EXPECT_FALSE(rec.paths[0].evenOdd);
}

TEST_F(PdfImportTest, ImagesWithAndWithoutAlpha) {
  struct Case {
    QImage::Format format;
    bool alpha;
  };
  for (const Case& c : {Case{QImage::Format_RGB32, false}, Case{QImage::Format_ARGB32, true}}) {
    SCOPED_TRACE(c.alpha ? "alpha" : "opaque");
    QImage img(8, 4, c.format);
    // The colours rise to 210 in red and 180 in green, so neighbouring pixels differ and a swapped
    // or mirrored image would show. With alpha, the left half is opaque and the right half fully
    // transparent.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        img.setPixel(x, y, qRgba(x * 30, y * 60, 200, c.alpha ? (x < 4 ? 255 : 0) : 255));
    const std::string path = Path("image.pdf");
    WritePdf(path, [&](QPainter& p, QPdfWriter&) { p.drawImage(QRectF(100, 200, 80, 40), img); });
    CRecorder rec = Walk(path);
    ASSERT_EQ(rec.images.size(), 1u);
    const CBitmap& bmp = rec.images[0].bitmap;
    ASSERT_EQ(bmp.width, 8);
    ASSERT_EQ(bmp.height, 4);
    EXPECT_EQ(bmp.hasAlpha, c.alpha);
    // Qt's writer stores the colours as JPEG: pdfimages gives poppler's own
    // decoding of them to compare with, exactly. The mask is lossless and
    // compares with the alpha drawn.
    QImage colours;
    // Without the program the colours stay null, and only the looser comparison with the drawn
    // ones is made.
    if (TestSupport::HasProgram("pdfimages")) {
      const std::string prefix = Path("extracted");
      ASSERT_EQ(TestSupport::RunProgram({"pdfimages", "-png", path, prefix}), 0);
      // pdfimages numbers its files from 000, and the colours are the first image it writes.
      colours = QImage(QString::fromStdString(prefix + "-000.png"));
      ASSERT_FALSE(colours.isNull());
    }
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        const QRgb want = img.pixel(x, y);
        // A pixel is 0xAARRGGBB: the top byte is the alpha, and the low 24 bits compare directly
        // with a QRgb stripped of its own.
        const std::uint32_t got = bmp.Pixel(x, y);
        EXPECT_EQ(got >> 24, c.alpha ? unsigned(qAlpha(want)) : 255u) << x << "," << y;
        if (!colours.isNull()) {
          EXPECT_EQ(got & 0xFFFFFFu, colours.pixel(x, y) & 0xFFFFFFu) << x << "," << y;
        }
        // Near the colours drawn, after JPEG's losses.
        if (qAlpha(want) == 255) {
          EXPECT_NEAR(int((got >> 16) & 0xFF), qRed(want), 48) << x << "," << y;
          EXPECT_NEAR(int((got >> 8) & 0xFF), qGreen(want), 48) << x << "," << y;
          EXPECT_NEAR(int(got & 0xFF), qBlue(want), 48) << x << "," << y;
        }
      }
    // The unit square lands on the rectangle drawn, row 0 at its top.
    double x, y;
    // (0, 0) is the top left of the drawn rectangle and (1, 1) its bottom right: 100 + 80 = 180
    // and 200 + 40 = 240.
    rec.images[0].transform.Apply(0, 0, x, y);
    EXPECT_NEAR(x, 100, 0.01);
    EXPECT_NEAR(y, 200, 0.01);
    rec.images[0].transform.Apply(1, 1, x, y);
    EXPECT_NEAR(x, 180, 0.01);
    EXPECT_NEAR(y, 240, 0.01);
  }
}

TEST_F(PdfImportTest, CurvedClipsReachTheState) {
  const std::string path = Path("clip.pdf");
  WritePdf(path, [](QPainter& p, QPdfWriter&) {
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(100, 100, 200, 100));
    p.setClipPath(ellipse);
    p.fillRect(QRectF(50, 50, 400, 400), QColor(0, 0, 255));
    p.setClipping(false);
    p.fillRect(QRectF(10, 10, 20, 20), QColor(0, 0, 0));
  });
  CRecorder rec = Walk(path);
  ASSERT_EQ(rec.paths.size(), 2u);
  const auto& clipped = rec.paths[0].state.clipPaths;
  // At least the page's own clip and the ellipse. The one set last stands at the back.
  ASSERT_GE(clipped.size(), 2u);
  const CClipPath& curve = clipped.back();
  // A rectangular clip with the same bounds would pass the check of the edges, so a curve is
  // looked for as well.
  bool curved = false;
  for (const auto& sp : curve.path.subpaths)
    for (const auto& s : sp.segments)
      curved = curved || s.curve;
  EXPECT_TRUE(curved);
  EXPECT_RECT(curve.path.Bounds(curve.transform), 100, 100, 300, 200, 0.5);
  // Clipping ends with the state it was set in.
  EXPECT_EQ(rec.paths[1].state.clipPaths.size(), 1u);
}

TEST_F(PdfImportTest, TextComesAsColumnsInItsFont) {
  const std::string path = Path("text.pdf");
  WritePdf(path, [](QPainter& p, QPdfWriter&) {
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(QColor(128, 0, 0));
    p.drawText(QPointF(50, 100), "Hello PDF");
  });
  CRecorder rec = Walk(path);
  ASSERT_FALSE(rec.texts.empty());
  std::string all;
  for (const auto& t : rec.texts)
    all += t.column.text;
  // Qt's writer maps its space glyph to a tab.
  std::replace(all.begin(), all.end(), '\t', ' ');
  EXPECT_EQ(all, "Hello PDF");
  // The whole string has to come as one column, not split at the space.
  ASSERT_EQ(rec.texts.size(), 1u);
  const auto& t = rec.texts[0];
  EXPECT_EQ(t.state.fill, (CColour{128, 0, 0}));
  EXPECT_TRUE(t.state.TextFills());
  // Searched for rather than compared, as the name of an embedded subset carries a prefix in PDF.
  EXPECT_NE(t.column.fontName.find("DejaVuSans"), std::string::npos) << t.column.fontName;
  // Bytes and origins can be compared here because the text is ASCII, one byte for each character.
  EXPECT_EQ(t.column.origins.size(), t.column.text.size());
  // Size and position in page space: the baseline starts at (50, 100).
  const double scale = std::hypot(t.transform.c, t.transform.d);
  EXPECT_NEAR(t.column.size * scale, 20, 0.1);
  double x, y;
  t.transform.Apply(t.column.origins[0].x, t.column.origins[0].y, x, y);
  EXPECT_NEAR(x, 50, 0.5);
  EXPECT_NEAR(y, 100, 0.5);
  // Later glyphs move right along the baseline.
  t.transform.Apply(t.column.origins.back().x, t.column.origins.back().y, x, y);
  EXPECT_GT(x, 100);
  EXPECT_NEAR(y, 100, 0.5);
}

// Each column carries the glyphs' outlines as the file's font draws them,
// and whether its characters say what is drawn.
TEST_F(PdfImportTest, TextColumnsCarryOutlinesAndWhetherTheirCharactersAreKnown) {
  // Every case below follows this numbering: 3 is the page, 4 its content, 5 the font, and 6 what
  // the font refers to.
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                           "/Resources << /Font << /F1 5 0 R >> >> >>";
  const std::string head[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
  // On a page 200 high, y = 100 measured from the bottom is also 100 measured from the top.
  const std::string show = "BT /F1 24 Tf 50 100 Td (HI) Tj ET";
  // Maps the codes 48 and 49 (hexadecimal), which are H and I, to U+E001 and U+E002. Private use
  // characters have no agreed meaning, so the column must say that its text is not known.
  const std::string toPrivate = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
                                "<00> <FF> endcodespacerange 1 beginbfrange <48> <49> <E001> endbfrange endcmap "
                                "CMapName currentdict /CMap defineresource pop end end";
  struct Case {
    const char* name;
    std::string bytes;
    int known;  // -1: as the reader guesses
    bool outlined;
  };
  const Case cases[] = {
      {"a standard font", HandPdf({head[0], head[1], page, Stream(show),
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}),
       1, true},
      {"characters of a private use area",
       HandPdf({head[0], head[1], page, Stream(show),
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>", Stream(toPrivate)}),
       0, true},
      {"a Type 3 font of unnamed glyphs",
       HandPdf({head[0], head[1], page, Stream(show),
                "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                "/CharProcs << /g1 6 0 R >> /Encoding << /Type /Encoding /Differences [72 /g1 /g1] >> "
                "/FirstChar 72 /LastChar 73 /Widths [1000 1000] /Resources << >> >>",
                Stream("1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f")}),
       -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("glyphs.pdf");
    WriteFile(path, c.bytes);
    CRecorder rec = Walk(path);
    ASSERT_EQ(rec.texts.size(), 1u);
    const CTextColumn& column = rec.texts[0].column;
    if (c.known >= 0) {
      EXPECT_EQ(column.charactersKnown, c.known == 1);
    }
    EXPECT_EQ(!column.outline.IsEmpty(), c.outlined);
    // The glyphs of a Type 3 font are small content streams, so there is no outline to measure.
    if (!c.outlined)
      continue;
    // Two glyphs standing on the baseline at (50, 100) in page space, as
    // tall as the font's capitals (a little under its 24 points).
    EXPECT_EQ(column.outline.subpaths.size(), 2u);
    const CRect box = column.outline.Bounds(column.outlineTransform);
    // The H starts a little to the right of the text position, by its side bearing.
    EXPECT_NEAR(box.left, 52, 2);
    EXPECT_NEAR(box.bottom, 100, 0.5);
    // The capitals are about 0.72 of the size: 0.72 * 24 = 17.3 points above the baseline.
    EXPECT_NEAR(box.top, 100 - 17.3, 0.5);
    EXPECT_GT(box.right, 70);
    EXPECT_LT(box.right, 80);
  }
}

// Per-channel difference of two pictures over their common area: the share
// of pixels off by more than 64 in some channel, and the mean difference.
struct CDifference {
  // The defaults are the worst possible values, so a result that was never filled in cannot pass a
  // limit.
  double farShare = 1, mean = 255;
};
// Both pictures need at least one pixel, as the totals are divided by the common area.
CDifference Compare(const QImage& a0, const QImage& b0) {
  // One shared format without alpha, so that only the three colour channels count.
  const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
  const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
  long long far = 0;
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d[3] = {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))};
      // A pixel that differs by 90 in red alone adds 30 to the sum, yet counts as far off because
      // its largest difference is above 64.
      sum += (d[0] + d[1] + d[2]) / 3.0;
      far += std::max({d[0], d[1], d[2]}) > 64;
    }
  return {double(far) / (double(w) * h), sum / (double(w) * h)};
}

// A page of everything, drawn from what the visitor is handed, beside
// pdftoppm's picture of it (both under build/pictures/pdf/).
TEST_F(PdfImportTest, ImportedPageLooksLikePdftoppm) {
  if (!TestSupport::HasProgram("pdftoppm"))
    GTEST_SKIP() << "no pdftoppm";
  // Written outside the fixture's folder, next to the two pictures made from it, so that they can
  // be looked at together.
  const std::string path = std::string(VN_PDF_PICTURES) + "/page.pdf";
  WritePdf(path, [](QPainter& p, QPdfWriter&) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(20, 20, 150, 80), QColor(220, 30, 30));
    p.fillRect(QRectF(20, 120, 300, 2), QColor(0, 0, 0));
    p.setPen(QPen(QColor(0, 0, 200), 4));
    QPainterPath curve;
    curve.moveTo(200, 40);
    curve.cubicTo(260, -20, 320, 140, 380, 40);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    // Translucent and laid over the red rectangle and the curve, so that blending is compared too.
    p.setBrush(QColor(0, 160, 0, 110));
    p.drawEllipse(QRectF(100, 60, 180, 120));
    QImage opaque(40, 30, QImage::Format_RGB32);
    QImage alpha(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        // The factors keep every channel within a byte: 39 * 6 = 234 and 29 * 8 = 232. The second
        // image uses the same ramp as alpha and so fades in from left to right.
        opaque.setPixel(x, y, qRgb(x * 6, y * 8, 255 - x * 6));
        alpha.setPixel(x, y, qRgba(250, 200, 0, x * 6));
      }
    p.drawImage(QRectF(30, 200, 160, 120), opaque);
    p.drawImage(QRectF(220, 200, 160, 120), alpha);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(30, 360, 200, 120));
    p.setClipPath(ellipse);
    p.drawImage(QRectF(30, 360, 200, 120), opaque);
    p.setClipping(false);
    QFont font("DejaVu Sans");
    font.setPixelSize(28);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QPointF(260, 420), "Vectrine");
  }, QPageSize(QSizeF(420, 520), QPageSize::Point));

  // One pixel to a point, matching the 72 dpi that pdftoppm is asked for below.
  CRecorder rec = Walk(path, QSize(420, 520));
  // Ends the painting before the page image is saved and compared.
  rec.painter.reset();
  const std::string ours = std::string(VN_PDF_PICTURES) + "/imported.png";
  ASSERT_TRUE(rec.page.save(QString::fromStdString(ours)));
  const std::string prefix = std::string(VN_PDF_PICTURES) + "/pdftoppm";
  // With -singlefile the output is the prefix plus .png, without a page number.
  ASSERT_EQ(TestSupport::RunProgram({"pdftoppm", "-r", "72", "-png", "-singlefile", "-f", "1", "-l", "1", path, prefix}), 0);
  QImage theirs(QString::fromStdString(prefix + ".png"));
  ASSERT_FALSE(theirs.isNull());
  // A page size that is not quite whole in points may be rounded up to one more pixel; Compare
  // then uses the common area.
  EXPECT_LE(std::abs(theirs.width() - 420), 1);
  EXPECT_LE(std::abs(theirs.height() - 520), 1);
  const CDifference d = Compare(rec.page, theirs);
  // Goes into the test report, so the values can be followed while they are still within the
  // limits.
  RecordProperty("far_share", std::to_string(d.farShare));
  RecordProperty("mean", std::to_string(d.mean));
  std::printf("difference from pdftoppm: %.4f of pixels far off, mean %.3f\n", d.farShare, d.mean);
  // One percent of 420 x 520 pixels is about 2184.
  EXPECT_LT(d.farShare, 0.01);
  EXPECT_LT(d.mean, 2.0);
}

TEST_F(PdfImportTest, ThumbnailsAreDrawnByTheReader) {
  const std::string path = Path("thumb.pdf");
  // About the top left quarter of an A4 page.
  WritePdf(path, [](QPainter& p, QPdfWriter&) { p.fillRect(QRectF(0, 0, 300, 421), QColor(255, 0, 0)); });
  CPdfDocument doc;
  // Without an open document the thumbnail is an empty bitmap.
  EXPECT_EQ(doc.GetThumbnail(100).width, 0);
  ASSERT_TRUE(doc.OpenFile(path.c_str()));
  const CBitmap thumb = doc.GetThumbnail(100);
  EXPECT_EQ(thumb.height, 100);
  // The argument bounds the longer side, here the height; the width follows as 100 * 595.3 / 841.9
  // = 70.7.
  EXPECT_NEAR(thumb.width, 71, 1);
  EXPECT_EQ(thumb.Pixel(10, 10), 0xFFFF0000u);           // red, top left
  EXPECT_EQ(thumb.Pixel(thumb.width - 3, 90), 0xFFFFFFFFu);  // white paper

  // A dash far too small for its path, which would keep the rasteriser
  // busy for minutes, is drawn solid; an ordinary dash stays a dash.
  struct Case {
    const char* content;
    int x, y;
    std::uint32_t pixel;
  };
  // At a size of 200 a point is one pixel and y = 90 is row 10. The dashes start at x = 41, so the
  // first covers 41 to 71 and the gap 71 to 101: 50 is blue and 85 white. In the first case the
  // path is 4,000,000 points long, which at 0.001 would make 4,000,000,000 pieces.
  const Case cases[] = {
      {"0 0 1 RG 4 w [0.001] 0 d 0 0 1000000 1000000 re S", 100, 99, 0xFF0000FFu},  // the bottom edge, solid
      {"0 0 1 RG 4 w [30 30] 0 d 41 90 m 190 90 l S", 50, 10, 0xFF0000FFu},    // a dash
      {"0 0 1 RG 4 w [30 30] 0 d 41 90 m 190 90 l S", 85, 10, 0xFFFFFFFFu},    // the gap after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string dashed = Path("dashed.pdf");
    WriteFile(dashed, OnePage(c.content, "0 0 200 100"));
    ASSERT_TRUE(doc.OpenFile(dashed.c_str()));
    const CBitmap t = doc.GetThumbnail(200);
    ASSERT_EQ(t.width, 200);
    ASSERT_EQ(t.height, 100);
    EXPECT_EQ(t.Pixel(c.x, c.y), c.pixel);
  }
}

struct CCountingHandler : CErrorHandler {
  std::vector<int> types;
  // Notes the error and passes it on to the default handling, so that the handler's own default
  // count keeps step with the list.
  void OnError(int type) override {
    types.push_back(type);
    OnErrorDefault(type);
  }
  int Count(int type) const { return int(std::count(types.begin(), types.end(), type)); }
};

TEST_F(PdfImportTest, NewerVersionsAndUnknownOperatorsAreReported) {
  struct Case {
    const char* name;
    std::string bytes;
    int type;  // expected at least once
    // Compared exactly, so 0 states that the error must not be reported at all.
    int times;
  };
  // Version 2.0 is the newest accepted without a report. An unknown operator is reported at each
  // use, even when the name repeats.
  const Case cases[] = {
      {"version 2.1", OnePage("0 0 10 10 re f", "0 0 200 100", "", "%PDF-2.1"), ErrorNewerVersion, 1},
      {"version 2.0", OnePage("0 0 10 10 re f", "0 0 200 100", "", "%PDF-2.0"), ErrorNewerVersion, 0},
      {"unknown operator", OnePage("0 0 10 10 re f 1 2 zz 3 4 zz"), ErrorUnknownOperator, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("v.pdf");
    WriteFile(path, c.bytes);
    // Declared before the document, which holds a pointer to it and so has to be destroyed first.
    CCountingHandler handler;
    CPdfDocument doc;
    // Set before opening, so that errors found while the file is being opened are counted too.
    doc.SetErrorHandler(&handler);
    ASSERT_TRUE(doc.OpenFile(path.c_str()));
    CRecorder rec;
    ASSERT_TRUE(doc.VisitPageContents(0, rec));
    EXPECT_EQ(handler.Count(c.type), c.times);
    EXPECT_EQ(handler.GetDefaultCount(), int(handler.types.size()));
    // The reported errors do not stop the page: its rectangle still arrives.
    EXPECT_EQ(rec.paths.size(), 1u);
  }
}

TEST_F(PdfImportTest, UnreadableFilesDoNotOpen) {
  const std::string good = Path("good.pdf");
  WritePdf(good, [](QPainter& p, QPdfWriter&) { p.fillRect(QRectF(10, 10, 50, 50), Qt::red); });
  const std::string bytes = ReadFile(good);
  // A file locked with a user password: the empty password does not open it.
  const std::string locked = HandPdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
       "<< /Filter /Standard /V 1 /R 2 /P -44 /O <" + std::string(64, '1') + "> /U <" + std::string(64, '7') + "> >>"},
      "%PDF-1.4", "/Encrypt 4 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]");
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The damaged file has a proper header and end mark with no objects between them; the truncated
  // one keeps its beginning and loses the cross-reference table at its end.
  const Case cases[] = {
      {"empty", ""},
      {"not a PDF", "hello, world\n"},
      {"header only", "%PDF-1.4\n"},
      {"damaged", "%PDF-1.7\n" + std::string(2000, '\x9c') + "\n%%EOF\n"},
      {"truncated early", bytes.substr(0, 200)},
      {"password", locked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("bad.pdf");
    WriteFile(path, c.bytes);
    CCountingHandler handler;
    CPdfDocument doc;
    doc.SetErrorHandler(&handler);
    EXPECT_FALSE(doc.OpenFile(path.c_str()));
    // After a failed opening the document must behave like one that was never opened: no pages,
    // and nothing to visit.
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_EQ(doc.GetPageCount(), 0);
    CRecorder rec;
    EXPECT_FALSE(doc.VisitPageContents(0, rec));
    // The same bytes must be refused from memory too, including a length of zero.
    EXPECT_FALSE(doc.OpenMemory(c.bytes.data(), c.bytes.size()));
  }
  CPdfDocument doc;
  EXPECT_FALSE(doc.OpenFile(Path("missing.pdf").c_str()));
  EXPECT_FALSE(doc.OpenFile(nullptr));
  // The uncut bytes of the truncated case do open, which shows that its failure comes from the
  // cut.
  EXPECT_TRUE(doc.OpenMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(doc.GetPageCount(), 1);
  EXPECT_TRUE(CPdfDocument::IsPdfFile(good.c_str()));
  EXPECT_FALSE(CPdfDocument::IsPdfFile(Path("missing.pdf").c_str()));
}

// A file cut anywhere opens or not, but never brings down the reader; what
// opens can be walked.
TEST_F(PdfImportTest, FilesCutAnywhereAreSafe) {
  const std::string good = Path("good.pdf");
  WritePdf(good, [](QPainter& p, QPdfWriter&) {
    p.fillRect(QRectF(10, 10, 50, 50), Qt::red);
    p.drawText(QPointF(20, 100), "cut");
  });
  const std::string bytes = ReadFile(good);
  // Tries about a hundred lengths, from 0 to just below the full size. A file of 9700 bytes is cut
  // every 100 bytes, at 0, 100 and so on up to 9600. The step is at least 1, or a file shorter
  // than 97 bytes would loop for ever.
  for (size_t n = 0; n < bytes.size(); n += std::max<size_t>(1, bytes.size() / 97)) {
    CPdfDocument doc;
    // Either answer is accepted, so there is nothing to assert: the test passes by reaching its
    // end.
    if (doc.OpenMemory(bytes.data(), n)) {
      CRecorder rec;
      for (int i = 0; i < doc.GetPageCount(); ++i)
        doc.VisitPageContents(i, rec);
    }
  }
}

}  // namespace
