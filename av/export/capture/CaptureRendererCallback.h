// The bridge from a capture graph's renderer to the engine's frame queue:
// while recording is enabled each sample is copied into a buffer of our own
// allocator, timed from the first sample recorded since the renderer was
// attached, and pushed into the warehouse; while it is disabled samples are
// dropped, so the same graph can preview without recording.
#pragma once

#include "engine/dshow/MinerRenderer.h"
#include "export/dx/DXMediaType.h"

#include <Kernel/Ptr.h>
#include <atlbase.h>

#include <atomic>

namespace QuarnAV {
class CDXWarehouse;
class CWarehouse;
}

namespace QuarnAV::DX {

class CCaptureRendererCallback : public CUnknown, public IMinerRendererCallback
{
public:
    CCaptureRendererCallback();
    ~CCaptureRendererCallback() override;

    void SetWarehouse(CDXWarehouse* warehouse);
    // After the renderer connected: its type and buffer size, and an
    // allocator of our own for them.
    bool AttachRenderer(IMinerRenderer* renderer);
    HRESULT CreateAllocator();
    HRESULT GetAllocator(IMemAllocator** allocator);
    void GetMediaType(CDXMediaType& type, long* bufferSize) const;
    virtual void ReleaseAllocator();
    bool IsEnabled() const;
    // On: (flush) empty the warehouse, stamp the next sample with the type,
    // deliver. Off: stop delivering, (flush) empty, then the end marker.
    void Enable(bool on, bool flush);
    virtual void SetMediaType(const AM_MEDIA_TYPE* type);
    // Pushes the end marker from a thread of its own.
    virtual void SignalEndOfStream();
    // The end marker: a null item of an empty range, waiting for room.
    static bool PutEndOfStream(CWarehouse* warehouse);
    // Samples larger than our buffers: dropped and counted.
    long GetOversizedCount() const { return m_oversized; }

    // IMinerRendererCallback
    HRESULT ReceiveSample(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT OnAllocatorChanged(IMemAllocator* allocator) override;
    HRESULT OnMediaTypeChanged(const CMediaType& type) override;

protected:
    virtual HRESULT Receive(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME end);

private:
    HANDLE m_delivery { nullptr };
    Kernel::CPtr<CDXWarehouse> m_warehouse;
    CComPtr<IMemAllocator> m_allocator;
    long m_bufferSize { 0 };
    CDXMediaType m_mediaType;
    REFERENCE_TIME m_firstStart { -1 };
    bool m_stamp { false };
    std::atomic<long> m_oversized { 0 };
};

} // namespace QuarnAV::DX
