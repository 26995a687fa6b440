// The property frame: an object's property pages shown for a window.
#pragma once
#include "ocidl.h"

// Creates each page and hands it the objects. Pages with an area are the tabs
// of one modal frame (caption "<lpszCaption> Properties", or "Properties")
// with OK, Cancel and Apply; a page without one is its own dialog, activated
// modally and applied when the user left it dirty. S_OK also when the user
// cancelled; a page that cannot be created, or a frame that cannot be shown
// (no window layer), fails the call.
STDAPI OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y, LPCOLESTR lpszCaption, ULONG cObjects,
                              LPUNKNOWN *ppUnk, ULONG cPages, LPCLSID pPageClsID, LCID lcid, DWORD dwReserved,
                              LPVOID pvReserved);
