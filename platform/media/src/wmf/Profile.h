// A profile: a name, a description and numbered streams, each kept as a copy
// of the configuration it was given.
#pragma once

#include "wmf/StreamConfig.h"
#include "wmf/WmObject.h"

#include <mutex>
#include <string>
#include <vector>

namespace wmf {

class Profile : public ObjectRoot, public IWMProfile
{
public:
    explicit Profile(WMT_VERSION version) : m_version(version) {}

    BEGIN_COM_MAP(Profile)
    COM_INTERFACE_ENTRY(IWMProfile)
    END_COM_MAP()

    STDMETHOD(GetVersion)(WMT_VERSION *pdwVersion) override;
    STDMETHOD(GetName)(WCHAR *pwszName, DWORD *pcchName) override;
    STDMETHOD(SetName)(const WCHAR *pwszName) override;
    STDMETHOD(GetDescription)(WCHAR *pwszDescription, DWORD *pcchDescription) override;
    STDMETHOD(SetDescription)(const WCHAR *pwszDescription) override;
    STDMETHOD(GetStreamCount)(DWORD *pcStreams) override;
    STDMETHOD(GetStream)(DWORD dwStreamIndex, IWMStreamConfig **ppConfig) override;
    STDMETHOD(GetStreamByNumber)(WORD wStreamNum, IWMStreamConfig **ppConfig) override;
    STDMETHOD(RemoveStream)(IWMStreamConfig *pConfig) override;
    STDMETHOD(RemoveStreamByNumber)(WORD wStreamNum) override;
    STDMETHOD(AddStream)(IWMStreamConfig *pConfig) override;
    STDMETHOD(ReconfigStream)(IWMStreamConfig *pConfig) override;
    STDMETHOD(CreateNewStream)(REFGUID guidStreamType, IWMStreamConfig **ppConfig) override;

private:
    // Index of the stream of that number, or -1.
    int FindLocked(WORD number) const;

    std::mutex m_lock;
    WMT_VERSION m_version;
    std::wstring m_name;
    std::wstring m_description;
    std::vector<StreamState> m_streams;
};

} // namespace wmf
