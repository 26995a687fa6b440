// Windows, window classes, messages, painting, input, timers, menus,
// accelerators, cursors and message boxes: the window half of winuser.h.
// Implemented by platform/user over Qt Widgets; a program linking the
// framework (platform_mfc) gets it.
#pragma once
#include "windef.h"
#include "minwinbase.h"    // INFINITE, WAIT_ results
#include "libloaderapi.h"  // ACCEL

// This type is shared by lpfnWndProc in the class structures and by the value under GWLP_WNDPROC.
// Subclassing stores a new procedure with SetWindowLongPtr, keeps the old pointer that comes back,
// and passes unhandled messages on to it through CallWindowProcW.
typedef LRESULT (CALLBACK *WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef VOID (CALLBACK *TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// The callback steers the enumeration by its result: nonzero goes on to the next window, FALSE
// stops there. A callback that forgets to return TRUE sees one window and no more. The LPARAM is
// handed through untouched, which is how a search passes its result back to the caller.
typedef BOOL (CALLBACK *WNDENUMPROC)(HWND, LPARAM);
// What wParam and lParam mean depends on code and on the kind of hook. A negative code is not for
// the procedure to act on: it goes straight to CallNextHookEx, and that call's result is returned.
typedef LRESULT (CALLBACK *HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
typedef VOID (CALLBACK *SENDASYNCPROC)(HWND, UINT, ULONG_PTR, LRESULT);
DECLARE_HANDLE(HHOOK);

// ---------------------------------------------------------------------------
// Messages

#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
// A wParam of FALSE stops the window from painting its changes, TRUE starts it again. Turning it
// back on does not repaint what changed in between, so follow it with InvalidateRect or
// RedrawWindow.
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
// Here wParam is the buffer's size in characters with room for the terminator, while
// WM_GETTEXTLENGTH answers without it. A buffer for the whole text thus needs the length plus one.
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// A nonzero answer says the background has been erased. Zero leaves the job open, and the next
// BeginPaint reports that in PAINTSTRUCT.fErase.
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
// Both names have the value 0x001A, so a switch that lists the two as separate case labels does
// not compile.
#define WM_WININICHANGE WM_SETTINGCHANGE
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
// Default handling of this message is what sends WM_MOVE and WM_SIZE. A procedure that answers it
// without passing it to DefWindowProcW must not expect those two to follow.
#define WM_WINDOWPOSCHANGED 0x0047
// Send this message, don't post it: the COPYDATASTRUCT and the bytes behind it are valid only
// while the send lasts.
#define WM_COPYDATA 0x004A
#define WM_NOTIFY 0x004E
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
// Comes after WM_DESTROY and after the children are gone, as the last message of a window's life.
// Data tied to the window is best freed here, since messages can still arrive between WM_DESTROY
// and this one.
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
// Equal to WM_KEYDOWN on purpose: together with WM_KEYLAST it bounds a filter range for GetMessage
// and PeekMessage. The range 0x0100 to 0x0109 takes in the WM_SYS key messages and the character
// messages too.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
// The low word of wParam is the id and the high word tells the source: 0 for a menu, 1 for an
// accelerator, a notification code for a control. Because BN_CLICKED is 0 as well, it is lParam,
// the control's window or null, that tells a button from a menu item.
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_UNINITMENUPOPUP 0x0125
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// Unlike the button and move messages, the wheel messages carry screen coordinates in lParam.
// Convert them with ScreenToClient before testing them against client rectangles.
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHWHEEL 0x020E
// Shares its value with WM_MOUSEHWHEEL, the upper end of the mouse filter range that starts at
// WM_MOUSEFIRST. The non-client mouse messages from 0x00A0 lie outside that range and need a
// filter of their own.
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_DROPFILES 0x0233
#define WM_MDIREFRESHMENU 0x0234
// Hover and leave messages come on request through TrackMouseEvent, and one request yields one
// message. Code that wants the next one has to ask again, usually on the next WM_MOUSEMOVE.
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTECHANGED 0x0311
#define WM_HOTKEY 0x0312
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318

// WM_ACTIVATE
#define WA_INACTIVE 0
// These states sit in the low word of wParam; the high word is nonzero when the window is
// minimized. Comparing the whole wParam with WA_ACTIVE therefore goes wrong for a minimized
// window, so take LOWORD first.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4
// WM_MOUSEACTIVATE
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4
// WM_SHOWWINDOW lParam
#define SW_PARENTCLOSING 1
// These reasons share the SW_ prefix and the numbers of the ShowWindow commands further down
// (SW_OTHERZOOM and SW_SHOWMINIMIZED are both 2) but belong to lParam of WM_SHOWWINDOW. An lParam
// of 0 means that ShowWindow itself caused the message.
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4
// WM_ENDSESSION / WM_QUERYENDSESSION lParam
#define ENDSESSION_CLOSEAPP 0x00000001
// The values are bits that can come together, so test lParam with & and not with ==.
#define ENDSESSION_LOGOFF 0x80000000

// Key and button state in the wParam of mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
// One notch of a wheel. Fine wheels report smaller steps, so add the deltas up and act when the
// sum reaches 120: three messages of 40 make one notch.
#define WHEEL_DELTA 120
// The cast to short restores the sign. With wParam 0xFF880008, HIWORD gives 0xFF88 (65416) and the
// cast makes it -120, one notch toward the user; without it the scroll would look huge and
// positive.
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
// The low word holds the MK_ bits: for the wParam 0xFF880008 it gives 0x0008, which is MK_CONTROL.
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))

// WM_NCHITTEST
#define HTERROR (-2)
// Passes the hit on to a window of the same thread lying beneath this one. This value and HTERROR
// are negative, so keep the answer in a signed type when comparing.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
// The eight sizing borders and corners run without a gap from 10 to 17, so a test for HTLEFT
// through HTBOTTOMRIGHT covers them. HTBORDER, 18, lies just outside: it is the border of a window
// that cannot be sized.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

// WM_SYSCOMMAND
#define SC_SIZE 0xF000
// The low four bits of the wParam of WM_SYSCOMMAND are used by the system. Mask with 0xFFF0 before
// comparing: a move started by dragging the caption can arrive as 0xF012, and 0xF012 & 0xFFF0 is
// SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130

// WM_COMMAND notification codes shared by every control.
#define BN_CLICKED 0

// The common head of the WM_NOTIFY structures. Larger ones begin with an NMHDR, so lParam can be
// read as an NMHDR first and cast to the larger type once code, and where needed hwndFrom, says
// which one it is. A new notification structure has to keep it as its first member.
typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

// The carrier of WM_COPYDATA. cbData counts bytes: a text of five characters with its terminator
// is 6 * sizeof(wchar_t), which is 24 where a wchar_t takes four bytes. Pointers inside the data
// mean nothing in another process, and the receiver has to copy what it wants to keep before it
// returns.
typedef struct tagCOPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

// Arrives with WM_GETMINMAXINFO already filled with default limits, so a handler changes just the
// fields it cares about. The track sizes are of the whole window with its frame, not of the client
// area.
typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

// cx and cy are a width and a height, not a right and bottom edge. Look at flags before using the
// rest: with SWP_NOMOVE set x and y have no meaning, with SWP_NOSIZE the same goes for cx and cy.
// During WM_WINDOWPOSCHANGING a handler may change the fields to alter the outcome.
typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

// The wParam of the message, GWL_STYLE or GWL_EXSTYLE, tells which of the two style words this
// describes. A change to styleNew has an effect during WM_STYLECHANGING, not once WM_STYLECHANGED
// has come.
typedef struct tagSTYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

// lParam points to this structure when wParam of WM_NCCALCSIZE is TRUE; otherwise it points to a
// single RECT. In both cases the first rectangle comes in as the window's proposed rectangle and
// has to go out as its client area, so code that changes just that one can treat both forms alike.
typedef struct tagNCCALCSIZE_PARAMS {
    RECT rgrc[3];
    PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

// The fields run in the reverse order of CreateWindowExW's parameters, which puts cy before cx and
// y before x. Assign them by name: an initializer list written in the usual x, y, width, height
// order would swap them without a warning.
typedef struct tagCREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    // For a child window this holds the control's id rather than a menu, the same value that
    // GetDlgCtrlID answers later.
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW, CREATESTRUCT, *LPCREATESTRUCT;

// The lParam of WM_MDICREATE. Here x, y, cx and cy stand in their natural order, unlike in
// CREATESTRUCTW. The new child finds a pointer to this structure in its lpCreateParams, so its own
// start value is one step further away, in the lParam field.
typedef struct tagMDICREATESTRUCTW {
    LPCWSTR szClass;
    LPCWSTR szTitle;
    HANDLE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    DWORD style;
    LPARAM lParam;
} MDICREATESTRUCTW, *LPMDICREATESTRUCTW, MDICREATESTRUCT, *LPMDICREATESTRUCT;

// Passed as lpParam when the MDI client window is created. Children get menu ids counting up from
// idFirstChild: with 50000 the third child has 50002. Keep that range clear of the program's own
// command ids, or choosing a window from the menu would run a command.
typedef struct tagCLIENTCREATESTRUCT {
    HANDLE hWindowMenu;
    UINT idFirstChild;
} CLIENTCREATESTRUCT, *LPCLIENTCREATESTRUCT;

// ---------------------------------------------------------------------------
// Window styles

#define WS_OVERLAPPED 0x00000000L
// Where long has 64 bits this constant is a positive 2147483648, while the same bit in a 32-bit
// LONG makes the number negative. A comparison with == between the two fails; testing with &
// works.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// This is WS_BORDER and WS_DLGFRAME together (0x00800000 | 0x00400000). A window with a plain
// border has one of the two bits, so test for a caption with (style & WS_CAPTION) == WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// WS_MINIMIZEBOX and WS_MAXIMIZEBOX reuse the bits of WS_GROUP and WS_TABSTOP. On a child control
// the bits mean group and tab stop, on a framed top-level window the caption's buttons.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// The value is 0, so testing a style with & against it can't succeed. An overlapped window is
// recognised by having neither WS_POPUP nor WS_CHILD.
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Adds up to 0x00CF0000. As several bits are involved, clearing the set with &
// ~WS_OVERLAPPEDWINDOW also clears WS_GROUP and WS_TABSTOP, which share two of them.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_LEFT 0x00000000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000
#define WS_EX_NOACTIVATE 0x08000000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without this class style the second press of a double click arrives as another WM_LBUTTONDOWN,
// and the DBLCLK messages are not sent to the window.
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000
#define CS_DROPSHADOW 0x00020000

// The smallest int, -2147483648, chosen because it can't be a real coordinate. Arithmetic on it
// before the call, such as adding an offset, turns it into an ordinary position far off the
// screen.
#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_DESKTOP ((HWND)0)
// The cast through LONG_PTR widens the negative number to the size of a pointer before it becomes
// a handle, so the comparison also holds where pointers are wider than int.
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define HWND_BROADCAST ((HWND)0xffff)
// HWND_TOP is null, the same value as HWND_DESKTOP. A null hWndInsertAfter thus means the top of
// the z-order and not "leave the order alone", which is what SWP_NOZORDER is for.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)

// Set cbSize to sizeof(WNDCLASSEXW) before registering, and clear the whole structure first so
// that fields left out are null. cbWndExtra asks for bytes in each window of the class, which are
// reached with indexes from 0 up through GetWindowLongPtrW.
typedef struct tagWNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // The + 1 in the colour form keeps COLOR_SCROLLBAR, which is 0, apart from a null brush:
    // COLOR_WINDOW is 5 and is stored as 6. A null brush leaves erasing to the window's own
    // WM_ERASEBKGND or WM_PAINT.
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW, WNDCLASSEX, *LPWNDCLASSEX;

// The older form, without cbSize and hIconSm. The remaining fields have the same order, but they
// don't start at the same offset, so the two structures can't be cast into each other.
typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW, WNDCLASS, *LPWNDCLASS;

// Answers the class atom, or 0 on failure, for example when the module has already registered the
// name. Code that may run twice should ask GetClassInfoW first or accept that failure.
ATOM RegisterClassW(const WNDCLASSW *lpWndClass);
ATOM RegisterClassExW(const WNDCLASSEXW *lpWndClass);
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass);
BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx);
int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
#define RegisterClass RegisterClassW
#define RegisterClassEx RegisterClassExW
#define UnregisterClass UnregisterClassW
#define GetClassInfo GetClassInfoW
#define GetClassInfoEx GetClassInfoExW
#define GetClassName GetClassNameW

