// Glyph outlines of a LOGFONTW for text runs, and measuring: the fonts come
// from the drawing layer's font matching, the outlines from the font files,
// unhinted, so that text scales exactly with the drawing.
#pragma once
#include <QuarnGDI/contexts/DevicePath.h>
#include <QuarnGDI/contexts/RenderContext.h>
#include <vector>

namespace QuarnGDI::Detail {

// The run's glyphs as rings in device pixels (flattened to a quarter
// pixel), filled by the winding rule. False when the font gives nothing.
// Glyphs wholly outside the clip (device pixels) are left out.
bool RunDevicePath(const LOGFONTW &font, const CTextRun &run, const Q2DLtGeneral &toDevice, const CRect &clip,
                   CDevicePath &path);
// A run's coverage in device pixels within the clip, bytes row by row over
// rect (empty when nothing shows), kept between runs.
struct CRunCoverage {
    std::vector<BYTE> bytes;
    CRect rect;
    // Or, not composed, each glyph's mask where it lands (the masks' own
    // bytes: read only), rect their bounds within the clip.
    using CPiece = CCoveragePiece;
    std::vector<CPiece> pieces;
};
// While kept (calls nest), the thread's glyph masks are not dropped to make
// room: coverage pieces handed out meanwhile stay valid.
void KeepGlyphMasks(bool keep);

// The run's glyph fills as coverage built from glyph masks kept per thread
// (keyed by face, size, turn and the origin's offset from the whole pixel,
// to a quarter pixel; bounded in memory), within about an eighth of a pixel
// of its outlines' coverage; glyphs of an em up to 1.6 pixels are
// each a box of their ink. Not composed, masks come as pieces, each glyph's
// own (boxes of ink are always composed). False, giving nothing, where the run is not drawn
// so: larger text, or an underline or strike-out to draw.
bool RunCoverage(const LOGFONTW &font, const CTextRun &run, const Q2DLtGeneral &toDevice, const CRect &clip, int samples,
                 bool compose, CRunCoverage &out);
// The advance width of the characters (world units), and each one's advance when asked.
bool MeasureRun(const LOGFONTW &font, const wchar_t *text, int count, double &width, double *pAdvances);
// Ascent and descent of the font (world units, both positive).
bool FontMetrics(const LOGFONTW &font, double &ascent, double &descent);

}  // namespace QuarnGDI::Detail
