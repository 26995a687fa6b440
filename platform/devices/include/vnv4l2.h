// Video capture through the kernel's video devices (/dev/video*). The
// backend reaches the kernel only through a table of its calls: the system's
// own in the library, a scripted device's in tests. Everything the kernel
// answers is checked before it is used.
#pragma once
#include <dshow/VideoCapture.h>
#include <sys/types.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vn::devices {

struct V4L2Calls {
    std::function<int(const char *path, int flags)> open;
    std::function<int(int fd)> close;
    std::function<int(int fd, unsigned long request, void *arg)> ioctl;
    std::function<void *(size_t length, int prot, int flags, int fd, off_t offset)> mmap;
    std::function<int(void *address, size_t length)> munmap;
    // Waits up to timeoutMs for a frame on fd: above 0 ready, 0 none yet,
    // below 0 an error.
    std::function<int(int fd, int timeoutMs)> poll;
};

// The calls of the running system.
V4L2Calls SystemV4L2Calls();

// Opens the device node at path for capture: null when it cannot be opened or
// is no streaming video capture device.
std::unique_ptr<vn::dshow::VideoCaptureDevice> OpenV4L2Device(const std::string &path, const V4L2Calls &calls);

// The capture devices among the video* nodes of folder, in name order.
std::vector<vn::dshow::VideoCaptureDeviceEntry> ListV4L2Devices(const std::string &folder, const V4L2Calls &calls);

} // namespace vn::devices
