// Angles in hundredths of a degree (0..35999) and the program's fixed-point
// sines, as the tools and drawing objects compute with them.
#pragma once

// a + b wrapped into 0..35999 (both in 0..35999).
unsigned short AddAngles(unsigned short a, unsigned short b);
// Any angle wrapped into 0..35999; negative angles count from 36000.
unsigned short NormaliseAngle(int angle);
// sin(angle) x 32767, rounded, from a quarter-circle table of 9001 entries.
int SinFixed(int angle);
// MulDiv(SinFixed(angle), r, 32767); MulCos a quarter turn on.
int MulSin(int angle, int r);
int MulCos(int angle, int r);
// SinFixed as a single-precision fraction; CosAngle a quarter turn on.
float SinAngle(int angle);
float CosAngle(int angle);
