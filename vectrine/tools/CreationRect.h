// The box a creation drag gives on a spread (spread units): both corners
// snapped, the free corner constrained by the keys (Shift frees the ratio,
// Ctrl makes it square), normalised, and at least one unit wide and high.
#pragma once

#include <atltypes.h>

class CViewSnapper;

CRect GetCreationRect(CViewSnapper* pSnapper, int spread, CPoint first, CPoint second, UINT keyFlags);
