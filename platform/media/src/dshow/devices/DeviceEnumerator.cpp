// The system device enumerator: monikers of the devices of one category.
// Video input devices are the DV decks on the IEEE 1394 bus and the
// kernel's video capture devices, audio input devices the sound cards that
// record (and the PCM the settings name), which the device library finds
// (loaded when the devices are first listed; none without it), and the
// synthetic ones when the settings enable them.
#include "dshow/ClassRegistration.h"
#include "dshow/devices/DVDevice.h"
#include "dshow/filters/Encoders.h"
#include "dshow/Filters.h"
#include "dshow/ListEnumerator.h"
#include "settings/MediaSettings.h"
#include <dshow/AudioCapture.h>
#include <dshow/DVDeck.h>
#include <dshow/VideoCapture.h>
#include <oleauto.h>
#include <vnsysdevices.h>
#include <cstring>
#include <cwchar>
#include <functional>
#include <mutex>
#include <vector>

namespace vn::dshow {
namespace {

// Ties the class id to its factory while the program's static objects are built, before any code
// asks for the enumerator.
ClassRegistration g_deviceEnumClass(CLSID_SystemDeviceEnum, &CreateDeviceEnumerator);

// What one moniker needs to know about its device. Monikers and property bags hold copies, so an
// entry outlives the list it came from, and what its bind function captures must be held by value.
struct DeviceEntry {
    std::wstring friendlyName;
    std::wstring devicePath;
    CLSID clsid;
    // Makes the filter on demand, so listing devices builds no filter; each call runs the factory
    // again.
    std::function<HRESULT(REFIID, void **)> bind;
};

// The readable properties of one device, handed out by the moniker's BindToStorage. Three names
// are answered, compared with case, and each value comes back as a string, the class id included.
class PropertyBag : public oleimpl::ObjectRoot, public IPropertyBag {
public:
    explicit PropertyBag(DeviceEntry entry) : m_entry(std::move(entry)) {}

    BEGIN_COM_MAP(PropertyBag)
        COM_INTERFACE_ENTRY(IPropertyBag)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT *pVar, IErrorInfo *) override
    {
        if (!name || !pVar) return E_POINTER;
        std::wstring text;
        if (std::wcscmp(name, L"FriendlyName") == 0) text = m_entry.friendlyName;
        else if (std::wcscmp(name, L"DevicePath") == 0) text = m_entry.devicePath;
        else if (std::wcscmp(name, L"CLSID") == 0) {
            wchar_t guid[40];
            // A GUID in braces takes 38 characters and a terminator, so 40 is enough room.
            StringFromGUID2(m_entry.clsid, guid, 40);
            text = guid;
        } else {
            return E_INVALIDARG;
        }
        // Frees what the caller's variant held before it is overwritten, so the caller must pass
        // an initialised one, VT_EMPTY at the least. An unknown name returns earlier and leaves
        // the variant as it was.
        VariantClear(pVar);
        pVar->vt = VT_BSTR;
        // The string belongs to the caller, who frees it with VariantClear or SysFreeString.
        pVar->bstrVal = SysAllocString(text.c_str());
        return pVar->bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE Write(LPCOLESTR, VARIANT *) override { return E_ACCESSDENIED; }

private:
    DeviceEntry m_entry;
};

// Stands for one device: BindToStorage gives its properties, BindToObject its filter. Both clear
// the caller's pointer before anything can fail.
class DeviceMoniker : public oleimpl::ObjectRoot, public IMoniker {
public:
    explicit DeviceMoniker(DeviceEntry entry) : m_entry(std::move(entry)) {}

