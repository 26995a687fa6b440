// The walk round the frame's edge that the clock and linear wipes make: from a
// start point clockwise through the corners, noting where the edge meets a
// line and keeping the corners that lie inside the wiped part.
#pragma once

#include <Q2DArrayPoint.h>

namespace QuarnAV::Compositors {

struct WalkLine
{
    double x, y;   // a point of the line
    double dx, dy; // its direction
    bool halfLine; // only from the point on, along the direction
};

// Appends (times scale, rounded) each meeting point, flipping inside, and each
// corner while inside. The corners run from start; the last is start again.
void WalkFrame(Q2DArrayPoint& ring, const double (*corners)[2], int count, double startX, double startY,
               const WalkLine& line, bool inside, double scale);

} // namespace QuarnAV::Compositors
