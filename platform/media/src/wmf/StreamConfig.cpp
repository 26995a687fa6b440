/*
 * Holds one stream's settings in a StreamState and serves them through the COM interfaces, with
 * m_lock guarding that state. Single fields are read and written in place, while Snapshot copies
 * the whole state for StateOf, so a profile works on its own copy and sees no later change.
 * Property calls go to the PropertyBag in the state, which checks their arguments and has no lock
 * of its own. The mutex is not recursive: a method holding it must not call another that takes it.
 */
#include "wmf/StreamConfig.h"

#include <cstring>

namespace wmf {

const GUID IID_StreamConfigState = { 0x5a0e7f11, 0x6b2d, 0x4c8e, { 0x9a, 0x41, 0x2f, 0x6d, 0x0b, 0x83, 0xc5, 0x17 } };

namespace {

// The field is passed by reference but touched only under the lock, so callers must not hold that
// lock already. An empty text is accepted and clears the field; only null is refused.
HRESULT SetText(std::mutex &lock, std::wstring &field, LPCWSTR text)
{
    if (text == nullptr) return E_INVALIDARG;
    std::lock_guard guard(lock);
    field = text;
    return S_OK;
}

} // namespace

IWMStreamConfig *StreamConfig::Create(StreamState state)
{
    auto *object = NewObject<StreamConfig>(std::move(state));
    return object;
}

bool StreamConfig::StateOf(IWMStreamConfig *config, StreamState &out)
{
    if (config == nullptr) return false;
    IWMStreamConfig *own = nullptr;
    // The COM map answers this identifier with the object's IWMStreamConfig base, which is what
    // makes the downcast below valid. Answering it from another class would break the cast.
    if (config->QueryInterface(IID_StreamConfigState, reinterpret_cast<void **>(&own)) != S_OK || own == nullptr)
        return false;
    out = static_cast<StreamConfig *>(own)->Snapshot();
    // Gives back the reference QueryInterface added; the caller's own reference to config is
    // untouched.
    own->Release();
    return true;
}

// One lock spans the whole copy, so the fields belong together and no setter can fall between
// them.
StreamState StreamConfig::Snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

STDMETHODIMP StreamConfig::GetStreamType(GUID *pguidStreamType)
{
    if (pguidStreamType == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    *pguidStreamType = m_state.streamType;
    return S_OK;
}

STDMETHODIMP StreamConfig::GetStreamNumber(WORD *pwStreamNum)
{
    if (pwStreamNum == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    *pwStreamNum = m_state.number;
    return S_OK;
}

// Only the range is checked. Whether another stream of the profile already has the number can't be
// known here.
STDMETHODIMP StreamConfig::SetStreamNumber(WORD wStreamNum)
{
    // Windows Media streams are numbered 1 to 63.
    if (wStreamNum < 1 || wStreamNum > 63) return NS_E_INVALID_STREAM;
    std::lock_guard guard(m_lock);
    m_state.number = wStreamNum;
    return S_OK;
}

STDMETHODIMP StreamConfig::GetStreamName(WCHAR *pwszStreamName, WORD *pcchStreamName)
{
    std::lock_guard guard(m_lock);
    return CopyText(m_state.name, pwszStreamName, pcchStreamName);
}

STDMETHODIMP StreamConfig::SetStreamName(LPCWSTR pwszStreamName)
{
    return SetText(m_lock, m_state.name, pwszStreamName);
}

STDMETHODIMP StreamConfig::GetConnectionName(WCHAR *pwszInputName, WORD *pcchInputName)
{
    std::lock_guard guard(m_lock);
    return CopyText(m_state.connection, pwszInputName, pcchInputName);
}

STDMETHODIMP StreamConfig::SetConnectionName(LPCWSTR pwszInputName)
{
    return SetText(m_lock, m_state.connection, pwszInputName);
}

STDMETHODIMP StreamConfig::GetBitrate(DWORD *pdwBitrate)
{
    if (pdwBitrate == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    *pdwBitrate = m_state.bitrate;
    return S_OK;
}

STDMETHODIMP StreamConfig::SetBitrate(DWORD pdwBitrate)
{
    std::lock_guard guard(m_lock);
    m_state.bitrate = pdwBitrate;
    return S_OK;
}

STDMETHODIMP StreamConfig::GetBufferWindow(DWORD *pmsBufferWindow)
{
    if (pmsBufferWindow == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    *pmsBufferWindow = m_state.bufferWindow;
    return S_OK;
}

STDMETHODIMP StreamConfig::SetBufferWindow(DWORD msBufferWindow)
{
    std::lock_guard guard(m_lock);
    m_state.bufferWindow = msBufferWindow;
    return S_OK;
}

// Reports the major type set through SetMediaType. GetStreamType reads a separate field, which
// SetMediaType leaves alone, so the two can differ.
STDMETHODIMP StreamConfig::GetType(GUID *pguidType)
{
    if (pguidType == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    *pguidType = m_state.majorType;
    return S_OK;
}

// Call once with a null pType for the size, then again with a buffer of that size. An 18-byte
// format block needs sizeof(WM_MEDIA_TYPE) + 18 bytes; with less, the call fails and *pcbType
// tells the size needed. The format may change between the two calls, so the second can still
// report a short buffer.
STDMETHODIMP StreamConfig::GetMediaType(WM_MEDIA_TYPE *pType, DWORD *pcbType)
{
    if (pcbType == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    const DWORD needed = DWORD(sizeof(WM_MEDIA_TYPE) + m_state.format.size());
    if (pType == nullptr) {
        *pcbType = needed;
        return S_OK;
    }
    if (*pcbType < needed) {
        *pcbType = needed;
        return ASF_E_BUFFERTOOSMALL;
    }
    // The format block follows the structure in the caller's buffer.
    BYTE *format = reinterpret_cast<BYTE *>(pType) + sizeof(WM_MEDIA_TYPE);
    pType->majortype = m_state.majorType;
    pType->subtype = m_state.subtype;
    pType->bFixedSizeSamples = m_state.fixedSizeSamples;
    pType->bTemporalCompression = m_state.temporalCompression;
    pType->lSampleSize = m_state.sampleSize;
    pType->formattype = m_state.formatType;
    pType->pUnk = nullptr;
    pType->cbFormat = ULONG(m_state.format.size());
    // Points into the caller's own buffer, so there is nothing extra to free, but a bytewise copy
    // of the buffer elsewhere still points back to the first one.
    pType->pbFormat = m_state.format.empty() ? nullptr : format;
    if (!m_state.format.empty()) std::memcpy(format, m_state.format.data(), m_state.format.size());
    *pcbType = needed;
    return S_OK;
}

// Takes a deep copy of the format block, so the caller may free its buffer afterwards. A cbFormat
// of 0 clears the stored format, and pUnk is not kept.
STDMETHODIMP StreamConfig::SetMediaType(WM_MEDIA_TYPE *pType)
{
    if (pType == nullptr) return E_POINTER;
    if (pType->cbFormat != 0 && pType->pbFormat == nullptr) return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    m_state.majorType = pType->majortype;
    m_state.subtype = pType->subtype;
    m_state.fixedSizeSamples = pType->bFixedSizeSamples;
    m_state.temporalCompression = pType->bTemporalCompression;
    m_state.sampleSize = pType->lSampleSize;
    m_state.formatType = pType->formattype;
    m_state.format.assign(pType->pbFormat, pType->pbFormat + pType->cbFormat);
    return S_OK;
}

STDMETHODIMP StreamConfig::GetMaxKeyFrameSpacing(LONGLONG *pllTime)
{
    if (pllTime == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    *pllTime = m_state.maxKeyFrameSpacing;
    return S_OK;
}

STDMETHODIMP StreamConfig::SetMaxKeyFrameSpacing(LONGLONG llTime)
{
    // In units of 100 ns, so 30,000,000 stands for 3 seconds; 0 is allowed.
    if (llTime < 0) return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    m_state.maxKeyFrameSpacing = llTime;
    return S_OK;
}

STDMETHODIMP StreamConfig::GetQuality(DWORD *pdwQuality)
{
    if (pdwQuality == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    *pdwQuality = m_state.quality;
    return S_OK;
}

STDMETHODIMP StreamConfig::SetQuality(DWORD dwQuality)
{
    if (dwQuality > 100) return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    m_state.quality = dwQuality;
    return S_OK;
}

STDMETHODIMP StreamConfig::GetPropertyCount(DWORD *pdwCount)
{
    if (pdwCount == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    *pdwCount = m_state.vault.Count();
    return S_OK;
}

// A null name or size pointer is refused by the bag, not here.
STDMETHODIMP StreamConfig::GetPropertyByName(LPCWSTR pszName, WMT_ATTR_DATATYPE *pType, BYTE *pValue, DWORD *pdwSize)
{
    std::lock_guard guard(m_lock);
    return m_state.vault.Get(pszName, pType, pValue, pdwSize);
}

STDMETHODIMP StreamConfig::SetProperty(LPCWSTR pszName, WMT_ATTR_DATATYPE pType, BYTE *pValue, DWORD dwSize)
{
    std::lock_guard guard(m_lock);
    return m_state.vault.Set(pszName, pType, pValue, dwSize);
}

STDMETHODIMP StreamConfig::GetPropertyByIndex(DWORD dwIndex, LPWSTR pszName, DWORD *pdwNameLen,
                                              WMT_ATTR_DATATYPE *pType, BYTE *pValue, DWORD *pdwSize)
{
    std::lock_guard guard(m_lock);
    return m_state.vault.GetByIndex(dwIndex, pszName, pdwNameLen, pType, pValue, pdwSize);
}

// Merges rather than replaces: entries with the same name are overwritten, new ones are added at
// the end, and others already here stay. The source is first read into a local bag, so an error
// while reading leaves this vault unchanged.
STDMETHODIMP StreamConfig::CopyPropertiesFrom(IWMPropertyVault *pIWMPropertyVault)
{
    if (pIWMPropertyVault == nullptr) return E_POINTER;
    // Read the other vault whole before taking our lock: it may be this one.
    PropertyBag copy;
    DWORD count = 0;
    HRESULT hr = pIWMPropertyVault->GetPropertyCount(&count);
    for (DWORD i = 0; SUCCEEDED(hr) && i < count; ++i) {
        DWORD nameLength = 0, size = 0;
        WMT_ATTR_DATATYPE type = WMT_TYPE_DWORD;
        // The first call asks for the sizes only, and the second fills buffers made to fit. If a
        // source of this class is cleared in between, the index is refused and the whole copy
        // fails.
        hr = pIWMPropertyVault->GetPropertyByIndex(i, nullptr, &nameLength, &type, nullptr, &size);
        if (FAILED(hr)) break;
        std::wstring name(nameLength, L'\0');
        std::vector<BYTE> value(size);
        hr = pIWMPropertyVault->GetPropertyByIndex(i, name.data(), &nameLength, &type, value.data(), &size);
        if (FAILED(hr)) break;
        // The reported length counts the terminating zero, so "abc" comes back as 4 and is cut to
        // 3. The test for 0 keeps a foreign vault's answer from wrapping around.
        name.resize(nameLength > 0 ? nameLength - 1 : 0);
        hr = copy.Set(name.c_str(), type, value.data(), size);
    }
    if (FAILED(hr)) return hr;
    // Taken once for the whole merge, so other callers don't see it half done.
    std::lock_guard guard(m_lock);
    for (DWORD i = 0; i < copy.Count(); ++i) {
        DWORD nameLength = 0, size = 0;
        WMT_ATTR_DATATYPE type = WMT_TYPE_DWORD;
        copy.GetByIndex(i, nullptr, &nameLength, &type, nullptr, &size);
        std::wstring name(nameLength, L'\0');
        std::vector<BYTE> value(size);
        copy.GetByIndex(i, name.data(), &nameLength, &type, value.data(), &size);
        // No test for 0 is needed here: the names come from the local bag, whose Set refuses empty
        // ones.
        name.resize(nameLength - 1);
        m_state.vault.Set(name.c_str(), type, value.data(), size);
    }
    return S_OK;
}

// Empties the property vault only; the stream's names, rates and media type stay.
STDMETHODIMP StreamConfig::Clear()
{
    std::lock_guard guard(m_lock);
    m_state.vault.Clear();
    return S_OK;
}

} // namespace wmf