    BEGIN_COM_MAP(DeviceMoniker)
        COM_INTERFACE_ENTRY(IMoniker)
        COM_INTERFACE_ENTRY_IID(IID_IPersist, IMoniker)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE GetClassID(CLSID *pClassID) override
    {
        if (!pClassID) return E_POINTER;
        *pClassID = CLSID_SystemDeviceEnum;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx *, IMoniker *, REFIID riid, void **ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // The entry's own function decides which interfaces can be had, and its failure code goes
        // to the caller unchanged.
        return m_entry.bind(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx *, IMoniker *, REFIID riid, void **ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Properties are offered through IPropertyBag alone; any other storage interface is
        // refused before an object is made.
        if (riid != IID_IPropertyBag) return E_NOINTERFACE;
        auto *bag = oleimpl::NewObject<PropertyBag>(m_entry);
        if (!bag) return E_OUTOFMEMORY;
        *ppv = static_cast<IPropertyBag *>(bag);
        return S_OK;
    }
    // The name is a fixed prefix and the device path, for example "@device:synthetic-dv". The
    // caller frees it with CoTaskMemFree.
    HRESULT STDMETHODCALLTYPE GetDisplayName(IBindCtx *, IMoniker *, LPOLESTR *ppsz) override
    {
        if (!ppsz) return E_POINTER;
        const std::wstring name = L"@device:" + m_entry.devicePath;
        // Counts the terminator, which the copy below takes along: the example's 20 characters
        // need room for 21.
        const size_t bytes = (name.size() + 1) * sizeof(wchar_t);
        *ppsz = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (!*ppsz) return E_OUTOFMEMORY;
        std::memcpy(*ppsz, name.c_str(), bytes);
        return S_OK;
    }

private:
    DeviceEntry m_entry;
};

// Wraps a sink in a DV output filter and asks it for the wanted interface. The sink passes to the
// filter.
HRESULT BindDVDevice(std::unique_ptr<DVSink> sink, LPCWSTR name, REFIID riid, void **ppv)
{
    HRESULT hr = S_OK;
    auto *device = new (std::nothrow) DVDevice(std::move(sink), name, &hr);
    if (!device) return E_OUTOFMEMORY;
    // Holds the device during the query. If construction or the query fails, the release below
    // drops the last reference and destroys it; on success the caller's reference keeps it alive.
    device->NonDelegatingAddRef();
    if (SUCCEEDED(hr)) hr = device->NonDelegatingQueryInterface(riid, ppv);
    device->NonDelegatingRelease();
    return hr;
}

// An entry of the device library, looked up once; null without the library.
template <class Function> Function DevicesEntry(const char *name)
{
    return DevicesModule() ? reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(DevicesModule(), name)))
                           : nullptr;
}

// Asks the device library for the decks on the bus at each call, so the list is fresh; only the
// function's address is kept. Without the library or the entry the list is empty.
std::vector<DVBusDevice> BusDevices()
{
    static auto list = DevicesEntry<decltype(&VnListDVBusDevices)>("VnListDVBusDevices");
    std::vector<DVBusDevice> found;
    if (list) list(&found);
    return found;
}

std::vector<VideoCaptureDeviceEntry> CaptureDevices()
{
    static auto list = DevicesEntry<decltype(&VnListVideoCaptureDevices)>("VnListVideoCaptureDevices");
    std::vector<VideoCaptureDeviceEntry> found;
    if (list) list(&found);
    return found;
}

// Unlike the two lists above, this one passes on the PCM name from the settings, read again at
// each call.
std::vector<AudioCaptureDeviceEntry> SoundCaptureDevices()
{
    static auto list = DevicesEntry<decltype(&VnListAudioCaptureDevices)>("VnListAudioCaptureDevices");
    std::vector<AudioCaptureDeviceEntry> found;
    if (list) list(vn::media::CapturePcmName().c_str(), &found);
    return found;
}

// Entries for the recording sound cards, then the synthetic microphone if it is enabled and
// plugged in.
std::vector<DeviceEntry> AudioInputDevices()
{
    std::vector<DeviceEntry> devices;
    for (AudioCaptureDeviceEntry &capture : SoundCaptureDevices()) {
        const std::wstring name = capture.friendlyName;
        // Copied out of the loop's element, with the name, because the bind function runs long
        // after this list is gone. The device is opened at that point, not while listing.
        auto open = capture.open;
        devices.push_back({ name, capture.devicePath, CLSID_AudioCaptureDevice, [name, open](REFIID riid, void **ppv) {
                               return CreateAudioCaptureFilter(open ? open() : nullptr, name.c_str(), riid, ppv);
                           } });
    }
    if (vn::media::SyntheticCaptureDevicesEnabled() && VnIsSyntheticDevicePlugged(L"Synthetic Microphone"))
        devices.push_back({ L"Synthetic Microphone", L"synthetic-microphone", CLSID_SyntheticMicrophone,
                            [](REFIID riid, void **ppv) { return CreateSyntheticMicrophone(riid, ppv); } });
    return devices;
}

// The order here is the order callers see: bus decks, capture devices, then the synthetic devices.
// Those that cannot be had are left out and the rest are still listed.
std::vector<DeviceEntry> VideoInputDevices()
{
    std::vector<DeviceEntry> devices;
    for (DVBusDevice &bus : BusDevices()) {
        const std::wstring name = bus.friendlyName;
        auto open = bus.open;
        devices.push_back({ name, bus.devicePath, CLSID_DVDeck, [name, open](REFIID riid, void **ppv) {
                               return CreateDVDeckFilter(open ? open() : nullptr, name.c_str(), CLSID_DVDeck, riid, ppv);
                           } });
    }
    for (VideoCaptureDeviceEntry &capture : CaptureDevices()) {
        const std::wstring name = capture.friendlyName;
        auto open = capture.open;
        devices.push_back({ name, capture.devicePath, CLSID_VideoCaptureDevice, [name, open](REFIID riid, void **ppv) {
                               return CreateVideoCaptureFilter(open ? open() : nullptr, name.c_str(), riid, ppv);
                           } });
    }
    if (vn::media::SyntheticDVDeviceEnabled()) {
        // Read while listing, so a moniker writes to the file that was named then, even if the
        // setting changes before it is bound.
        const std::wstring file = vn::media::SyntheticDVDeviceFile();
        devices.push_back({ L"Synthetic DV Device", L"synthetic-dv", CLSID_DVDeviceOutput, [file](REFIID riid, void **ppv) {
                               return BindDVDevice(NewFileDVSink(file), L"Synthetic DV Device", riid, ppv);
                           } });
    }
    if (vn::media::SyntheticCaptureDevicesEnabled()) {
        if (VnIsSyntheticDevicePlugged(L"Synthetic Camera"))
            devices.push_back({ L"Synthetic Camera", L"synthetic-camera", CLSID_SyntheticCamera,
                                [](REFIID riid, void **ppv) { return CreateSyntheticCamera(riid, ppv); } });
        // The camcorder also needs a tape to play, so an empty file setting hides it even when
        // synthetic devices are enabled.
        if (!vn::media::SyntheticCamcorderFile().empty() && VnIsSyntheticDevicePlugged(L"Synthetic Camcorder"))
            devices.push_back({ L"Synthetic Camcorder", L"synthetic-camcorder", CLSID_SyntheticCamcorder,
                                [](REFIID riid, void **ppv) { return CreateSyntheticCamcorder(riid, ppv); } });
    }
    return devices;
}

// A device added at run time by VnRegisterSystemDevice; the cookie is what its owner later revokes
// it with.
struct RegisteredDevice {
    DWORD cookie;
    CLSID category;
    DeviceEntry entry;
};

// Guards both the list and the cookie counter below.
std::mutex g_registeredLock;
std::vector<RegisteredDevice> g_registered;
DWORD g_nextCookie = 1;

// Returns copies, so the lock is free again before any moniker is made or bound, and a device
// revoked later does not disturb enumerators already handed out.
std::vector<DeviceEntry> RegisteredDevices(REFCLSID category)
{
    std::lock_guard<std::mutex> lock(g_registeredLock);
    std::vector<DeviceEntry> devices;
    for (const RegisteredDevice &device : g_registered)
        if (device.category == category) devices.push_back(device.entry);
    return devices;
}

class DeviceEnumerator : public CUnknown, public ICreateDevEnum {
public:
    DeviceEnumerator(LPUNKNOWN pUnk, HRESULT *phr) : CUnknown(L"System device enumerator", pUnk, phr) {}
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_ICreateDevEnum) return GetInterface(static_cast<ICreateDevEnum *>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    // Gathers the entries of the category as they are now and wraps them in an enumerator, which
    // makes the monikers from its own list. Later changes show only in a new enumerator.
    HRESULT STDMETHODCALLTYPE CreateClassEnumerator(REFCLSID category, IEnumMoniker **ppEnumMoniker, DWORD) override
    {
        if (!ppEnumMoniker) return E_POINTER;
        *ppEnumMoniker = nullptr;
        std::vector<DeviceEntry> devices;
        if (category == CLSID_VideoInputDeviceCategory) devices = VideoInputDevices();
        if (category == CLSID_AudioInputDeviceCategory) devices = AudioInputDevices();
        if (category == CLSID_AudioCompressorCategory)
            for (const EncoderDevice &encoder : AudioCompressorDevices()) {
                // Taken by value for the bind function, as the encoder's entry does not outlive
                // the loop.
                const CLSID clsid = encoder.clsid;
                devices.push_back({ encoder.friendlyName, encoder.devicePath, clsid, [clsid](REFIID riid, void **ppv) {
                                       return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
                                   } });
            }
        // Any category can have registered devices, also one not named above. They come last, and
        // moving them is harmless to the registry because they are copies.
        for (DeviceEntry &entry : RegisteredDevices(category)) devices.push_back(std::move(entry));
        // An empty category is S_FALSE with a null enumerator, which SUCCEEDED accepts; callers
        // must compare with S_OK or check the pointer.
        if (devices.empty()) return S_FALSE;
        *ppEnumMoniker = ListEnumerator<IEnumMoniker, IMoniker, DeviceEntry>::New(
            std::move(devices), [](const DeviceEntry &entry) -> IMoniker * { return oleimpl::NewObject<DeviceMoniker>(entry); });
        return *ppEnumMoniker ? S_OK : E_OUTOFMEMORY;
    }
};

} // namespace

