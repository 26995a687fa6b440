// The Video Mixing Renderer 9: configuration and the windowless control.
#pragma once
#include "strmif.h"

DEFINE_GUID(IID_IVMRFilterConfig9, 0xC16DE965, 0xE873, 0x49CD, 0x90, 0x8D, 0xCA, 0xB7, 0x33, 0xF7, 0x3D, 0xCA);
DEFINE_GUID(IID_IVMRWindowlessControl9, 0x142B00FD, 0xB2AD, 0x46B3, 0x86, 0xF7, 0x53, 0x95, 0xA8, 0x8D, 0x97, 0x30);

typedef enum { VMR9Mode_Windowed = 1, VMR9Mode_Windowless = 2, VMR9Mode_Renderless = 4 } VMR9Mode;

struct DECLSPEC_NOVTABLE IVMRFilterConfig9 : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetNumberOfStreams(DWORD dwMaxStreams) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumberOfStreams(DWORD *pdwMaxStreams) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRenderingMode(DWORD Mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRenderingMode(DWORD *pMode) = 0;
};
VN_DEFINE_UUIDOF(IVMRFilterConfig9, IID_IVMRFilterConfig9)

// Windowless mode draws into the clipping window: the source rectangle of
// the video scaled to the destination rectangle of the window's client
// area, the rest of the client area in the border colour.
struct DECLSPEC_NOVTABLE IVMRWindowlessControl9 : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetNativeVideoSize(LONG *lpWidth, LONG *lpHeight, LONG *lpARWidth, LONG *lpARHeight) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVideoPosition(const LPRECT lpSRCRect, const LPRECT lpDSTRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVideoPosition(LPRECT lpSRCRect, LPRECT lpDSTRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVideoClippingWindow(HWND hwnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE RepaintVideo(HWND hwnd, HDC hdc) = 0;
    virtual HRESULT STDMETHODCALLTYPE DisplayModeChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBorderColor(COLORREF Clr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBorderColor(COLORREF *lpClr) = 0;
};
VN_DEFINE_UUIDOF(IVMRWindowlessControl9, IID_IVMRWindowlessControl9)
