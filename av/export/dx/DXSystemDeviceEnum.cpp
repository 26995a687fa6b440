/*
 * Creates the system device enumerator, asks it for one category's monikers and runs the base walk
 * over them. Enumerate keeps the moniker enumerator in m_pEnum for the length of the walk, where
 * GetEnum hands it out with an added reference.
 */
#include "export/dx/DXSystemDeviceEnum.h"
#include <uuids.h>

namespace QuarnAV::DX {

CDXSystemDeviceEnum::~CDXSystemDeviceEnum()
{
    if (m_pEnum) m_pEnum->Release();
}

HRESULT CDXSystemDeviceEnum::GetEnum(IEnumMoniker **ppEnum)
{
    if (!ppEnum) return E_POINTER;
    *ppEnum = m_pEnum;
    if (m_pEnum) m_pEnum->AddRef();
    return S_OK;
}

HRESULT CDXSystemDeviceEnum::Delete(IMoniker *pMoniker)
{
    if (pMoniker) pMoniker->Release();
    return S_OK;
}

HRESULT CDXSystemDeviceEnum::Enumerate(const GUID &category, DWORD flags)
{
    ICreateDevEnum *devices = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                  reinterpret_cast<void **>(&devices));
    if (FAILED(hr)) return hr;
    if (m_pEnum) {
        m_pEnum->Release();
        m_pEnum = nullptr;
    }
    hr = devices->CreateClassEnumerator(category, &m_pEnum, flags);
    devices->Release();
    // CreateClassEnumerator answers S_FALSE and a null enumerator for an empty category, so
    // success alone does not mean there is something to walk.
    if (hr != S_OK || !m_pEnum) return FAILED(hr) ? hr : S_FALSE;
    hr = CComEnum<IEnumMoniker, IMoniker>::Enumerate(10);
    m_pEnum->Release();
    m_pEnum = nullptr;
    return hr;
}

} // namespace QuarnAV::DX