#define GCL_MENUNAME (-8)
// The indexes of class data are negative so that they stay apart from offsets into the cbClsExtra
// bytes, which start at 0. What is stored through them belongs to the class and so is shared by
// its windows.
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)
ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex);
ULONG_PTR SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
#define GetClassLongPtr GetClassLongPtrW
#define SetClassLongPtr SetClassLongPtrW
// The cast keeps the low 32 bits. That is enough for GCL_STYLE or GCW_ATOM, but a procedure, brush
// or cursor handle can lose its upper half on a 64-bit system; read those with GetClassLongPtr.
#define GetClassLong(h, i) ((DWORD)GetClassLongPtrW(h, i))
#define SetClassLong(h, i, v) ((DWORD)SetClassLongPtrW(h, i, v))

// ---------------------------------------------------------------------------
// Creating and destroying windows

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
#define CreateWindowEx CreateWindowExW
// A macro with parameters, so it needs exactly eleven arguments and its name can't be used as a
// function pointer. It puts 0 in front as the extended style.
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, l) CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, l)
#define CreateWindow CreateWindowW
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd);
// Looks at the WS_VISIBLE bit of the window and of its ancestors. A child of a hidden parent
// counts as not visible although its own bit is set, and a window covered by others still counts
// as visible.
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
// The result is the thread id; the process id goes through the pointer, which may be null. The
// thread id is what PostThreadMessage, EnumThreadWindows and SetWindowsHookEx take.
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

