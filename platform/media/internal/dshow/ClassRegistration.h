// The streaming classes' entries in the process's class table: each names a
// function that makes a new object and answers the asked interface.
#pragma once
#include <objbase.h>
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

// A new object of a CUnknown-derived class (made with (name, owner, &hr))
// handed out as riid.
template <class T> HRESULT CreateUnknown(REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    HRESULT hr = S_OK;
    T *object = new (std::nothrow) T(nullptr, &hr);
    if (!object) return E_OUTOFMEMORY;
    if (FAILED(hr)) {
        delete object;
        return hr;
    }
    object->NonDelegatingAddRef();
    hr = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();
    return hr;
}

} // namespace vn::dshow
