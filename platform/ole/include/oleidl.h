// Drag and drop between a source and the window under the mouse.
#pragma once
#include "objidl.h"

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
