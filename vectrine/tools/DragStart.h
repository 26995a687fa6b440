// Whether a button press becomes a drag: after the press, the window's
// mouse messages are watched until the time runs out.
#pragma once

#include <afxwin.h>

// WM_LBUTTONUP when the button was released, WM_MOUSEMOVE when the pointer
// left the system's drag rectangle around where it was pressed, 0 when the
// time ran out. The messages stay in the queue for the window.
UINT WaitForDragStart(CWnd* pWnd, DWORD milliseconds);
