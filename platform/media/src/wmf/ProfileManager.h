// The profile manager: makes empty profiles, reads and writes profiles as
// text, and answers for the codecs
// (IWMCodecInfo3), whose offered formats follow each codec's enumeration
// settings on this manager.
#pragma once

#include "wmf/CodecCatalog.h"
#include "wmf/PropertyBag.h"
#include "wmf/WmObject.h"

#include <map>
#include <mutex>
#include <utility>

namespace wmf {

class ProfileManager : public ObjectRoot, public IWMProfileManager, public IWMCodecInfo3
{
public:
    ProfileManager() = default;

    BEGIN_COM_MAP(ProfileManager)
    COM_INTERFACE_ENTRY(IWMProfileManager)
    COM_INTERFACE_ENTRY(IWMCodecInfo3)
    COM_INTERFACE_ENTRY(IWMCodecInfo2)
    COM_INTERFACE_ENTRY(IWMCodecInfo)
    END_COM_MAP()

    // IWMProfileManager
    STDMETHOD(CreateEmptyProfile)(WMT_VERSION dwVersion, IWMProfile **ppProfile) override;
    STDMETHOD(LoadProfileByData)(const WCHAR *pwszProfile, IWMProfile **ppProfile) override;
    STDMETHOD(SaveProfile)(IWMProfile *pIWMProfile, WCHAR *pwszProfile, DWORD *pdwLength) override;

    // IWMCodecInfo
    STDMETHOD(GetCodecInfoCount)(REFGUID guidType, DWORD *pcCodecs) override;
    STDMETHOD(GetCodecFormatCount)(REFGUID guidType, DWORD dwCodecIndex, DWORD *pcFormat) override;
    STDMETHOD(GetCodecFormat)(REFGUID guidType, DWORD dwCodecIndex, DWORD dwFormatIndex,
                              IWMStreamConfig **ppIStreamConfig) override;
    // IWMCodecInfo2
    STDMETHOD(GetCodecName)(REFGUID guidType, DWORD dwCodecIndex, WCHAR *wszName, DWORD *pcchName) override;
    STDMETHOD(GetCodecFormatDesc)(REFGUID guidType, DWORD dwCodecIndex, DWORD dwFormatIndex,
                                  IWMStreamConfig **ppIStreamConfig, WCHAR *wszDesc, DWORD *pcchDesc) override;
    // IWMCodecInfo3
    STDMETHOD(SetCodecEnumerationSetting)(REFGUID guidType, DWORD dwCodecIndex, LPCWSTR pszName,
                                          WMT_ATTR_DATATYPE Type, const BYTE *pValue, DWORD dwSize) override;
    STDMETHOD(GetCodecEnumerationSetting)(REFGUID guidType, DWORD dwCodecIndex, LPCWSTR pszName,
                                          WMT_ATTR_DATATYPE *pType, BYTE *pValue, DWORD *pdwSize) override;

private:
    const CodecEntry *Codec(REFGUID type, DWORD index) const;
    // The formats a codec offers under its settings. Sound: one pass at a
    // constant bit rate, or quality-based in one pass; none for two passes.
    // Pictures: the same formats in one pass or two, at any rate setting.
    const std::vector<CodecFormat> *FormatsLocked(REFGUID type, DWORD index, const CodecEntry &codec);

    std::mutex m_lock;
    std::map<std::pair<bool, DWORD>, PropertyBag> m_settings; // by (audio, codec index)
};

} // namespace wmf
