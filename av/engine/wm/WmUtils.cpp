/*
 * Reads and writes how a Windows Media stream is encoded, and matches streams and codecs by their
 * formats. The mode is not stored as such: the Set functions leave a pattern of VBR properties in
 * the stream's property vault, and the Get functions infer the mode from that pattern, so the two
 * sides must change together. Audio needs one more step, a search of the codecs' formats with
 * EqualStreams. Bit rates are converted to and from totals with overhead through one step table
 * that both directions share.
 */
#include "engine/wm/WmUtils.h"

#include <atlbase.h>
#include <wmmediatype.h>

#include <cstring>
#include <vector>

namespace QuarnAV::WmUtils {

namespace {

struct OverheadStep {
    DWORD upTo;
    DWORD overhead;
};
// Must stay in ascending order, because both searches take the first step that fits. The overheads
// must not fall either, or the totals of neighbouring steps would overlap and
// GetBitrateMinusOverhead could pick the wrong one.
constexpr OverheadStep OverheadSteps[] = {
    { 16000, 3000 }, { 30000, 4000 }, { 45000, 5000 }, { 70000, 6000 }, { 225000, 7000 },
};
constexpr DWORD TopOverhead = 9000;

HRESULT ReadDword(IWMPropertyVault* vault, LPCWSTR name, DWORD& value)
{
    // Read into a local so that a failed read leaves the caller's value alone; GetVideoMode relies
    // on this for its default quality. The type returned is not compared, which lets the same read
    // serve BOOL and DWORD properties, both four bytes long.
    WMT_ATTR_DATATYPE type = WMT_TYPE_DWORD;
    DWORD read = 0;
    DWORD size = sizeof(read);
    const HRESULT hr = vault->GetPropertyByName(name, &type, reinterpret_cast<BYTE*>(&read), &size);
    if (SUCCEEDED(hr))
        value = read;
    return hr;
}

HRESULT WriteValue(IWMPropertyVault* vault, LPCWSTR name, WMT_ATTR_DATATYPE type, DWORD value)
{
    return vault->SetProperty(name, type, reinterpret_cast<BYTE*>(&value), sizeof(value));
}

CComQIPtr<IWMPropertyVault> VaultOf(IWMStreamConfig* config)
{
    // A null configuration gives an empty pointer, just as one without a vault does, so callers
    // need only one test.
    return CComQIPtr<IWMPropertyVault>(config);
}

// The vault checks that select constant, constrained or not-yet-known modes.
bool ReadPeaks(IWMPropertyVault* vault, DWORD& peakBitrate, DWORD& peakBufferWindow)
{
    // Both properties are read before either is judged, so a peak may have been filled in even
    // when the result is false. The peaks count only with the constrained mode.
    const bool bitrate = SUCCEEDED(ReadDword(vault, g_wszVBRBitrateMax, peakBitrate));
    const bool window = SUCCEEDED(ReadDword(vault, g_wszVBRBufferWindowMax, peakBufferWindow));
    return bitrate && window && peakBitrate != 0 && peakBufferWindow != 0;
}

bool HasVbrEnabled(IWMPropertyVault* vault)
{
    DWORD enabled = 0;
    return SUCCEEDED(ReadDword(vault, g_wszVBREnabled, enabled));
}

// The media type with its format block, read size first.
bool ReadMediaType(IWMStreamConfig* config, std::vector<BYTE>& buffer)
{
    CComQIPtr<IWMMediaProps> props(config);
    if (!props)
        return false;
    // The first call asks only for the size, which covers the structure and the format block
    // behind it. The pbFormat pointer leads into the same buffer, so it is valid only while the
    // buffer lives and is not resized.
    DWORD size = 0;
    if (FAILED(props->GetMediaType(nullptr, &size)) || size < sizeof(WM_MEDIA_TYPE))
        return false;
    buffer.assign(size, 0);
    auto* type = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
    if (FAILED(props->GetMediaType(type, &size)))
        return false;
    return type->cbFormat == 0 || type->pbFormat != nullptr;
}

} // namespace

DWORD GetBitrateOverhead(DWORD bitrate)
{
    // The limits are inclusive: 16000 gets 3000, 16001 gets 4000, and anything above 225000 gets
    // the top overhead.
    for (const OverheadStep& step : OverheadSteps)
        if (bitrate <= step.upTo)
            return step.overhead;
    return TopOverhead;
}

DWORD GetBitrateMinusOverhead(DWORD total)
{
    DWORD overhead = TopOverhead;
    // Compares with the limit plus its overhead, the largest total the step can produce. For 16001
    // the total is 20001, which exceeds 19000 but not 34000, so 4000 comes off and 16001 returns.
    for (const OverheadStep& step : OverheadSteps)
        if (total <= step.upTo + step.overhead) {
            overhead = step.overhead;
            break;
        }
    return total > overhead ? total - overhead : 0;
}

DWORD GetStreamBitrate(IWMStreamConfig* config)
{
    DWORD bitrate = 0;
    if (config == nullptr || FAILED(config->GetBitrate(&bitrate)))
        return 0;
    // A rate that reads as 0 still gets the lowest overhead and yields 3000, so a result of 0
    // means failure.
    return bitrate + GetBitrateOverhead(bitrate);
}

HRESULT GetStream(IWMProfile* profile, REFGUID streamType, IWMStreamConfig** config)
{
    if (profile == nullptr || config == nullptr)
        return E_FAIL;
    DWORD count = 0;
    if (FAILED(profile->GetStreamCount(&count)))
        return E_FAIL;
    for (DWORD i = 0; i < count; ++i) {
        CComPtr<IWMStreamConfig> stream;
        GUID type {};
        if (FAILED(profile->GetStream(i, &stream)) || !stream || FAILED(stream->GetStreamType(&type)))
            return E_FAIL;
        // The first match ends the search, so later streams are not read. Detach hands the
        // reference to the caller, who must release it.
        if (type == streamType) {
            *config = stream.Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

DWORD GetStreamBitrate(IWMProfile* profile, REFGUID streamType)
{
    CComPtr<IWMStreamConfig> stream;
    if (FAILED(GetStream(profile, streamType, &stream)))
        return 0;
    return GetStreamBitrate(stream);
}

WmEncodingMode GetVideoMode(IWMStreamConfig* config, DWORD& quality, DWORD& peakBitrate, DWORD& peakBufferWindow)
{
    quality = 100;
    peakBitrate = 0;
    peakBufferWindow = 0;
    CComQIPtr<IWMPropertyVault> vault = VaultOf(config);
    if (!vault || !HasVbrEnabled(vault))
        return WmEncoding_CBR;
    // The order of the tests matters: two nonzero peaks win over a quality that is also present.
    // SetQualityVBR writes zero peaks for this reason.
    if (ReadPeaks(vault, peakBitrate, peakBufferWindow))
        return WmEncoding_ConstrainedVBR;
    if (SUCCEEDED(ReadDword(vault, g_wszVBRQuality, quality)))
        return WmEncoding_QualityVBR;
    return WmEncoding_UnconstrainedVBR;
}

WmEncodingMode GetAudioMode(IWMProfileManager* manager, IWMStreamConfig* config, DWORD& peakBitrate,
                            DWORD& peakBufferWindow)
{
    peakBitrate = 0;
    peakBufferWindow = 0;
    CComQIPtr<IWMPropertyVault> vault = VaultOf(config);
    if (!vault || !HasVbrEnabled(vault))
        return WmEncoding_CBR;
    if (ReadPeaks(vault, peakBitrate, peakBufferWindow))
        return WmEncoding_ConstrainedVBR;

    CComQIPtr<IWMCodecInfo3> codecs(manager);
    if (!codecs)
        return WmEncoding_CBR;
    DWORD codecCount = 0;
    if (FAILED(codecs->GetCodecInfoCount(WMMEDIATYPE_Audio, &codecCount)))
        return WmEncoding_UnconstrainedVBR;
    for (DWORD i = 0; i < codecCount; ++i) {
        // One pass with VBR enabled is the setting under which a codec lists its quality-based
        // formats. It must be made before the formats are counted, since it decides which ones are
        // enumerated.
        DWORD passes = 1;
        BOOL enabled = TRUE;
        codecs->SetCodecEnumerationSetting(WMMEDIATYPE_Audio, i, g_wszNumPasses, WMT_TYPE_DWORD,
                                           reinterpret_cast<const BYTE*>(&passes), sizeof(passes));
        codecs->SetCodecEnumerationSetting(WMMEDIATYPE_Audio, i, g_wszVBREnabled, WMT_TYPE_BOOL,
                                           reinterpret_cast<const BYTE*>(&enabled), sizeof(enabled));
        DWORD formatCount = 0;
        if (FAILED(codecs->GetCodecFormatCount(WMMEDIATYPE_Audio, i, &formatCount)))
            continue;
        for (DWORD f = 0; f < formatCount; ++f) {
            // Declared inside the loop because taking the address of a CComPtr expects it to be
            // empty.
            CComPtr<IWMStreamConfig> format;
            if (SUCCEEDED(codecs->GetCodecFormat(WMMEDIATYPE_Audio, i, f, &format)) && EqualStreams(format, config))
                return WmEncoding_QualityVBR;
        }
    }
    return WmEncoding_UnconstrainedVBR;
}

HRESULT SetCBR(IWMStreamConfig* config)
{
    CComQIPtr<IWMPropertyVault> vault = VaultOf(config);
    if (!vault)
        return E_NOINTERFACE;
    // Clearing removes the VBR enabled property, and its absence is what both mode readers take
    // for CBR.
    return vault->Clear();
}

HRESULT SetQualityVBR(IWMStreamConfig* config, DWORD quality)
{
    CComQIPtr<IWMPropertyVault> vault = VaultOf(config);
    if (!vault)
        return E_NOINTERFACE;
    // The vault is not cleared first, because that would lose the quality which 0xFFFFFFFF asks to
    // keep. The writes stop at the first failure, and those already made remain.
    HRESULT hr = WriteValue(vault, g_wszVBREnabled, WMT_TYPE_BOOL, TRUE);
    if (SUCCEEDED(hr) && quality != 0xFFFFFFFF)
        hr = WriteValue(vault, g_wszVBRQuality, WMT_TYPE_DWORD, quality);
    if (SUCCEEDED(hr))
        hr = WriteValue(vault, g_wszVBRBitrateMax, WMT_TYPE_DWORD, 0);
    if (SUCCEEDED(hr))
        hr = WriteValue(vault, g_wszVBRBufferWindowMax, WMT_TYPE_DWORD, 0);
    return hr;
}

HRESULT SetConstrainedVBR(IWMStreamConfig* config, DWORD peakBitrate, DWORD peakBufferWindow)
{
    CComQIPtr<IWMPropertyVault> vault = VaultOf(config);
    if (!vault)
        return E_NOINTERFACE;
    // Clearing first drops an old quality, which would otherwise make a stream with zero peaks
    // read as quality-based.
    HRESULT hr = vault->Clear();
    if (SUCCEEDED(hr))
        hr = WriteValue(vault, g_wszVBREnabled, WMT_TYPE_BOOL, TRUE);
    if (SUCCEEDED(hr))
        hr = WriteValue(vault, g_wszVBRBitrateMax, WMT_TYPE_DWORD, peakBitrate);
    if (SUCCEEDED(hr))
        hr = WriteValue(vault, g_wszVBRBufferWindowMax, WMT_TYPE_DWORD, peakBufferWindow);
    return hr;
}

HRESULT SetUnconstrainedVBR(IWMStreamConfig* config)
{
    // With zero peaks and no quality left in the vault, GetVideoMode falls through to the
    // unconstrained mode.
    return SetConstrainedVBR(config, 0, 0);
}

bool EqualStreams(IWMStreamConfig* a, IWMStreamConfig* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    DWORD bitrateA = 0, bitrateB = 0, windowA = 0, windowB = 0;
    if (FAILED(a->GetBitrate(&bitrateA)) || FAILED(b->GetBitrate(&bitrateB)) || bitrateA != bitrateB)
        return false;
    if (FAILED(a->GetBufferWindow(&windowA)) || FAILED(b->GetBufferWindow(&windowB)) || windowA != windowB)
        return false;
    std::vector<BYTE> bufferA, bufferB;
    if (!ReadMediaType(a, bufferA) || !ReadMediaType(b, bufferB))
        return false;
    const auto* typeA = reinterpret_cast<const WM_MEDIA_TYPE*>(bufferA.data());
    const auto* typeB = reinterpret_cast<const WM_MEDIA_TYPE*>(bufferB.data());
    if (typeA->majortype != typeB->majortype || typeA->subtype != typeB->subtype ||
        typeA->formattype != typeB->formattype || typeA->cbFormat != typeB->cbFormat)
        return false;
    if (typeA->formattype != WMFORMAT_WaveFormatEx)
        return true;
    // The wave format's fields, read from the blocks: tag, channels, rate,
    // bytes a second, block alignment, bits a sample. A block too short to
    // hold them is no wave format.
    constexpr ULONG WaveFieldBytes = 16;
    // One length check serves both blocks, as their sizes were found equal above. The 16 bytes are
    // 2 + 2 + 4 + 4 + 2 + 2; the extra size and codec data that may follow are not compared.
    if (typeA->cbFormat < WaveFieldBytes)
        return false;
    return std::memcmp(typeA->pbFormat, typeB->pbFormat, WaveFieldBytes) == 0;
}

HRESULT GetCodecName(IWMProfileManager* manager, REFGUID majorType, REFGUID subtype, CString& name)
{
    name.Empty();
    CComQIPtr<IWMCodecInfo2> codecs(manager);
    if (!codecs)
        return E_FAIL;
    DWORD codecCount = 0;
    if (FAILED(codecs->GetCodecInfoCount(majorType, &codecCount)))
        return E_FAIL;
    for (DWORD i = 0; i < codecCount; ++i) {
        DWORD formatCount = 0;
        if (FAILED(codecs->GetCodecFormatCount(majorType, i, &formatCount)) || formatCount == 0)
            continue;
        // Only format 0 stands for the codec, so a subtype that appears just in its later formats
        // is not found.
        CComPtr<IWMStreamConfig> format;
        std::vector<BYTE> buffer;
        if (FAILED(codecs->GetCodecFormat(majorType, i, 0, &format)) || !ReadMediaType(format, buffer))
            continue;
        if (reinterpret_cast<const WM_MEDIA_TYPE*>(buffer.data())->subtype != subtype)
            continue;
        DWORD length = 0;
        // The length is asked for first and counts characters, not bytes. Once the subtype has
        // matched, a failure here ends the search instead of trying the next codec.
        if (FAILED(codecs->GetCodecName(majorType, i, nullptr, &length)) || length == 0)
            return E_FAIL;
        std::vector<WCHAR> text(length, L'\0');
        if (FAILED(codecs->GetCodecName(majorType, i, text.data(), &length)))
            return E_FAIL;
        name = text.data();
        return S_OK;
    }
    return E_FAIL;
}

} // namespace QuarnAV::WmUtils
