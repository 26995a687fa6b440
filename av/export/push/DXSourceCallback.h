// Feeds the push source with the media samples a capture graph delivered
// into a warehouse: each goes out as it came, with its times, sync point and
// any new media type. Where both samples are the engine's own, their memory
// blocks change hands instead of being copied.
#pragma once

#include "export/push/AVPushSourceCallback.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

class CDXWarehouse;
class CMineAllocator;

class CDXSourceCallback : public CAVPushSourceCallback
{
public:
    explicit CDXSourceCallback(CDXWarehouse* warehouse);
    ~CDXSourceCallback() override;

    // Registers with the source, gives it an allocator of the engine's own
    // samples, the buffer size and the type; the result of SetMediaType.
    HRESULT SetupDirectShow(IAVPushSource* source, const AM_MEDIA_TYPE* type, long bufferSize);
    // False at the end of the stream or when stopped; a sample whose data
    // does not fit the output's buffer fails the stream.
    bool FillSample(IMediaSample* sample) override;

private:
    Kernel::CPtr<CDXWarehouse> m_warehouse;
    CMineAllocator* m_allocator { nullptr };
};

} // namespace QuarnAV
