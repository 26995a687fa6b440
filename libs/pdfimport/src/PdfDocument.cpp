// CPdfDocument over poppler's core: PDFDoc parses the file, Gfx interprets a
// page's content for our output device (CVisitDevice), which hands paths,
// images and text to the visitor; SplashOutputDev draws thumbnails.
#include <PdfImport/PdfDocument.h>

#include <GfxFont.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <splash/SplashBitmap.h>
#include <splash/SplashFont.h>
#include <splash/SplashPath.h>
#include <splash/SplashTypes.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace QuarnPdfImport {

// Turns a PDF page into visitor calls or into a thumbnail bitmap. VisitPageContents runs the page
// through CVisitDevice, which passes images, gradients and strokes on directly but holds back text
// and fills, since the next event may extend or complete them. Every change of clip or saved state
// first flushes what is held, so the visitor gets it with the state it was painted under. The clip
// list starts with the page rectangle and is copied into each state handed out. A document must be
// open before a page is asked for, and while poppler works for it, a CReporting object on the
// stack routes poppler's errors to it.
void CVisitor::VisitGradient(int, const CGraphicsState&, const CGradient&, const CMatrix&) {}

void CErrorHandler::OnErrorDefault(int type) {
  ++m_defaultCount;
  m_lastType = type;
}

namespace {

// poppler's error callback is process-wide; the document at work on this
// thread receives what it reports.
thread_local CPdfDocument* t_reporting = nullptr;

// The previous document is restored rather than cleared, so scopes can nest: when a visitor calls
// GetPageInfo in the middle of VisitPageContents, errors after that call again go to the document
// being visited.
struct CReporting {
  explicit CReporting(CPdfDocument* doc) : m_previous(t_reporting) { t_reporting = doc; }
  ~CReporting() { t_reporting = m_previous; }
  CPdfDocument* m_previous;
};

// With no CReporting scope alive on the calling thread there is nobody to tell, and the message is
// dropped.
void OnPopplerError(ErrorCategory category, Goffset, const char* msg) {
  if (!t_reporting)
    return;
  int type = ErrorOther;
  // The text is tested before the category, because poppler files an unknown operator under its
  // syntax errors and the category alone could not tell the two apart. 16 is the length of the
  // prefix, so the operator's name after it does not matter.
  if (msg && std::strncmp(msg, "Unknown operator", 16) == 0)
    type = ErrorUnknownOperator;
  else {
    switch (category) {
    case errSyntaxWarning: type = ErrorSyntaxWarning; break;
    case errSyntaxError: type = ErrorSyntax; break;
    case errConfig: type = ErrorConfiguration; break;
    case errIO: type = ErrorIO; break;
    case errNotAllowed: type = ErrorNotAllowed; break;
    case errUnimplemented: type = ErrorUnsupported; break;
    case errInternal: type = ErrorInternal; break;
    default: break;
    }
  }
  t_reporting->ReportError(type);
}

// Runs its body once per process, however many documents are constructed. A GlobalParams object
// that the host program has already made is kept.
void InitPoppler() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!globalParams)
      globalParams = std::make_unique<GlobalParams>();
    globalParams->setErrQuiet(false);
    setErrorCallback(&OnPopplerError);
  });
}

// Images larger than this many pixels are skipped (reported unsupported).
constexpr long long kMaxImagePixels = 64ll * 1024 * 1024;

CMatrix ToMatrix(const double* m) { return {m[0], m[1], m[2], m[3], m[4], m[5]}; }

// A colour component as a byte. A component read from a file's operands may
// lie far outside 0..1 (an operand of 1e10 arrives as the lowest int), which
// the byte conversion would overflow on: it is held to the range first.
unsigned char ByteOf(GfxColorComp x) { return colToByte(std::clamp<GfxColorComp>(x, 0, gfxColorComp1)); }

CColour ToColour(const GfxRGB& rgb) {
  CColour c;
  c.red = ByteOf(rgb.r);
  c.green = ByteOf(rgb.g);
  c.blue = ByteOf(rgb.b);
  return c;
}

// The colour on screen, and its inks when the space is device CMYK.
CColour ToColour(GfxColorSpace* space, const GfxColor& colour) {
  GfxRGB rgb;
  space->getRGB(&colour, &rgb);
  CColour c = ToColour(rgb);
  // Only the device space counts here. A CMYK space defined by an ICC profile has another mode, so
  // its colours carry just the red, green and blue.
  if (space->getMode() == csDeviceCMYK) {
    c.cmyk = true;
    c.cyan = ByteOf(colour.c[0]);
    c.magenta = ByteOf(colour.c[1]);
    c.yellow = ByteOf(colour.c[2]);
    c.black = ByteOf(colour.c[3]);
  }
  return c;
}

