// The framework's private messages and structures, used between its frames,
// views and control bars (and by programs that extend them).
#pragma once
#include "afxwin.h"

#define WM_SIZEPARENT 0x0361
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_COMMANDHELP 0x0365
#define WM_HELPHITTEST 0x0366
#define WM_EXITHELPMODE 0x0367
#define WM_RECALCPARENT 0x0368
#define WM_SIZECHILD 0x0369
#define WM_KICKIDLE 0x036A
#define WM_QUERYCENTERWND 0x036B
#define WM_DISABLEMODAL 0x036C
#define WM_FLOATSTATUS 0x036D
#define WM_ACTIVATETOPLEVEL 0x036E

// WM_SIZEPARENT: each control bar takes its strip off rect and places itself.
struct AFX_SIZEPARENTPARAMS {
    HDWP hDWP;
    RECT rect;
    SIZE sizeTotal;
    BOOL bStretch;
};

// What a frame keeps while a print preview has it (CFrameWnd::OnSetPreviewMode).
struct CPrintPreviewState {
    UINT nIDMainPane { AFX_IDW_PANE_FIRST }; // the pane the preview stands in for
    HMENU hMenu { nullptr };
    DWORD dwStates { 0 }; // the control bars that were shown: a bit each, by ID from AFX_IDW_CONTROLBAR_FIRST
    HWND hWndFocus { nullptr };
    HACCEL hAccelTable { nullptr };
};

// Places a child now or through a deferred set, as a layout pass does.
void AFXAPI AfxRepositionWindow(AFX_SIZEPARENTPARAMS *lpLayout, HWND hWnd, LPCRECT lpRect);
