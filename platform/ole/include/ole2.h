// OLE: everything of COM and automation, with the library's own start-up.
#pragma once
#include "objbase.h"
#include "oleauto.h"

#ifndef OLE_E_ADVISENOTSUPPORTED
// The top bit marks failure, the next field the facility: 0x80040003 is a failure of facility 4
// (FACILITY_ITF) with code 3.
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
// The top bit is clear, so SUCCEEDED() is true for this value; only a comparison with S_OK tells
// it apart from plain success.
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
#ifndef DATA_S_SAMEFORMATETC
// Also a success code, so a FAILED() test does not catch it.
#define DATA_S_SAMEFORMATETC _HRESULT_TYPEDEF_(0x00040130L)
#endif

// CoInitializeEx for an apartment, plus the library's count of its own.
STDAPI OleInitialize(LPVOID pvReserved);
// Balances one successful OleInitialize on the same thread, counting those that returned S_FALSE.
void STDAPICALLTYPE OleUninitialize();
STDAPI_(DWORD) OleBuildVersion();
