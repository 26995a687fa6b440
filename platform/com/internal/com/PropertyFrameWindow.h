// The property frame's window: the OLE library (platform_ole) exports it
// under this name, and OleCreatePropertyFrame loads that library to show the
// pages that have an area of their own. Internal.
#pragma once
#include <ocidl.h>

// Shows the pages (their objects set) as tabs of a modal frame with OK,
// Cancel and Apply, each page activated in its tab when first shown.
// S_OK when the frame closed, also when the user cancelled.
typedef HRESULT (*VN_PROPERTYFRAME_WINDOW)(HWND hwndOwner, LPCOLESTR lpszCaption, ULONG cPages,
                                           IPropertyPage **ppPages, LCID lcid);
#define VN_PROPERTYFRAME_WINDOW_NAME "VnPropertyFrameWindow"
