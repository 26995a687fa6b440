// The friendly names of the system's devices of one category, in the
// enumerator's order; devices without a name are left out, and so is the
// system's MP3 encoder among the audio compressors while MP3 encoding is off.
#pragma once

#include "export/dx/DXSystemDeviceEnum.h"

#include <afxcoll.h>

namespace QuarnAV::DX {

class CDXGetSystemDeviceList : public CDXSystemDeviceEnum
{
public:
    HRESULT GetList(const GUID& category, CStringList& names, DWORD flags);
    static HRESULT StaticGetList(const GUID& category, CStringList& names, DWORD flags);
    HRESULT Visit(IMoniker* moniker) override;

private:
    GUID m_category {};
    CStringList* m_names { nullptr };
};

} // namespace QuarnAV::DX