HWND CreateMDIWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                      int nHeight, HWND hWndParent, HINSTANCE hInstance, LPARAM lParam);
#define CreateMDIWindow CreateMDIWindowW
// Takes the place of DefWindowProcW in an MDI frame and needs the client window as an extra
// argument. Pass WM_COMMAND messages the frame doesn't handle on to it, or the window list in the
// menu no longer activates children.
LRESULT DefFrameProcW(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProcW(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Call this in the message loop before TranslateMessage and DispatchMessage, with the MDI client
// and not the frame. On TRUE the message is used up and must not be dispatched as well.
BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg);
#define DefFrameProc DefFrameProcW
#define DefMDIChildProc DefMDIChildProcW
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002

// ---------------------------------------------------------------------------
// Window data

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
// The GWL_ names are the same indexes as the GWLP_ ones and say nothing about width. Used with
// GetWindowLongW they yield a LONG, which can cut a pointer or handle short, so combine them with
// the LongPtr calls.
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_HINSTANCE GWLP_HINSTANCE
#define GWL_HWNDPARENT GWLP_HWNDPARENT
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA
// Offset 0 of a dialog's window data, followed by DWLP_DLGPROC and DWLP_USER. With an 8-byte
// LRESULT and 8-byte pointers the three lie at 0, 8 and 16. A dialog procedure stores a message's
// result here and then returns TRUE.
#define DWLP_MSGRESULT 0

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
// Answers the previous value, which may rightly be 0, so 0 alone does not prove a failure. After a
// change of frame styles, call SetWindowPos with SWP_FRAMECHANGED so that the frame is worked out
// again.
LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG GetWindowLongW(HWND hWnd, int nIndex);
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);
#define GetWindowLongPtr GetWindowLongPtrW
#define SetWindowLongPtr SetWindowLongPtrW
#define GetWindowLong GetWindowLongW
#define SetWindowLong SetWindowLongW
int GetDlgCtrlID(HWND hWnd);
// Finds direct children by id, not controls nested deeper. When two children have the same id, the
// first in z-order is the one found.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);

