// The property frame: an object's property pages shown for a window.
#pragma once
#include "ocidl.h"

// Creates each page, hands it the objects and activates it modally (the page
// is its own dialog); a page the user left dirty is applied. S_OK also when
// the user cancelled; a page that cannot be created fails the call.
STDAPI OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y, LPCOLESTR lpszCaption, ULONG cObjects,
                              LPUNKNOWN *ppUnk, ULONG cPages, LPCLSID pPageClsID, LCID lcid, DWORD dwReserved,
                              LPVOID pvReserved);
