// Transforms of the older base library in records of older schemas.
#pragma once

#include <afx.h>

class Q2DLtGeneral;

// Reads an older transform record and stores its equivalent in pTarget: kind
// 0 as it is, 1 with the translation times 50 (1/1440 inch to document
// units), 2 followed by a scale of 50.
void ReadOldTransform(CArchive& ar, Q2DLtGeneral* pTarget, int kind);