// nMaxCount counts characters including the terminator, while the result leaves it out. A longer
// text is cut to fit, so 9 from a buffer of 10 can mean a full text or a cut one.
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int GetWindowTextLengthW(HWND hWnd);
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
#define GetWindowText GetWindowTextW
#define GetWindowTextLength GetWindowTextLengthW
#define SetWindowText SetWindowTextW

// The property list stores the handle but does not own what it refers to. Remove the property and
// free its data before the window is gone, WM_NCDESTROY at the latest.
BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData);
HANDLE GetPropW(HWND hWnd, LPCWSTR lpString);
HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString);
#define SetProp SetPropW
#define GetProp GetPropW
#define RemoveProp RemovePropW

// ---------------------------------------------------------------------------
// Relations and z-order

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// Answers the parent of a child window but the owner of a popup, and null for an unowned top-level
// window. Where only a real parent will do, use GetAncestor with GA_PARENT.
HWND GetParent(HWND hWnd);
// Moves the window but leaves its WS_CHILD and WS_POPUP bits as they are. The caller changes
// those: before the call when the window becomes a child, after it when it becomes a top-level
// window.
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
HWND GetAncestor(HWND hwnd, UINT gaFlags);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetTopWindow(HWND hWnd);
HWND GetNextWindow(HWND hWnd, UINT wCmd);
HWND GetDesktopWindow();
HWND GetLastActivePopup(HWND hWnd);
// Visits grandchildren and deeper windows too, not just direct children. A callback that wants the
// first level compares each window's parent with hWndParent.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// Waits until process has shown a top-level window (0), the limit passes
// (WAIT_TIMEOUT) or it ends without one (WAIT_FAILED). EnumWindows lists the
// top-level windows of this user's other processes of the program after this
// process's own; of those, IsWindow, GetWindowThreadProcessId and
// SendMessageW of WM_COPYDATA or WM_CLOSE reach them.
DWORD WaitForInputIdle(HANDLE hProcess, DWORD dwMilliseconds);
HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
// The search starts after hWndChildAfter, so feeding each result back in walks through the
// matching siblings until null comes back. Null for the class or the title matches whatever is
// there.
HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow);
#define FindWindow FindWindowW
#define FindWindowEx FindWindowExW
BOOL BringWindowToTop(HWND hWnd);

// ---------------------------------------------------------------------------
// Position, size and show state