// A shading's colours from s0 to s1 of its axis (0..1 across its domain)
// as stops: sampled evenly, then thinned where a stop lies on the line
// between its neighbours.
std::vector<std::pair<double, CColour>> SampleStops(GfxUnivariateShading* shading, double s0, double s1) {
  // 33 samples give 32 equal steps, so a feature of the shading narrower than 1/32 of the range
  // can fall between two of them.
  constexpr int kSamples = 33;
  const double t0 = shading->getDomain0(), t1 = shading->getDomain1();
  std::vector<std::pair<double, CColour>> samples;
  for (int i = 0; i < kSamples; ++i) {
    const double f = double(i) / (kSamples - 1);
    GfxColor colour;
    // The position runs from s0 to s1 and is then mapped to the domain: with a domain of 0 to 2
    // and s from 0 to 1, f = 0.5 asks for the colour at t = 1. The stop keeps f, not t.
    shading->getColor(t0 + (t1 - t0) * (s0 + (s1 - s0) * f), &colour);
    samples.emplace_back(f, ToColour(shading->getColorSpace(), colour));
  }
  // True when b is within one level, in every channel, of the straight blend from a to c at
  // fraction f. Between 0 and 100 at f = 0.5 the blend is 50, so 49 to 51 pass. A change between
  // CMYK and plain colours always keeps the stop.
  auto near = [](const CColour& a, const CColour& b, const CColour& c, double f) {
    auto on = [f](int x, int y, int z) { return std::fabs(x + (z - x) * f - y) <= 1.0; };
    return a.cmyk == b.cmyk && on(a.red, b.red, c.red) && on(a.green, b.green, c.green) &&
           on(a.blue, b.blue, c.blue) && on(a.cyan, b.cyan, c.cyan) && on(a.magenta, b.magenta, c.magenta) &&
           on(a.yellow, b.yellow, c.yellow) && on(a.black, b.black, c.black);
  };
  std::vector<std::pair<double, CColour>> stops{samples.front()};
  // Each sample is judged against the last stop kept and the sample after it. An even ramp from
  // black to white thus shrinks to its two ends, which are kept in any case, so the result has at
  // least two stops.
  for (size_t i = 1; i + 1 < samples.size(); ++i) {
    // These are references into the vector, taken afresh on each round because a push_back may
    // move its elements.
    const auto& [p0, c0] = stops.back();
    const auto& [p2, c2] = samples[i + 1];
    if (!near(c0, samples[i].second, c2, (samples[i].first - p0) / (p2 - p0)))
      stops.push_back(samples[i]);
  }
  stops.push_back(samples.back());
  return stops;
}

// Points stay in user space; callers pass the CTM along separately. A subpath with a single point
// keeps its start and has no segments.
CPath ToPath(const GfxPath* path) {
  CPath out;
  for (int i = 0; i < path->getNumSubpaths(); ++i) {
    const GfxSubpath* sp = path->getSubpath(i);
    if (sp->getNumPoints() < 1)
      continue;
    CSubpath s;
    s.start = {sp->getX(0), sp->getY(0)};
    for (int j = 1; j < sp->getNumPoints();) {
      CSubpath::CSegment seg;
      // The curve flag sits on the first control point, and a curve uses up three points: two
      // controls and the end. If fewer than three remain, the point is taken as the end of a line,
      // which keeps the reads inside the subpath.
      if (sp->getCurve(j) && j + 2 < sp->getNumPoints()) {
        seg.curve = true;
        seg.c1 = {sp->getX(j), sp->getY(j)};
        seg.c2 = {sp->getX(j + 1), sp->getY(j + 1)};
        seg.to = {sp->getX(j + 2), sp->getY(j + 2)};
        j += 3;
      } else {
        seg.to = {sp->getX(j), sp->getY(j)};
        j += 1;
      }
      s.segments.push_back(seg);
    }
    s.closed = sp->isClosed();
    out.subpaths.push_back(std::move(s));
  }
  return out;
}

