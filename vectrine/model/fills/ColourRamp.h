// Colour ramps, shading and the whole-bitmap colour operations of the older
// fill evaluators. Colours are COLORREFs (red in the low byte); ramp entries
// are pixel values packed in the target bitmap's colour order (order 1: blue
// in the low byte), top byte 0.
#pragma once

#include <afx.h>
#include <Kernel/BaseBitmap.h>

#include <vector>

class CColourCurve;

// Packs a COLORREF as a pixel value of the colour order.
DWORD PackColour(COLORREF colour, Kernel::ColourOrder order);

// N + 1 entries blended between stops at percent positions; empty for no
// stops or N = 0. Two stops at one position make a hard edge there; past a
// last stop below 100 the ramp holds the last colour.
std::vector<DWORD> BuildColourRamp(int count, const COLORREF* colours, const int* positions, Kernel::ColourOrder order, int n);

// percent -100 (black) .. 100 (white); 0 returns the colour unchanged.
COLORREF ShadeColour(COLORREF colour, int percent);

// Every pixel of a 24- or 32-bit bitmap takes the colour; a 32-bit pixel
// keeps its fourth byte.
void FillBitmapWithColour(Kernel::CBaseBitmap* bitmap, COLORREF colour);
// Lightens or darkens the three colour bytes of the clip rectangle.
void ShadeBitmap(Kernel::CBaseBitmap* bitmap, int percent);
// Each pixel of the clip rectangle is replaced by the ramp entry of its luminance.
void ColouriseByLuminance(Kernel::CBaseBitmap* bitmap, const COLORREF* colours, const int* positions, int count);
void ColouriseByLuminance(Kernel::CBaseBitmap* bitmap, const COLORREF* colours, const CColourCurve* curves, int count);

// The transfer curves' 100-entry position and colour tables.
void ExpandColourCurves(const COLORREF* stopColours, const CColourCurve* curves, int count, int positions[100],
                        COLORREF colours[100]);
// The 100-entry table resampled to N pixel values of the colour order.
std::vector<DWORD> ResampleColourTable(const COLORREF colours[100], Kernel::ColourOrder order, int n);
