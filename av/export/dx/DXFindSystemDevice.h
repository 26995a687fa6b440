// Binds the device of a category by its friendly name (without regard to
// letter case; of several namesakes the last enumerated) or by its filter's
// class identifier (the first).
#pragma once

#include "export/dx/DXFilter.h"
#include "export/dx/DXSystemDeviceEnum.h"

#include <afxstr.h>

namespace QuarnAV::DX {

class CDXFindSystemDevice : public CDXSystemDeviceEnum
{
public:
    virtual HRESULT Find(const GUID& category, LPCWSTR name, CDXFilter& filter);
    static HRESULT StaticFind(const GUID& category, LPCWSTR name, CDXFilter& filter);
    HRESULT Visit(IMoniker* moniker) override;

private:
    CString m_name;
    CDXFilter m_found;
};

class CDXFindSystemDeviceFromClsid : public CDXSystemDeviceEnum
{
public:
    virtual HRESULT Find(const GUID& category, const GUID& clsid, CDXFilter& filter);
    static HRESULT StaticFind(const GUID& category, const GUID& clsid, CDXFilter& filter);
    HRESULT Visit(IMoniker* moniker) override;

private:
    GUID m_clsid {};
    CDXFilter m_found;
};

} // namespace QuarnAV::DX
