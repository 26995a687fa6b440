// The DV splitter: interleaved DV (picture and sound in one stream, its DV
// format block in the type) into a DV picture output and a PCM sound output.
// The picture's system comes from the stream's rate (frames over length,
// else the format block's 50/60 flag), the sound's rate from the block's
// audio source pack. Lengths are the stream's, asked upstream.
// Each DV frame that arrives goes out whole as a picture, and its sound,
// taken out of the frame by the container library's DV reader, as PCM; what
// lies before the segment's start is not delivered. Seeking either output
// seeks upstream; flushes, segments and the end pass through.
#include "dshow/ClassRegistration.h"
#include "dshow/reading/ReadingFilters.h"
#include <atlbase.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace vn::dshow {
namespace {

class DVSplitter;

class DVSplitterInput : public CBaseInputPin {
public:
    DVSplitterInput(DVSplitter *filter, CCritSec *lock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override
    {
        return *pmt->Type() == MEDIATYPE_Interleaved && *pmt->Subtype() == MEDIASUBTYPE_dvsd
                       && *pmt->FormatType() == FORMAT_DvInfo && pmt->Format() && pmt->FormatLength() >= sizeof(DVINFO)
                   ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT CompleteConnect(IPin *pReceivePin) override;
    HRESULT BreakConnect() override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

private:
    DVSplitter *m_splitter;
};

// The sound of DV frames handed over one at a time, through the container
// library's DV reader reading from memory: each frame gives its picture
// packet first, then its sound.
class FrameSound {
public:
    ~FrameSound() { Close(); }

    // The frame's 16-bit interleaved samples; false when it has none.
    bool Extract(const BYTE *frame, size_t size, std::vector<BYTE> &pcm)
    {
        pcm.clear();
        m_frame = frame;
        m_size = size;
        m_at = 0;
        if (!m_fmt && !Open()) return false;
        bool found = false;
        // The picture, then the sound the frame carries (its first pair).
        for (int packets = 0; packets < 2 && m_at <= m_size; ++packets) {
            if (av_read_frame(m_fmt, m_packet) < 0) {
                Close();
                return false;
            }
            const AVStream *stream = m_fmt->streams[m_packet->stream_index];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                pcm.assign(m_packet->data, m_packet->data + m_packet->size);
                found = true;
            }
            av_packet_unref(m_packet);
            if (found) break;
        }
        return found;
    }

private:
    static int Read(void *opaque, uint8_t *buf, int size)
    {
        auto *self = static_cast<FrameSound *>(opaque);
        const size_t n = std::min(size_t(size), self->m_size - self->m_at);
        if (n == 0) return AVERROR_EOF;
        std::memcpy(buf, self->m_frame + self->m_at, n);
        self->m_at += n;
        return int(n);
    }
    bool Open()
    {
        constexpr int kBuffer = 4096;
        auto *buffer = static_cast<unsigned char *>(av_malloc(kBuffer));
        if (!buffer) return false;
        m_io = avio_alloc_context(buffer, kBuffer, 0, this, &FrameSound::Read, nullptr, nullptr);
        m_fmt = avformat_alloc_context();
        m_packet = av_packet_alloc();
        if (!m_io || !m_fmt || !m_packet) {
            if (!m_io) av_free(buffer);
            Close();
            return false;
        }
        m_fmt->pb = m_io;
        m_fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&m_fmt, nullptr, av_find_input_format("dv"), nullptr) < 0) {
            m_fmt = nullptr;
            Close();
            return false;
        }
        return true;
    }
    void Close()
    {
        if (m_fmt) avformat_close_input(&m_fmt);
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
        if (m_packet) av_packet_free(&m_packet);
    }

    AVFormatContext *m_fmt { nullptr };
    AVIOContext *m_io { nullptr };
    AVPacket *m_packet { nullptr };
    const BYTE *m_frame { nullptr };
    size_t m_size { 0 };
    size_t m_at { 0 };
};

class DVSplitter : public CBaseFilter, public StreamSeeker {
public:
    DVSplitter(LPUNKNOWN, HRESULT *phr) : CBaseFilter(L"DV splitter", nullptr, &m_lock, CLSID_DVSplitter, phr), m_input(this, &m_lock, phr) {}
    ~DVSplitter() override { Close(); }

    int GetPinCount() override { return 1 + int(m_outputs.size()); }
    CBasePin *GetPin(int n) override
    {
        if (n == 0) return &m_input;
        return n > 0 && size_t(n) <= m_outputs.size() ? m_outputs[size_t(n - 1)].get() : nullptr;
    }

