// The synthetic camcorder: a DV device playing a tape. Its capture pin gives
// the frames of the .dv file the settings name as an interleaved DV stream,
// frame n stamped n frame intervals from the start of streaming and paced by
// the wall clock, as a camcorder's FireWire output is (unless the settings
// say unpaced, for measuring what takes its frames). The system (625/50 or
// 525/60) is the first frame's. At the tape's end it sends nothing more. Its
// transport plays from the start of streaming; stopped, frozen or recording
// the tape holds where it is. Unplugged, it sends nothing and tells the graph
// once that the device is gone.
//
// Its input takes DV frames written back to it, at the graph's clock as
// a deck takes it (held while paused, each frame at its time), and while the
// transport records it appends each frame to the recording tape the
// settings name, made anew each time streaming starts. The end of the stream
// tells the graph that the device has rendered it.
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
#include <condition_variable>
#include <cstdio>
#include <mutex>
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
            const bool plugged = VnIsSyntheticDevicePlugged(L"Synthetic Camcorder");
            if (!plugged && !m_lost.exchange(true)) m_pFilter->NotifyEvent(EC_DEVICE_LOST, 0, 0);
            if (plugged) m_lost = false;
            if (*m_mode != ED_MODE_PLAY || !plugged) {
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
    std::atomic<bool> m_lost { false };
};

class SyntheticCamcorder;

// Whole DV frames: interleaved DV, or a DV file's picture stream, whose
// samples are the frames with their sound.
bool IsDVFrames(const CMediaType *pmt)
{
    if (*pmt->Type() == MEDIATYPE_Video && *pmt->Subtype() == MEDIASUBTYPE_dvsd) return true;
    if (*pmt->Type() != MEDIATYPE_Interleaved || *pmt->Subtype() != MEDIASUBTYPE_dvsd) return false;
    if (*pmt->FormatType() == FORMAT_DvInfo) return pmt->Format() && pmt->FormatLength() >= sizeof(DVINFO);
    return (*pmt->FormatType() == FORMAT_None || *pmt->FormatType() == GUID_NULL) && pmt->FormatLength() == 0;
}

