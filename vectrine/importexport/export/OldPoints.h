// Point arrays of older documents brought into the geometry library's type.
#pragma once

#include <afx.h>

class CArrayPoint;
class Q2DArrayPoint;

// A new array of the same points; with scale every point is multiplied by 50
// in both axes (1/1440 inch to drawing units of 1/72000 inch).
Q2DArrayPoint* ConvertOldPoints(const CArrayPoint& points, bool scale);
// Reads an older point array from the archive and assigns it, converted, to the target.
void ReadOldPointArray(CArchive& ar, Q2DArrayPoint& target, bool scale);
