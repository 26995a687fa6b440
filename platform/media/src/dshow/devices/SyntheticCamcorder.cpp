// The synthetic camcorder: a DV device playing a tape. Its capture pin gives
// the frames of the .dv file the settings name as an interleaved DV stream,
// frame n stamped n frame intervals from the start of streaming and paced by
// the wall clock, as a camcorder's FireWire output is (unless the settings
// say unpaced, for measuring what takes its frames). The system (625/50 or
// 525/60) is the first frame's. At the tape's end it sends nothing more. Its
// transport plays from the start of streaming; stopped, frozen or recording
// the tape holds where it is.
#include "dshow/ClassRegistration.h"
#include "CaptureCategory.h"
#include "dshow/Filters.h"
#include "dshow/devices/DVDevice.h"
#include "settings/MediaSettings.h"
#include <streams.h>
#include <vnsysdevices.h>
#include <dshow.h>
#include <vntext.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace vn::dshow {
namespace {

constexpr REFERENCE_TIME kPalFrameInterval = 400000;
constexpr REFERENCE_TIME kNtscFrameInterval = 333667;

class DVTape {
public:
    explicit DVTape(const std::wstring &path)
    {
        m_file = path.empty() ? nullptr : std::fopen(VnWideToUtf8(path).c_str(), "rb");
        BYTE header[4] {};
        // The DIF header block's DSF bit: set for 625/50.
        m_is625 = !m_file || std::fread(header, 1, sizeof(header), m_file) != sizeof(header) || (header[3] & 0x80);
        m_frameBytes = m_is625 ? DV_FRAME_BYTES_625_50 : DV_FRAME_BYTES_525_60;
    }
    ~DVTape()
    {
        if (m_file) std::fclose(m_file);
    }
    DVTape(const DVTape &) = delete;
    DVTape &operator=(const DVTape &) = delete;

