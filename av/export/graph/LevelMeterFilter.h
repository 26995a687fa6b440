// The engine's level meter: an in-place filter that passes PCM sound through
// unchanged and keeps, for the last five seconds of stream time, the peak of
// each of the first two channels per 40 ms. The level meters of the user
// interface ask it for the peak around the current stream time.
#pragma once

#include "export/graph/ReconFilter.h"

#include <map>
#include <mmreg.h>

// {CF14B537-72E2-4A95-813A-413C7B019BCC}
DEFINE_GUID(CLSID_LevelMeter, 0xCF14B537, 0x72E2, 0x4A95, 0x81, 0x3A, 0x41, 0x3C, 0x7B, 0x01, 0x9B, 0xCC);
// {5F97A61C-DCBB-4A9F-B147-98A22B1F4BEB}
DEFINE_GUID(IID_ILevelMeter, 0x5F97A61C, 0xDCBB, 0x4A9F, 0xB1, 0x47, 0x98, 0xA2, 0x2B, 0x1F, 0x4B, 0xEB);

struct DECLSPEC_NOVTABLE ILevelMeter : public IUnknown {
    // E_FAIL before the input has a format.
    virtual HRESULT STDMETHODCALLTYPE GetBitsPerSample(WORD* bits) = 0;
    // The channels measured: at most two.
    virtual HRESULT STDMETHODCALLTYPE GetChannelCount(WORD* channels) = 0;
    // The peak (a sample magnitude) of the channel over the entries around
    // now, widened by the window; 0 while bypassed or not running.
    virtual HRESULT STDMETHODCALLTYPE GetLevel(WORD channel, int* level, REFERENCE_TIME* window) = 0;
    // Bypassed, nothing is measured and the history is emptied.
    virtual HRESULT STDMETHODCALLTYPE SetBypass(BOOL bypass) = 0;
    virtual BOOL STDMETHODCALLTYPE GetBypass() = 0;
};
VN_DEFINE_UUIDOF(ILevelMeter, IID_ILevelMeter)

class CLevelMeterFilter : public CReconIPFilter, public ILevelMeter
{
public:
    static CUnknown* CreateInstance(LPUNKNOWN owner, HRESULT* phr);
    CLevelMeterFilter(LPCTSTR name, LPUNKNOWN owner, HRESULT* phr);
    ~CLevelMeterFilter() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT STDMETHODCALLTYPE GetBitsPerSample(WORD* bits) override;
    HRESULT STDMETHODCALLTYPE GetChannelCount(WORD* channels) override;
    HRESULT STDMETHODCALLTYPE GetLevel(WORD channel, int* level, REFERENCE_TIME* window) override;
    HRESULT STDMETHODCALLTYPE SetBypass(BOOL bypass) override;
    BOOL STDMETHODCALLTYPE GetBypass() override;

    // PCM of 8 or 16 bits with a usable format (channels, rate and block
    // alignment not 0).
    HRESULT CheckInputType(const CMediaType* type) override;
    HRESULT StartStreaming() override { return S_OK; }
    HRESULT StopStreaming() override;
    HRESULT BeginFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    HRESULT OnInputTypeChanged(const CMediaType* type) override;
    using CReconIPFilter::Transform;
    // Measures and passes every sample on.
    HRESULT Transform(IMediaSample* sample) override;

private:
    struct Entry
    {
        REFERENCE_TIME start;
        REFERENCE_TIME end;
        unsigned peak[2];
    };

    void ClearHistory();
    void Trim(REFERENCE_TIME before);
    double SecondsFor(LONGLONG bytes) const;
    LONGLONG BytesFor(double seconds) const;
    bool HasFormat() const { return m_format.wFormatTag != 0; }
    WORD Channels() const { return WORD(m_format.nChannels < 2 ? m_format.nChannels : 2); }

    WAVEFORMATEX m_format {};
    bool m_bypass { false };
    REFERENCE_TIME m_entryLength { 400000 };
    REFERENCE_TIME m_historyLength { 50000000 };
    std::map<REFERENCE_TIME, Entry> m_history;
    CCritSec m_historyLock;
    CCritSec m_formatLock;
};
