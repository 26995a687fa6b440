// One stream of a profile: type, number, names, bit rate and buffer window,
// its media type (IWMMediaProps) and its encoder settings (IWMPropertyVault).
#pragma once

#include "wmf/PropertyBag.h"
#include "wmf/WmObject.h"

#include <mutex>
#include <string>
#include <vector>

namespace wmf {

// Answered only by this layer's configurations: how a profile finds the state
// behind a pointer it is given.
extern const GUID IID_StreamConfigState;

// What a stream configuration holds; copied whole when a profile takes or
// hands out a stream.
struct StreamState {
    GUID streamType {};
    WORD number { 0 };
    std::wstring name;
    std::wstring connection;
    DWORD bitrate { 0 };
    DWORD bufferWindow { 3000 };
    GUID majorType {};
    GUID subtype {};
    BOOL fixedSizeSamples { FALSE };
    BOOL temporalCompression { FALSE };
    ULONG sampleSize { 0 };
    GUID formatType {};
    std::vector<BYTE> format;
    LONGLONG maxKeyFrameSpacing { 0 }; // 100 ns; 0 leaves it to the encoder
    DWORD quality { 0 };
    PropertyBag vault;
};

class StreamConfig : public ObjectRoot, public IWMStreamConfig, public IWMVideoMediaProps, public IWMPropertyVault
{
public:
    explicit StreamConfig(StreamState state) : m_state(std::move(state)) {}

    BEGIN_COM_MAP(StreamConfig)
    COM_INTERFACE_ENTRY(IWMStreamConfig)
    COM_INTERFACE_ENTRY(IWMMediaProps)
    COM_INTERFACE_ENTRY(IWMVideoMediaProps)
    COM_INTERFACE_ENTRY(IWMPropertyVault)
    COM_INTERFACE_ENTRY_IID(IID_StreamConfigState, IWMStreamConfig)
    END_COM_MAP()

    // A new configuration with these contents, holding its first reference.
    static IWMStreamConfig *Create(StreamState state);
    // The state of any stream configuration of this layer; false for another
    // implementation.
    static bool StateOf(IWMStreamConfig *config, StreamState &out);

    // IWMStreamConfig
    STDMETHOD(GetStreamType)(GUID *pguidStreamType) override;
    STDMETHOD(GetStreamNumber)(WORD *pwStreamNum) override;
    STDMETHOD(SetStreamNumber)(WORD wStreamNum) override;
    STDMETHOD(GetStreamName)(WCHAR *pwszStreamName, WORD *pcchStreamName) override;
    STDMETHOD(SetStreamName)(LPCWSTR pwszStreamName) override;
    STDMETHOD(GetConnectionName)(WCHAR *pwszInputName, WORD *pcchInputName) override;
    STDMETHOD(SetConnectionName)(LPCWSTR pwszInputName) override;
    STDMETHOD(GetBitrate)(DWORD *pdwBitrate) override;
    STDMETHOD(SetBitrate)(DWORD pdwBitrate) override;
    STDMETHOD(GetBufferWindow)(DWORD *pmsBufferWindow) override;
    STDMETHOD(SetBufferWindow)(DWORD msBufferWindow) override;

    // IWMMediaProps
    STDMETHOD(GetType)(GUID *pguidType) override;
    STDMETHOD(GetMediaType)(WM_MEDIA_TYPE *pType, DWORD *pcbType) override;
    STDMETHOD(SetMediaType)(WM_MEDIA_TYPE *pType) override;

    // IWMVideoMediaProps
    STDMETHOD(GetMaxKeyFrameSpacing)(LONGLONG *pllTime) override;
    STDMETHOD(SetMaxKeyFrameSpacing)(LONGLONG llTime) override;
    STDMETHOD(GetQuality)(DWORD *pdwQuality) override;
    STDMETHOD(SetQuality)(DWORD dwQuality) override;

    // IWMPropertyVault
    STDMETHOD(GetPropertyCount)(DWORD *pdwCount) override;
    STDMETHOD(GetPropertyByName)(LPCWSTR pszName, WMT_ATTR_DATATYPE *pType, BYTE *pValue, DWORD *pdwSize) override;
    STDMETHOD(SetProperty)(LPCWSTR pszName, WMT_ATTR_DATATYPE pType, BYTE *pValue, DWORD dwSize) override;
    STDMETHOD(GetPropertyByIndex)(DWORD dwIndex, LPWSTR pszName, DWORD *pdwNameLen, WMT_ATTR_DATATYPE *pType,
                                  BYTE *pValue, DWORD *pdwSize) override;
    STDMETHOD(CopyPropertiesFrom)(IWMPropertyVault *pIWMPropertyVault) override;
    STDMETHOD(Clear)() override;

private:
    StreamState Snapshot() const;

    mutable std::mutex m_lock;
    StreamState m_state;
};

} // namespace wmf
