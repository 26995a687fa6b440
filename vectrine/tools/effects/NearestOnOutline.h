// The point of an outline nearest a given point, for tools that put points
// onto objects' edges (blend anchors, connection points).
#pragma once

#include <atltypes.h>

class Q2DOutline;

// The nearest point of the outline's segments (each ring closed back to its
// start when closedRings is set) and its distance; the point itself and
// the largest double when the outline has no segment. Ties keep the first.
CPoint NearestOnOutline(const Q2DOutline& outline, const CPoint& point, bool closedRings, double& distance);
