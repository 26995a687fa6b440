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