    bool Is625() const { return m_is625; }
    LONG FrameBytes() const { return m_frameBytes; }
    void Rewind()
    {
        if (m_file) std::fseek(m_file, 0, SEEK_SET);
    }
    // False at the tape's end (a last frame cut short is not played).
    bool Read(BYTE *frame)
    {
        return m_file && std::fread(frame, 1, size_t(m_frameBytes), m_file) == size_t(m_frameBytes);
    }

private:
    std::FILE *m_file { nullptr };
    bool m_is625 { true };
    LONG m_frameBytes { DV_FRAME_BYTES_625_50 };
};

class CamcorderPin : public CSourceStream, public CaptureCategory {
public:
    CamcorderPin(HRESULT *phr, CSource *filter, DVTape *tape, std::atomic<LONG> *mode)
        : CSourceStream(L"Synthetic camcorder pin", phr, filter, L"DV A/V Out"), m_tape(tape), m_mode(mode)
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CSourceStream::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CSourceStream::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet *>(static_cast<CaptureCategory *>(this)), ppv);
        return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
    }


    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override
    {
        if (iPosition < 0) return E_INVALIDARG;
        if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
        return DVDevice::DVMediaType(m_tape->Is625(), pMediaType);
    }
    HRESULT CheckMediaType(const CMediaType *pmt) override
    {
        CMediaType mine;
        if (!pmt || FAILED(DVDevice::DVMediaType(m_tape->Is625(), &mine))) return E_FAIL;
        return *pmt->Type() == *mine.Type() && *pmt->Subtype() == *mine.Subtype() ? S_OK : S_FALSE;
    }
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *) override
    {
        ALLOCATOR_PROPERTIES want { 4, m_tape->FrameBytes(), 1, 0 }, actual {};
        HRESULT hr = pAlloc->SetProperties(&want, &actual);
        if (FAILED(hr)) return hr;
        return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }
    HRESULT OnThreadStartPlay() override
    {
        m_tape->Rewind();
        m_frame = 0;
        m_due = std::chrono::steady_clock::now();
        m_paced = !vn::media::SyntheticCamcorderUnpaced();
        return S_OK;
    }
    HRESULT FillBuffer(IMediaSample *pSample) override
    {
        const REFERENCE_TIME interval = m_tape->Is625() ? kPalFrameInterval : kNtscFrameInterval;
        BYTE *data = nullptr;
        if (FAILED(pSample->GetPointer(&data)) || pSample->GetSize() < m_tape->FrameBytes()) return E_FAIL;
        // The next frame is due an interval after the last; while the tape
        // does not play (or has ended) nothing comes and the clock waits.
        bool read = false;
        for (;;) {
            if (StopRequested()) return S_FALSE;
            const auto now = std::chrono::steady_clock::now();
            if (*m_mode != ED_MODE_PLAY || !VnIsSyntheticDevicePlugged(L"Synthetic Camcorder")) {
                m_due = std::max(m_due, now);
            } else if ((!m_paced || now >= m_due) && (read || (read = m_tape->Read(data)))) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_due += std::chrono::microseconds(interval / 10);
        pSample->SetActualDataLength(m_tape->FrameBytes());
        REFERENCE_TIME start = m_frame * interval, stop = start + interval;
        pSample->SetTime(&start, &stop);
        LONGLONG mediaStart = m_frame, mediaStop = m_frame + 1;
        pSample->SetMediaTime(&mediaStart, &mediaStop);
        pSample->SetSyncPoint(TRUE);
        ++m_frame;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Notify(IBaseFilter *, Quality) override { return E_FAIL; }

private:
    DVTape *m_tape;
    std::atomic<LONG> *m_mode;
    LONGLONG m_frame { 0 };
    std::chrono::steady_clock::time_point m_due;
    bool m_paced { true };
};

class SyntheticCamcorder : public CSource, public IAMExtDevice, public IAMExtTransport {
public:
    SyntheticCamcorder(LPUNKNOWN pUnk, HRESULT *phr)
        : CSource(L"Synthetic Camcorder", pUnk, CLSID_SyntheticCamcorder, phr), m_tape(vn::media::SyntheticCamcorderFile())
    {
        new CamcorderPin(phr, this, &m_tape, &m_mode);
    }
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IAMExtDevice) return GetInterface(static_cast<IAMExtDevice *>(this), ppv);
        if (riid == IID_IAMExtTransport) return GetInterface(static_cast<IAMExtTransport *>(this), ppv);
        return CSource::NonDelegatingQueryInterface(riid, ppv);
    }

    // IAMExtDevice: a camcorder is a deck that records.
    HRESULT STDMETHODCALLTYPE GetCapability(LONG capability, LONG *value, double *) override
    {
        if (!value) return E_POINTER;
        if (capability == ED_DEVCAP_CAN_RECORD) *value = OATRUE;
        else if (capability == ED_DEVCAP_DEVICE_TYPE) *value = ED_DEVTYPE_VCR;
        else return E_NOTIMPL;
        return S_OK;
    }

    // IAMExtTransport
    HRESULT STDMETHODCALLTYPE put_Mode(LONG mode) override
    {
        switch (mode) {
        case ED_MODE_PLAY:
        case ED_MODE_STOP:
        case ED_MODE_FREEZE:
        case ED_MODE_RECORD:
            m_mode = mode;
            return S_OK;
        case ED_MODE_THAW:
            m_mode = ED_MODE_PLAY;
            return S_OK;
        default:
            return E_NOTIMPL;
        }
    }
    HRESULT STDMETHODCALLTYPE get_Mode(LONG *mode) override
    {
        if (!mode) return E_POINTER;
        *mode = m_mode;
        return S_OK;
    }

private:
    DVTape m_tape;
    std::atomic<LONG> m_mode { ED_MODE_PLAY };
};

} // namespace

HRESULT CreateSyntheticCamcorder(REFIID riid, void **ppv)
{
    return CreateUnknown<SyntheticCamcorder>(riid, ppv);
}

namespace {
ClassRegistration g_syntheticCamcorder(CLSID_SyntheticCamcorder, &CreateSyntheticCamcorder);
}

} // namespace vn::dshow