    HRESULT Open(IPin *upstream, const CMediaType &type)
    {
        DVINFO info {};
        std::memcpy(&info, type.Format(), sizeof info);
        // The stream's length and frames, from the pin that feeds this one.
        LONGLONG length = -1, frames = -1;
        CComPtr<IMediaSeeking> seeking;
        if (SUCCEEDED(upstream->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void **>(&seeking)))) {
            seeking->GetDuration(&length);
            if (seeking->SetTimeFormat(&TIME_FORMAT_FRAME) == S_OK) seeking->GetDuration(&frames);
            seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
        }
        bool fifty = ((info.dwDVVAuxSrc >> 16) & 0x20) != 0;
        if (length > 0 && frames > 0) fifty = double(frames) * 10000000.0 / double(length) < 27.5;
        const LONG height = fifty ? 576 : 480;
        const REFERENCE_TIME perFrame = fifty ? 400000 : 333667;

        CMediaType video;
        video.SetType(&MEDIATYPE_Video);
        video.SetSubtype(&MEDIASUBTYPE_dvsd);
        video.SetFormatType(&FORMAT_VideoInfo);
        auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(video.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!vih) return E_OUTOFMEMORY;
        vih->AvgTimePerFrame = perFrame;
        vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        vih->bmiHeader.biWidth = 720;
        vih->bmiHeader.biHeight = height;
        vih->bmiHeader.biPlanes = 1;
        vih->bmiHeader.biBitCount = 24;
        vih->bmiHeader.biCompression = MEDIASUBTYPE_dvsd.Data1;
        vih->bmiHeader.biSizeImage = fifty ? 144000 : 120000;

        // The audio source pack's sampling frequency: 48, 44.1 or 32 kHz.
        static const DWORD rates[] = { 48000, 44100, 32000 };
        const DWORD code = (info.dwDVAAuxSrc >> 27) & 7;
        const DWORD rate = code < 3 ? rates[code] : 48000;
        CMediaType sound;
        MakePCMType(sound, rate, 2, 16);

        HRESULT hr = S_OK;
        auto picture = std::make_unique<StreamOutputPin>(this, &m_lock, &hr, L"DVVidOut0", video, 144000);
        auto audio = std::make_unique<StreamOutputPin>(this, &m_lock, &hr, L"AudOut00", sound, 32768);
        if (FAILED(hr)) return hr;
        picture->SetLengths(length, frames, -1);
        audio->SetLengths(length, -1, length >= 0 ? std::llround(double(length) * rate / 10000000.0) : -1);
        picture->SetSeeker(this, fifty ? AVRational { 25, 1 } : AVRational { 30000, 1001 }, 0);
        audio->SetSeeker(this, AVRational { 0, 1 }, int(rate));
        m_rate = LONG(rate);
        m_outputs.push_back(std::move(picture));
        m_outputs.push_back(std::move(audio));
        IncrementPinVersion();
        return S_OK;
    }

    void Close()
    {
        // A frame being split on the streaming thread (its Receive came in
        // before the filter stopped) is finished before its pins go.
        CAutoLock receiving(&m_receiveLock);
        for (auto &pin : m_outputs) {
            if (IPin *other = pin->GetConnected()) {
                other->Disconnect();
                pin->Disconnect();
            }
        }
        m_outputs.clear();
        IncrementPinVersion();
    }

    // Upstream moves to the position; the new segment comes down from there.
    HRESULT SeekTo(REFERENCE_TIME position) override
    {
        IPin *upstream = m_input.GetConnected();
        CComPtr<IMediaSeeking> seeking;
        if (!upstream || FAILED(upstream->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void **>(&seeking))))
            return E_NOTIMPL;
        seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
        LONGLONG at = position;
        return seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    }

    HRESULT Split(IMediaSample *sample)
    {
        BYTE *data = nullptr;
        const LONG size = sample->GetActualDataLength();
        if (FAILED(sample->GetPointer(&data)) || !data || size <= 0) return S_OK;
        REFERENCE_TIME start = 0, stop = 0;
        const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
        if (!timed) start = stop = 0;
        const REFERENCE_TIME duration = stop > start ? stop - start : 0;
        HRESULT hr = S_OK;
        StreamOutputPin *picture = m_outputs.size() > 0 ? m_outputs[0].get() : nullptr;
        StreamOutputPin *sound = m_outputs.size() > 1 ? m_outputs[1].get() : nullptr;
        // A frame that lies before the segment is not delivered.
        if (picture && picture->IsConnected() && !(timed && start + duration / 2 < 0)) {
            IMediaSample *out = nullptr;
            hr = picture->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
            if (FAILED(hr) || !out) return FAILED(hr) ? hr : E_FAIL;
            BYTE *to = nullptr;
            out->GetPointer(&to);
            if (!to || out->GetSize() < size) {
                out->Release();
                return E_FAIL;
            }
            std::memcpy(to, data, size_t(size));
            out->SetActualDataLength(size);
            out->SetTime(timed ? &start : nullptr, timed ? &stop : nullptr);
            out->SetSyncPoint(TRUE);
            out->SetDiscontinuity(m_pictureDiscontinuity);
            m_pictureDiscontinuity = false;
            hr = picture->Deliver(out);
            out->Release();
            if (hr != S_OK) return hr;
        }
        if (!sound || !sound->IsConnected() || !m_sound.Extract(data, size_t(size), m_pcm) || m_rate <= 0)
            return S_OK;
        const BYTE *pcm = m_pcm.data();
        LONG left = LONG(m_pcm.size() & ~size_t(3));
        REFERENCE_TIME at = start;
        if (timed && at < 0) {
            // The head of the frame's sound before the segment is not delivered.
            const LONGLONG skip = (-at * m_rate + 5000000) / 10000000;
            if (skip * 4 >= left) return S_OK;
            pcm += skip * 4;
            left -= LONG(skip * 4);
            at = 0;
        }
        while (left > 0) {
            IMediaSample *out = nullptr;
            hr = sound->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
            if (FAILED(hr) || !out) return FAILED(hr) ? hr : E_FAIL;
            BYTE *to = nullptr;
            out->GetPointer(&to);
            const LONG take = std::min(left, out->GetSize() & ~LONG(3));
            if (!to || take <= 0) {
                out->Release();
                return E_FAIL;
            }
            std::memcpy(to, pcm, size_t(take));
            out->SetActualDataLength(take);
            REFERENCE_TIME end = at + LONGLONG(take / 4) * 10000000 / m_rate;
            out->SetTime(&at, &end);
            out->SetSyncPoint(TRUE);
            out->SetDiscontinuity(m_soundDiscontinuity);
            m_soundDiscontinuity = false;
            hr = sound->Deliver(out);
            out->Release();
            if (hr != S_OK) return hr;
            pcm += take;
            left -= take;
            at = end;
        }
        return S_OK;
    }

    template <class F> void ForOutputs(F f)
    {
        for (auto &pin : m_outputs)
            if (pin->IsConnected()) f(*pin);
    }
    void NewSegmentStarts()
    {
        m_pictureDiscontinuity = m_soundDiscontinuity = true;
    }

    DVSplitterInput m_input;
    // Held while a frame is split and its end of stream told, so that the
    // outputs never go from under the streaming thread.
    CCritSec m_receiveLock;

