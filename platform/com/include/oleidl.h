// Drag and drop between a source and the window under the mouse.
#pragma once
#include "objidl.h"
#include <winuser.h>

DEFINE_GUID(IID_IDropSource, 0x00000121, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IDropTarget, 0x00000122, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

#ifndef DRAGDROP_S_DROP
#define DRAGDROP_S_DROP _HRESULT_TYPEDEF_(0x00040100L)
#define DRAGDROP_S_CANCEL _HRESULT_TYPEDEF_(0x00040101L)
#define DRAGDROP_S_USEDEFAULTCURSORS _HRESULT_TYPEDEF_(0x00040102L)
#define DRAGDROP_E_NOTREGISTERED _HRESULT_TYPEDEF_(0x80040100L)
#define DRAGDROP_E_ALREADYREGISTERED _HRESULT_TYPEDEF_(0x80040101L)
#define DRAGDROP_E_INVALIDHWND _HRESULT_TYPEDEF_(0x80040102L)
#endif

// What a drop does.
#ifndef DROPEFFECT_NONE
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000
#endif

// The key state of drag and drop calls: MK_ flags of the mouse messages,
// with MK_ALT for the Alt key.
#ifndef MK_ALT
#define MK_ALT 0x20
#endif

struct DECLSPEC_NOVTABLE IDropSource : public IUnknown {
    // S_OK to go on, DRAGDROP_S_DROP or DRAGDROP_S_CANCEL to end the drag.
    virtual HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) = 0;
    // S_OK when the source set the cursor, else DRAGDROP_S_USEDEFAULTCURSORS.
    virtual HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD dwEffect) = 0;
};
typedef IDropSource *LPDROPSOURCE;
VN_DEFINE_UUIDOF(IDropSource, IID_IDropSource)

// Points are in screen coordinates; *pdwEffect holds the effects the
// source allows on the way in and the one the target chose on the way out.
struct DECLSPEC_NOVTABLE IDropTarget : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE DragEnter(IDataObject *pDataObj, DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) = 0;
    virtual HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) = 0;
    virtual HRESULT STDMETHODCALLTYPE DragLeave() = 0;
    virtual HRESULT STDMETHODCALLTYPE Drop(IDataObject *pDataObj, DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) = 0;
};
typedef IDropTarget *LPDROPTARGET;
VN_DEFINE_UUIDOF(IDropTarget, IID_IDropTarget)

// A window's drop target, held (AddRef) until revoked. Drags over the
// window's children that have none of their own reach it too.
STDAPI RegisterDragDrop(HWND hwnd, LPDROPTARGET pDropTarget);
STDAPI RevokeDragDrop(HWND hwnd);
// Runs a drag of the data until it is dropped or cancelled: DRAGDROP_S_DROP
// or DRAGDROP_S_CANCEL, with the effect the target chose. Over Qt's drag;
// where the platform cannot drag (the offscreen one), cancelled at once.
STDAPI DoDragDrop(LPDATAOBJECT pDataObj, LPDROPSOURCE pDropSource, DWORD dwOKEffects, LPDWORD pdwEffect);

// --- OLE objects ------------------------------------------------------------

// What an object keeps cached for drawing when it is made.
enum OLERENDER { OLERENDER_NONE = 0, OLERENDER_DRAW = 1, OLERENDER_FORMAT = 2, OLERENDER_ASIS = 3 };
enum OLECLOSE { OLECLOSE_SAVEIFDIRTY = 0, OLECLOSE_NOSAVE = 1, OLECLOSE_PROMPTSAVE = 2 };

// "Object Descriptor": what an object on the clipboard is. The two names
// (offsets from the record's start, 0 for none) are wide text of this
// process (wchar_t) after the record.
typedef struct tagOBJECTDESCRIPTOR {
    ULONG cbSize;
    CLSID clsid;
    DWORD dwDrawAspect;
    SIZEL sizel;   // HIMETRIC
    POINTL pointl; // HIMETRIC offset of the grab point
    DWORD dwStatus;
    DWORD dwFullUserTypeName;
    DWORD dwSrcOfCopy;
} OBJECTDESCRIPTOR, *LPOBJECTDESCRIPTOR;

// --- the objects a container holds ------------------------------------------------
// A container item's object answers these; here it is the object as it was
// handed over (its storage and cached picture): nothing runs it, so what
// would need its program fails with OLE_E_NOTRUNNING or CO_E_APPNOTFOUND.

