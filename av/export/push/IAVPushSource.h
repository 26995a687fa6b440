// The interfaces of the engine's push-source filter: its output pin's set-up
// (IAVPushSource) and the object that fills its samples
// (IAVPushSourceCallback).
#pragma once
#include <strmif.h>

DEFINE_GUID(IID_IAVPushSource, 0xD7B85885, 0xE1D3, 0x4EF4, 0x82, 0xF5, 0x6E, 0x94, 0x49, 0x76, 0x51, 0xB5);
DEFINE_GUID(IID_IAVPushSourceCallback, 0xBC4EAD27, 0x2DD2, 0x416B, 0xAF, 0x01, 0xE8, 0x30, 0x3B, 0x94, 0xEC, 0x74);
DEFINE_GUID(CLSID_AVPushSource, 0x0326025F, 0x49F8, 0x4873, 0xA8, 0x03, 0xB5, 0xCA, 0xF1, 0xD9, 0x2C, 0xA8);

struct DECLSPEC_NOVTABLE IAVPushSourceCallback : public IUnknown {
    // S_OK when the sample was filled, S_FALSE at the end of the stream.
    virtual HRESULT STDMETHODCALLTYPE FillBuffer(IMediaSample *pSample) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSuppliedAllocatorInUse(bool bInUse) = 0;
};
VN_DEFINE_UUIDOF(IAVPushSourceCallback, IID_IAVPushSourceCallback)

struct DECLSPEC_NOVTABLE IAVPushSource : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetMediaType(const AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCallback(IAVPushSourceCallback *pCallback) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBufferSize(long cbBuffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAllocator(IMemAllocator *pAllocator) = 0;
    // S_OK when the connection uses the allocator given by SetAllocator.
    virtual HRESULT STDMETHODCALLTYPE IsUsingSuppliedAllocator() = 0;
};
VN_DEFINE_UUIDOF(IAVPushSource, IID_IAVPushSource)