#define SWP_NOSIZE 0x0001
// The NO flags switch parts of SetWindowPos off, so flags of 0 means move, size, reorder and
// activate at once. To refresh just the frame, combine SWP_NOMOVE, SWP_NOSIZE, SWP_NOZORDER and
// SWP_NOACTIVATE with SWP_FRAMECHANGED.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
// SW_MAXIMIZE and SW_SHOWMAXIMIZED are the same number, but the minimizing commands differ: 2
// leaves the window active, 6 activates the next window, and 7 leaves activation untouched.
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// Set length to the structure's size before both the get and the set call. rcNormalPosition is the
// restored rectangle even while the window is minimized or maximized, which is why it is what a
// program saves. It is measured from the work area, so don't mix it with GetWindowRect's screen
// coordinates.
typedef struct tagWINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
} WINDOWPLACEMENT, *PWINDOWPLACEMENT, *LPWINDOWPLACEMENT;
#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
HDWP BeginDeferWindowPos(int nNumWindows);
// Go on with the handle this returns, as it may differ from the one passed in. On null the batch
// is lost: stop, and don't call EndDeferWindowPos with the old handle.
HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL EndDeferWindowPos(HDWP hWinPosInfo);
// The result tells whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT *lpwndpl);
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT *lpwndpl);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
// Turns a wanted client rectangle into the window rectangle around it, both relative to the same
// origin. From {0, 0, 300, 200} left and top go negative for a window with a frame and caption, so
// pass right - left and bottom - top on as the size.
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
// A null window stands for the screen. A RECT can be converted as two points with cPoints 2. The
// result packs the offset that was added, so 0 also comes back when both windows have the same
// origin.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
HWND WindowFromPoint(POINT Point);
// Looks at direct children. A point inside the parent but on no child yields the parent itself; a
// point outside yields null. Hidden and disabled children count here, and the CWP_ flags of the Ex
// form skip them.
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004
HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_CMONITORS 80
// The origin of the rectangle around the monitors. It is negative when a screen lies left of or
// above the primary one, so a check for x < 0 doesn't prove a window is off screen.
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
int GetSystemMetrics(int nIndex);

// ---------------------------------------------------------------------------
// Sending and dispatching

#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002

// Comes back after the receiving procedure has answered, also when that procedure runs on another
// thread. Two threads that wait for each other this way, or on a lock the sender holds, can hang.
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// The return value just says whether an answer came; the answer itself goes to *lpdwResult. A
// return of 0 means failure or a timeout, and then that output is not to be used.
LRESULT SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                            DWORD_PTR *lpdwResult);
BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL ReplyMessage(LRESULT lResult);
BOOL InSendMessage();
LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT DispatchMessageW(const MSG *lpMsg);
// Turns key messages into WM_CHAR and its kin by posting them, and leaves the key message itself
// alone. The loop therefore still dispatches the message, whatever the result. Accelerators and
// dialog navigation go first, or their keys would produce characters too.
BOOL TranslateMessage(const MSG *lpMsg);
// The same string yields the same number for the programs of a session, taken from 0xC000 to
// 0xFFFF. As it is known only at run time, compare it with if; it can't be a case label.
UINT RegisterWindowMessageW(LPCWSTR lpString);
LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
#define SendMessage SendMessageW
#define SendMessageTimeout SendMessageTimeoutW
#define SendNotifyMessage SendNotifyMessageW
#define CallWindowProc CallWindowProcW
#define DefWindowProc DefWindowProcW
#define DispatchMessage DispatchMessageW
#define RegisterWindowMessage RegisterWindowMessageW
#define SendDlgItemMessage SendDlgItemMessageW

// Waits for objects or for input to this thread's queue. The kernel layer's
// handles are waited on through its wait; without it, only the queue.
#define MWMO_WAITALL 0x0001
#define MWMO_ALERTABLE 0x0002
// Returns also for input that is still queued but has been seen by an earlier PeekMessage. Without
// it a loop that peeks, leaves a message behind and then waits can sleep although there is work in
// the queue.
#define MWMO_INPUTAVAILABLE 0x0004
// The result tells what ended the wait: WAIT_OBJECT_0 plus the index of a handle, or WAIT_OBJECT_0
// + nCount for input. With two handles, input answers 2. The message itself is still in the queue
// and has to be fetched.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE *pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE *pHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                  DWORD dwFlags);

// Hooks: WH_CBT (window creation, destruction, activation) and
// WH_MSGFILTER (messages of modal loops) are kept, per thread.
#define WH_MSGFILTER (-1)
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define HCBT_MOVESIZE 0
#define HCBT_MINMAX 1
#define HCBT_ACTIVATE 5
// lParam points to a CBT_CREATEWNDW, and the window exists but has not had its creation messages
// yet. That makes this the place to subclass it early. A nonzero answer stops the creation.
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_SETFOCUS 9
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
typedef struct tagCBT_CREATEWNDW {
    struct tagCREATESTRUCTW *lpcs;
    HWND hwndInsertAfter;
} CBT_CREATEWNDW, *LPCBT_CREATEWNDW, CBT_CREATEWND, *LPCBT_CREATEWND;
HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
BOOL UnhookWindowsHookEx(HHOOK hhk);
// A hook procedure returns this call's result when it does not decide the matter itself. Leaving
// the call out cuts off the hooks installed earlier.
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
BOOL CallMsgFilterW(LPMSG lpMsg, int nCode);
#define SetWindowsHookEx SetWindowsHookExW
#define CallMsgFilter CallMsgFilterW

