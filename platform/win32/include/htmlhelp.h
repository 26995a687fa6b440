// The help viewer's call. No help viewer comes with this system, so every
// request fails as it does when the help file is missing.
#pragma once
#include "windef.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_HELP_FINDER 0x0000
#define HH_HELP_CONTEXT 0x000F

// The viewer's window, or null (GetLastError says why).
HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
#define HtmlHelp HtmlHelpW
