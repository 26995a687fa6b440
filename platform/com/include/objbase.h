// The component object model: apartments per thread, the class table of the
// process, class identifiers and their text forms, task memory, and (through
// coml2api.h) structured storage.
//
// Classes live in the libraries that provide them and register themselves
// in the process's one class table when their library loads: ATL classes
// through OBJECT_ENTRY_AUTO, others with CoRegisterClassObject. Everything
// runs in process; a class is found whatever execution context is asked for.
#pragma once
#include "unknwn.h"
#include "wtypes.h"
#include "objidl.h"
#include "coml2api.h"

#ifndef RPC_E_CHANGED_MODE
#define RPC_E_CHANGED_MODE _HRESULT_TYPEDEF_(0x80010106L)
#endif
#ifndef CO_E_ALREADYINITIALIZED
#define CO_E_ALREADYINITIALIZED _HRESULT_TYPEDEF_(0x800401F1L)
#endif
#ifndef CO_E_IIDSTRING
#define CO_E_IIDSTRING _HRESULT_TYPEDEF_(0x800401F4L)
#endif
#ifndef CO_E_OBJNOTREG
#define CO_E_OBJNOTREG _HRESULT_TYPEDEF_(0x800401FBL)
#endif
#ifndef CO_E_DLLNOTFOUND
#define CO_E_DLLNOTFOUND _HRESULT_TYPEDEF_(0x800401F8L)
#endif
#ifndef REGDB_E_READREGDB
#define REGDB_E_READREGDB _HRESULT_TYPEDEF_(0x80040150L)
#endif
#ifndef REGDB_E_IIDNOTREG
#define REGDB_E_IIDNOTREG _HRESULT_TYPEDEF_(0x80040155L)
#endif

enum COINIT {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8
};

enum REGCLS {
    REGCLS_SINGLEUSE = 0,
    REGCLS_MULTIPLEUSE = 1,
    REGCLS_MULTI_SEPARATE = 2,
    REGCLS_SUSPENDED = 4,
    REGCLS_SURROGATE = 8
};

typedef struct _COSERVERINFO COSERVERINFO;

// S_OK for the first call on a thread, S_FALSE for later ones of the same
// model, RPC_E_CHANGED_MODE when the thread already chose the other model.
STDAPI CoInitialize(LPVOID pvReserved);
STDAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void STDAPICALLTYPE CoUninitialize();
DWORD STDAPICALLTYPE CoBuildVersion();

// Fails with CO_E_NOTINITIALIZED on a thread that has not initialised COM,
// unless some thread of the process has entered the multithreaded apartment
// (which every thread then shares, as on Windows).
STDAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID *ppv);
STDAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID *ppv);
// Takes a reference on pUnk until CoRevokeClassObject. A class registered
// here is found before one of the library table.
STDAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags, LPDWORD lpdwRegister);
STDAPI CoRevokeClassObject(DWORD dwRegister);
STDAPI CoResumeClassObjects();
STDAPI CoSuspendClassObjects();
STDAPI CoLockObjectExternal(LPUNKNOWN pUnk, BOOL fLock, BOOL fLastUnlockReleases);
void STDAPICALLTYPE CoFreeUnusedLibraries();
STDAPI_(BOOL) CoIsOle1Class(REFCLSID rclsid);

// The library class table. A library names each class it provides with a
// function that hands out the class object; ATL's OBJECT_ENTRY_AUTO does
// this for its classes. The entry must outlive its registration (a static
// of the library, registered while it is loaded).
typedef HRESULT(STDAPICALLTYPE *VN_PFNGETCLASSOBJECT)(REFCLSID rclsid, REFIID riid, LPVOID *ppv);
struct VN_CLASS_ENTRY {
    const CLSID *pclsid;
    LPCOLESTR lpszProgID;       // may be null
    LPCOLESTR lpszVerIndProgID;  // may be null
    VN_PFNGETCLASSOBJECT pfnGetClassObject;
};
void STDAPICALLTYPE VnRegisterClassEntry(const VN_CLASS_ENTRY *pEntry);
void STDAPICALLTYPE VnRevokeClassEntry(const VN_CLASS_ENTRY *pEntry);

// Random (version 4) identifiers from the system's entropy source.
STDAPI CoCreateGuid(GUID *pguid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case: 39 characters with
// the terminator; returns that count, or 0 when cchMax is too small.
int STDAPICALLTYPE StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
STDAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR *lplpsz);
STDAPI StringFromIID(REFIID rclsid, LPOLESTR *lplpsz);
// The braced form, or a ProgID (CLSIDFromString only). CO_E_CLASSSTRING
// (CO_E_IIDSTRING) for bad text; *pclsid is then CLSID_NULL.
STDAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
STDAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
// ProgIDs of the class table first, then HKEY_CLASSES_ROOT\<ProgID>\CLSID.
STDAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
STDAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR *lplpszProgID);

STDAPI_(LPVOID) CoTaskMemAlloc(SIZE_T cb);
STDAPI_(LPVOID) CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void STDAPICALLTYPE CoTaskMemFree(LPVOID pv);
STDAPI CoGetMalloc(DWORD dwMemContext, LPMALLOC *ppMalloc);
#define MEMCTX_TASK 1

STDAPI_(ULONG) CoGetCurrentProcess();
STDAPI CoFileTimeNow(FILETIME *lpFileTime);
