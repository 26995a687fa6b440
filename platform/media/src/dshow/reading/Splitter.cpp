// The container splitters: one class under the identifier of each splitter
// the reading graphs name, each taking the byte-stream subtypes of its
// containers. Connected to a file source, it opens the file and offers one
// output per audio or video stream, with the stream's compressed type and
// its length, frames and samples through IMediaSeeking. Paused, it reads the
// file's packets on a thread of its own and delivers those of its connected
// outputs, timed from the segment's start; seeking starts a new segment.
#include "dshow/ClassRegistration.h"
#include "dshow/reading/ReadingFilters.h"
#include <atlbase.h>
#include <com/ComInternal.h>
#include <mmreg.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace vn::dshow {
namespace {

class Splitter;

// The methods are defined after Splitter because they call into it and only its name is known
// here.
class SplitterInput : public CBaseInputPin {
public:
    SplitterInput(Splitter *filter, CCritSec *lock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT CompleteConnect(IPin *pReceivePin) override;
    HRESULT BreakConnect() override;

private:
    // Not a counted reference: the pin is a member of the splitter it points to and cannot outlive
    // it.
    Splitter *m_splitter;
};

// Two locks are taken in a fixed order, m_seekLock and then m_lock. m_seekLock makes Pause, Stop
// and SeekTo exclude one another for their whole length; m_lock covers only the filter state. The
// streaming thread is joined without m_lock being held by these methods, so it can finish a call
// that needs that lock.
class Splitter : public CBaseFilter, public StreamSeeker {
public:
    Splitter(const CLSID &clsid, HRESULT *phr)
        : CBaseFilter(L"Splitter", nullptr, &m_lock, clsid, phr), m_input(this, &m_lock, phr)
    {
    }
    // The thread uses this object's members and has to end before they go; destroying a
    // std::thread that is still joinable would also terminate the process.
    ~Splitter() override
    {
        StopStreaming(false);
        Close();
    }