// Surrogate values become U+FFFD, as they have no UTF-8 form, and values above 0x10FFFF add no
// bytes.
std::string Utf8(const Unicode* u, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    unsigned c = u[i];
    if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    if (c < 0x80)
      s += char(c);
    else if (c < 0x800) {
      s += char(0xC0 | (c >> 6));
      s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: U+20AC gives E2, 82, AC.
      s += char(0xE0 | (c >> 12));
      s += char(0x80 | ((c >> 6) & 0x3F));
      s += char(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
      s += char(0xF0 | (c >> 18));
      s += char(0x80 | ((c >> 12) & 0x3F));
      s += char(0x80 | ((c >> 6) & 0x3F));
      s += char(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// Glyph outlines by the rasteriser's font engine: a glyph's path comes in
// user space, relative to its pen position, sized and turned by the font
// size, text matrix and horizontal scaling (not by the CTM).
class CGlyphOutlines : public SplashOutputDev {
public:
  // This device is used for its fonts and not for its pixels, so the one-bit mode is enough. No
  // page is run through it, which is why the constructor itself calls startDoc and startPage. The
  // document must outlive the object.
  explicit CGlyphOutlines(PDFDoc* doc) : SplashOutputDev(splashModeMono1, 4, false, m_paper) {
    startDoc(doc);
    startPage(0, nullptr, doc->getXRef());
  }

  // The glyph of the state's font at the offset, added to the path; false
  // when the font has no outlines here (Type 3 fonts, fonts that fail to load).
  bool Add(GfxState* state, CharCode code, double x, double y, CPath& into) {
    // The font is looked up at the first glyph after Invalidate and then reused. A null result is
    // remembered too, so a font that fails is not tried again for every glyph of the string.
    if (!m_ready) {
      m_ready = true;
      m_font = nullptr;
      if (state->getFont() && state->getFont()->getType() != fontType3) {
        doUpdateFont(state);
        m_font = getCurrentFont();
      }
    }
    if (!m_font)
      return false;
    // The caller owns the returned path, hence the delete at the end. A glyph with no points, such
    // as a blank, adds nothing but still counts as a success.
    SplashPath* path = m_font->getGlyphPath(int(code));
    if (!path)
      return false;
    CSubpath current;
    bool open = false;
    for (int i = 0; i < path->getLength();) {
      double px, py;
      unsigned char flags;
      path->getPoint(i, &px, &py, &flags);
      const CPoint at{px + x, py + y};
      if (flags & splashPathFirst) {
        // A new first point ends the subpath before it. The last subpath has no such successor and
        // is pushed after the loop.
        if (open)
          into.subpaths.push_back(std::move(current));
        current = CSubpath();
        current.start = at;
        open = true;
        current.closed = (flags & splashPathClosed) != 0;
        ++i;
        continue;
      }
      CSubpath::CSegment seg;
      // As in ToPath, the flagged point is the first control point, and the two after it are the
      // second control and the end.
      if ((flags & splashPathCurve) && i + 2 < path->getLength()) {
        double x2, y2, x3, y3;
        unsigned char f2, f3;
        path->getPoint(i + 1, &x2, &y2, &f2);
        path->getPoint(i + 2, &x3, &y3, &f3);
        seg.curve = true;
        seg.c1 = at;
        seg.c2 = {x2 + x, y2 + y};
        seg.to = {x3 + x, y3 + y};
        i += 3;
      } else {
        seg.to = at;
        ++i;
      }
      if (open)
        current.segments.push_back(seg);
    }
    if (open)
      into.subpaths.push_back(std::move(current));
    delete path;
    return true;
  }

  // The font or its matrix may change from here on.
  void Invalidate() { m_ready = false; }

private:
  // Static because the base class constructor is given it before this object's own members exist.
  static inline SplashColor m_paper{0};
  bool m_ready = false;
  // Borrowed from the base class; not deleted here.
  SplashFont* m_font = nullptr;
};

// The output device handing a page to a visitor. Device space is page space
// (72 dpi, y downwards, rotation applied).
class CVisitDevice : public OutputDev {
public:
  // The outlines pointer may be null; columns then come without outlines. It is not owned and must
  // live as long as the device.
  CVisitDevice(CPdfDocument& doc, CVisitor& visitor, int page, CGlyphOutlines* outlines)
      : m_doc(doc), m_visitor(visitor), m_page(page), m_outlines(outlines) {}

  bool upsideDown() override { return true; }
  // Asks poppler for text glyph by glyph through drawChar, which the column building below relies
  // on.
  bool useDrawChar() override { return true; }
  // Type 3 glyphs arrive in drawChar like others instead of having their content streams run as
  // paths and images.
  bool interpretType3Chars() override { return false; }
  bool needNonText() override { return true; }

  // The first clip is the page rectangle in device space, so m_clips is not empty while a page is
  // visited. A page of 612 by 792 gives the corners (0,0), (612,0), (612,792) and (0,792).
  void startPage(int, GfxState* state, XRef*) override {
    m_clips.clear();
    m_stack.clear();
    CClipPath page;
    CSubpath rect;
    const double w = state ? state->getPageWidth() : 0, h = state ? state->getPageHeight() : 0;
    rect.start = {0, 0};
    for (CPoint p : {CPoint{w, 0}, CPoint{w, h}, CPoint{0, h}}) {
      CSubpath::CSegment seg;
      seg.to = p;
      rect.segments.push_back(seg);
    }
    rect.closed = true;
    page.path.subpaths.push_back(rect);
    m_clips.push_back(std::move(page));
  }

  // The stack holds whole copies of the clip list, so a restore drops every clip added since the
  // matching save.
  void saveState(GfxState*) override {
    FlushText(); m_stack.push_back(m_clips); }
  void restoreState(GfxState*) override {
    FlushText();
    // A restore without a matching save leaves the clips as they are, and so keeps the page
    // rectangle.
    if (!m_stack.empty()) {
      m_clips = std::move(m_stack.back());
      m_stack.pop_back();
    }
  }

  void clip(GfxState* state) override { AddClip(state, false); }
  void eoClip(GfxState* state) override { AddClip(state, true); }
  void clipToStrokePath(GfxState*) override { m_doc.ReportError(ErrorUnsupported); }

  void stroke(GfxState* state) override { Path(state, PaintStroke, false); }
  void fill(GfxState* state) override { Path(state, PaintFill, false); }
  void eoFill(GfxState* state) override { Path(state, PaintFill, true); }

  // The last column or fill of a page has no later event to push it out.
  void endPage() override { FlushText(); }

  // Axial and radial shadings come as gradients (radial ones only when
  // their circles share a centre; poppler breaks the others into shapes).
  bool useShadedFills(int type) override { return type == 2 || type == 3; }
  // The stops cover the whole axis (or from the first circle to the last):
  // what lies past an end is that end's colour, or nothing.
  bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double sMin, double sMax) override {
    FlushText();
    double x0, y0, x1, y1;
    shading->getCoords(&x0, &y0, &x1, &y1);
    // Written as a negated comparison so that NaN is caught as well. Returning true tells poppler
    // the shading is dealt with, so an empty range draws nothing and is not broken into shapes.
    if (!(sMax > sMin) || !std::isfinite(sMin) || !std::isfinite(sMax))
      return true;
    CGradient g;
    g.from = {x0, y0};
    g.to = {x1, y1};
    g.stops = SampleStops(shading, 0, 1);
    g.extendStart = shading->getExtend0();
    g.extendEnd = shading->getExtend1();
    // No area is passed with the gradient; the clip paths in the state bound it.
    m_visitor.VisitGradient(m_page, MakeState(state), g, ToMatrix(state->getCTM()));
    return true;
  }
  bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double, double) override {
    double x0, y0, r0, x1, y1, r1;
    shading->getCoords(&x0, &y0, &r0, &x1, &y1, &r1);
    const double inner = r0, outer = r1;
    // The tolerance grows with the radii but has a floor: radii up to 500 allow the centres to
    // differ by 0.0005, radii below 1 by 0.000001.
    const double tolerance = 1e-6 * std::max({std::fabs(r0), std::fabs(r1), 1.0});
    // Besides sharing a centre, the circles must grow from first to last. Returning false hands
    // the shading back to poppler, and this happens before anything is flushed or visited.
    if (std::fabs(x1 - x0) > tolerance || std::fabs(y1 - y0) > tolerance || !(outer > inner) || inner < 0 ||
        !std::isfinite(outer))
      return false;
    FlushText();
    CGradient g;
    g.radial = true;
    g.from = {x0, y0};
    // The end point lies on the outer circle, level with the centre: centre (100,100) with radii
    // 10 and 50 gives to = (150,100), inner = 10 and radius = 50. Stop 0 belongs to the inner
    // circle and stop 1 to the outer.
    g.to = {x0 + outer, y0};
    g.inner = inner;
    g.radius = outer;
    g.stops = SampleStops(shading, 0, 1);
    g.extendStart = shading->getExtend0();
    g.extendEnd = shading->getExtend1();
    m_visitor.VisitGradient(m_page, MakeState(state), g, ToMatrix(state->getCTM()));
    return true;
  }
  void endTextObject(GfxState*) override { FlushText(); }

  // The strings of one text object join into one column while they keep
  // the font, size, text direction, render mode and colours and stay on the
  // first one's baseline; anything else starts a new column.
  void beginString(GfxState* state, const GooString*) override {
    if (m_pending && !Continues(state))
      FlushText();
    m_inString = true;
    if (m_outlines)
      m_outlines->Invalidate();
  }
  void drawChar(GfxState* state, double x, double y, double advanceX, double advanceY, double originX, double originY,
                CharCode code, int nBytes, const Unicode* u, int uLen) override {
    // The nested call finds m_inString set by beginString, so it recurses just once.
    if (!m_inString) {
      // A glyph shown outside a string (Type 3 glyphs and the like) stands alone.
      beginString(state, nullptr);
      drawChar(state, x, y, advanceX, advanceY, originX, originY, code, nBytes, u, uLen);
      endString(state);
      return;
    }
    // The first glyph fixes the column's origin, matrix and state. Later strings are let in by
    // Continues only if they match, so one snapshot serves the whole column.
    if (!m_pending) {
      m_column = CTextColumn();
      m_x0 = x;
      m_y0 = y;
      StartColumn(state);
      m_pendingState = MakeState(state);
      m_pendingCtm = ToMatrix(state->getCTM());
      m_column.outlineTransform = m_pendingCtm;
      m_pending = true;
    }
    // The outline is placed at the pen less the glyph's origin offset, while the origins recorded
    // below use the pen itself. One failing glyph makes FlushText drop the outline of the whole
    // column.
    if (m_outlines && !m_outlines->Add(state, code, x - originX, y - originY, m_column.outline))
      m_outlinesMissing = true;
    // One glyph without Unicode, or with a replacement or private-use character, marks the whole
    // column as not reliably readable. Its text and origins are still recorded.
    if (uLen <= 0)
      m_column.charactersKnown = false;
    for (int i = 0; i < uLen; ++i)
      if (u[i] == 0xFFFD || (u[i] >= 0xE000 && u[i] <= 0xF8FF) || u[i] >= 0xF0000)
        m_column.charactersKnown = false;
    // Pen position in text space: the inverse of the text matrix's linear part.
    const double dx = x - m_x0, dy = y - m_y0;
    // Solves offset = p.x * (a, b) + p.y * (c, d). For text turned by 90 degrees the matrix is 0,
    // 1, -1, 0 and det is 1; a pen moved by (0, 10) gives p = (10, 0), ten units along the
    // baseline. A singular matrix leaves p at zero.
    const double det = m_lin.a * m_lin.d - m_lin.b * m_lin.c;
    CPoint p{0, 0};
    if (det != 0)
      p = {(dx * m_lin.d - dy * m_lin.c) / det, (dy * m_lin.a - dx * m_lin.b) / det};
    // A glyph without Unicode stands as a space so that it still gets an origin. A ligature giving
    // "fi" adds two code points and two origins at the same place, which keeps origins and code
    // points in step.
    const std::string s = uLen > 0 ? Utf8(u, uLen) : std::string(" ");
    // One origin for each code point the glyph gives.
    for (size_t i = 0; i < s.size(); ++i)
      if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
        m_column.origins.push_back(p);
    m_column.text += s;
  }
  void endString(GfxState*) override { m_inString = false; }

  void FlushText() {
    // A pending fill goes first because it was painted first: Path flushes the text before it
    // stores a fill, so a column waiting beside a fill began after it.
    FlushFill();
    if (!m_pending)
      return;
    m_pending = false;
    // A column with a glyph the font could not outline has no outline.
    if (m_outlinesMissing)
      m_column.outline = CPath();
    m_outlinesMissing = false;
    // Render mode 3 is invisible text and mode 7 only adds to the clip. Neither paints, so the
    // column is dropped.
    if (m_column.origins.empty() || m_pendingState.textMode == 3 || m_pendingState.textMode == 7)
      return;
    // Takes text space to user space, with (0,0) landing on the first glyph's pen position, and
    // then through the CTM to device space.
    const CMatrix placed{m_lin.a, m_lin.b, m_lin.c, m_lin.d, m_x0, m_y0};
    m_visitor.VisitText(m_page, m_pendingState, m_column, placed.Then(m_pendingCtm));
  }

  bool Continues(GfxState* state) const {
    const double* tm = state->getTextMat();
    const double hs = state->getHorizScaling();
    const CMatrix lin{tm[0] * hs, tm[1] * hs, tm[2], tm[3], 0, 0};
    // These comparisons are exact; the slightest change of matrix or size starts a new column.
    if (!(lin == m_lin) || !(ToMatrix(state->getCTM()) == m_pendingCtm) || state->getFontSize() != m_column.size)
      return false;
    const CGraphicsState gs = MakeState(state);
    // Comparing the number of clips is enough, since adding, saving and restoring clips each flush
    // the column first.
    if (gs.textMode != m_pendingState.textMode || !(gs.fill == m_pendingState.fill) ||
        !(gs.stroke == m_pendingState.stroke) || gs.fillOpacity != m_pendingState.fillOpacity ||
        gs.clipPaths.size() != m_pendingState.clipPaths.size())
      return false;
    if (state->getFont().get() != m_font)
      return false;
    // The new string's start must lie on the column's baseline.
    const double dx = state->getCurX() - m_x0, dy = state->getCurY() - m_y0;
    const double det = m_lin.a * m_lin.d - m_lin.b * m_lin.c;
    if (det == 0)
      return false;
    // The distance from the baseline in text space. The distance along it is not tested, so a gap
    // or a step back stays in the column and shows in the origins.
    const double ty = (dy * m_lin.a - dx * m_lin.b) / det;
    // At size 12 the string may stray by less than 0.012 units; sizes below 1 are held to 0.001.
    return std::fabs(ty) < 1e-3 * std::max(1.0, m_column.size);
  }

  void drawImageMask(GfxState* state, Object*, Stream* str, int width, int height, bool invert, bool,
                     bool) override {
    CBitmap bmp;
    if (!Allocate(bmp, width, height)) {
      SkipImage(str);
      return;
    }
    GfxRGB rgb;
    state->getFillRGB(&rgb);
    const CColour c = ToColour(rgb);
    const std::uint32_t colour = (std::uint32_t(c.red) << 16) | (std::uint32_t(c.green) << 8) | c.blue;
    ImageStream img(str, width, 1, 1);
    img.reset();
    for (int y = 0; y < height; ++y) {
      const unsigned char* line = img.getLine();
      for (int x = 0; x < width; ++x) {
        // With invert false a 0 sample paints, with invert true a 1 sample does. A missing line
        // leaves its pixels transparent.
        const bool painted = line && ((line[x] != 0) == invert);
        bmp.pixels[size_t(y) * width + x] = colour | (painted ? 0xFF000000u : 0u);
      }
    }
    img.close();
    bmp.hasAlpha = true;
    Image(state, bmp);
  }

  void drawImage(GfxState* state, Object*, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool,
                 const int* maskColors, bool) override {
    CBitmap bmp;
    if (!Allocate(bmp, width, height)) {
      SkipImage(str);
      return;
    }
    ReadImage(bmp, str, colorMap, maskColors);
    Image(state, bmp);
  }

  void drawMaskedImage(GfxState* state, Object*, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                       bool, Stream* maskStr, int maskWidth, int maskHeight, bool maskInvert, bool) override {
    CBitmap bmp;
    if (!Allocate(bmp, width, height) || maskWidth <= 0 || maskHeight <= 0 ||
        (long long)maskWidth * maskHeight > kMaxImagePixels) {
      SkipImage(str);
      return;
    }
    ReadImage(bmp, str, colorMap, nullptr);
    // Starts out transparent, so mask rows the stream does not deliver hide their part of the
    // image.
    std::vector<unsigned char> mask(size_t(maskWidth) * maskHeight, 0);
    ImageStream img(maskStr, maskWidth, 1, 1);
    img.reset();
    for (int y = 0; y < maskHeight; ++y) {
      const unsigned char* line = img.getLine();
      for (int x = 0; x < maskWidth && line; ++x)
        mask[size_t(y) * maskWidth + x] = ((line[x] != 0) == maskInvert) ? 255 : 0;
    }
    img.close();
    ApplyMask(bmp, mask, maskWidth, maskHeight);
    Image(state, bmp);
  }

  void drawSoftMaskedImage(GfxState* state, Object*, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                           bool, Stream* maskStr, int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                           bool) override {
    CBitmap bmp;
    if (!Allocate(bmp, width, height) || maskWidth <= 0 || maskHeight <= 0 ||
        (long long)maskWidth * maskHeight > kMaxImagePixels) {
      SkipImage(str);
      return;
    }
    ReadImage(bmp, str, colorMap, nullptr);
    // Starts out opaque, unlike the hard mask above: rows that do not arrive leave the image
    // visible there.
    std::vector<unsigned char> mask(size_t(maskWidth) * maskHeight, 255);
    ImageStream img(maskStr, maskWidth, maskColorMap->getNumPixelComps(), maskColorMap->getBits());
    img.reset();
    for (int y = 0; y < maskHeight; ++y) {
      unsigned char* line = img.getLine();
      if (line)
        maskColorMap->getGrayLine(line, mask.data() + size_t(y) * maskWidth, maskWidth);
    }
    img.close();
    ApplyMask(bmp, mask, maskWidth, maskHeight);
    Image(state, bmp);
  }

private:
  // The result is a full copy that does not refer to the GfxState, so it stays valid while a fill
  // or column waits and poppler moves on.
  CGraphicsState MakeState(GfxState* state) const {
    CGraphicsState gs;
    GfxRGB rgb;
    state->getFillRGB(&rgb);
    gs.fill = ToColour(rgb);
    state->getStrokeRGB(&rgb);
    gs.stroke = ToColour(rgb);
    // The RGB getter loses the inks, so a device CMYK colour is converted again through its space
    // to keep them.
    if (state->getFillColorSpace() && state->getFillColorSpace()->getMode() == csDeviceCMYK)
      gs.fill = ToColour(state->getFillColorSpace(), *state->getFillColor());
    if (state->getStrokeColorSpace() && state->getStrokeColorSpace()->getMode() == csDeviceCMYK)
      gs.stroke = ToColour(state->getStrokeColorSpace(), *state->getStrokeColor());
    gs.fillOpacity = state->getFillOpacity();
    gs.strokeOpacity = state->getStrokeOpacity();
    gs.lineStyle.width = state->getLineWidth();
    // Cap and join come from the file as plain integers and are held to 0..2 before the cast to
    // the enum.
    gs.lineStyle.cap = static_cast<LineCap>(std::clamp(state->getLineCap(), 0, 2));
    gs.lineStyle.join = static_cast<LineJoin>(std::clamp(state->getLineJoin(), 0, 2));
    gs.lineStyle.mitreLimit = state->getMiterLimit();
    double start = 0;
    gs.lineStyle.dashes = state->getLineDash(&start);
    gs.lineStyle.dashOffset = start;
    gs.textMode = state->getRender();
    gs.clipPaths = m_clips;
    return gs;
  }

  void AddClip(GfxState* state, bool evenOdd) {
    FlushText();
    CClipPath c;
    c.path = ToPath(state->getPath());
    // The CTM is stored with the clip because later matrix changes must not move it.
    c.transform = ToMatrix(state->getCTM());
    c.evenOdd = evenOdd;
    m_clips.push_back(std::move(c));
  }

  // A fill waits for what comes next: the fill-and-stroke operators stroke
  // the same path at once, and the two become one path painted both ways.
  void Path(GfxState* state, int mode, bool evenOdd) {
    CPath path = ToPath(state->getPath());
    const CMatrix ctm = ToMatrix(state->getCTM());
    // Fill-and-stroke arrives as fill() and then stroke() with an equal path and matrix. The
    // merged call takes its state from the stroke, which has both colours, and its winding rule
    // from the fill.
    if (mode == PaintStroke && m_fill && m_fill->path == path && m_fill->ctm == ctm) {
      const bool fillEvenOdd = m_fill->evenOdd;
      m_fill.reset();
      m_visitor.VisitPath(m_page, MakeState(state), path, ctm, PaintFill | PaintStroke, fillEvenOdd);
      return;
    }
    // This also sends out an earlier fill, so at most one is waiting. An empty path still flushes
    // but paints nothing itself.
    FlushText();
    if (path.IsEmpty())
      return;
    if (mode == PaintFill) {
      m_fill = CPendingFill{std::move(path), ctm, MakeState(state), evenOdd};
      return;
    }
    m_visitor.VisitPath(m_page, MakeState(state), path, ctm, mode, evenOdd);
  }

  void FlushFill() {
    if (!m_fill)
      return;
    const CPendingFill fill = std::move(*m_fill);
    // Moving from the value leaves the optional filled, so it must be reset or the fill would be
    // visited again.
    m_fill.reset();
    m_visitor.VisitPath(m_page, fill.state, fill.path, fill.ctm, PaintFill, fill.evenOdd);
  }

  void StartColumn(GfxState* state) {
    const double* tm = state->getTextMat();
    const double hs = state->getHorizScaling();
    // Horizontal scaling stretches the text's x axis only: a matrix 10, 0, 0, 10 at scaling 0.5
    // becomes 5, 0, 0, 10. Continues builds its matrix the same way, and the two must stay alike
    // for strings to join.
    m_lin = {tm[0] * hs, tm[1] * hs, tm[2], tm[3], 0, 0};
    m_column.size = state->getFontSize();
    m_font = state->getFont().get();
    if (const std::shared_ptr<GfxFont>& font = state->getFont()) {
      // "ABCDEF+Times-Bold" becomes "Times-Bold". The style is then read from the font's flags or
      // its name, as either may be the one that tells.
      std::string name = font->getName() ? *font->getName() : std::string();
      // A subset's name carries six capitals and '+' before the font's own.
      if (name.size() > 7 && name[6] == '+')
        name.erase(0, 7);
      m_column.fontName = name;
      m_column.bold = font->isBold() || name.find("Bold") != std::string::npos;
      m_column.italic = font->isItalic() || name.find("Italic") != std::string::npos ||
                        name.find("Oblique") != std::string::npos;
    }
  }

  bool Allocate(CBitmap& bmp, int width, int height) {
    // The product is taken in 64 bits: 70000 by 70000 is 4.9 billion, beyond an int. An image of
    // 8192 by 8192 is exactly at the limit and passes.
    if (width <= 0 || height <= 0 || (long long)width * height > kMaxImagePixels) {
      m_doc.ReportError(ErrorUnsupported);
      return false;
    }
    bmp.width = width;
    bmp.height = height;
    // Opaque black is what remains where the image data ends early, as ReadImage stops at the
    // first missing line.
    bmp.pixels.assign(size_t(width) * height, 0xFF000000u);
    return true;
  }

  static void SkipImage(Stream*) {}

  static void ReadImage(CBitmap& bmp, Stream* str, GfxImageColorMap* colorMap, const int* maskColors) {
    const int n = colorMap->getNumPixelComps();
    ImageStream img(str, bmp.width, n, colorMap->getBits());
    img.reset();
    std::vector<unsigned int> rgb(bmp.width);
    for (int y = 0; y < bmp.height; ++y) {
      unsigned char* line = img.getLine();
      if (!line)
        break;
      colorMap->getRGBLine(line, rgb.data(), bmp.width);
      std::uint32_t* row = bmp.pixels.data() + size_t(y) * bmp.width;
      for (int x = 0; x < bmp.width; ++x) {
        bool masked = false;
        // Colour key masking: a pixel is transparent when every component lies within its min and
        // max pair. The raw samples are compared, before the colour map. With 250 to 255 for three
        // components, (255, 252, 250) is masked and (255, 252, 249) is not.
        if (maskColors) {
          masked = true;
          for (int i = 0; i < n && masked; ++i)
            masked = line[x * n + i] >= maskColors[2 * i] && line[x * n + i] <= maskColors[2 * i + 1];
        }
        row[x] = (rgb[x] & 0xFFFFFFu) | (masked ? 0u : 0xFF000000u);
      }
    }
    img.close();
    bmp.hasAlpha = maskColors != nullptr;
  }

  // Mask samples (0 transparent, 255 opaque) stretched to the bitmap's size.
  static void ApplyMask(CBitmap& bmp, const std::vector<unsigned char>& mask, int mw, int mh) {
    // Takes the nearest mask sample by integer scaling: with 4 bitmap rows and 2 mask rows, rows 0
    // and 1 read mask row 0, rows 2 and 3 read row 1. The quotient stays below the mask's size,
    // and the 64-bit product cannot overflow.
    for (int y = 0; y < bmp.height; ++y) {
      const int my = int((long long)y * mh / bmp.height);
      for (int x = 0; x < bmp.width; ++x) {
        const int mx = int((long long)x * mw / bmp.width);
        std::uint32_t& p = bmp.pixels[size_t(y) * bmp.width + x];
        p = (p & 0xFFFFFFu) | (std::uint32_t(mask[size_t(my) * mw + mx]) << 24);
      }
    }
    bmp.hasAlpha = true;
  }

  void Image(GfxState* state, const CBitmap& bmp) {
    FlushText();
    // Image space has row 0 at the top; the unit square of user space has it at y 1.
    const CMatrix flip{1, 0, 0, -1, 0, 1};
    m_visitor.VisitImage(m_page, MakeState(state), bmp, CRect{0, 0, 1, 1}, flip.Then(ToMatrix(state->getCTM())));
  }

  CPdfDocument& m_doc;
  CVisitor& m_visitor;
  int m_page;
  std::vector<CClipPath> m_clips;
  std::vector<std::vector<CClipPath>> m_stack;
  CTextColumn m_column;
  bool m_inString = false;
  bool m_pending = false;  // a column waits for more strings
  CGlyphOutlines* m_outlines;
  bool m_outlinesMissing = false;
  CGraphicsState m_pendingState;
  CMatrix m_pendingCtm;
  // Kept for comparing identity in Continues; the font is not read through it.
  const GfxFont* m_font = nullptr;
  // The pen position of the column's first glyph, in user space.
  double m_x0 = 0, m_y0 = 0;
  // The linear part of the text matrix with horizontal scaling applied; its offsets stay zero.
  CMatrix m_lin;
  struct CPendingFill {
    CPath path;
    CMatrix ctm;
    CGraphicsState state;
    bool evenOdd = false;
  };
  std::optional<CPendingFill> m_fill;  // a fill that a stroke of its path may join
};

// Thumbnails by poppler's rasteriser, but a dashed line whose dashes would
// number in the millions (a huge path, a tiny dash) is drawn solid: cutting
// it into dashes would take the rasteriser minutes and gigabytes.
class CThumbnailDevice : public SplashOutputDev {
public:
  using SplashOutputDev::SplashOutputDev;

  void stroke(GfxState* state) override {
    double start = 0;
    // A copy is needed, since the state's own dash is overwritten below and has to be put back for
    // later strokes.
    const std::vector<double> dash = state->getLineDash(&start);
    if (dash.empty() || !TooManyDashes(state, dash)) {
      SplashOutputDev::stroke(state);
      return;
    }
    // The state and the rasteriser each hold the dash, so every change to the state is followed by
    // updateLineDash.
    state->setLineDash({}, 0);
    updateLineDash(state);
    SplashOutputDev::stroke(state);
    state->setLineDash(std::vector<double>(dash), start);
    updateLineDash(state);
  }

private:
  static bool TooManyDashes(GfxState* state, const std::vector<double>& dash) {
    double period = 0;
    for (double d : dash)
      period += std::fabs(d);
    const double* m = state->getCTM();
    // The period is brought to device pixels by the mean scale of the CTM: a dash of 3 and a gap
    // of 1 under a scale of 2 give 8.
    period *= std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
    double length = 0;
    const GfxPath* path = state->getPath();
    for (int i = 0; i < path->getNumSubpaths(); ++i) {
      const GfxSubpath* sp = path->getSubpath(i);
      double px = 0, py = 0;
      for (int j = 0; j < sp->getNumPoints(); ++j) {
        double x, y;
        state->transform(sp->getX(j), sp->getY(j), &x, &y);
        // Curves are measured along their control points, which is no shorter than the curve
        // itself, so the estimate errs towards too many dashes.
        if (j > 0)
          length += std::hypot(x - px, y - py);
        px = x;
        py = y;
      }
    }
    constexpr double kMaxDashes = 100000;
    // A length of 2000 pixels with a period of 0.01 makes 200000 periods and is drawn solid; with
    // a period of 1 it makes 2000 and stays dashed. A zero or NaN period and an infinite length
    // also count as too many.
    return !(period > 0) || !std::isfinite(length) || length / period > kMaxDashes;
  }
};

}  // namespace

struct CPdfDocument::CImpl {
  // Declared before doc so that it is destroyed after it, as the document reads from this buffer.
  std::vector<char> bytes;  // what a memory document reads
  std::unique_ptr<PDFDoc> doc;
};

CPdfDocument::CPdfDocument() : m_impl(std::make_unique<CImpl>()) { InitPoppler(); }

CPdfDocument::~CPdfDocument() { Close(); }

bool CPdfDocument::IsPdfFile(const char* path) {
  if (!path)
    return false;
  FILE* f = std::fopen(path, "rb");
  if (!f)
    return false;
  char head[1024];
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  // The marker may stand anywhere in the first 1024 bytes, so leading junk is accepted. The bound
  // keeps the five-byte comparison within what was read, and a file shorter than that fails.
  for (size_t i = 0; i + 5 <= n; ++i)
    if (std::memcmp(head + i, "%PDF-", 5) == 0)
      return true;
  return false;
}

namespace {
bool Usable(PDFDoc& doc, CPdfDocument& self) {
  if (!doc.isOk())
    return false;
  const int major = doc.getPDFMajorVersion(), minor = doc.getPDFMinorVersion();
  // A newer version is reported but does not stop the opening: 2.0 passes quietly, 2.1 and 3.0 are
  // reported.
  if (major > 2 || (major == 2 && minor > 0))
    self.ReportError(ErrorNewerVersion);
  return true;
}
}  // namespace

bool CPdfDocument::OpenFile(const char* path) {
  // The old document goes first, so a failed open leaves the object closed, not on its former
  // file.
  Close();
  if (!path || !IsPdfFile(path))
    return false;
  CReporting reporting(this);
  auto doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(path));
  if (!Usable(*doc, *this))
    return false;
  m_impl->doc = std::move(doc);
  return true;
}

