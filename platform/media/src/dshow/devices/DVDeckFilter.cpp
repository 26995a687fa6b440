// The capture filter over a DV deck (the synthetic camcorder or a deck on
// the IEEE 1394 bus). Its capture pin gives the deck's frames as an
// interleaved DV stream, frame n stamped n frame intervals from the start of
// streaming; a frame of the wrong size is dropped and counted. Its input
// takes DV frames written back to the deck at the graph's clock, as a deck
// takes them (held while paused, each frame at its time); the deck records
// them while its transport records. The end of the written stream tells the
// graph that the device has rendered it. A deck that goes is told to the
// graph once, whichever side notices.
#include "CaptureCategory.h"
#include "dshow/devices/DVDevice.h"
#include <dshow/DVDeck.h>
#include <streams.h>
#include <dshow.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vn::dshow {
namespace {

// Both are in units of 100 ns: 400000 is 40 ms, or 25 frames a second; 333667 is 1001/30000 s
// rounded up, so 30 frames come to 10010010, just over 1.001 s.
constexpr REFERENCE_TIME kPalFrameInterval = 400000;
constexpr REFERENCE_TIME kNtscFrameInterval = 333667;
constexpr int kDeckReadWaitMs = 20;  // how long a read waits before the pin looks whether to stop

class DeckFilter;

class DeckOutput : public CSourceStream, public CaptureCategory, public IAMDroppedFrames {
public:
    DeckOutput(HRESULT *phr, DeckFilter *filter);

    // The property set and the dropped-frame interface each bring their own IUnknown methods; one
    // override serves them all, with the pin's one count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CSourceStream::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CSourceStream::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet *>(static_cast<CaptureCategory *>(this)), ppv);
        if (riid == IID_IAMDroppedFrames) return GetInterface(static_cast<IAMDroppedFrames *>(this), ppv);
        return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
    }

