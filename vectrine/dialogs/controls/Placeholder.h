// A window made in place of a hidden placeholder of a dialog template: the
// placeholder goes, the window takes its id and rectangle.
#pragma once

#include <afxwin.h>

// False when the placeholder is missing or the window cannot be made.
bool CreateInPlaceOf(CWnd& window, CWnd* pDialog, UINT placeholder, DWORD exStyle, DWORD style);