// ---------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
// A timer set without a window is stopped by the id SetTimer returned, not by the nIDEvent passed
// in. The Windows contract does not take back a WM_TIMER that is already queued, so a handler
// should cope with one late message.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// ---------------------------------------------------------------------------
// Painting

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    // Nonzero when the background still has to be erased by the painting code, because
    // WM_ERASEBKGND answered 0.
    BOOL fErase;
    // The area to paint, in client coordinates. Painting is clipped to the update region, so this
    // rectangle serves to skip work and not to protect the rest.
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
// Validating and invalidating are opposite requests, as are the other RDW pairs with and without
// NO. Use RDW_UPDATENOW with an invalidating flag to have the repaint done before the call
// returns.
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// Region results, shared with the drawing layer.
#define ERROR 0
// An empty region is a success and has the value 1; the failure is 0. Testing GetUpdateRgn's
// result for nonzero therefore does not show that there is something to paint.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// Belongs in the handling of WM_PAINT and is paired with EndPaint. It empties the update region; a
// handler that returns without doing so, or without DefWindowProcW, gets WM_PAINT over and over.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint);
// Adds to the update region and returns without painting; several calls before the next WM_PAINT
// merge into one repaint. A null rectangle means the whole client area.
BOOL InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase);
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT *lpRect);
BOOL ValidateRgn(HWND hWnd, HRGN hRgn);
BOOL UpdateWindow(HWND hWnd);
BOOL RedrawWindow(HWND hWnd, const RECT *lprcUpdate, HRGN hrgnUpdate, UINT flags);
// Ask before BeginPaint: that call empties the region, and the answer afterwards is an empty
// rectangle.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT *lpRect, const RECT *lpClipRect);
// A third family with the SW_ prefix, meant for ScrollWindowEx. SW_INVALIDATE is 2, the number of
// SW_SHOWMINIMIZED, so the compiler can't notice when one is passed in place of the other.
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT *prcScroll, const RECT *prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags);
// Give the context back with ReleaseDC and the same window. A context from BeginPaint is returned
// by EndPaint instead. A null window means the screen.
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
HWND WindowFromDC(HDC hDC);
BOOL LockWindowUpdate(HWND hWndLock);

// Rectangle helpers.
BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL SetRectEmpty(LPRECT lprc);
BOOL CopyRect(LPRECT lprcDst, const RECT *lprcSrc);
// Moves both sides outward, so the width grows by twice dx: {10, 10, 20, 20} inflated by 2 and 2
// becomes {8, 8, 22, 22}, 14 wide instead of 10. Negative amounts shrink and can turn a small
// rectangle inside out.
BOOL InflateRect(LPRECT lprc, int dx, int dy);
BOOL OffsetRect(LPRECT lprc, int dx, int dy);
BOOL IsRectEmpty(const RECT *lprc);
BOOL EqualRect(const RECT *lprc1, const RECT *lprc2);
// The left and top edges belong to the rectangle, the right and bottom ones do not: {0, 0, 10, 10}
// holds (9, 9) but not (10, 10). Neighbouring rectangles thus never claim the same point.
BOOL PtInRect(const RECT *lprc, POINT pt);
// Rectangles that merely touch do not intersect: {0, 0, 10, 10} and {10, 0, 20, 10} give FALSE and
// an empty result.
BOOL IntersectRect(LPRECT lprcDst, const RECT *lprcSrc1, const RECT *lprcSrc2);
// The result is the bounding box and can cover area that neither source has: {0, 0, 10, 10} and
// {20, 20, 30, 30} give {0, 0, 30, 30}. An empty source is ignored.
BOOL UnionRect(LPRECT lprcDst, const RECT *lprcSrc1, const RECT *lprcSrc2);
// The result has to be one rectangle, so something is cut off only when the second covers the
// first fully in one direction. Taking {5, 0, 10, 10} from {0, 0, 10, 10} leaves {0, 0, 5, 10};
// taking {5, 5, 10, 10} leaves it whole.
BOOL SubtractRect(LPRECT lprcDst, const RECT *lprcSrc1, const RECT *lprcSrc2);

// System colours; (HBRUSH)(COLOR_x + 1) is a class background brush.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
// GetSysColor, GetSysColorBrush and FillRect are the drawing layer's
// (vngdi_user.h): its brushes are real GDI brushes.
DWORD GetSysColor(int nIndex);

// ---------------------------------------------------------------------------
// Activation, focus, capture and enabling

HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// While captured, the mouse reports positions outside the client area, and these can be negative.
// Read the words of lParam as signed shorts. Be ready for WM_CAPTURECHANGED too, as the capture
// can be taken away before the button is released.
HWND SetCapture(HWND hWnd);
HWND GetCapture();
BOOL ReleaseCapture();
// The answer tells whether the window was disabled before, not whether the call worked. After a
// modal window, enable the owner before destroying the popup, or activation goes to some other
// window.
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL FlashWindow(HWND hWnd, BOOL bInvert);

