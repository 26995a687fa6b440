// The push source's one output pin "Out": its media type, buffer size and
// optional allocator come through IAVPushSource; its streaming thread asks
// the callback to fill each sample. Downstream it looks like a capture pin.
#pragma once
#include "export/push/IAVPushSource.h"
#include <streams.h>

class CAVPushSource;

// Serves two sides: the filter's setters store what the stream needs, and the CSourceStream
// overrides use it at connection and on the worker thread.
class CAVPushSourcePin : public CSourceStream, public IKsPropertySet {
public:
    CAVPushSourcePin(HRESULT *phr, CAVPushSource *pFilter);
    ~CAVPushSourcePin() override;

    // Both bases bring their own IUnknown; these three settle both on CSourceStream's. Its
    // references are counted on the filter, so holding the pin keeps the filter alive.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CSourceStream::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CSourceStream::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    // IAVPushSource, passed on by the filter
    HRESULT SetMediaType(const AM_MEDIA_TYPE *pmt);
    HRESULT SetCallback(IAVPushSourceCallback *pCallback);
    HRESULT SetBufferSize(long cbBuffer);
    HRESULT SetAllocator(IMemAllocator *pAllocator);
    HRESULT IsUsingSuppliedAllocator();

    HRESULT FillBuffer(IMediaSample *pSample) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProperties) override;
    HRESULT DecideAllocator(IMemInputPin *pPin, IMemAllocator **ppAlloc) override;
    // The worker thread needs no setup of its own. A failure from OnThreadCreate would keep it
    // from starting.
    HRESULT OnThreadCreate() override { return S_OK; }
    HRESULT OnThreadDestroy() override { return S_OK; }
    HRESULT OnThreadStartPlay() override { return S_OK; }
    // Quality messages are declined: the source does not change its pace for a renderer that falls
    // behind.
    HRESULT STDMETHODCALLTYPE Notify(IBaseFilter *pSelf, Quality q) override { return E_FAIL; }

    // IKsPropertySet
    HRESULT STDMETHODCALLTYPE Set(REFGUID guidPropSet, DWORD dwPropID, LPVOID pInstanceData, DWORD cbInstanceData,
                                  LPVOID pPropData, DWORD cbPropData) override;
    HRESULT STDMETHODCALLTYPE Get(REFGUID guidPropSet, DWORD dwPropID, LPVOID pInstanceData, DWORD cbInstanceData,
                                  LPVOID pPropData, DWORD cbPropData, DWORD *pcbReturned) override;
    HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID guidPropSet, DWORD dwPropID, DWORD *pTypeSupport) override;

private:
    // Guards the callback pointer for the streaming thread. That thread must not need the filter's
    // state lock, because stopping holds it while waiting for the thread to end.
    CCritSec m_pinLock;
    CMediaType m_mediaType;
    // Holds a counted reference, released in the destructor; while it is null, FillBuffer fails.
    IAVPushSourceCallback *m_pCallback { nullptr };
    // In bytes, from 0 to the largest LONG.
    LONG m_cbBuffer { 0 };
    // Holds a counted reference too; null means that none was supplied.
    IMemAllocator *m_pSuppliedAllocator { nullptr };
    bool m_bSuppliedAllocatorInUse { false };
};
