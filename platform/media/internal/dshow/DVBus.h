// Where the frames written to a DV device go: the IEEE 1394 bus, or a file
// of the synthetic devices. Internal to the media layer and the device
// library (platform_devices).
#pragma once
#include <windows.h>
#include <cstddef>

namespace vn::dshow {

// Where the frames go: the IEEE 1394 bus or the synthetic device's file.
// Write takes one whole DV frame and may wait while the device is behind.
class DVSink {
public:
    virtual ~DVSink() = default;
    virtual HRESULT Open() = 0;
    virtual HRESULT Write(const BYTE *frame, size_t bytes) = 0;
    virtual void Close() = 0;
};

} // namespace vn::dshow
