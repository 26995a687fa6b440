// Monitors: the desktop's screens, the primary first. A handle stands for
// one screen while the screens stay as they are. Included on its own by the
// code that asks about monitors.
#pragma once
#include "windows.h"
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001
typedef struct tagMONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;
// The monitor that holds the point; the one that shares most of the
// rectangle or the window's rectangle. Elsewhere the flags decide: none, the
// primary monitor or the nearest one.
HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags);
// cbSize at least sizeof(MONITORINFO); FALSE for a handle of no monitor.
BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi);
#define GetMonitorInfo GetMonitorInfoW
// Not Windows: the monitors for tests, in place of the desktop's screens
// (each rectangle with its work area; the first is the primary). A count of
// 0 gives the desktop's screens back.
void VnSetTestMonitors(const RECT *monitors, const RECT *workAreas, int count);
