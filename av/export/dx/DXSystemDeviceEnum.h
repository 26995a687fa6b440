// Walks the devices of one category of the system device enumerator.
#pragma once
#include "engine/dshow/ComEnum.h"

namespace QuarnAV::DX {

class CDXSystemDeviceEnum : public CComEnum<IEnumMoniker, IMoniker> {
public:
    HRESULT GetEnum(IEnumMoniker **ppEnum) override;
    HRESULT Delete(IMoniker *pMoniker) override;
    ~CDXSystemDeviceEnum() override;
    // Monikers in batches of 10, each to Visit; S_FALSE for a category
    // without devices.
    HRESULT Enumerate(const GUID &category, DWORD flags);

private:
    IEnumMoniker *m_pEnum { nullptr };
};

} // namespace QuarnAV::DX