class CamcorderInput : public CBaseInputPin {
public:
    CamcorderInput(SyntheticCamcorder *filter, CCritSec *lock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override { return IsDVFrames(pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override
    {
        if (iPosition < 0) return E_INVALIDARG;
        if (iPosition > 1) return VFW_S_NO_MORE_ITEMS;
        return DVDevice::DVMediaType(iPosition == 0, pMediaType);
    }
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;

private:
    SyntheticCamcorder *m_camcorder;
};

class SyntheticCamcorder : public CSource, public IAMExtDevice, public IAMExtTransport {
public:
    SyntheticCamcorder(LPUNKNOWN pUnk, HRESULT *phr)
        : CSource(L"Synthetic Camcorder", pUnk, CLSID_SyntheticCamcorder, phr), m_tape(vn::media::SyntheticCamcorderFile()),
          m_input(this, &m_cStateLock, phr), m_recording(NewFileDVSink(vn::media::SyntheticCamcorderTape()))
    {
        new CamcorderPin(phr, this, &m_tape, &m_mode);
    }
    ~SyntheticCamcorder() override { m_recording->Close(); }
    DECLARE_IUNKNOWN

    // The capture output first, then the input.
    int GetPinCount() override { return CSource::GetPinCount() + 1; }
    CBasePin *GetPin(int n) override
    {
        const int outputs = CSource::GetPinCount();
        return n == outputs ? &m_input : CSource::GetPin(n);
    }
    HRESULT STDMETHODCALLTYPE Stop() override
    {
        {
            std::lock_guard lock(m_inputMutex);
            m_inputState = State_Stopped;
            m_inputChanged.notify_all();
        }
        HRESULT hr = CSource::Stop();
        std::lock_guard write(m_writeLock);
        if (m_recordingOpen) m_recording->Close();
        m_recordingOpen = false;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Pause() override
    {
        {
            CAutoLock lock(&m_cStateLock);
            if (m_State == State_Stopped && m_input.IsConnected()) {
                std::lock_guard write(m_writeLock);
                HRESULT hr = m_recording->Open();
                if (FAILED(hr)) return hr;
                m_recordingOpen = true;
            }
        }
        HRESULT hr = CSource::Pause();
        std::lock_guard lock(m_inputMutex);
        m_inputFlushing = false;
        m_inputState = State_Paused;
        m_inputChanged.notify_all();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) override
    {
        HRESULT hr = CSource::Run(tStart);
        std::lock_guard lock(m_inputMutex);
        m_inputState = State_Running;
        m_inputChanged.notify_all();
        return hr;
    }

    // A frame written to the deck: taken at its time, recorded while the
    // transport records.
    HRESULT Take(IMediaSample *pSample)
    {
        const LONG length = pSample->GetActualDataLength();
        if (length != DV_FRAME_BYTES_625_50 && length != DV_FRAME_BYTES_525_60) return E_INVALIDARG;
        BYTE *data = nullptr;
        if (FAILED(pSample->GetPointer(&data)) || !data) return E_POINTER;
        std::unique_lock lock(m_inputMutex);
        for (;;) {
            if (m_inputFlushing || m_inputState == State_Stopped) return S_FALSE;
            if (m_inputState == State_Paused) {
                m_inputChanged.wait(lock);
                continue;
            }
            REFERENCE_TIME start = 0, end = 0, now = 0;
            IReferenceClock *clock = m_pClock;
            if (!clock || FAILED(pSample->GetTime(&start, &end)) || FAILED(clock->GetTime(&now))
                || now >= m_tStart + start)
                break;
            const REFERENCE_TIME wait = std::min<REFERENCE_TIME>(m_tStart + start - now, 100000);
            m_inputChanged.wait_for(lock, std::chrono::microseconds(wait / 10 + 1));
        }
        lock.unlock();
        if (!VnIsSyntheticDevicePlugged(L"Synthetic Camcorder")) {
            if (!m_inputLost.exchange(true)) NotifyEvent(EC_DEVICE_LOST, 0, 0);
            return S_OK;
        }
        m_inputLost = false;
        if (m_mode != ED_MODE_RECORD) return S_OK;
        std::lock_guard write(m_writeLock);
        return m_recordingOpen ? m_recording->Write(data, size_t(length)) : S_OK;
    }
    HRESULT EndOfInput()
    {
        {
            std::lock_guard lock(m_inputMutex);
            if (m_inputFlushing || m_inputState == State_Stopped) return S_OK;
        }
        return NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter *>(this)));
    }
    void FlushInput()
    {
        std::lock_guard lock(m_inputMutex);
        m_inputFlushing = true;
        m_inputChanged.notify_all();
    }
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
    CamcorderInput m_input;
    std::unique_ptr<DVSink> m_recording;
    bool m_recordingOpen { false };
    std::mutex m_writeLock;  // a frame being recorded is not cut off by the close
    std::mutex m_inputMutex;
    std::condition_variable m_inputChanged;
    int m_inputState { State_Stopped };
    bool m_inputFlushing { false };
    std::atomic<bool> m_inputLost { false };
};

CamcorderInput::CamcorderInput(SyntheticCamcorder *filter, CCritSec *lock, HRESULT *phr)
    : CBaseInputPin(L"Synthetic camcorder input", filter, lock, phr, L"DV A/V In"), m_camcorder(filter)
{
}

HRESULT STDMETHODCALLTYPE CamcorderInput::Receive(IMediaSample *pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK) return hr;
    return m_camcorder->Take(pSample);
}

HRESULT STDMETHODCALLTYPE CamcorderInput::EndOfStream()
{
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    return m_camcorder->EndOfInput();
}

HRESULT STDMETHODCALLTYPE CamcorderInput::BeginFlush()
{
    CBaseInputPin::BeginFlush();
    m_camcorder->FlushInput();
    return S_OK;
}

} // namespace

HRESULT CreateSyntheticCamcorder(REFIID riid, void **ppv)
{
    return CreateUnknown<SyntheticCamcorder>(riid, ppv);
}

namespace {
ClassRegistration g_syntheticCamcorder(CLSID_SyntheticCamcorder, &CreateSyntheticCamcorder);
}

} // namespace vn::dshow
