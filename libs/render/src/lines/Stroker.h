// Stroking helpers of the line styles: plain strokes as Clipper's offsets of
// the paths (joins, caps, miters), dashing, and the line-end shapes.
#pragma once
#include <Q2DLtGeneral.h>
#include <vector>

namespace QuarnGDI {
class CStrokeSink;
}

namespace QuarnGDI::Detail {

using CPolyline = std::vector<double>;  // x y pairs

// Strokes each polyline (document units; closed ones join back to their
// first point) with the width, cap, join and miter limit; the rings go to
// the sink mapped by toOutput. Round parts keep within tolerance output units.
void StrokePolylines(const std::vector<CPolyline> &lines, const std::vector<bool> &closed, double width, int cap,
                     int join, double miterLimit, const Q2DLtGeneral &toOutput, double tolerance, CStrokeSink &sink);

// Cuts a polyline into dashes: lengths alternately dash and gap.
void Dash(const double *xy, int n, bool closed, const std::vector<double> &pattern, std::vector<CPolyline> &dashes);

// Removes points that repeat the one before; returns the new point count.
int DropRepeats(std::vector<double> &xy);

// The shape of line-end kind (closed ring, local units where the line width
// is 1, the tip at the origin pointing along +x, the shape behind it), and
// the length behind the tip where the line meets it. False for no shape.
bool LineEndShape(int kind, std::vector<double> &ring, double &setback);

}  // namespace QuarnGDI::Detail
