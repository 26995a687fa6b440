// The system's filters and objects, made directly by the layer itself (the
// class table makes them for everyone else).
#pragma once
#include <objbase.h>

namespace vn::dshow {

HRESULT CreateFilterGraph(REFIID riid, void **ppv);
HRESULT CreateSystemClock(REFIID riid, void **ppv);
HRESULT CreateColourConverter(REFIID riid, void **ppv);
HRESULT CreateDeviceEnumerator(REFIID riid, void **ppv);
HRESULT CreateFileWriter(REFIID riid, void **ppv);
HRESULT CreateAviMux(REFIID riid, void **ppv);
HRESULT CreateDVMux(REFIID riid, void **ppv);
HRESULT CreateSyntheticCamera(REFIID riid, void **ppv);
HRESULT CreateSyntheticMicrophone(REFIID riid, void **ppv);
HRESULT CreateSyntheticCamcorder(REFIID riid, void **ppv);

// The device library (platform_devices), loaded at its first use; null
// where it does not load.
HMODULE DevicesModule();

} // namespace vn::dshow
