// Capture devices coming and going: which udev events are capture devices
// arriving or going, and windows registered for capture devices (or for
// every class) told of the synthetic devices' plugging as WM_DEVICECHANGE,
// while the system's devices are watched through udev.
#include "DShowTestSupport.h"
#include <gtest/gtest.h>
#include <dbt.h>
#include <vnsysdevices.h>
#include <vnudev.h>
#include <map>
#include <optional>
#include <vector>

namespace devicechangetest {

using vn::devices::CaptureDeviceChange;
using vn::devices::UdevEvent;

// Runs CaptureDeviceChange over a table of action, subsystem and device name. The answer has three
// values: true for an arrival, false for a removal, and empty when the event is no capture device
// coming or going.
TEST(DeviceChanges, UdevEventsOfCaptureDevicesAreTheirArrivalsAndRemovals)
{
    // An empty optional is not equal to false, so an event that should be ignored cannot pass as a
    // removal.
    const std::optional<bool> arrived = true, went = false, none;
    const struct {
        UdevEvent event;
        std::optional<bool> expected;
    } cases[] = {
        { { "add", "video4linux", "video0" }, arrived },
        { { "remove", "video4linux", "video12" }, went },
        { { "change", "video4linux", "video0" }, none },
        { { "bind", "video4linux", "video0" }, none },
        { { "", "video4linux", "video0" }, none },
        { { "add", "video4linux", "radio0" }, none },
        { { "add", "video4linux", "vbi0" }, none },
        { { "add", "video4linux", "v4l-subdev0" }, none },
        { { "add", "video4linux", "video" }, none },
        { { "add", "video4linux", "video1a" }, none },
        { { "add", "sound", "pcmC0D0c" }, arrived },
        { { "remove", "sound", "pcmC12D3c" }, went },
        { { "add", "sound", "pcmC0D0p" }, none },   // playback
        { { "add", "sound", "controlC0" }, none },  // the mixer
        { { "add", "sound", "card0" }, none },
        { { "add", "sound", "pcmCxD0c" }, none },
        { { "add", "sound", "pcmC0Dc" }, none },
        { { "add", "sound", "pcmC0D0" }, none },
        { { "add", "firewire", "fw1" }, arrived },
        { { "remove", "firewire", "fw1" }, went },
        { { "add", "firewire", "fw1.0" }, none },   // a unit of the node
        { { "add", "usb", "video0" }, none },
        { { "add", "", "" }, none },
    };
    for (const auto &c : cases) {
        // Names the row in a failure, since the rows share one expectation.
        SCOPED_TRACE(c.event.action + " " + c.event.subsystem + " " + c.event.sysname);
        EXPECT_EQ(CaptureDeviceChange(c.event), c.expected);
    }
}

// The WM_DEVICECHANGE values each window was posted.
std::map<HWND, std::vector<WPARAM>> &Heard()
{
    // Kept for the whole process and keyed by window. Indexing makes an empty list for a window
    // that was posted nothing, so a silent window can be looked up like the others.
    static std::map<HWND, std::vector<WPARAM>> heard;
    return heard;
}

// Records the event code by window and answers TRUE. The other messages take the default path.
LRESULT CALLBACK ListeningProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DEVICECHANGE) {
        // The post carries the event code alone, with no broadcast structure behind lParam.
        EXPECT_EQ(lParam, 0);
        Heard()[hwnd].push_back(wParam);
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeListener()
{
    // A class name can be registered only once in a process, so the atom is made on the first call
    // and reused. If it is zero, callers get a null window.
    static const ATOM atom = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &ListeningProc;
        wc.lpszClassName = L"DeviceChangeListener";
        return RegisterClassExW(&wc);
    }();
    return atom ? CreateWindowExW(0, L"DeviceChangeListener", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr)
                : nullptr;
}

