// "Quarn AV Push Source": the source filter through which the engine feeds
// frames and audio into a graph. Its users make it directly (it is not in
// the class table) and take IBaseFilter and IAVPushSource from it.
#pragma once
#include "export/push/AVPushSourcePin.h"

class CAVPushSource : public CSource, public IAVPushSource {
public:
    CAVPushSource(LPUNKNOWN pUnk, HRESULT *phr);
    ~CAVPushSource() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT STDMETHODCALLTYPE SetMediaType(const AM_MEDIA_TYPE *pmt) override;
    HRESULT STDMETHODCALLTYPE SetCallback(IAVPushSourceCallback *pCallback) override;
    HRESULT STDMETHODCALLTYPE SetBufferSize(long cbBuffer) override;
    HRESULT STDMETHODCALLTYPE SetAllocator(IMemAllocator *pAllocator) override;
    HRESULT STDMETHODCALLTYPE IsUsingSuppliedAllocator() override;

private:
    CAVPushSourcePin *m_pPin { nullptr };  // owned by CSource's pin list
};
