// The values a PDF page is handed over in: matrices, paths, bitmaps, text
// columns and the graphics state they are drawn with. Coordinates are PDF
// points; page space has its origin at the top left of the page's crop box,
// x to the right and y downwards, with the page's rotation applied.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QuarnPdfImport {

// An affine transform; a point maps to (a x + c y + e, b x + d y + f).
// Points are row vectors, so A.Then(B) is A followed by B.
struct CMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  void Apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + e;
    oy = b * x + d * y + f;
  }
  CMatrix Then(const CMatrix& m) const {
    return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
            e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
  }
  bool operator==(const CMatrix&) const = default;
};

struct CRect {
  double left = 0, top = 0, right = 0, bottom = 0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
  bool IsEmpty() const { return !(right > left && bottom > top); }
};

struct CPoint {
  double x = 0, y = 0;
  bool operator==(const CPoint&) const = default;
};

// One closed or open piece of a path: a start point and segments, each a
// line (one point) or a cubic curve (two control points and the end).
struct CSubpath {
  struct CSegment {
    bool curve = false;
    CPoint c1, c2, to;  // c1 and c2 only for curves
    bool operator==(const CSegment&) const = default;
  };
  CPoint start;
  std::vector<CSegment> segments;
  bool closed = false;
  bool operator==(const CSubpath&) const = default;
};

struct CPath {
  std::vector<CSubpath> subpaths;
  bool IsEmpty() const { return subpaths.empty(); }
  bool operator==(const CPath&) const = default;
  // The rectangle the path is, when it is one closed axis-aligned
  // rectangle after the transform; false otherwise.
  bool GetRect(const CMatrix& m, CRect& rect) const;
  // Bounds of the path's points (control points included) after m.
  CRect Bounds(const CMatrix& m) const;
};

// 32-bit pixels, each (B, G, R, A) in memory, unpremultiplied; row 0 is the
// top row.
struct CBitmap {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool hasAlpha = false;
  std::uint32_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A colour as shown on screen; one the file gives as process inks (device
// CMYK) keeps its inks too, 0..255 each.
struct CColour {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool cmyk = false;
  std::uint8_t cyan = 0, magenta = 0, yellow = 0, black = 0;
  bool operator==(const CColour&) const = default;
};

// A smooth shading: colours along the line from `from` to `to` (axial), or
// over circles about `from` out to radius `radius` at the last stop (radial,
// the first stop at radius `inner`). Stop positions run 0..1 from the first
// to the last; before and after them the end colours go on.
struct CGradient {
  bool radial = false;
  CPoint from, to;
  double inner = 0, radius = 0;
  std::vector<std::pair<double, CColour>> stops;
  // The painted part along the axis when the shading does not go on past
  // an end: from the stops' first to their last (axial only).
  bool extendStart = true, extendEnd = true;
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Mitre, Round, Bevel };

struct CLineStyle {
  double width = 1;  // in user space (the path's transform scales it)
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Mitre;
  double mitreLimit = 10;
  std::vector<double> dashes;
  double dashOffset = 0;
  bool operator==(const CLineStyle&) const = default;
};

// A clipping path with the transform from its user space to page space.
struct CClipPath {
  CPath path;
  CMatrix transform;
  bool evenOdd = false;
};

// A run of text set in one font at one size: the glyphs' characters (UTF-8)
// and the pen position of each, in text space (the column's transform maps
// text space to page space; text space has y upwards, as in PDF).
struct CTextColumn {
  std::string text;
  std::vector<CPoint> origins;  // one per character of text, by code point
  std::string fontName;         // as the file names it, subset prefix removed
  bool bold = false, italic = false;
  double size = 0;              // font size in text space
  // False when a glyph gave no character, or one of the private use areas
  // (a symbol font's own codes): the text does not say what is drawn.
  bool charactersKnown = true;
  // The glyphs as the file's font draws them, in user space; the outline
  // transform maps them to page space. Empty when the font gave no outlines.
  CPath outline;
  CMatrix outlineTransform;
};

// Text render modes of PDF: 0 fill, 1 stroke, 2 both, 3 invisible, 4-7 the
// same adding to the clip.
struct CGraphicsState {
  CColour fill, stroke;
  double fillOpacity = 1, strokeOpacity = 1;  // 0..1
  CLineStyle lineStyle;
  int textMode = 0;
  // Every clipping path in force, the page's own first; an object is seen
  // only where all of them overlap.
  std::vector<CClipPath> clipPaths;
  bool TextFills() const { return textMode == 0 || textMode == 2 || textMode == 4 || textMode == 6; }
  bool TextStrokes() const { return textMode == 1 || textMode == 2 || textMode == 5 || textMode == 6; }
};

}  // namespace QuarnPdfImport
