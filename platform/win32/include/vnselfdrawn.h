// Not Windows: a control that its program draws itself. The window layer shows
// most control classes through a widget of their own (a trackbar through a
// slider widget), which covers whatever the window procedure paints. A window
// made self-drawn is shown like the layer's plain windows instead: WM_PAINT
// and WM_ERASEBKGND draw all of it, while the class keeps its state, its
// messages and its answers (a self-drawn trackbar still tells its range,
// position, channel and thumb). FALSE gives the class's widget back.
// Called on the window's thread; FALSE for a window of another thread or no
// window.
#pragma once
#include "windef.h"

BOOL VnSetSelfDrawn(HWND hWnd, BOOL bSelfDrawn);
BOOL VnIsSelfDrawn(HWND hWnd);
