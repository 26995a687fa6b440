// Finds the first DV device among the system's video input devices: a
// device whose filter has an output pin of interleaved DV.
#pragma once
#include "export/dx/DXFilter.h"
#include "export/dx/DXSystemDeviceEnum.h"

namespace QuarnAV::DX {

class CDXFindDVDevice : public CDXSystemDeviceEnum {
public:
    HRESULT Visit(IMoniker *pMoniker) override;
    // S_OK with the device's filter and friendly name; 0x80070490 (not
    // found) when there is no DV device.
    virtual HRESULT Find(CDXFilter &filter);
    static HRESULT StaticFind(CDXFilter &filter);

private:
    CDXFilter m_found;
};

// S_OK when the pin offers or carries interleaved DV, S_FALSE when not.
HRESULT PinCarriesDV(IPin *pPin);

} // namespace QuarnAV::DX