DEFINE_GUID(IID_IOleClientSite, 0x00000118, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IOleObject, 0x00000112, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IOleCache, 0x0000011e, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IOleCache2, 0x00000128, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IViewObject, 0x0000010d, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IViewObject2, 0x00000127, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

#ifndef CO_E_APPNOTFOUND
#define CO_E_APPNOTFOUND _HRESULT_TYPEDEF_(0x800401F5L)
#endif
#ifndef OLEOBJ_E_NOVERBS
#define OLEOBJ_E_NOVERBS _HRESULT_TYPEDEF_(0x80040180L)
#endif
#ifndef CACHE_S_FORMATETC_NOTSUPPORTED
#define CACHE_S_FORMATETC_NOTSUPPORTED _HRESULT_TYPEDEF_(0x00040170L)
#endif
#ifndef CACHE_E_NOCACHE_UPDATED
#define CACHE_E_NOCACHE_UPDATED _HRESULT_TYPEDEF_(0x80040170L)
#endif

typedef const RECTL *LPCRECTL;

// Verbs of DoVerb.
#define OLEIVERB_PRIMARY (0L)
#define OLEIVERB_SHOW (-1L)
#define OLEIVERB_OPEN (-2L)
#define OLEIVERB_HIDE (-3L)
#define OLEIVERB_UIACTIVATE (-4L)
#define OLEIVERB_INPLACEACTIVATE (-5L)
#define OLEIVERB_DISCARDUNDOSTATE (-6L)

// IOleCache2::UpdateCache.
#define UPDFCACHE_NODATACACHE 0x00000001
#define UPDFCACHE_ONSAVECACHE 0x00000002
#define UPDFCACHE_ONSTOPCACHE 0x00000004
#define UPDFCACHE_NORMALCACHE 0x00000008
#define UPDFCACHE_IFBLANK 0x00000010
#define UPDFCACHE_ONLYIFBLANK 0x80000000
#define UPDFCACHE_IFBLANKORONSAVECACHE (UPDFCACHE_IFBLANK | UPDFCACHE_ONSAVECACHE)
#define UPDFCACHE_ALL ((DWORD)~UPDFCACHE_ONLYIFBLANK)
#define UPDFCACHE_ALLBUTNODATACACHE (UPDFCACHE_ALL & (DWORD)~UPDFCACHE_NODATACACHE)

struct IMoniker;
struct IOleContainer;
struct IEnumOLEVERB;
struct tagLOGPALETTE;

struct DECLSPEC_NOVTABLE IOleClientSite : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SaveObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker **ppmk) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer **ppContainer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL fShow) = 0;
    virtual HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() = 0;
};
typedef IOleClientSite *LPOLECLIENTSITE;
VN_DEFINE_UUIDOF(IOleClientSite, IID_IOleClientSite)

struct DECLSPEC_NOVTABLE IOleObject : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite *pClientSite) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite **ppClientSite) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close(DWORD dwSaveOption) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMoniker(DWORD dwWhichMoniker, IMoniker *pmk) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker **ppmk) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitFromData(IDataObject *pDataObject, BOOL fCreation, DWORD dwReserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD dwReserved, IDataObject **ppDataObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite *pActiveSite, LONG lindex, HWND hwndParent, LPCRECT lprcPosRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB **ppEnumOleVerb) = 0;
    virtual HRESULT STDMETHODCALLTYPE Update() = 0;
    virtual HRESULT STDMETHODCALLTYPE IsUpToDate() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID *pClsid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUserType(DWORD dwFormOfType, LPOLESTR *pszUserType) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetExtent(DWORD dwDrawAspect, SIZEL *psizel) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, SIZEL *psizel) = 0;
    virtual HRESULT STDMETHODCALLTYPE Advise(IAdviseSink *pAdvSink, DWORD *pdwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA **ppenumAdvise) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD dwAspect, DWORD *pdwStatus) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetColorScheme(tagLOGPALETTE *pLogpal) = 0;
};
typedef IOleObject *LPOLEOBJECT;
VN_DEFINE_UUIDOF(IOleObject, IID_IOleObject)

struct DECLSPEC_NOVTABLE IOleCache : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Cache(FORMATETC *pformatetc, DWORD advf, DWORD *pdwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE Uncache(DWORD dwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumCache(IEnumSTATDATA **ppenumSTATDATA) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitCache(IDataObject *pDataObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetData(FORMATETC *pformatetc, STGMEDIUM *pmedium, BOOL fRelease) = 0;
};
typedef IOleCache *LPOLECACHE;
VN_DEFINE_UUIDOF(IOleCache, IID_IOleCache)

struct DECLSPEC_NOVTABLE IOleCache2 : public IOleCache {
    virtual HRESULT STDMETHODCALLTYPE UpdateCache(LPDATAOBJECT pDataObject, DWORD grfUpdf, LPVOID pReserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE DiscardCache(DWORD dwDiscardOptions) = 0;
};
typedef IOleCache2 *LPOLECACHE2;
VN_DEFINE_UUIDOF(IOleCache2, IID_IOleCache2)

struct DECLSPEC_NOVTABLE IViewObject : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Draw(DWORD dwDrawAspect, LONG lindex, void *pvAspect, DVTARGETDEVICE *ptd, HDC hdcTargetDev, HDC hdcDraw,
        LPCRECTL lprcBounds, LPCRECTL lprcWBounds, BOOL(STDMETHODCALLTYPE *pfnContinue)(ULONG_PTR dwContinue), ULONG_PTR dwContinue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColorSet(DWORD dwDrawAspect, LONG lindex, void *pvAspect, DVTARGETDEVICE *ptd, HDC hicTargetDev,
        tagLOGPALETTE **ppColorSet) = 0;
    virtual HRESULT STDMETHODCALLTYPE Freeze(DWORD dwDrawAspect, LONG lindex, void *pvAspect, DWORD *pdwFreeze) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unfreeze(DWORD dwFreeze) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD advf, IAdviseSink *pAdvSink) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdvise(DWORD *pAspects, DWORD *pAdvf, IAdviseSink **ppAdvSink) = 0;
};
typedef IViewObject *LPVIEWOBJECT;
VN_DEFINE_UUIDOF(IViewObject, IID_IViewObject)

struct DECLSPEC_NOVTABLE IViewObject2 : public IViewObject {
    virtual HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE *ptd, LPSIZEL lpsizel) = 0;
};
typedef IViewObject2 *LPVIEWOBJECT2;
VN_DEFINE_UUIDOF(IViewObject2, IID_IViewObject2)

// Whether an object is running, and running it (its program is never
// here: CO_E_APPNOTFOUND for a held object).
STDAPI OleRun(LPUNKNOWN pUnknown);
STDAPI_(BOOL) OleIsRunning(LPOLEOBJECT pObject);
