// Capture devices arriving and going through udev's monitor: the kernel's
// events as udev passes them on, filtered to the subsystems of capture
// devices and read by a thread that lives as long as the library.
#include <vnudev.h>
#include <dbt.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <cctype>
#include <memory>
#include <mutex>
#include <thread>

namespace vn::devices {

namespace {

bool StartsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Digits from position at to before end, at least one.
bool Digits(const std::string &text, size_t at, size_t end)
{
    if (at >= end || end > text.size()) return false;
    for (size_t i = at; i < end; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// A sound card's capture PCM: "pcmC<card>D<device>c".
bool IsCapturePcm(const std::string &name)
{
    if (!StartsWith(name, "pcmC") || name.size() < 8 || name.back() != 'c') return false;
    const size_t d = name.find('D', 4);
    return d != std::string::npos && Digits(name, 4, d) && Digits(name, d + 1, name.size() - 1);
}

} // namespace

std::optional<bool> CaptureDeviceChange(const UdevEvent &event)
{
    std::optional<bool> arrived;
    if (event.action == "add") arrived = true;
    else if (event.action == "remove") arrived = false;
    else return std::nullopt;
    const std::string &name = event.sysname;
    // Video capture nodes, not radio, VBI or sub-device nodes.
    if (event.subsystem == "video4linux" && StartsWith(name, "video") && Digits(name, 5, name.size())) return arrived;
    if (event.subsystem == "sound" && IsCapturePcm(name)) return arrived;
    // IEEE 1394 nodes (a camcorder plugged into the bus); not their units.
    if (event.subsystem == "firewire" && StartsWith(name, "fw") && Digits(name, 2, name.size())) return arrived;
    return std::nullopt;
}

namespace {

class Watch {
public:
    explicit Watch(void (*notify)(REFGUID, BOOL)) : m_notify(notify) {}
    ~Watch()
    {
        if (m_thread.joinable()) {
            const uint64_t one = 1;
            if (write(m_stop, &one, sizeof one) < 0) {
                // The thread still ends when the process does.
            }
            m_thread.join();
        }
        if (m_stop >= 0) close(m_stop);
        if (m_monitor) udev_monitor_unref(m_monitor);
        if (m_udev) udev_unref(m_udev);
    }

    bool Start()
    {
        m_udev = udev_new();
        if (!m_udev) return false;
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        if (!m_monitor) return false;
        for (const char *subsystem : { "video4linux", "sound", "firewire" })
            udev_monitor_filter_add_match_subsystem_devtype(m_monitor, subsystem, nullptr);
        if (udev_monitor_enable_receiving(m_monitor) < 0) return false;
        m_stop = eventfd(0, EFD_CLOEXEC);
        if (m_stop < 0) return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }

private:
    void Run()
    {
        pollfd fds[2] = { { udev_monitor_get_fd(m_monitor), POLLIN, 0 }, { m_stop, POLLIN, 0 } };
        for (;;) {
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            udev_device *device = udev_monitor_receive_device(m_monitor);
            if (!device) continue;
            auto text = [](const char *s) { return std::string(s ? s : ""); };
            const UdevEvent event { text(udev_device_get_action(device)), text(udev_device_get_subsystem(device)),
                                    text(udev_device_get_sysname(device)) };
            udev_device_unref(device);
            if (const auto arrived = CaptureDeviceChange(event)) m_notify(KSCATEGORY_CAPTURE, *arrived ? TRUE : FALSE);
        }
    }

    void (*m_notify)(REFGUID, BOOL);
    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    int m_stop = -1;
    std::thread m_thread;
};

} // namespace

} // namespace vn::devices

extern "C" BOOL VnWatchDeviceChanges(void (*notify)(REFGUID deviceClass, BOOL arrived))
{
    static std::mutex lock;
    static std::unique_ptr<vn::devices::Watch> watch;
    if (!notify) return FALSE;
    std::lock_guard<std::mutex> guard(lock);
    if (watch) return TRUE;
    auto started = std::make_unique<vn::devices::Watch>(notify);
    if (!started->Start()) return FALSE;
    watch = std::move(started);
    return TRUE;
}