bool CPdfDocument::OpenMemory(const void* data, size_t size) {
  Close();
  if (!data || size < 5)
    return false;
  CReporting reporting(this);
  // The data is copied, so the caller may free it after the call. The stream points into this
  // vector, which must not change while the document lives.
  m_impl->bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
  auto* stream = new MemStream(m_impl->bytes.data(), 0, Goffset(size), Object(objNull));
  auto doc = std::make_unique<PDFDoc>(stream);  // takes the stream
  if (!Usable(*doc, *this)) {
    // The document is destroyed before the bytes it reads.
    doc.reset();
    m_impl->bytes.clear();
    return false;
  }
  m_impl->doc = std::move(doc);
  return true;
}

void CPdfDocument::Close() {
  if (!m_impl)
    return;
  CReporting reporting(this);
  m_impl->doc.reset();
  m_impl->bytes.clear();
}

bool CPdfDocument::IsOpen() const { return m_impl->doc != nullptr; }

int CPdfDocument::GetPageCount() const {
  if (!m_impl->doc)
    return 0;
  // The cast is needed because errors are recorded on the document even during a const query.
  CReporting reporting(const_cast<CPdfDocument*>(this));
  return std::max(0, m_impl->doc->getNumPages());
}

bool CPdfDocument::GetPageInfo(int page, CPageInfo& info) const {
  if (page < 0 || page >= GetPageCount())
    return false;
  CReporting reporting(const_cast<CPdfDocument*>(this));
  // Pages count from 0 here and from 1 in poppler. With no document open the page count is 0, so
  // the check above has already refused any page.
  Page* p = m_impl->doc->getPage(page + 1);
  if (!p)
    return false;
  const PDFRectangle* t = p->getTrimBox();
  const PDFRectangle* c = p->getCropBox();
  // A file may name any two opposite corners of a box; sorting them makes the first pair the
  // smaller.
  info.trimBox = {std::min(t->x1, t->x2), std::min(t->y1, t->y2), std::max(t->x1, t->x2), std::max(t->y1, t->y2)};
  info.cropBox = {std::min(c->x1, c->x2), std::min(c->y1, c->y2), std::max(c->x1, c->x2), std::max(c->y1, c->y2)};
  // Brings negative and large angles into 0..359: -90 becomes 270, and 450 becomes 90.
  info.rotation = ((p->getRotate() % 360) + 360) % 360;
  return true;
}

