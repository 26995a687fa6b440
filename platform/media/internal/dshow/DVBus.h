// DV devices: where a DV device's output filter sends its frames, and the
// devices on the IEEE 1394 bus, which the device library (platform_devices,
// loaded when video input devices are listed) finds. Internal to the media
// layer and that library.
#pragma once
#include <windows.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// A DV device on the bus: its names and how to reach it.
struct DVBusDevice {
    std::wstring friendlyName;
    std::wstring devicePath;
    std::function<std::unique_ptr<DVSink>()> newSink;
};

} // namespace vn::dshow

// The device library's entry: appends the DV devices on the bus (none
// without a bus or without devices on it).
extern "C" void VnListDVBusDevices(std::vector<vn::dshow::DVBusDevice> *devices);
