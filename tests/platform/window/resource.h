// Identifiers of the test program's resources.
#pragma once
#include <afxres.h>

#define IDR_MAINFRAME 128
#define IDR_DRAWTYPE 129

#define ID_VIEW_GRID 32771
#define ID_DRAW_ROUTE 32772
#define ID_DRAW_ORPHAN 32773
#define ID_DRAW_FILL 32774