// ---------------------------------------------------------------------------
// Keyboard and mouse

#define VK_LBUTTON 0x01
// Letters and digits have no names here: their codes are the capital letter or the digit itself,
// 'A' or '0'.
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// The left and right codes serve the key state calls. Key messages carry the plain VK_SHIFT,
// VK_CONTROL or VK_MENU in wParam.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// The top bit means down, which makes the SHORT negative; the lowest bit is the toggle state of
// keys like VK_CAPITAL. Test for < 0 and not for nonzero, or a released but toggled key counts as
// pressed. The state matches the messages fetched so far, whereas GetAsyncKeyState asks about now.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
BOOL GetKeyboardState(PBYTE lpKeyState);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int X, int Y);
UINT GetDoubleClickTime();
BOOL SwapMouseButton(BOOL fSwap);

#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
// Combined with the flag of the request to be withdrawn, as in TME_CANCEL | TME_LEAVE.
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF
typedef struct tagTRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
#define _TrackMouseEvent TrackMouseEvent

// ---------------------------------------------------------------------------
// Cursors and icons

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
// The numbers overlap with the cursor ids: 32513 is the I-beam to LoadCursorW and this icon to
// LoadIconW. These are integers dressed as string pointers, so don't read them as text.
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// System cursors come by their IDC_ ids with a null instance; a module's own
// cursors come from its resources once the resource layer is there.
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
#define LoadCursor LoadCursorW
#define LoadIcon LoadIconW
// A class cursor comes back at the next mouse move inside the window. For a lasting change, set
// the cursor while handling WM_SETCURSOR and answer TRUE there.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// Works on a counter and answers its new value; the pointer shows while the counter is 0 or more.
// Two calls that hide need two that show.
int ShowCursor(BOOL bShow);
BOOL DestroyCursor(HCURSOR hCursor);
// Cursors and icons from their resource bytes (RT_CURSOR / RT_ICON data:
// a cursor's hot spot, then a DIB with its AND mask; or a PNG icon), and the
// best entry of a RT_GROUP_CURSOR / RT_GROUP_ICON directory.
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_COPYRETURNORG 0x00000004
#define LR_COPYDELETEORG 0x00000008
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000
HICON CreateIconFromResource(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer);
HICON CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int cxDesired,
                               int cyDesired, UINT Flags);
// Answers the resource id of the chosen image, not an image. The caller finds that RT_ICON or
// RT_CURSOR resource and passes its bytes to CreateIconFromResourceEx.
int LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL fIcon, int cxDesired, int cyDesired, UINT Flags);
int LookupIconIdFromDirectory(PBYTE presbits, BOOL fIcon);
// DestroyIcon and CopyIcon are the drawing layer's (icons are bitmaps there).

// ---------------------------------------------------------------------------
// Menus

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
// Several values serve twice: 0x80 is also MF_CHANGE and MF_END, 0x100 both MF_APPEND and
// MF_OWNERDRAW, 0x1000 both MF_REMOVE and MF_DEFAULT. Which meaning holds depends on the call or
// the template being read.
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MF_END 0x00000080L
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
// Both MF_GRAYED and MF_DISABLED (1 | 2), so a test for the grey state should accept either bit.
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

// cbSize has to be set first, and fMask says which of the other fields are read or filled in. A
// field without its mask bit is ignored, which is a common reason for a change that seems to do
// nothing.
typedef struct tagMENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    // When text is read this goes in as the buffer's size in characters and comes out as the
    // text's length without the terminator. Ask first with a null dwTypeData, then add one,
    // allocate and ask again. Set it anew before each item in a loop.
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOW, *LPMENUITEMINFOW, MENUITEMINFO, *LPMENUITEMINFO;
typedef const MENUITEMINFOW *LPCMENUITEMINFOW, *LPCMENUITEMINFO;

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L
typedef struct tagTPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Takes the submenus down with it. A menu attached to a window goes when that window is destroyed,
// so call this for menus that belong to none.
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
// With MF_POPUP uIDNewItem carries the submenu's handle instead of a command id, which is why it
// is as wide as a pointer. The submenu then belongs to this menu.
BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// Takes the item out but keeps its submenu alive, so the caller has to reuse or destroy it.
// DeleteMenu destroys the submenu too. When removing by position, go from the last item to the
// first, as later items move up.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi);
BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii);
BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii);
#define AppendMenu AppendMenuW
#define InsertMenu InsertMenuW
#define ModifyMenu ModifyMenuW
#define InsertMenuItem InsertMenuItemW
#define GetMenuItemInfo GetMenuItemInfoW
#define SetMenuItemInfo SetMenuItemInfoW
HMENU GetSubMenu(HMENU hMenu, int nPos);
int GetMenuItemCount(HMENU hMenu);
UINT GetMenuItemID(HMENU hMenu, int nPos);
// A missing item answers (UINT)-1, which has every flag bit set, so check for it before testing
// with &. 0 is a valid answer: an enabled, unchecked text item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);
#define GetMenuString GetMenuStringW
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
// Despite the BOOL type, the result is the item's previous state, or -1 when there is no such
// item. MF_ENABLED is 0, so a result of 0 is no failure.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags);
BOOL HiliteMenuItem(HWND hWnd, HMENU hMenu, UINT uIDHiliteItem, UINT uHilite);
HMENU GetMenu(HWND hWnd);
// The menu that was there before is not destroyed; the caller keeps it or frees it.
BOOL SetMenu(HWND hWnd, HMENU hMenu);
BOOL DrawMenuBar(HWND hWnd);
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);
// x and y are screen coordinates. With TPM_RETURNCMD the BOOL is really the id of the chosen
// command and 0 means none; without it the choice arrives as WM_COMMAND at hWnd.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT *prcRect);
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
BOOL EndMenu();
// A menu from its template in resource form (MENU or MENUEX layout).
HMENU LoadMenuIndirectW(const void *lpMenuTemplate);
#define LoadMenuIndirect LoadMenuIndirectW
// From the module's resources (the resource layer's FindResource).
HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
#define LoadMenu LoadMenuW

