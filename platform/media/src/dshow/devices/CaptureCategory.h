// The property set every capture pin of the devices answers: its category is
// PIN_CATEGORY_CAPTURE, read only. The pin that derives from it supplies the
// unknown's methods.
#pragma once

#include <streams.h>

#include <cstring>

namespace vn::dshow {

class CaptureCategory : public IKsPropertySet {
public:
    HRESULT STDMETHODCALLTYPE Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD size, DWORD *returned) override
    {
        if (set != AMPROPSETID_Pin || id != AMPROPERTY_PIN_CATEGORY) return E_NOTIMPL;
        if (!data || size < sizeof(GUID)) return E_POINTER;
        std::memcpy(data, &PIN_CATEGORY_CAPTURE, sizeof(GUID));
        if (returned) *returned = sizeof(GUID);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID, DWORD, DWORD *support) override
    {
        if (support) *support = 1;
        return S_OK;
    }

protected:
    ~CaptureCategory() = default;
};

} // namespace vn::dshow
