// The application framework's resource handle: the module that LoadString,
// menus, dialogs and bitmaps are read from. Start-up sets it to the loaded
// localised resource library; until then (or when that library is missing)
// it is the executable's own module. It is one for the whole process.
// afxwin.h re-exports these.
#pragma once
#include "windef.h"

HINSTANCE AfxGetResourceHandle();
// NULL goes back to the executable's own resources.
void AfxSetResourceHandle(HINSTANCE hInstResource);
HINSTANCE AfxGetInstanceHandle();
// The resource handle if it has the resource, else the executable's module
// if that has it; if neither has it, the resource handle (so the caller's
// own look-up reports the failure).
HINSTANCE AfxFindResourceHandle(LPCWSTR lpszName, LPCWSTR lpszType);
// The same for a string id: the module whose string table has that string.
HINSTANCE AfxFindStringResourceHandle(UINT nID);
// LoadString from AfxFindStringResourceHandle(nID); 0 if no module has it.
int AfxLoadString(UINT nID, LPWSTR lpszBuf, UINT nMaxBuf = 256);
