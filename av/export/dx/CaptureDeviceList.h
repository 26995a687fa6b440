// The video or audio capture devices of the system, in the enumerator's
// order, each with its friendly name (empty when it has none) and moniker.
#pragma once

#include "engine/dshow/ComEnum.h"

#include <afxcoll.h>
#include <afxstr.h>
#include <atlbase.h>
#include <strmif.h>

#include <memory>
#include <vector>

namespace QuarnAV::DX {

class CCaptureDeviceEntry
{
public:
    CCaptureDeviceEntry(const CString& name, IMoniker* moniker) : m_name(name), m_moniker(moniker) {}
    const CString& GetName() const { return m_name; }
    IMoniker* GetMoniker() const { return m_moniker; }
    HRESULT BindFilter(IBaseFilter** filter) const;

private:
    CString m_name;
    CComPtr<IMoniker> m_moniker;
};

class CCaptureDeviceList : public CComEnum<IEnumMoniker, IMoniker>
{
public:
    explicit CCaptureDeviceList(const GUID& category) : m_category(&category) {}
    HRESULT GetEnum(IEnumMoniker** devices) override;
    HRESULT Visit(IMoniker* moniker) override;
    HRESULT Delete(IMoniker* moniker) override;
    // Lists the devices afresh.
    HRESULT Enumerate();
    void GetNames(CStringList& names) const;
    size_t GetCount() const { return m_devices.size(); }
    const CCaptureDeviceEntry* GetEntry(size_t index) const;

private:
    const GUID* m_category;
    std::vector<std::unique_ptr<CCaptureDeviceEntry>> m_devices;
};

class CVideoCaptureDeviceList : public CCaptureDeviceList
{
public:
    CVideoCaptureDeviceList();
};

class CAudioCaptureDeviceList : public CCaptureDeviceList
{
public:
    CAudioCaptureDeviceList();
};

} // namespace QuarnAV::DX
