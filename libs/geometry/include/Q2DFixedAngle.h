// Whole-number angle arithmetic in hundredths of a degree, as the program's
// drawing objects and the QuickShapes compute with it: wrapping, the
// fixed-point sine of a quarter-circle table, the quarter-reduced sine that
// keeps the axes exact, and rounding halves away from zero by adding a half.
#pragma once

// a + b wrapped into 0..35999 (both in 0..35999).
unsigned short Q2DAddAngles(unsigned short a, unsigned short b);
// Any angle wrapped into 0..35999; negative angles count from 36000.
unsigned short Q2DNormaliseAngle(int angle);
// sin(angle) x 32767, rounded, from a quarter-circle table of 9001 entries.
int Q2DSinFixed(int angle);
// MulDiv(Q2DSinFixed(angle), r, 32767); Q2DMulCos a quarter turn on.
int Q2DMulSin(int angle, int r);
int Q2DMulCos(int angle, int r);
// The sine of a whole angle reduced to a quarter turn first, so that the
// axes come out exactly (sin of 9000 is 1, of 18000 is 0).
double Q2DSinQuarterReduced(long long hundredths);
// value + 0.5 (or - 0.5 below zero) truncated, saturated; NaN gives 0.
int Q2DRoundHalfOut(double value);
// An index held to low..high - 1 (a value at or past high gives high - 1).
int Q2DClampIndex(int low, int value, int high);
