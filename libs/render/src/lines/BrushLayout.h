// How a brush is laid along a stroke: its sections (head, body, tail by the
// repeat areas) placed on the path's length, and a vector description bent
// along the path through them.
#pragma once
#include <Q2DLtGeneral.h>
#include <atltypes.h>
#include <vector>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CStrokeSink;
class CStrokeVectorDesc;
struct CStrokeRepeatArea;

namespace Detail {

// One stretch of the brush (u0..u1 of its width, 0..1) drawn over one stretch
// of the stroke (s0..s1, distances along the path).
struct CBrushSpan {
    double u0, u1, s0, s1;
};

// The spans of a stroke of the length whose brush is naturalLength long at
// full size. No areas (or any number but three): the brush stretched whole.
// Three areas: the head and tail at their natural lengths (shrunk together
// when they do not fit), the body over what is left by its method: 0
// stretched once, 1 repeated whole, m > 1 its m parts repeated in turn, each
// copy stretched so that whole copies fill the body.
std::vector<CBrushSpan> LayBrushSpans(const std::vector<CStrokeRepeatArea> &areas, double naturalLength,
                                      double length);

// Draws the description's items along the flattened path (document units,
// halfWidths one a point) into the sink as filled pieces mapped by toOutput:
// x of the unit square runs along the spans, y across the band from its
// right side (0) to its left (1), so that a stroke drawn rightward shows the
// brush upright.
void LayVectorBrush(const CStrokeVectorDesc &desc, const std::vector<CStrokeRepeatArea> &areas, const double *xy,
                    int n, bool closed, const std::vector<double> &halfWidths, const Q2DLtGeneral &toOutput,
                    CStrokeSink &sink, double docTolerance);

// Draws the texture's part (clip) along the path the same way: the picture's
// width along the spans, its height across the band (its top on the band's
// left side), one filled piece a stretch of the path between its points.
void LayTextureBrush(const CLtBitmap &texture, const CRect &clip, const std::vector<CStrokeRepeatArea> &areas,
                     const double *xy, int n, bool closed, const std::vector<double> &halfWidths,
                     const Q2DLtGeneral &toOutput, CStrokeSink &sink, double docTolerance);

}  // namespace Detail
}  // namespace QuarnGDI
