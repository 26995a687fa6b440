/*
 * Turns profile text into profile objects and back, and lists the catalog's codecs with their
 * formats. Loading parses the whole text first and then fills a new profile through its public
 * methods, so AddStream's checks apply to loaded streams too. Codec queries go through Codec,
 * which resolves a type and index, and then FormatsLocked, which picks a format list by the
 * settings stored for that codec. A format index therefore has a meaning only under the current
 * settings: set those first, then count, then fetch.
 */
#include "wmf/ProfileManager.h"

#include "wmf/Profile.h"
#include "wmf/ProfileText.h"

#include <wmsdk.h>

namespace wmf {

namespace {

bool IsStreamType(REFGUID type)
{
    return type == WMMEDIATYPE_Audio || type == WMMEDIATYPE_Video;
}

} // namespace

STDMETHODIMP ProfileManager::CreateEmptyProfile(WMT_VERSION dwVersion, IWMProfile **ppProfile)
{
    if (ppProfile == nullptr) return E_POINTER;
    auto *profile = NewObject<Profile>(dwVersion);
    if (profile == nullptr) return E_OUTOFMEMORY;
    *ppProfile = profile;
    return S_OK;
}

STDMETHODIMP ProfileManager::LoadProfileByData(const WCHAR *pwszProfile, IWMProfile **ppProfile)
{
    if (ppProfile == nullptr) return E_POINTER;
    *ppProfile = nullptr;
    if (pwszProfile == nullptr) return E_INVALIDARG;
    ProfileContents contents;
    // Text that cannot be parsed is refused before any object exists, so nothing has to be undone.
    if (!ReadProfileText(pwszProfile, contents)) return NS_E_INVALID_PROFILE;
    IWMProfile *profile = NewObject<Profile>(contents.version);
    if (profile == nullptr) return E_OUTOFMEMORY;
    HRESULT hr = profile->SetName(contents.name.c_str());
    if (SUCCEEDED(hr)) hr = profile->SetDescription(contents.description.c_str());
    for (StreamState &state : contents.streams) {
        if (FAILED(hr)) break;
        IWMStreamConfig *stream = StreamConfig::Create(std::move(state));
        // AddStream keeps its own copy of the state, so the configuration is released right after
        // it, whether or not it was accepted.
        hr = stream != nullptr ? profile->AddStream(stream) : E_OUTOFMEMORY;
        if (stream != nullptr) stream->Release();
    }
    if (FAILED(hr)) {
        profile->Release();
        // Running out of memory is reported as such; any other refusal, such as a stream number
        // AddStream rejects, means that the profile itself is not valid.
        return hr == E_OUTOFMEMORY ? hr : NS_E_INVALID_PROFILE;
    }
    *ppProfile = profile;
    return S_OK;
}

STDMETHODIMP ProfileManager::SaveProfile(IWMProfile *pIWMProfile, WCHAR *pwszProfile, DWORD *pdwLength)
{
    if (pIWMProfile == nullptr || pdwLength == nullptr) return E_POINTER;
    // The profile is read through its interface alone, and each stream's state is then taken out
    // of the configuration it hands back.
    ProfileContents contents;
    DWORD count = 0, length = 0;
    HRESULT hr = pIWMProfile->GetVersion(&contents.version);
    // Called without a buffer, GetName gives the length with the terminator. A name of "abc" gives
    // 4: four characters are reserved, filled, and cut back to 3.
    if (SUCCEEDED(hr)) hr = pIWMProfile->GetName(nullptr, &length);
    if (SUCCEEDED(hr)) {
        contents.name.assign(length, L'\0');
        hr = pIWMProfile->GetName(contents.name.data(), &length);
        contents.name.resize(length > 0 ? length - 1 : 0);
    }
    if (SUCCEEDED(hr)) hr = pIWMProfile->GetDescription(nullptr, &length);
    if (SUCCEEDED(hr)) {
        contents.description.assign(length, L'\0');
        hr = pIWMProfile->GetDescription(contents.description.data(), &length);
        contents.description.resize(length > 0 ? length - 1 : 0);
    }
    if (SUCCEEDED(hr)) hr = pIWMProfile->GetStreamCount(&count);
    for (DWORD i = 0; SUCCEEDED(hr) && i < count; ++i) {
        IWMStreamConfig *stream = nullptr;
        hr = pIWMProfile->GetStream(i, &stream);
        if (FAILED(hr)) break;
        StreamState state;
        // A configuration whose state cannot be taken ends the loop through hr, but only after the
        // stream has been released.
        if (!StreamConfig::StateOf(stream, state)) hr = E_INVALIDARG;
        stream->Release();
        contents.streams.push_back(std::move(state));
    }
    if (FAILED(hr)) return hr;
    // The caller gets the text by the same two steps: once for the length, once for the
    // characters.
    return CopyText(WriteProfileText(contents), pwszProfile, pdwLength);
}

const CodecEntry *ProfileManager::Codec(REFGUID type, DWORD index) const
{
    if (!IsStreamType(type)) return nullptr;
    // The vector is a temporary, but the entries it points to belong to the shared catalog, so the
    // returned pointer stays valid after it is gone.
    const std::vector<const CodecEntry *> codecs = CodecCatalog::Instance().CodecsOf(type);
    return index < codecs.size() ? codecs[index] : nullptr;
}

const std::vector<CodecFormat> *ProfileManager::FormatsLocked(REFGUID type, DWORD index, const CodecEntry &codec)
{
    // Looking a codec up creates an empty bag on first use, so even a query changes the map and
    // needs the lock. With nothing set, the defaults give one pass and no VBR, hence the constant
    // bit rate formats.
    const PropertyBag &settings = m_settings[{ type == WMMEDIATYPE_Audio, index }];
    const DWORD passes = settings.GetDword(g_wszNumPasses, 1);
    // The writer encodes pictures to a bit rate or to a quality, and after a
    // pass that gathers their rates: one format serves every setting.
    if (type == WMMEDIATYPE_Video) return passes == 1 || passes == 2 ? &codec.constantFormats : nullptr;
    // Sound with two passes has no formats, whatever the VBR setting. With one pass, VBR on gives
    // the quality formats.
    if (passes != 1) return nullptr;
    if (settings.GetDword(g_wszVBREnabled, FALSE) != FALSE) return &codec.qualityFormats;
    return &codec.constantFormats;
}

STDMETHODIMP ProfileManager::GetCodecInfoCount(REFGUID guidType, DWORD *pcCodecs)
{
    if (pcCodecs == nullptr) return E_POINTER;
    if (!IsStreamType(guidType)) return E_INVALIDARG;
    *pcCodecs = DWORD(CodecCatalog::Instance().CodecsOf(guidType).size());
    return S_OK;
}

STDMETHODIMP ProfileManager::GetCodecFormatCount(REFGUID guidType, DWORD dwCodecIndex, DWORD *pcFormat)
{
    if (pcFormat == nullptr) return E_POINTER;
    const CodecEntry *codec = Codec(guidType, dwCodecIndex);
    if (codec == nullptr) return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    // No list under these settings counts as zero formats, not as an error; asking for a format
    // then fails, as no index is in range.
    const std::vector<CodecFormat> *formats = FormatsLocked(guidType, dwCodecIndex, *codec);
    *pcFormat = formats != nullptr ? DWORD(formats->size()) : 0;
    return S_OK;
}

STDMETHODIMP ProfileManager::GetCodecFormat(REFGUID guidType, DWORD dwCodecIndex, DWORD dwFormatIndex,
                                            IWMStreamConfig **ppIStreamConfig)
{
    // Without a length pointer the description is skipped, so this shares the lookup and checks of
    // the full call.
    return GetCodecFormatDesc(guidType, dwCodecIndex, dwFormatIndex, ppIStreamConfig, nullptr, nullptr);
}

STDMETHODIMP ProfileManager::GetCodecName(REFGUID guidType, DWORD dwCodecIndex, WCHAR *wszName, DWORD *pcchName)
{
    const CodecEntry *codec = Codec(guidType, dwCodecIndex);
    if (codec == nullptr) return E_INVALIDARG;
    return CopyText(codec->name, wszName, pcchName);
}

STDMETHODIMP ProfileManager::GetCodecFormatDesc(REFGUID guidType, DWORD dwCodecIndex, DWORD dwFormatIndex,
                                                IWMStreamConfig **ppIStreamConfig, WCHAR *wszDesc, DWORD *pcchDesc)
{
    const CodecEntry *codec = Codec(guidType, dwCodecIndex);
    if (codec == nullptr) return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    const std::vector<CodecFormat> *formats = FormatsLocked(guidType, dwCodecIndex, *codec);
    if (formats == nullptr || dwFormatIndex >= formats->size()) return E_INVALIDARG;
    const CodecFormat &format = (*formats)[dwFormatIndex];
    // The description goes first: if copying it fails, no configuration has been created that
    // would need releasing.
    if (pcchDesc != nullptr) {
        HRESULT hr = CopyText(format.description, wszDesc, pcchDesc);
        if (FAILED(hr)) return hr;
    }
    if (ppIStreamConfig != nullptr) {
        *ppIStreamConfig = StreamConfig::Create(format.stream);
        if (*ppIStreamConfig == nullptr) return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP ProfileManager::SetCodecEnumerationSetting(REFGUID guidType, DWORD dwCodecIndex, LPCWSTR pszName,
                                                        WMT_ATTR_DATATYPE Type, const BYTE *pValue, DWORD dwSize)
{
    if (Codec(guidType, dwCodecIndex) == nullptr || pszName == nullptr) return E_INVALIDARG;
    const std::wstring name = pszName;
    // Only the settings that choose formats, with their own types.
    if (!((name == g_wszVBREnabled && Type == WMT_TYPE_BOOL) || (name == g_wszNumPasses && Type == WMT_TYPE_DWORD)))
        return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    // The bag belongs to one codec of one stream type, so audio codec 0 and video codec 0 keep
    // separate settings.
    return m_settings[{ guidType == WMMEDIATYPE_Audio, dwCodecIndex }].Set(pszName, Type, pValue, dwSize);
}

STDMETHODIMP ProfileManager::GetCodecEnumerationSetting(REFGUID guidType, DWORD dwCodecIndex, LPCWSTR pszName,
                                                        WMT_ATTR_DATATYPE *pType, BYTE *pValue, DWORD *pdwSize)
{
    // An unknown codec is refused before the map is touched, so no bag is made for an index that
    // does not exist.
    if (Codec(guidType, dwCodecIndex) == nullptr) return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    return m_settings[{ guidType == WMMEDIATYPE_Audio, dwCodecIndex }].Get(pszName, pType, pValue, pdwSize);
}

} // namespace wmf

STDAPI WMCreateProfileManager(IWMProfileManager **ppProfileManager)
{
    // The caller receives the new manager's reference and must release it. Each manager starts
    // with no enumeration settings, while the codec catalog is shared between them.
    if (ppProfileManager == nullptr) return E_POINTER;
    auto *manager = wmf::NewObject<wmf::ProfileManager>();
    if (manager == nullptr) return E_OUTOFMEMORY;
    *ppProfileManager = manager;
    return S_OK;
}
