// The streaming classes' entries in the process's class table: each names a
// function that makes a new object and answers the asked interface.
#pragma once
#include <objbase.h>
#include <memory>
#include <new>

namespace vn::dshow {

typedef HRESULT (*CreateFunction)(REFIID riid, void **ppv);

// A static of the library: registers while the library is loaded.
class ClassRegistration {
public:
    ClassRegistration(const CLSID &clsid, CreateFunction create);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration &) = delete;
    ClassRegistration &operator=(const ClassRegistration &) = delete;

private:
    static HRESULT STDAPICALLTYPE GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID *ppv);
    VN_CLASS_ENTRY m_entry {};
    CreateFunction m_create;
    ClassRegistration *m_next { nullptr };
};

// A CUnknown-derived object just made (null when out of memory), with what
// its construction answered, handed out as riid; one that failed to be made
// goes again.
template <class T> HRESULT HandOut(T *object, HRESULT hr, REFIID riid, void **ppv)
{
    if (!object) return E_OUTOFMEMORY;
    object->NonDelegatingAddRef();
    if (SUCCEEDED(hr)) hr = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();
    return hr;
}

// A new filter over a device (made with (device, name, &hr)) handed out as
// riid; E_FAIL without a device.
template <class Filter, class Device>
HRESULT CreateDeviceFilter(std::unique_ptr<Device> device, LPCWSTR name, REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!device) return E_FAIL;
    HRESULT hr = S_OK;
    Filter *filter = new (std::nothrow) Filter(std::move(device), name, &hr);
    return HandOut(filter, hr, riid, ppv);
}

// A new object of a CUnknown-derived class (made with (name, owner, &hr))
// handed out as riid.
template <class T> HRESULT CreateUnknown(REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    HRESULT hr = S_OK;
    T *object = new (std::nothrow) T(nullptr, &hr);
    return HandOut(object, hr, riid, ppv);
}

} // namespace vn::dshow
