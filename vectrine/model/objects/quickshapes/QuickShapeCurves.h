// The small curve functions the QuickShape kinds share. Design units; angles
// in hundredths of a degree.
#pragma once

#include <atltypes.h>

class Q2DCurve;

// An elliptical arc around (cx, cy) from start through sweep, measured
// clockwise on the page from 12 o'clock (0 up, 9000 right). A negative
// radius mirrors the arc about the centre line.
void AppendClockArc(Q2DCurve& curve, int rx, int ry, int start, int sweep, int cx, int cy);
// New curves the caller owns: a closed whole ellipse, a closed rectangle
// (its edges kept as given), an open line.
Q2DCurve* MakeEllipseCurve(int rx, int ry, int cx, int cy);
Q2DCurve* MakeRectCurve(int left, int top, int right, int bottom);
Q2DCurve* MakeLineCurve(CPoint a, CPoint b);