    HRESULT STDMETHODCALLTYPE Pause() override
    {
        std::lock_guard seek(m_seekLock);
        bool start = false;
        HRESULT hr = S_OK;
        {
            CAutoLock lock(&m_lock);
            // Read before the base class changes the state: only the step from stopped to paused
            // starts a thread, while pausing from running keeps the one there is.
            start = m_State == State_Stopped;
            hr = CBaseFilter::Pause();
        }
        // Started after the base class's Pause, which activates the connected pins; before that
        // the thread could get no buffers from them.
        if (SUCCEEDED(hr) && start) StartStreaming();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Stop() override
    {
        std::lock_guard seek(m_seekLock);
        // The thread ends before the outputs let go of their allocators.
        StopStreaming(true);
        CAutoLock lock(&m_lock);
        return CBaseFilter::Stop();
    }

    // Flushes what is downstream, moves the file to the key frame at or
    // before the position and starts a new segment there.
    HRESULT SeekTo(REFERENCE_TIME position) override
    {
        std::lock_guard seek(m_seekLock);
        if (!m_container.fmt) return VFW_E_NOT_CONNECTED;
        // Still true after the thread has reached the end of the file, since it stays joinable
        // until joined. A seek after the end therefore reads again.
        const bool streaming = m_thread.joinable();
        StopStreaming(true);
        // Written only while no thread runs, because DeliverPacket reads it without a lock. The
        // move in the file itself is left to StartStreaming, so a seek while stopped takes effect
        // at the next Pause.
        m_segmentStart = position;
        m_seekPending = true;
        bool stopped = false;
        {
            CAutoLock lock(&m_lock);
            stopped = m_State == State_Stopped;
        }
        if (streaming || !stopped) StartStreaming();
        return S_OK;
    }

    int GetPinCount() override { return 1 + int(m_outputs.size()); }
    // Pin 0 is the input and pin n is output n - 1; null past the last one ends an enumeration.
    CBasePin *GetPin(int n) override
    {
        if (n == 0) return &m_input;
        return n > 0 && size_t(n) <= m_outputs.size() ? m_outputs[size_t(n - 1)].get() : nullptr;
    }

    // Decides by the class identifier the filter was created under, the only thing that differs
    // between the registered splitters. An identifier not listed takes nothing.
    bool Takes(const GUID &subtype) const
    {
        if (m_clsid == CLSID_AviSplitter) return subtype == MEDIASUBTYPE_Avi || subtype == MEDIASUBTYPE_dvsd;
        if (m_clsid == CLSID_MPEG1Splitter)
            return subtype == MEDIASUBTYPE_MPEG1System || subtype == MEDIASUBTYPE_MPEG1VideoCD
                   || subtype == MEDIASUBTYPE_MPEG1Video || subtype == MEDIASUBTYPE_MPEG1Audio;
        if (m_clsid == CLSID_MCMpegSplitter)
            return subtype == MEDIASUBTYPE_MPEG1System || subtype == MEDIASUBTYPE_MPEG1VideoCD
                   || subtype == MEDIASUBTYPE_MPEG2_PROGRAM;
        if (m_clsid == CLSID_QuickTimeParser) return subtype == MEDIASUBTYPE_QTMovie;
        if (m_clsid == CLSID_WAVEParser)
            return subtype == MEDIASUBTYPE_WAVE || subtype == MEDIASUBTYPE_AIFF || subtype == MEDIASUBTYPE_AU;
        return false;
    }

    // Runs when the input connects. It asks the upstream filter for its file name and opens that
    // file directly, so no data is pulled through the pin. A filter without IFileSourceFilter is
    // refused. Streams that no type names get no output, which is not an error.
    HRESULT OpenFrom(IPin *upstream)
    {
        PIN_INFO info {};
        HRESULT hr = upstream->QueryPinInfo(&info);
        if (FAILED(hr)) return hr;
        CComPtr<IBaseFilter> source;
        // QueryPinInfo has already added a reference to the filter; Attach takes it over without
        // adding another.
        source.Attach(info.pFilter);
        CComPtr<IFileSourceFilter> file;
        if (!source || FAILED(source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void **>(&file))))
            return VFW_E_TYPE_NOT_ACCEPTED;
        LPOLESTR name = nullptr;
        hr = file->GetCurFile(&name, nullptr);
        if (FAILED(hr)) return hr;
        std::wstring path(name);
        CoTaskMemFree(name);
        hr = m_container.Open(path.c_str());
        if (FAILED(hr)) return hr;
        AVFormatContext *fmt = m_container.fmt;
        std::vector<BYTE> dvinfo;
        if (m_clsid == CLSID_AviSplitter && ReadInterleavedDVInfo(path.c_str(), dvinfo)) {
            // Interleaved DV stays one stream, picture and sound together,
            // for the DV splitter.
            for (unsigned i = 0; i < fmt->nb_streams; ++i) {
                const AVStream *stream = fmt->streams[i];
                if (stream->codecpar->codec_id != AV_CODEC_ID_DVVIDEO) continue;
                CMediaType type;
                type.SetType(&MEDIATYPE_Interleaved);
                type.SetSubtype(&MEDIASUBTYPE_dvsd);
                type.SetFormatType(&FORMAT_DvInfo);
                type.SetFormat(dvinfo.data(), ULONG(dvinfo.size()));
                HRESULT hrPin = S_OK;
                auto pin = std::make_unique<StreamOutputPin>(this, &m_lock, &hrPin, L"DV A/V Out", type, 1 << 20);
                if (FAILED(hrPin)) break;
                // Outputs are numbered without gaps but container streams may be skipped, so each
                // pin keeps its stream's index for matching packets in Stream.
                pin->SetStreamIndex(int(i));
                pin->SetLengths(StreamLength(fmt, stream), StreamFrames(fmt, stream), -1);
                pin->SetSeeker(this, stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate, 0);
                m_outputs.push_back(std::move(pin));
                break;
            }
            IncrementPinVersion();
            return S_OK;
        }
        std::vector<PacketCount> counted;
        // Reads through the packets and so moves the file position; the pending seek brings it
        // back before the first delivery.
        if (NeedsPacketCount(fmt)) counted = CountPackets(fmt);
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            const AVStream *stream = fmt->streams[i];
            CMediaType type;
            if (!StreamMediaType(stream, type)) continue;
            const bool video = *type.Type() == MEDIATYPE_Video;
            // The number is the container's stream index, not the output's: video in stream 0 and
            // sound in stream 2 give "Video 0" and "Audio 2".
            const std::wstring pinName = (video ? L"Video " : L"Audio ") + std::to_wstring(i);
            HRESULT hrPin = S_OK;
            auto pin = std::make_unique<StreamOutputPin>(this, &m_lock, &hrPin, pinName.c_str(), type, 1 << 20);
            if (FAILED(hrPin)) continue;
            pin->SetStreamIndex(int(i));
            // The average frame rate is preferred; its numerator is 0 when unknown, and then
            // r_frame_rate stands in.
            pin->SetSeeker(this, stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate,
                           stream->codecpar->sample_rate);
            if (i < counted.size()) {
                // Frames by their packets, sound by its packets' durations.
                const PacketCount &c = counted[i];
                const AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
                const int sampleRate = stream->codecpar->sample_rate;
                // For example 300 packets at 30000/1001 give 300 * 10000000 * 1001 / 30000 =
                // 100100000, or 10.01 s. Sound of 900000 ticks in a 1/90000 time base gives
                // 100000000, or 10 s, and at 48000 Hz 480000 samples. Without a usable rate the
                // value is -1, unknown.
                const LONGLONG length = video ? (rate.num > 0 && rate.den > 0
                                                     ? av_rescale(c.packets, 10000000LL * rate.den, rate.num) : -1)
                                              : av_rescale_q(c.ticks, stream->time_base, AVRational { 1, 10000000 });
                pin->SetLengths(length, video ? c.packets : -1,
                                video || sampleRate <= 0 ? -1
                                                         : av_rescale_q(c.ticks, stream->time_base, AVRational { 1, sampleRate }));
            } else {
                pin->SetLengths(StreamLength(fmt, stream), video ? StreamFrames(fmt, stream) : -1,
                                video ? -1 : StreamSamples(fmt, stream));
            }
            m_outputs.push_back(std::move(pin));
        }
        // Tells existing pin enumerators that their list is out of date.
        IncrementPinVersion();
        return S_OK;
    }