private:
    CCritSec m_lock;
    std::vector<std::unique_ptr<StreamOutputPin>> m_outputs;
    FrameSound m_sound;
    std::vector<BYTE> m_pcm;
    LONG m_rate { 0 };
    bool m_pictureDiscontinuity { true };
    bool m_soundDiscontinuity { true };
};

DVSplitterInput::DVSplitterInput(DVSplitter *filter, CCritSec *lock, HRESULT *phr)
    : CBaseInputPin(L"DV splitter input", filter, lock, phr, L"Input"), m_splitter(filter)
{
}

HRESULT DVSplitterInput::CompleteConnect(IPin *pReceivePin)
{
    HRESULT hr = CBaseInputPin::CompleteConnect(pReceivePin);
    return FAILED(hr) ? hr : m_splitter->Open(pReceivePin, m_mt);
}

HRESULT STDMETHODCALLTYPE DVSplitterInput::Receive(IMediaSample *pSample)
{
    CAutoLock receiving(&m_splitter->m_receiveLock);
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK) return hr;
    hr = m_splitter->Split(pSample);
    if (FAILED(hr)) m_bRunTimeError = true;
    return hr;
}

HRESULT STDMETHODCALLTYPE DVSplitterInput::EndOfStream()
{
    CAutoLock receiving(&m_splitter->m_receiveLock);
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    m_splitter->ForOutputs([](StreamOutputPin &pin) { pin.DeliverEndOfStream(); });
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DVSplitterInput::BeginFlush()
{
    CBaseInputPin::BeginFlush();
    m_splitter->ForOutputs([](StreamOutputPin &pin) { pin.DeliverBeginFlush(); });
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DVSplitterInput::EndFlush()
{
    m_splitter->ForOutputs([](StreamOutputPin &pin) { pin.DeliverEndFlush(); });
    return CBaseInputPin::EndFlush();
}

HRESULT STDMETHODCALLTYPE DVSplitterInput::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    CBaseInputPin::NewSegment(tStart, tStop, dRate);
    m_splitter->NewSegmentStarts();
    m_splitter->ForOutputs([&](StreamOutputPin &pin) { pin.DeliverNewSegment(tStart, tStop, dRate); });
    return S_OK;
}

HRESULT DVSplitterInput::BreakConnect()
{
    m_splitter->Close();
    return CBaseInputPin::BreakConnect();
}

HRESULT CreateDVSplitter(REFIID riid, void **ppv) { return CreateUnknown<DVSplitter>(riid, ppv); }

ClassRegistration g_dvSplitter(CLSID_DVSplitter, &CreateDVSplitter);

} // namespace
} // namespace vn::dshow
