// The base of the engine's source callbacks: fills the push source's
// samples through FillSample. Its stop event (manual reset) is set by its
// owner to end a fill that waits for data. Its owner takes its one COM
// reference, so that the owner's lifetime rules it.
#pragma once
#include "export/push/IAVPushSource.h"
#include <streams.h>

namespace QuarnAV {

class CAVPushSourceCallback : public CUnknown, public IAVPushSourceCallback {
public:
    CAVPushSourceCallback();
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;
    ~CAVPushSourceCallback() override;
    // True when the sample was filled, false at the end of the stream.
    virtual bool FillSample(IMediaSample *pSample) = 0;

    HRESULT STDMETHODCALLTYPE FillBuffer(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE SetSuppliedAllocatorInUse(bool bInUse) override;

    // Ends a waiting fill; the stream then ends.
    void Abort();
    void ResetStop();
    HANDLE GetStopEvent() const { return m_hStop; }
    bool IsSuppliedAllocatorInUse() const { return m_bSuppliedAllocatorInUse; }

protected:
    std::atomic<bool> m_bSuppliedAllocatorInUse { false };
    HANDLE m_hStop { nullptr };
};

} // namespace QuarnAV