HRESULT CreateDeviceEnumerator(REFIID riid, void **ppv) { return CreateUnknown<DeviceEnumerator>(riid, ppv); }

// Loads the device library at the first call and keeps the handle for the life of the process. A
// failed load is kept too, so it is not tried again.
HMODULE DevicesModule()
{
    static HMODULE module = LoadLibraryW(L"platform_devices.dll");
    return module;
}

} // namespace vn::dshow

// Adds a device whose filter is created through its class id when bound. Null names become empty
// strings. The same device registered twice is listed twice, under two cookies.
DWORD VnRegisterSystemDevice(REFCLSID category, LPCWSTR friendlyName, LPCWSTR devicePath, REFCLSID filterClass)
{
    using namespace vn::dshow;
    const CLSID clsid = filterClass;
    DeviceEntry entry { friendlyName ? friendlyName : L"", devicePath ? devicePath : L"", clsid,
                        [clsid](REFIID riid, void **ppv) {
                            return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
                        } };
    std::lock_guard<std::mutex> lock(g_registeredLock);
    const DWORD cookie = g_nextCookie++;
    g_registered.push_back({ cookie, category, std::move(entry) });
    return cookie;
}

// Takes the device out of later listings; an unknown cookie changes nothing. Monikers made earlier
// keep their copy and can still be bound.
void VnRevokeSystemDevice(DWORD cookie)
{
    using namespace vn::dshow;
    std::lock_guard<std::mutex> lock(g_registeredLock);
    for (auto it = g_registered.begin(); it != g_registered.end(); ++it)
        if (it->cookie == cookie) {
            g_registered.erase(it);
            return;
        }
}
