// Devices that come and go, as udev tells them: which of its events concern
// capture devices (a video capture node, a sound card's capture PCM, an
// IEEE 1394 node), and the watch that passes those on as device changes.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <optional>
#include <string>

namespace vn::devices {

// A udev event: its action ("add", "remove", "change"...), the device's
// subsystem and kernel name (as "video0", "pcmC1D0c", "fw1").
struct UdevEvent {
    std::string action;
    std::string subsystem;
    std::string sysname;
};

// True when the event is a capture device arriving, false when one goes,
// nothing for any other event.
std::optional<bool> CaptureDeviceChange(const UdevEvent &event);

} // namespace vn::devices

// The device library's entry: watches udev (once per process, on a thread of
// its own) and tells notify of each capture device that comes or goes, with
// KSCATEGORY_CAPTURE. FALSE when udev cannot be watched.
extern "C" BOOL VnWatchDeviceChanges(void (*notify)(REFGUID deviceClass, BOOL arrived));
