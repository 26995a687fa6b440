// Device arrival and removal as window messages: a window registers for the
// interfaces of one device class (capture devices, say) and is posted
// WM_DEVICECHANGE with DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE when a
// device of that class comes or goes. The message's lParam is 0: the
// broadcast record is not carried (volume broadcasts, below, carry theirs).
#pragma once
#include <windows.h>

#ifndef WM_DEVICECHANGE
#define WM_DEVICECHANGE 0x0219
#endif

#define DBT_DEVICEARRIVAL 0x8000
#define DBT_DEVICEREMOVECOMPLETE 0x8004
#define DBT_DEVTYP_DEVICEINTERFACE 0x00000005

#define DEVICE_NOTIFY_WINDOW_HANDLE 0x00000000
#define DEVICE_NOTIFY_SERVICE_HANDLE 0x00000001
#define DEVICE_NOTIFY_ALL_INTERFACE_CLASSES 0x00000004

typedef PVOID HDEVNOTIFY;

struct DEV_BROADCAST_HDR {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};

struct DEV_BROADCAST_DEVICEINTERFACE_W {
    DWORD dbcc_size;
    DWORD dbcc_devicetype;
    DWORD dbcc_reserved;
    GUID dbcc_classguid;
    wchar_t dbcc_name[1];
};
typedef DEV_BROADCAST_DEVICEINTERFACE_W DEV_BROADCAST_DEVICEINTERFACE;

// A disc put into or taken out of a CD-ROM drive: WM_DEVICECHANGE with
// DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE goes to every top-level window,
// its lParam the volume record below (DBTF_MEDIA, the drive's bit in the unit
// mask). The record lives as long as the process.
#define DBT_DEVTYP_VOLUME 0x00000002
#define DBTF_MEDIA 0x0001
#define DBTF_NET 0x0002

struct DEV_BROADCAST_VOLUME {
    DWORD dbcv_size;
    DWORD dbcv_devicetype;
    DWORD dbcv_reserved;
    DWORD dbcv_unitmask;
    WORD dbcv_flags;
};

// The class of capture devices (video, sound, DV).
DEFINE_GUID(KSCATEGORY_CAPTURE, 0x65E8773D, 0x8F56, 0x11D0, 0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);

// A window (flags DEVICE_NOTIFY_WINDOW_HANDLE) and a device-interface filter;
// null for anything else.
HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags);
#define RegisterDeviceNotification RegisterDeviceNotificationW
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);