    // Undoes OpenFrom and puts the seek state back to the start for the next file. The thread ends
    // first, as it uses both the outputs and the container.
    void Close()
    {
        StopStreaming(false);
        m_seekPending = true;
        m_segmentStart = 0;
        for (auto &pin : m_outputs) {
            // Both ends are disconnected, since each pin holds its own reference to the other;
            // this must happen before the outputs are destroyed.
            if (IPin *other = pin->GetConnected()) {
                other->Disconnect();
                pin->Disconnect();
            }
        }
        m_outputs.clear();
        // Also sets the pointer to null, which SeekTo and StartStreaming test to see whether a
        // file is open.
        if (m_container.fmt) avformat_close_input(&m_container.fmt);
        IncrementPinVersion();
    }

private:
    // What the thread keeps for one output, at the same index as in m_outputs. It is built anew at
    // each start, so the first sample after a seek is marked as a discontinuity.
    struct OutputState {
        bool pcm { false };
        int blockAlign { 0 };
        int sampleRate { 0 };
        bool uncompressedVideo { false };
        bool discontinuity { true };
        // Pictures are passed from a key frame on: a decoder has nothing to
        // predict the others from.
        bool waitForKey { false };
    };

    // 100 ns from the stream's start.
    static REFERENCE_TIME StreamTime(const AVFormatContext *fmt, const AVStream *stream, int64_t ts)
    {
        if (ts == AV_NOPTS_VALUE) return 0;
        if (stream->start_time != AV_NOPTS_VALUE) ts -= stream->start_time;
        return av_rescale_q(ts, stream->time_base, AVRational { 1, 10000000 });
    }

