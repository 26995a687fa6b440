// Windows registered for device-class notifications, and the plug state of
// the synthetic capture devices: a device that comes or goes is told to every
// window registered for its class (or for all classes) as a posted
// WM_DEVICECHANGE. The system's capture devices are watched through udev
// (by the device library) from the first registration for capture devices.
#include "dshow/Filters.h"
#include "dshow/WindowPost.h"
#include <dbt.h>
#include <vnsysdevices.h>
#include <cwchar>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

struct Registration {
    HWND window;
    GUID deviceClass;
    bool allClasses;
};

std::mutex g_lock;
std::map<UINT_PTR, Registration> g_registrations;
UINT_PTR g_nextHandle = 1;
std::set<std::wstring> g_unplugged;

const wchar_t *const kSyntheticDevices[] = { L"Synthetic Camera", L"Synthetic Microphone", L"Synthetic Camcorder" };

// Starts the device library's watch of udev once; a library that does not
// load, or a system without udev, leaves only the synthetic plug calls.
void WatchSystemDevices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using WatchFunction = BOOL (*)(void (*)(REFGUID, BOOL));
        HMODULE module = vn::dshow::DevicesModule();
        auto watch = module ? reinterpret_cast<WatchFunction>(reinterpret_cast<void *>(GetProcAddress(module, "VnWatchDeviceChanges"))) : nullptr;
        if (watch) watch(&VnNotifyDeviceChange);
    });
}

} // namespace

HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags)
{
    const auto *header = static_cast<const DEV_BROADCAST_HDR *>(filter);
    if (!recipient || !header || (flags & DEVICE_NOTIFY_SERVICE_HANDLE) || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE
        || header->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto *wanted = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W *>(filter);
    if ((flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) || wanted->dbcc_classguid == KSCATEGORY_CAPTURE) WatchSystemDevices();
    std::lock_guard<std::mutex> lock(g_lock);
    const UINT_PTR handle = g_nextHandle++;
    g_registrations[handle] = { static_cast<HWND>(recipient), wanted->dbcc_classguid,
                                (flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0 };
    return reinterpret_cast<HDEVNOTIFY>(handle);
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY handle)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_registrations.erase(reinterpret_cast<UINT_PTR>(handle)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

void VnNotifyDeviceChange(REFGUID deviceClass, BOOL arrived)
{
    std::set<HWND> windows;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        for (const auto &[handle, registration] : g_registrations)
            if (registration.allClasses || registration.deviceClass == deviceClass) windows.insert(registration.window);
    }
    for (HWND window : windows)
        vn::dshow::PostToWindow(window, WM_DEVICECHANGE, arrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, 0);
}

BOOL VnPlugSyntheticDevice(LPCWSTR friendlyName, BOOL plugged)
{
    bool known = false;
    for (const wchar_t *name : kSyntheticDevices) known = known || (friendlyName && std::wcscmp(name, friendlyName) == 0);
    if (!known) return FALSE;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (plugged) g_unplugged.erase(friendlyName);
        else g_unplugged.insert(friendlyName);
    }
    VnNotifyDeviceChange(KSCATEGORY_CAPTURE, plugged);
    return TRUE;
}

BOOL VnIsSyntheticDevicePlugged(LPCWSTR friendlyName)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return friendlyName && g_unplugged.count(friendlyName) == 0;
}
