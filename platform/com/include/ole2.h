// OLE: everything of COM and automation, with the library's own start-up.
#pragma once
#include "objbase.h"
#include "oleauto.h"
#include "winuserclip.h"
#include "oleidl.h"

#ifndef OLE_E_ADVISENOTSUPPORTED
#define OLE_E_ADVISENOTSUPPORTED _HRESULT_TYPEDEF_(0x80040003L)
#endif
#ifndef OLE_E_NOCONNECTION
#define OLE_E_NOCONNECTION _HRESULT_TYPEDEF_(0x80040004L)
#endif
#ifndef OLE_E_BLANK
#define OLE_E_BLANK _HRESULT_TYPEDEF_(0x80040007L)
#endif
#ifndef OLE_E_STATIC
#define OLE_E_STATIC _HRESULT_TYPEDEF_(0x8004000BL)
#endif
#ifndef OLE_S_USEREG
#define OLE_S_USEREG _HRESULT_TYPEDEF_(0x00040000L)
#endif
#ifndef DV_E_DVTARGETDEVICE
#define DV_E_DVTARGETDEVICE _HRESULT_TYPEDEF_(0x80040065L)
#endif
#ifndef DV_E_STGMEDIUM
#define DV_E_STGMEDIUM _HRESULT_TYPEDEF_(0x80040066L)
#endif
#ifndef DV_E_LINDEX
#define DV_E_LINDEX _HRESULT_TYPEDEF_(0x80040068L)
#endif
#ifndef DV_E_CLIPFORMAT
#define DV_E_CLIPFORMAT _HRESULT_TYPEDEF_(0x8004006AL)
#endif
#ifndef DV_E_DVASPECT
#define DV_E_DVASPECT _HRESULT_TYPEDEF_(0x8004006BL)
#endif
#ifndef CLIPBRD_E_CANT_OPEN
#define CLIPBRD_E_CANT_OPEN _HRESULT_TYPEDEF_(0x800401D0L)
#define CLIPBRD_E_CANT_EMPTY _HRESULT_TYPEDEF_(0x800401D1L)
#define CLIPBRD_E_CANT_SET _HRESULT_TYPEDEF_(0x800401D2L)
#define CLIPBRD_E_BAD_DATA _HRESULT_TYPEDEF_(0x800401D3L)
#define CLIPBRD_E_CANT_CLOSE _HRESULT_TYPEDEF_(0x800401D4L)
#endif
#ifndef DATA_S_SAMEFORMATETC
#define DATA_S_SAMEFORMATETC _HRESULT_TYPEDEF_(0x00040130L)
#endif

// CoInitializeEx for an apartment, plus the library's count of its own.
STDAPI OleInitialize(LPVOID pvReserved);
void STDAPICALLTYPE OleUninitialize();
STDAPI_(DWORD) OleBuildVersion();

// Frees what a medium holds: through pUnkForRelease when set, else by its
// kind (global memory freed, interfaces released, GDI objects deleted by
// the drawing layer). For TYMED_FILE the name is freed, the file is left.
void STDAPICALLTYPE ReleaseStgMedium(LPSTGMEDIUM pmedium);
// A copy of global memory data (CF_ formats of GDI objects are not copied
// here: null).
STDAPI_(HANDLE) OleDuplicateData(HANDLE hSrc, CLIPFORMAT cfFormat, UINT uiFlags);

// The clipboard of data objects. Within the process it holds the data object
// put on it; OleFlushClipboard renders every format it offers and lets the
// object go. On the user-interface thread it is also the desktop's
// clipboard: each format is offered to other programs as a MIME type
// (registered formats as "application/x-vn-format;name=<name>", text, DIB
// and file lists also as text/plain, image/png and text/uri-list) and
// rendered only when one of them pastes; what another program offers is
// read through the same calls.
STDAPI OleSetClipboard(LPDATAOBJECT pDataObj);
// A data object for what the clipboard holds (none of its formats when empty).
STDAPI OleGetClipboard(LPDATAOBJECT *ppDataObj);
STDAPI OleFlushClipboard();
// S_OK when pDataObj is what this process put on the clipboard, else S_FALSE.
STDAPI OleIsCurrentClipboard(LPDATAOBJECT pDataObj);