    // Does nothing when a thread exists or no file is open. The seek, the states and the new
    // segment are all finished before the thread is created, so it needs no lock for them and no
    // packet can precede its segment.
    void StartStreaming()
    {
        if (m_thread.joinable() || !m_container.fmt) return;
        AVFormatContext *fmt = m_container.fmt;
        if (m_seekPending) {
            // A second early: containers without an index (MPEG) land on any
            // packet, and decoding must start at a key frame before the segment.
            const REFERENCE_TIME early = m_segmentStart > SeekLead ? m_segmentStart - SeekLead : 0;
            // From 100 ns to libavformat's microseconds, offset by the container's start time. A
            // segment at 25000000 (2.5 s) seeks to 1500000; one at 4000000 would fall before the
            // start and seeks to 0.
            const int64_t target = av_rescale(early, AV_TIME_BASE, 10000000)
                                   + (fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : 0);
            // The target is also the upper bound, so the file must land at or before it; the older
            // call is tried when this one fails.
            if (avformat_seek_file(fmt, -1, INT64_MIN, target, target, 0) < 0)
                av_seek_frame(fmt, -1, target, AVSEEK_FLAG_BACKWARD);
            m_seekPending = false;
        }
        m_states.assign(m_outputs.size(), OutputState {});
        for (size_t i = 0; i < m_outputs.size(); ++i) {
            const CMediaType &type = m_outputs[i]->GetType();
            OutputState &state = m_states[i];
            // The format block is read as a WAVEFORMATEX only when it is long enough to hold one.
            if (*type.Type() == MEDIATYPE_Audio && *type.FormatType() == FORMAT_WaveFormatEx
                && type.FormatLength() >= sizeof(WAVEFORMATEX)) {
                const auto *wfx = reinterpret_cast<const WAVEFORMATEX *>(type.Format());
                // A block size of zero is not taken as PCM, because DeliverPacket divides by it.
                state.pcm = wfx->wFormatTag == WAVE_FORMAT_PCM && wfx->nBlockAlign > 0;
                state.blockAlign = wfx->nBlockAlign;
                state.sampleRate = int(wfx->nSamplesPerSec);
            }
            state.waitForKey = *type.Type() == MEDIATYPE_Video;
            state.uncompressedVideo = *type.Type() == MEDIATYPE_Video && !type.bTemporalCompression
                                      && (*type.Subtype() == MEDIASUBTYPE_RGB24 || *type.Subtype() == MEDIASUBTYPE_RGB32);
            if (m_outputs[i]->IsConnected()) m_outputs[i]->DeliverNewSegment(m_segmentStart, 0x7FFFFFFFFFFFFFFFLL, 1.0);
        }
        // Cleared before the thread exists; left set by the last stop, it would end the loop at
        // once.
        m_stopping = false;
        m_thread = std::thread([this] { Stream(); });
    }

    // With flush, the order matters: the flag is set first so that a released thread stops instead
    // of reading on, and the flush ends only after the join, so no old sample can arrive behind
    // it. Without flush the thread is only told to stop and waited for.
    void StopStreaming(bool flush)
    {
        if (!m_thread.joinable()) return;
        m_stopping = true;
        // A thread held downstream (a renderer waiting for its reader) is let go.
        if (flush)
            for (auto &pin : m_outputs)
                if (pin->IsConnected()) pin->DeliverBeginFlush();
        m_thread.join();
        if (flush)
            for (auto &pin : m_outputs)
                if (pin->IsConnected()) pin->DeliverEndFlush();
    }