bool CPdfDocument::VisitPageContents(int page, CVisitor& visitor) {
  if (page < 0 || page >= GetPageCount())
    return false;
  CReporting reporting(this);
  if (!m_impl->doc->getPage(page + 1))
    return false;
  CGlyphOutlines outlines(m_impl->doc.get());
  CVisitDevice device(*this, visitor, page, &outlines);
  // At 72 dpi one device unit is one point. Errors in the page's content go to ReportError and do
  // not change the result, which is true once the page has been found.
  m_impl->doc->displayPage(&device, page + 1, 72, 72, 0, false, true, false);
  return true;
}

CBitmap CPdfDocument::GetThumbnail(int size, int page) {
  CBitmap bmp;
  CPageInfo info;
  if (!GetPageInfo(page, info))
    return bmp;
  CReporting reporting(this);
  Page* p = m_impl->doc->getPage(page + 1);
  double w = info.cropBox.Width(), h = info.cropBox.Height();
  if (info.rotation % 180)
    std::swap(w, h);
  const double longer = std::max(w, h);
  if (!(longer > 0) || !p)
    return bmp;
  size = std::clamp(size, 1, 4096);
  // Scales the longer side to the wanted size: a page of 612 by 792 at size 256 gives about 23.3
  // dpi.
  const double dpi = 72.0 * size / longer;
  SplashColor paper{255, 255, 255};
  CThumbnailDevice out(splashModeRGB8, 4, false, paper);
  out.startDoc(m_impl->doc.get());
  m_impl->doc->displayPage(&out, page + 1, dpi, dpi, 0, false, true, false);
  SplashBitmap* sb = out.getBitmap();
  if (!sb || sb->getWidth() <= 0 || sb->getHeight() <= 0)
    return bmp;
  bmp.width = sb->getWidth();
  bmp.height = sb->getHeight();
  bmp.pixels.resize(size_t(bmp.width) * bmp.height);
  const unsigned char* data = sb->getDataPtr();
  for (int y = 0; y < bmp.height; ++y) {
    // Rows are stepped by the bitmap's own row size, which may be more than three bytes per pixel
    // because rows are padded.
    const unsigned char* row = data + size_t(y) * sb->getRowSize();
    for (int x = 0; x < bmp.width; ++x)
      bmp.pixels[size_t(y) * bmp.width + x] = 0xFF000000u | (std::uint32_t(row[3 * x]) << 16) |
                                              (std::uint32_t(row[3 * x + 1]) << 8) | row[3 * x + 2];
  }
  return bmp;
}

}  // namespace QuarnPdfImport
