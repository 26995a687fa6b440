// DirectShow allocator properties for sound: buffers of a given duration of a
// wave format, enough of them for four seconds. Capture suggests them to the
// audio pin through IAMBufferNegotiation.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <strmif.h>

namespace QuarnAV::DX {

class CDXAllocatorProperties : public ALLOCATOR_PROPERTIES
{
public:
    CDXAllocatorProperties() { NonVirtualInit(); }
    // Buffers of the given milliseconds of the format, rounded up to whole
    // sample frames; alignment and prefix left to the allocator (-1). A format
    // or duration that gives no positive size that fits, or one whose count
    // would not fit, leaves count and size 0.
    CDXAllocatorProperties(const WAVEFORMATEX& format, int milliseconds);
    CDXAllocatorProperties(const CDXAllocatorProperties& other) = default;
    CDXAllocatorProperties& operator=(const CDXAllocatorProperties& other) = default;
    ~CDXAllocatorProperties() = default;

    void NonVirtualInit() { cBuffers = cbBuffer = cbAlign = cbPrefix = 0; }
};

} // namespace QuarnAV::DX