    // The thread's body: one packet at a time goes to the connected output of its stream, and
    // packets of other streams are dropped. m_outputs is read without a lock, as Close joins the
    // thread before clearing it.
    void Stream()
    {
        AVPacket *packet = av_packet_alloc();
        if (!packet) {
            NotifyEvent(EC_ERRORABORT, E_OUTOFMEMORY, 0);
            return;
        }
        while (!m_stopping) {
            // A read error ends the outputs the same way as the end of the file does.
            if (av_read_frame(m_container.fmt, packet) < 0) {
                for (auto &pin : m_outputs)
                    if (pin->IsConnected() && !m_stopping) pin->DeliverEndOfStream();
                break;
            }
            for (size_t i = 0; i < m_outputs.size(); ++i) {
                if (m_outputs[i]->GetStreamIndex() == packet->stream_index && m_outputs[i]->IsConnected()) {
                    DeliverPacket(*m_outputs[i], m_states[i], packet);
                    break;
                }
            }
            // Lets go of the packet's data before the next read; the packet itself is reused.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }

    // Sends one packet as one sample, or PCM as several when the buffers are smaller. Times are
    // relative to the segment, so compressed packets read ahead of it go out with negative times,
    // for the decoder to decode but not show.
    void DeliverPacket(StreamOutputPin &pin, OutputState &state, const AVPacket *packet)
    {
        const AVStream *stream = m_container.fmt->streams[packet->stream_index];
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        REFERENCE_TIME start = StreamTime(m_container.fmt, stream, ts) - m_segmentStart;
        REFERENCE_TIME duration = av_rescale_q(packet->duration, stream->time_base, AVRational { 1, 10000000 });
        if (state.waitForKey) {
            if (!(packet->flags & AV_PKT_FLAG_KEY)) return;
            state.waitForKey = false;
        }
        const BYTE *data = packet->data;
        LONG size = packet->size;
        // Uncompressed streams start exactly at the segment: what lies before
        // it is not delivered (a decoder does the same for what it decodes).
        if (state.uncompressedVideo && start + duration / 2 < 0) return;
        if (state.pcm && start < 0) {
            // Rounded to the nearest sample frame. At 48000 Hz with 4-byte frames, a start of
            // -1000000 (0.1 s early) skips 4800 frames, or 19200 bytes; a packet no longer than
            // that is dropped whole.
            const LONGLONG skip = (-start * state.sampleRate + 5000000) / 10000000;
            const LONGLONG bytes = skip * state.blockAlign;
            if (bytes >= size) return;
            data += bytes;
            size -= LONG(bytes);
            start = 0;
        }
        while (size > 0 && !m_stopping) {
            IMediaSample *sample = nullptr;
            // Waits for a free buffer, and fails once a flush or a stop has released the wait; the
            // rest of the packet is then given up.
            if (FAILED(pin.GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || !sample) return;
            BYTE *buffer = nullptr;
            sample->GetPointer(&buffer);
            LONG take = std::min(size, sample->GetSize());
            // Only PCM splits across samples, at whole sample frames.
            if (take < size && (!state.pcm || (take -= take % state.blockAlign) <= 0)) {
                sample->Release();
                return;
            }
            std::memcpy(buffer, data, size_t(take));
            sample->SetActualDataLength(take);
            REFERENCE_TIME stop = start + duration;
            if (state.pcm && state.sampleRate > 0)
                stop = start + LONGLONG(take / state.blockAlign) * 10000000 / state.sampleRate;
            sample->SetTime(&start, &stop);
            sample->SetSyncPoint((packet->flags & AV_PKT_FLAG_KEY) != 0);
            sample->SetDiscontinuity(state.discontinuity);
            state.discontinuity = false;
            pin.Deliver(sample);
            sample->Release();
            data += take;
            size -= take;
            start = stop;
        }
    }

    // Declared before the pins because they are handed its address, and so destroyed after them.
    CCritSec m_lock;
    SplitterInput m_input;
    std::vector<std::unique_ptr<StreamOutputPin>> m_outputs;
    Container m_container;
    std::mutex m_seekLock;
    std::thread m_thread;
    // Set by the thread that stops and read by the streaming thread, hence atomic.
    std::atomic<bool> m_stopping { false };
    REFERENCE_TIME m_segmentStart { 0 };
    // True from the beginning, so the first start also seeks, whatever opening or counting has
    // read.
    bool m_seekPending { true };
    std::vector<OutputState> m_states;
    // One second in 100 ns units.
    static constexpr REFERENCE_TIME SeekLead = 10000000;
};

SplitterInput::SplitterInput(Splitter *filter, CCritSec *lock, HRESULT *phr)
    : CBaseInputPin(L"Splitter input", filter, lock, phr, L"Input"), m_splitter(filter)
{
}

HRESULT SplitterInput::CheckMediaType(const CMediaType *pmt)
{
    return *pmt->Type() == MEDIATYPE_Stream && m_splitter->Takes(*pmt->Subtype()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// The file is opened as part of connecting: if OpenFrom fails, its error becomes the result of the
// connection.
HRESULT SplitterInput::CompleteConnect(IPin *pReceivePin)
{
    HRESULT hr = CBaseInputPin::CompleteConnect(pReceivePin);
    return FAILED(hr) ? hr : m_splitter->OpenFrom(pReceivePin);
}

// The outputs exist only for the connected file, so they go before the input's own connection
// does.
HRESULT SplitterInput::BreakConnect()
{
    m_splitter->Close();
    return CBaseInputPin::BreakConnect();
}

// The registration takes a function without a class argument; the template makes one such function
// per identifier and passes the identifier on to the filter.
template <const CLSID &Class> HRESULT CreateSplitter(REFIID riid, void **ppv)
{
    return CreateFilterOfClass<Splitter>(Class, riid, ppv);
}

ClassRegistration g_aviSplitter(CLSID_AviSplitter, &CreateSplitter<CLSID_AviSplitter>);
ClassRegistration g_mpeg1Splitter(CLSID_MPEG1Splitter, &CreateSplitter<CLSID_MPEG1Splitter>);
ClassRegistration g_mcMpegSplitter(CLSID_MCMpegSplitter, &CreateSplitter<CLSID_MCMpegSplitter>);
ClassRegistration g_quickTimeParser(CLSID_QuickTimeParser, &CreateSplitter<CLSID_QuickTimeParser>);
ClassRegistration g_waveParser(CLSID_WAVEParser, &CreateSplitter<CLSID_WAVEParser>);

} // namespace
} // namespace vn::dshow
