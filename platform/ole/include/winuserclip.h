// The clipboard formats of the window system: the standard ones and those
// registered by name. Part of winuser.h; kept here until the window layer's
// winuser.h includes it.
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
