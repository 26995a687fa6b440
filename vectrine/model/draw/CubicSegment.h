// One cubic bezier segment in integer power form: the four control points
// and the coefficients of x0 + cx1 t + cx2 t^2 + cx3 t^3 (and the same in y).
#pragma once

#include <afx.h>

struct CCubicSegment
{
    // Stores the control points, computes the coefficients and answers cy1.
    LONG Set(LONG x0, LONG y0, LONG x1, LONG y1, LONG x2, LONG y2, LONG x3, LONG y3);

    LONG x0 { 0 }, y0 { 0 }, x1 { 0 }, y1 { 0 }, x2 { 0 }, y2 { 0 }, x3 { 0 }, y3 { 0 };
    LONG cx3 { 0 }, cy3 { 0 }, cx2 { 0 }, cy2 { 0 }, cx1 { 0 }, cy1 { 0 };
};
