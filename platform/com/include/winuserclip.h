// The clipboard of the window system: its formats (standard and registered
// by name) and the calls that open, fill, read and close it. Part of
// winuser.h; kept here until the window layer's winuser.h includes it.
//
// The clipboard is one with the clipboard of data objects (OleSetClipboard):
// what one puts there the other reads, and what it holds at CloseClipboard
// is offered on the desktop's clipboard (see ole2.h). Delayed rendering
// (SetClipboardData with a null handle) asks the owner through the hook
// below, which the window layer sets to send WM_RENDERFORMAT.
#pragma once
#include <windef.h>

#ifndef CF_TEXT
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
#define CF_DSPENHMETAFILE 0x008E
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF
#endif

// A format for the name, the same for every caller that gives the name in
// any case: 0xC000 and up; 0 when the name is empty or the table is full.
UINT RegisterClipboardFormatW(LPCWSTR lpszFormat);
// The name of a registered format (characters copied, without the
// terminator); 0 for standard or unknown formats.
int GetClipboardFormatNameW(UINT format, LPWSTR lpszFormatName, int cchMaxCount);
#define RegisterClipboardFormat RegisterClipboardFormatW
#define GetClipboardFormatName GetClipboardFormatNameW

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif

// Opens the clipboard for the calling thread (FALSE while another thread
// has it open). hWndNewOwner becomes the owner at EmptyClipboard.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
// Lets go of what the clipboard holds and makes the opener its owner.
BOOL EmptyClipboard();
// The clipboard takes hMem (global memory, or the GDI object of CF_BITMAP,
// CF_PALETTE, CF_ENHMETAFILE; CF_METAFILEPICT: global memory holding a
// METAFILEPICT) and frees it when emptied. A null hMem offers the format
// for delayed rendering. Returns hMem, null on failure.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// The clipboard's own handle: read it, do not free it; null when absent.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// The format after format (0 starts), 0 at the end.
UINT EnumClipboardFormats(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// Called (without the clipboard's lock) when a format offered for delayed
// rendering is asked for; it has the owner render it (WM_RENDERFORMAT), the
// owner calling SetClipboardData for the format. Null: nothing is rendered.
typedef void (*VN_CLIPBOARD_RENDER_HOOK)(HWND hWndOwner, UINT uFormat);
void VnSetClipboardRenderHook(VN_CLIPBOARD_RENDER_HOOK pfnHook);