    // IAMDroppedFrames: the frames the deck sent broken, and those passed on.
    HRESULT STDMETHODCALLTYPE GetNumDropped(LONG *plDropped) override;
    HRESULT STDMETHODCALLTYPE GetNumNotDropped(LONG *plNotDropped) override
    {
        if (!plNotDropped) return E_POINTER;
        *plNotDropped = LONG(m_frame);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDroppedInfo(LONG, LONG *, LONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAverageFrameSize(LONG *plAverageSize) override;

    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *) override;
    HRESULT OnThreadCreate() override;
    HRESULT OnThreadDestroy() override;
    HRESULT FillBuffer(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE Notify(IBaseFilter *, Quality) override { return E_FAIL; }

private:
    DeckFilter *m_deckFilter;
    std::atomic<LONGLONG> m_frame { 0 };
};

// Whole DV frames: interleaved DV, or a DV file's picture stream, whose
// samples are the frames with their sound.
bool IsDVFrames(const CMediaType *pmt)
{
    // A video type passes on its subtype alone, without a look at its format block; Take checks
    // the length of each sample in either case.
    if (*pmt->Type() == MEDIATYPE_Video && *pmt->Subtype() == MEDIASUBTYPE_dvsd) return true;
    if (*pmt->Type() != MEDIATYPE_Interleaved || *pmt->Subtype() != MEDIASUBTYPE_dvsd) return false;
    // A declared DVINFO has to be there in full; a type that declares no format may not carry one.
    if (*pmt->FormatType() == FORMAT_DvInfo) return pmt->Format() && pmt->FormatLength() >= sizeof(DVINFO);
    return (*pmt->FormatType() == FORMAT_None || *pmt->FormatType() == GUID_NULL) && pmt->FormatLength() == 0;
}

class DeckInput : public CBaseInputPin {
public:
    DeckInput(DeckFilter *filter, CCritSec *lock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override { return IsDVFrames(pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override
    {
        if (iPosition < 0) return E_INVALIDARG;
        // Position 0 offers 625/50 and position 1 offers 525/60, whatever the deck's own system
        // is.
        if (iPosition > 1) return VFW_S_NO_MORE_ITEMS;
        return DVDevice::DVMediaType(iPosition == 0, pMediaType);
    }
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;

private:
    DeckFilter *m_deckFilter;
};

LONG ToMode(DVTransport transport)
{
    switch (transport) {
    case DVTransport::Play: return ED_MODE_PLAY;
    case DVTransport::Pause: return ED_MODE_FREEZE;
    case DVTransport::Wind: return ED_MODE_FF;
    case DVTransport::Rewind: return ED_MODE_REW;
    case DVTransport::Record: return ED_MODE_RECORD;
    case DVTransport::Stop: break;
    }
    return ED_MODE_STOP;
}

// Two streaming threads meet here: the capture pin's worker, which reads the deck, and the
// upstream thread, which comes through DeckInput into Take. m_inputMutex guards the state and
// flush flag that decide whether a written frame waits, goes on or is refused; m_writeLock guards
// the recording. No method holds both at once, so a flush need not wait for a slow write.
class DeckFilter : public CSource, public IAMExtDevice, public IAMExtTransport {
public:
    // The deck must not be null: its system is read here, which works because m_deck is declared,
    // and so initialised, before m_is625.
    DeckFilter(std::unique_ptr<DVDeck> deck, LPCWSTR name, REFCLSID clsid, HRESULT *phr)
        : CSource(name, nullptr, clsid, phr), m_deck(std::move(deck)), m_is625(m_deck->Is625()),
          m_input(this, &m_cStateLock, phr), m_recording(m_deck->NewInput())
    {
        // The pin's base class adds it to the filter's list, and CSource deletes the pins in that
        // list, so no pointer is kept.
        new DeckOutput(phr, this);
    }
    ~DeckFilter() override
    {
        if (m_recording) m_recording->Close();
    }
    DECLARE_IUNKNOWN

    DVDeck *Deck() const { return m_deck.get(); }
    bool Is625() const { return m_is625; }
    LONG FrameBytes() const { return m_is625 ? DV_FRAME_BYTES_625_50 : DV_FRAME_BYTES_525_60; }
    REFERENCE_TIME FrameInterval() const { return m_is625 ? kPalFrameInterval : kNtscFrameInterval; }

    // The deck is gone: the graph hears it once until the deck is back.
    void Lost()
    {
        // exchange returns the old value in the same step, so if both threads find the deck gone,
        // just one of them sees false and sends the event.
        if (!m_lost.exchange(true)) NotifyEvent(EC_DEVICE_LOST, 0, 0);
    }
    void Found() { m_lost = false; }

    // The capture output first, then the input.
    int GetPinCount() override { return CSource::GetPinCount() + 1; }
    CBasePin *GetPin(int n) override
    {
        const int outputs = CSource::GetPinCount();
        // The input is not in CSource's list and takes the number after its last pin: with one
        // output, 0 is the output and 1 the input.
        return n == outputs ? &m_input : CSource::GetPin(n);
    }
    HRESULT STDMETHODCALLTYPE Stop() override
    {
        {
            // A Receive held in Take is released before the base class stops the pins; its wait
            // while paused has no timeout and would keep the upstream thread there.
            std::lock_guard lock(m_inputMutex);
            m_inputState = State_Stopped;
            m_inputChanged.notify_all();
        }
        HRESULT hr = CSource::Stop();
        // The lock lets a frame being written finish; one that comes later finds m_recordingOpen
        // false and is not written.
        std::lock_guard write(m_writeLock);
        if (m_recordingOpen) m_recording->Close();
        m_recordingOpen = false;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Pause() override
    {
        {
            CAutoLock lock(&m_cStateLock);
            // Opened only on the way out of stopped, so that going from running back to paused
            // carries on the same recording. If the deck gave no sink, a connected input makes
            // Pause fail and the filter stays stopped.
            if (m_State == State_Stopped && m_input.IsConnected()) {
                std::lock_guard write(m_writeLock);
                HRESULT hr = m_recording ? m_recording->Open() : E_FAIL;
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
        // The base class stores tStart first, so Take sees State_Running only when m_tStart is
        // set.
        HRESULT hr = CSource::Run(tStart);
        std::lock_guard lock(m_inputMutex);
        m_inputState = State_Running;
        m_inputChanged.notify_all();
        return hr;
    }

    // A frame written to the deck, taken at its time.
    HRESULT Take(IMediaSample *pSample)
    {
        // Runs on the upstream thread and holds it until the frame is due, which is what paces the
        // source.
        const LONG length = pSample->GetActualDataLength();
        if (length != DV_FRAME_BYTES_625_50 && length != DV_FRAME_BYTES_525_60) return E_INVALIDARG;
        BYTE *data = nullptr;
        if (FAILED(pSample->GetPointer(&data)) || !data) return E_POINTER;
        std::unique_lock lock(m_inputMutex);
        for (;;) {
            // Looked at again after every wake, so a stop or flush during the wait gives the frame
            // up instead of writing it.
            if (m_inputFlushing || m_inputState == State_Stopped) return S_FALSE;
            if (m_inputState == State_Paused) {
                // Run, Stop and FlushInput change the state under the mutex and then notify, so no
                // change can slip in between the check above and this wait.
                m_inputChanged.wait(lock);
                continue;
            }
            REFERENCE_TIME start = 0, end = 0, now = 0;
            IReferenceClock *clock = m_pClock;
            // Without a clock or a time stamp there is nothing to wait for, and the frame goes on
            // at once.
            if (!clock || FAILED(pSample->GetTime(&start, &end)) || FAILED(clock->GetTime(&now))
                || now >= m_tStart + start)
                break;
            // At most 10 ms at a time, since the graph's clock need not keep step with the
            // system's timer and has to be read again. A frame due in 400000 units (40 ms) waits
            // 100000 / 10 + 1 = 10001 microseconds, then looks again; the 1 keeps a very short
            // wait from becoming zero.
            const REFERENCE_TIME wait = std::min<REFERENCE_TIME>(m_tStart + start - now, 100000);
            m_inputChanged.wait_for(lock, std::chrono::microseconds(wait / 10 + 1));
        }
        lock.unlock();
        if (!m_deck->Present()) {
            // The frame is let go, but S_OK keeps the source sending, so later frames are written
            // once the deck is present again.
            Lost();
            return S_OK;
        }
        Found();
        std::lock_guard write(m_writeLock);
        // Stop may have closed the recording after m_inputMutex was released; such a frame is
        // passed over with S_OK.
        return m_recordingOpen ? m_recording->Write(data, size_t(length)) : S_OK;
    }
    // Receive returns only when its frame has been dealt with, so an end of stream that comes in
    // order is told after the last frame. A stopped or flushed stream was given up, and its end is
    // not reported.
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

    // IAMExtDevice: a camcorder is a deck, which records when it can.
    HRESULT STDMETHODCALLTYPE GetCapability(LONG capability, LONG *value, double *) override
    {
        if (!value) return E_POINTER;
        // OATRUE is -1, not 1.
        if (capability == ED_DEVCAP_CAN_RECORD) *value = m_deck->CanRecord() ? OATRUE : OAFALSE;
        else if (capability == ED_DEVCAP_DEVICE_TYPE) *value = ED_DEVTYPE_VCR;
        else return E_NOTIMPL;
        return S_OK;
    }

    // IAMExtTransport
    HRESULT STDMETHODCALLTYPE put_Mode(LONG mode) override
    {
        switch (mode) {
        case ED_MODE_PLAY:
        // Thawing a frozen picture means playing on; ToMode has no way back to ED_MODE_THAW, so
        // get_Mode reports play as ED_MODE_PLAY.
        case ED_MODE_THAW: return m_deck->SetTransport(DVTransport::Play);
        case ED_MODE_STOP: return m_deck->SetTransport(DVTransport::Stop);
        case ED_MODE_FREEZE: return m_deck->SetTransport(DVTransport::Pause);
        case ED_MODE_FF: return m_deck->SetTransport(DVTransport::Wind);
        case ED_MODE_REW: return m_deck->SetTransport(DVTransport::Rewind);
        case ED_MODE_RECORD: return m_deck->SetTransport(DVTransport::Record);
        default: return E_NOTIMPL;
        }
    }
    HRESULT STDMETHODCALLTYPE get_Mode(LONG *mode) override
    {
        if (!mode) return E_POINTER;
        DVTransport transport = DVTransport::Stop;
        const HRESULT hr = m_deck->GetTransport(&transport);
        if (FAILED(hr)) return hr;
        *mode = ToMode(transport);
        return S_OK;
    }

private:
    std::unique_ptr<DVDeck> m_deck;
    // Fixed for the filter's life: the output's media type, buffer size and frame interval follow
    // from it.
    const bool m_is625;
    DeckInput m_input;
    std::unique_ptr<DVSink> m_recording;
    // True only after a successful Open, so Take can write without checking m_recording for null.
    bool m_recordingOpen { false };
    std::mutex m_writeLock;  // a frame being recorded is not cut off by the close
    std::mutex m_inputMutex;
    std::condition_variable m_inputChanged;
    int m_inputState { State_Stopped };
    bool m_inputFlushing { false };
    std::atomic<bool> m_lost { false };
};

DeckOutput::DeckOutput(HRESULT *phr, DeckFilter *filter)
    : CSourceStream(L"DV deck output", phr, filter, L"DV A/V Out"), m_deckFilter(filter)
{
}

HRESULT STDMETHODCALLTYPE DeckOutput::GetNumDropped(LONG *plDropped)
{
    if (!plDropped) return E_POINTER;
    *plDropped = m_deckFilter->Deck()->Dropped();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DeckOutput::GetAverageFrameSize(LONG *plAverageSize)
{
    if (!plAverageSize) return E_POINTER;
    *plAverageSize = m_deckFilter->FrameBytes();
    return S_OK;
}

HRESULT DeckOutput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    return DVDevice::DVMediaType(m_deckFilter->Is625(), pMediaType);
}

HRESULT DeckOutput::CheckMediaType(const CMediaType *pmt)
{
    CMediaType mine;
    if (!pmt || FAILED(DVDevice::DVMediaType(m_deckFilter->Is625(), &mine))) return E_FAIL;
    // Only the major type and subtype are compared, not the format block. S_FALSE is a refusal: a
    // pin accepts a type on S_OK alone.
    return *pmt->Type() == *mine.Type() && *pmt->Subtype() == *mine.Subtype() ? S_OK : S_FALSE;
}

HRESULT DeckOutput::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *)
{
    // Four buffers let the worker read on while frames are still held downstream. The allocator
    // may grant other values than asked, and a buffer smaller than a frame is of no use.
    ALLOCATOR_PROPERTIES want { 4, m_deckFilter->FrameBytes(), 1, 0 }, actual {};
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT DeckOutput::OnThreadCreate()
{
    // Reset before the output starts, so each streaming session numbers and stamps its frames from
    // 0.
    m_frame = 0;
    return m_deckFilter->Deck()->StartOutput() ? S_OK : E_FAIL;
}

HRESULT DeckOutput::OnThreadDestroy()
{
    m_deckFilter->Deck()->StopOutput();
    return S_OK;
}

HRESULT DeckOutput::FillBuffer(IMediaSample *pSample)
{
    BYTE *data = nullptr;
    const LONG frameBytes = m_deckFilter->FrameBytes();
    if (FAILED(pSample->GetPointer(&data)) || pSample->GetSize() < frameBytes) return E_FAIL;
    // While the tape does not play (or has ended) nothing comes.
    for (;;) {
        // With the tape standing still this loop can last as long as the filter streams, so the
        // request to stop is looked at on each round; otherwise the thread could not end.
        if (StopRequested()) return S_FALSE;
        size_t bytes = 0;
        const DVRead read = m_deckFilter->Deck()->ReadFrame(data, size_t(pSample->GetSize()), &bytes, kDeckReadWaitMs);
        if (read == DVRead::Lost) {
            m_deckFilter->Lost();
            // Keeps the loop from spinning if a lost deck answers at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(kDeckReadWaitMs));
            continue;
        }
        m_deckFilter->Found();
        // A read that brought no frame, or one of the wrong length, goes round again, and the next
        // read reuses the same buffer.
        if (read == DVRead::Frame && bytes == size_t(frameBytes)) break;
    }
    const REFERENCE_TIME interval = m_deckFilter->FrameInterval();
    pSample->SetActualDataLength(frameBytes);
    const LONGLONG frame = m_frame;
    // Stamps come from the count of frames passed on, not from a clock: frame 3 of 625/50 runs
    // from 1200000 to 1600000, that is 120 to 160 ms. Waiting for the tape or dropping a frame
    // leaves m_frame as it is, so the stamps go on without a gap.
    REFERENCE_TIME start = frame * interval, stop = start + interval;
    pSample->SetTime(&start, &stop);
    LONGLONG mediaStart = frame, mediaStop = frame + 1;
    pSample->SetMediaTime(&mediaStart, &mediaStop);
    // DV codes each frame by itself, so decoding can begin at any of them.
    pSample->SetSyncPoint(TRUE);
    ++m_frame;
    return S_OK;
}

DeckInput::DeckInput(DeckFilter *filter, CCritSec *lock, HRESULT *phr)
    : CBaseInputPin(L"DV deck input", filter, lock, phr, L"DV A/V In"), m_deckFilter(filter)
{
}

HRESULT STDMETHODCALLTYPE DeckInput::Receive(IMediaSample *pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    // Take is for S_OK alone; S_FALSE during a flush is a success code too, and has to go back to
    // the source as it is.
    if (hr != S_OK) return hr;
    return m_deckFilter->Take(pSample);
}

HRESULT STDMETHODCALLTYPE DeckInput::EndOfStream()
{
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    return m_deckFilter->EndOfInput();
}

HRESULT STDMETHODCALLTYPE DeckInput::BeginFlush()
{
    // The base class goes first, so that new samples are already refused when the waiting one is
    // woken.
    CBaseInputPin::BeginFlush();
    m_deckFilter->FlushInput();
    return S_OK;
}

} // namespace

HRESULT CreateDVDeckFilter(std::unique_ptr<DVDeck> deck, LPCWSTR name, REFCLSID clsid, REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!deck) return E_FAIL;
    HRESULT hr = S_OK;
    auto *filter = new (std::nothrow) DeckFilter(std::move(deck), name ? name : L"DV Camcorder", clsid, &hr);
    if (!filter) return E_OUTOFMEMORY;
    // The object starts with a count of 0, so this reference holds it through the query. After a
    // successful query the caller's reference outlives the release below; after a failure that
    // release deletes the filter, and the deck with it.
    filter->NonDelegatingAddRef();
    if (SUCCEEDED(hr)) hr = filter->NonDelegatingQueryInterface(riid, ppv);
    filter->NonDelegatingRelease();
    return hr;
}

} // namespace vn::dshow
