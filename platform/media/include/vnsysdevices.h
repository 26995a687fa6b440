// Devices of the system device enumerator that a library (or a test) adds
// beside the ones the enumerator finds itself: compressors, audio inputs,
// further video inputs. Each is listed under its category with its friendly
// name; its moniker's display name is "@device:" followed by devicePath, and
// binding it creates the filter class in process.
#pragma once

#include "strmif.h"

// A cookie for VnRevokeSystemDevice (never 0).
DWORD VnRegisterSystemDevice(REFCLSID category, LPCWSTR friendlyName, LPCWSTR devicePath, REFCLSID filterClass);
void VnRevokeSystemDevice(DWORD cookie);

// A device of the class came (arrived) or went: posts WM_DEVICECHANGE to the
// windows registered for it (dbt.h). What finds the system's devices (udev)
// and the synthetic plug calls tell it.
void VnNotifyDeviceChange(REFGUID deviceClass, BOOL arrived);

// Unplugs or plugs back a synthetic capture device by its friendly name
// ("Synthetic Camera", "Synthetic Microphone", "Synthetic Camcorder"): an
// unplugged one is not listed and delivers nothing, and capture windows are
// told either way. FALSE for another name.
BOOL VnPlugSyntheticDevice(LPCWSTR friendlyName, BOOL plugged);
// Whether the synthetic device of that name is plugged in (all are at first).
BOOL VnIsSyntheticDevicePlugged(LPCWSTR friendlyName);
