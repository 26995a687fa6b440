/*
 * Keeps a profile's texts and stream states behind one mutex and deals in copies: a stream goes in
 * as the state read out of a configuration, and comes out as a new configuration made from that
 * state. A caller that edits a configuration it was handed must pass it back through
 * ReconfigStream for the profile to change. Methods that look a stream up by number share
 * FindLocked, which relies on the lock being held already.
 */
#include "wmf/Profile.h"

namespace wmf {

namespace {

HRESULT HandOut(const StreamState &state, IWMStreamConfig **ppConfig)
{
    // On failure the caller's pointer is left as it was; only the error code tells.
    IWMStreamConfig *config = StreamConfig::Create(state);
    if (config == nullptr) return E_OUTOFMEMORY;
    *ppConfig = config;
    return S_OK;
}

} // namespace

int Profile::FindLocked(WORD number) const
{
    for (size_t i = 0; i < m_streams.size(); ++i)
        if (m_streams[i].number == number) return int(i);
    return -1;
}

STDMETHODIMP Profile::GetVersion(WMT_VERSION *pdwVersion)
{
    // No lock is taken here, as the version is set in the constructor and does not change
    // afterwards.
    if (pdwVersion == nullptr) return E_POINTER;
    *pdwVersion = m_version;
    return S_OK;
}

STDMETHODIMP Profile::GetName(WCHAR *pwszName, DWORD *pcchName)
{
    std::lock_guard guard(m_lock);
    return CopyText(m_name, pwszName, pcchName);
}

STDMETHODIMP Profile::SetName(const WCHAR *pwszName)
{
    if (pwszName == nullptr) return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    m_name = pwszName;
    return S_OK;
}

STDMETHODIMP Profile::GetDescription(WCHAR *pwszDescription, DWORD *pcchDescription)
{
    std::lock_guard guard(m_lock);
    return CopyText(m_description, pwszDescription, pcchDescription);
}

STDMETHODIMP Profile::SetDescription(const WCHAR *pwszDescription)
{
    if (pwszDescription == nullptr) return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    m_description = pwszDescription;
    return S_OK;
}

STDMETHODIMP Profile::GetStreamCount(DWORD *pcStreams)
{
    if (pcStreams == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    *pcStreams = DWORD(m_streams.size());
    return S_OK;
}

STDMETHODIMP Profile::GetStream(DWORD dwStreamIndex, IWMStreamConfig **ppConfig)
{
    if (ppConfig == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    // The index is a position in the list, not a stream number: after a removal, later streams
    // move down by one.
    if (dwStreamIndex >= m_streams.size()) return E_INVALIDARG;
    return HandOut(m_streams[dwStreamIndex], ppConfig);
}

STDMETHODIMP Profile::GetStreamByNumber(WORD wStreamNum, IWMStreamConfig **ppConfig)
{
    if (ppConfig == nullptr) return E_POINTER;
    std::lock_guard guard(m_lock);
    const int i = FindLocked(wStreamNum);
    if (i < 0) return NS_E_INVALID_STREAM;
    return HandOut(m_streams[size_t(i)], ppConfig);
}

STDMETHODIMP Profile::RemoveStream(IWMStreamConfig *pConfig)
{
    WORD number = 0;
    if (pConfig == nullptr) return E_POINTER;
    HRESULT hr = pConfig->GetStreamNumber(&number);
    if (FAILED(hr)) return hr;
    // Only the number is taken from the configuration. The lock must not be held here, since
    // RemoveStreamByNumber takes the same non-recursive mutex.
    return RemoveStreamByNumber(number);
}

STDMETHODIMP Profile::RemoveStreamByNumber(WORD wStreamNum)
{
    std::lock_guard guard(m_lock);
    const int i = FindLocked(wStreamNum);
    if (i < 0) return NS_E_INVALID_STREAM;
    m_streams.erase(m_streams.begin() + i);
    return S_OK;
}

STDMETHODIMP Profile::AddStream(IWMStreamConfig *pConfig)
{
    StreamState state;
    if (!StreamConfig::StateOf(pConfig, state)) return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    // Every stream has its own number, 1 to 63.
    if (state.number < 1 || state.number > 63 || FindLocked(state.number) >= 0) return NS_E_INVALID_STREAM;
    m_streams.push_back(std::move(state));
    return S_OK;
}

STDMETHODIMP Profile::ReconfigStream(IWMStreamConfig *pConfig)
{
    StreamState state;
    if (!StreamConfig::StateOf(pConfig, state)) return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    const int i = FindLocked(state.number);
    if (i < 0) return NS_E_INVALID_STREAM;
    // The state is replaced in place, so the stream keeps its index. A number that was found has
    // already passed AddStream's range check.
    m_streams[size_t(i)] = std::move(state);
    return S_OK;
}

STDMETHODIMP Profile::CreateNewStream(REFGUID guidStreamType, IWMStreamConfig **ppConfig)
{
    if (ppConfig == nullptr) return E_POINTER;
    if (guidStreamType != WMMEDIATYPE_Audio && guidStreamType != WMMEDIATYPE_Video) return E_INVALIDARG;
    // The new stream is not added to the profile: the caller fills it in, number included, and
    // then calls AddStream.
    StreamState state;
    state.streamType = guidStreamType;
    state.majorType = guidStreamType;
    return HandOut(state, ppConfig);
}

} // namespace wmf
