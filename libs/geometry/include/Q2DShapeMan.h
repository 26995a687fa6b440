// Q2DShapeMan: polygon helpers of the geometry library that work in double
// precision (device pixels, projected outlines).
#pragma once
#include "Q2DDblPoint.h"
#include "Q2DDblQuad.h"
#include "Q2DDblRect.h"
#include "Q2DLtPlanar.h"

#include <vector>

class Q2DShapeMan {
public:
    // The part of a polygon (taken as closed) inside a rectangle, by clipping
    // against each edge in turn (Sutherland-Hodgman). Empty when nothing is
    // inside.
    static void SutherlandHodgmanClip(const std::vector<Q2DDblPoint> &polygon, const Q2DDblRect &clip,
                                      std::vector<Q2DDblPoint> &result);
    // The projective mapping that takes the rectangle's corners (left, top),
    // (right, top), (right, bottom), (left, bottom) onto the quadrilateral's
    // vertices in that order. False (identity) for an empty rectangle or a
    // quadrilateral three of whose vertices lie on a line.
    static BOOL InferRectToQuad(const Q2DDblRect &rect, const Q2DDblQuad &quad, Q2DLtPlanar &mapping);
};