// Builds a device interface filter for one class and registers the window with it. The flags are a
// parameter so that a test can ask for all classes or pass a kind of recipient that is to be
// refused.
HDEVNOTIFY Register(HWND window, const GUID &deviceClass, DWORD flags = DEVICE_NOTIFY_WINDOW_HANDLE)
{
    DEV_BROADCAST_DEVICEINTERFACE_W filter {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = deviceClass;
    return RegisterDeviceNotificationW(window, &filter, flags);
}

TEST(DeviceChanges, WindowsRegisteredForCaptureDevicesHearThemComeAndGo)
{
    // Both the "all" and the "other" window register with this class, which is not the capture
    // class. They differ only in the all-classes flag, so that flag alone decides which of them
    // hears the camera.
    const GUID otherClass = { 0x1d2c3b4a, 0x5f6e, 0x4789, { 0x9a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56, 0x78 } };
    HWND capture = MakeListener(), all = MakeListener(), other = MakeListener();
    ASSERT_TRUE(capture && all && other);
    // The record outlives a test, and a window handle can be used again, so old entries are
    // dropped before anything is registered.
    Heard().clear();
    HDEVNOTIFY forCapture = Register(capture, KSCATEGORY_CAPTURE);
    HDEVNOTIFY forAll = Register(all, otherClass, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    HDEVNOTIFY forOther = Register(other, otherClass);
    ASSERT_TRUE(forCapture && forAll && forOther);
    // Registrations the call does not take.
    EXPECT_EQ(Register(nullptr, KSCATEGORY_CAPTURE), nullptr);
    EXPECT_EQ(Register(capture, KSCATEGORY_CAPTURE, DEVICE_NOTIFY_SERVICE_HANDLE), nullptr);
    // A volume filter is only the common header here. Its type, not the window or the flags, is
    // what gets it refused.
    DEV_BROADCAST_HDR volume { sizeof(DEV_BROADCAST_HDR), DBT_DEVTYP_VOLUME, 0 };
    EXPECT_EQ(RegisterDeviceNotificationW(capture, &volume, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);

    // The system's devices are watched from the first registration for
    // capture devices (a second watch is the same one).
    EXPECT_TRUE(VnWatchDeviceChanges(&VnNotifyDeviceChange));

    // An unknown name is refused and must post nothing, or the exact lists compared below would be
    // longer.
    EXPECT_FALSE(VnPlugSyntheticDevice(L"No Such Device", FALSE));
    // Unplugging comes first because the expected list is removal, then arrival. Plugging in again
    // also leaves the camera present for whatever runs later in the process.
    ASSERT_TRUE(VnPlugSyntheticDevice(L"Synthetic Camera", FALSE));
    EXPECT_FALSE(VnIsSyntheticDevicePlugged(L"Synthetic Camera"));
    ASSERT_TRUE(VnPlugSyntheticDevice(L"Synthetic Camera", TRUE));
    // Waits for at least two messages in both windows. The pump after it gives a surplus message
    // time to arrive, which the comparison of whole lists would then show.
    EXPECT_TRUE(dshowtest::PumpUntil([&] { return Heard()[capture].size() >= 2 && Heard()[all].size() >= 2; }));
    dshowtest::Pump();
    const std::vector<WPARAM> both { DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEARRIVAL };
    EXPECT_EQ(Heard()[capture], both);
    EXPECT_EQ(Heard()[all], both);
    EXPECT_TRUE(Heard()[other].empty());

    // Unregistered, a window hears nothing more; a handle goes once.
    EXPECT_TRUE(UnregisterDeviceNotification(forCapture));
    EXPECT_FALSE(UnregisterDeviceNotification(forCapture));
    // Announces an arrival directly, with no device plugged. The window still registered for all
    // classes gets its third message, which proves the notice went out and gives meaning to the
    // silence of the unregistered one.
    VnNotifyDeviceChange(KSCATEGORY_CAPTURE, TRUE);
    EXPECT_TRUE(dshowtest::PumpUntil([&] { return Heard()[all].size() >= 3; }));
    dshowtest::Pump();
    // Still the removal and the arrival from before the registration ended.
    EXPECT_EQ(Heard()[capture].size(), 2u);
    EXPECT_TRUE(Heard()[other].empty());
    EXPECT_TRUE(UnregisterDeviceNotification(forAll));
    EXPECT_TRUE(UnregisterDeviceNotification(forOther));
    for (HWND window : { capture, all, other }) DestroyWindow(window);
}

} // namespace devicechangetest
