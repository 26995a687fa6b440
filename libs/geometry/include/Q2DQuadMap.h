// The projective map of the unit square onto a quadrilateral.
#pragma once

#include "Q2DDblPoint.h"
#include "Q2DMatrix3x3.h"

// Maps the unit square's corners (0,0) (1,0) (1,1) (0,1) onto the four
// points; false (m unchanged) when three of them are collinear.
bool Q2DSquareToQuad(const Q2DDblPoint p[4], Q2DMatrix3x3 &m);