// ---------------------------------------------------------------------------
// Accelerators

// ACCEL and the F* flags come with the resource structures of libloaderapi.h.
HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// With a null destination it answers how many entries the table has, which gives the size for a
// second call.
int CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
// A nonzero result means the key has been turned into a command. The loop must then skip
// TranslateMessage and DispatchMessage, or the key would work a second time as plain input.
int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);
#define CreateAcceleratorTable CreateAcceleratorTableW
#define CopyAcceleratorTable CopyAcceleratorTableW
#define TranslateAccelerator TranslateAcceleratorW
#define LoadAccelerators LoadAcceleratorsW

// ---------------------------------------------------------------------------
// Message boxes

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
// The button sets are numbers, not bits: 3 equals MB_OKCANCEL | MB_ABORTRETRYIGNORE. Pick one of
// them, and compare after masking with MB_TYPEMASK.
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_USERICON 0x00000080L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
// The masks split uType into its parts. MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 is 0x134: the
// type is 0x4, the icon 0x30 and the default button 0x100, the second one.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
#define MessageBox MessageBoxW
BOOL MessageBeep(UINT uType);

// Not Windows: the answer of every message box, for tests and automation.
// The hook gets what the box would show and returns the button. Without a
// hook, a run without a display (the offscreen platform) never blocks: the
// box answers its default button and its text goes to stderr.
typedef int (*VN_MESSAGEBOX_HOOK)(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
// The hook has the parameters and the result type of MessageBoxW, so its answer should be an ID
// value that fits the buttons in uType & MB_TYPEMASK. IDYES for an MB_OK box would give the caller
// an answer it does not expect.
VN_MESSAGEBOX_HOOK VnSetMessageBoxHook(VN_MESSAGEBOX_HOOK pfnHook);
// Likewise for popup menus: the command chosen (0 for none). Without a hook
// and without a display, a popup menu is dismissed at once.
typedef UINT (*VN_TRACKPOPUPMENU_HOOK)(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd);
VN_TRACKPOPUPMENU_HOOK VnSetTrackPopupMenuHook(VN_TRACKPOPUPMENU_HOOK pfnHook);
// Whether windows are shown on a real display (false under the offscreen
// platform), so that nothing waits for a person who is not there.
BOOL VnHasDisplay();
// Draws a window with its children into a 32-bit image file (PNG by the
// name's extension): how tests and screenshots see windows.
BOOL VnSaveWindowImage(HWND hWnd, LPCWSTR lpszFileName);
// The colour of a window's client pixel after painting what is pending;
// CLR_INVALID outside the client area.
COLORREF VnGetWindowPixel(HWND hWnd, int x, int y);

// ---------------------------------------------------------------------------
// Scrolling, misc

#define SB_HORZ 0
// Two sets share the SB_ prefix and overlap in value: SB_HORZ to SB_BOTH choose a bar, while the
// codes from SB_LINEUP on say what the user did. SB_VERT and SB_LINEDOWN are both 1.
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
// The position that comes with the scroll message has 16 bits. For ranges beyond that, read
// nTrackPos through GetScrollInfo with SIF_TRACKPOS while the thumb is being dragged.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// Comes to 0x17, without SIF_DISABLENOSCROLL: that one is no field to fetch but a wish to grey the
// bar instead of hiding it when there is nothing to scroll.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO *LPCSCROLLINFO;
// Answers the position after it has been fitted into the range, which may differ from the one
// asked for. Scroll the contents by this value, or text and thumb drift apart.
int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi);
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int GetScrollPos(HWND hWnd, int nBar);
BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos);
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);
