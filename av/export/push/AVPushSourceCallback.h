// The base of the engine's source callbacks: fills the push source's
// samples through FillSample. Its stop event (manual reset) is set by its
// owner to end a fill that waits for data. Its owner takes its one COM
// reference, so that the owner's lifetime rules it.
#pragma once
#include "export/push/IAVPushSource.h"
#include <Kernel/Ptr.h>
#include <afxmt.h>
#include <streams.h>

namespace QuarnAV {

class CExporter;
class CPushSourceCallbackSync;
class CTPos;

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
    // The exporter whose observer hears of progress (held); its owner sets
    // null when it tears down, which breaks the cycle back to itself.
    void SetExporter(CExporter* exporter);
    void ReportProgress(const CTPos& position);
    // Joins the group of callbacks kept in step (held); before the graph runs.
    void SetSync(CPushSourceCallbackSync* sync);
    // The production starts again from its start for another pass: a stream
    // that ended goes on with what comes next, and the group keeps it in step
    // from the start. While the graph is stopped.
    virtual void Rewind();

protected:
    // Ends the stream as a failure: FillBuffer answers hr, so the source
    // raises an error abort in its graph. Always false.
    bool Fail(HRESULT hr);

    std::atomic<bool> m_bSuppliedAllocatorInUse { false };
    std::atomic<HRESULT> m_failure { S_OK };
    HANDLE m_hStop { nullptr };

private:
    CCriticalSection m_exporterLock;
    Kernel::CPtr<CExporter> m_exporter;
    Kernel::CPtr<CPushSourceCallbackSync> m_sync;
};

} // namespace QuarnAV
