/*
 * Joins DV video frames and 48 kHz stereo PCM into interleaved DV samples, using libavformat's DV
 * writer with its output caught in memory. Both inputs queue copies of their data under m_muxLock
 * and then call Process, which sends a frame once enough sound for it is queued or the sound has
 * ended. Pause from the stopped state clears the queues and opens the writer, so it must come
 * before the first sample; Stop drops them. The first failure is kept in m_failure and returned
 * for later samples until the next start from stopped.
 */
#include "dshow/filters/DVMux.h"
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"

#include <amvideo.h>
#include <dvinfo.h>
#include <mmreg.h>
#include <writingif.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vn::dshow {
namespace {

ClassRegistration g_dvMuxClass(CLSID_DVMux, &CreateDVMux);

// Bytes of one finished frame by system. FrameBytes picks between the two, and the value serves as
// the required input size, the output buffer size and the check on what the writer produced.
constexpr DWORD kDVFrame625 = 144000;
constexpr DWORD kDVFrame525 = 120000;
constexpr int kRate = 48000;
// A sample here is a stereo pair of 16-bit values, so the 1920 samples of a PAL frame are 7680
// bytes.
constexpr int kBytesPerSample = 4;

// Samples in the n-th frame: 1920 a frame at 25 per second; at 29.97 five
// frames share 8008 samples, the first with 1600.
int SamplesOfFrame(bool pal, LONGLONG n)
{
    if (pal) return 1920;
    // Over five frames this gives 1600 + 4 * 1602 = 8008, which is exactly 48000 samples a second
    // at 30000/1001 frames.
    return n % 5 == 0 ? 1600 : 1602;
}

} // namespace

HRESULT CreateDVMux(REFIID riid, void **ppv) { return CreateUnknown<DVMux>(riid, ppv); }

// The container library's DV writer, its frames collected in memory.
struct DVMux::Muxer {
    AVFormatContext *format { nullptr };
    // Bytes of the frame being written. Put empties it first, and Process copies it out before the
    // next Put.
    std::vector<BYTE> out;
    bool audio { false };
    // Stereo samples handed over so far, used as the time stamp of the next sound packet in units
    // of 1/48000 second.
    LONGLONG samplesBefore { 0 };

    // The writer's output callback. One frame may arrive in several pieces, so they are appended;
    // returning the full size reports that everything was taken.
    static int Write(void *opaque, uint8_t *buf, int size)
    {
        auto *self = static_cast<Muxer *>(opaque);
        self->out.insert(self->out.end(), buf, buf + size);
        return size;
    }

    ~Muxer()
    {
        if (!format) return;
        if (format->pb) {
            // The I/O context was supplied by this code, so avformat_free_context leaves it alone.
            // Its buffer is freed through the context's own pointer, because libavformat may have
            // replaced the one first passed in.
            av_freep(&format->pb->buffer);
            avio_context_free(&format->pb);
        }
        avformat_free_context(format);
    }

    // Builds the writer step by step and returns false at the first failure. Whatever exists by
    // then is left for the destructor, so the caller need only drop the object. The order of the
    // streams matters: video becomes index 0 and sound index 1, the numbers Put writes into its
    // packets.
    bool Open(bool pal, bool withAudio)
    {
        audio = withAudio;
        if (avformat_alloc_output_context2(&format, nullptr, "dv", nullptr) < 0 || !format) return false;
        AVStream *video = avformat_new_stream(format, nullptr);
        if (!video) return false;
        video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        video->codecpar->codec_id = AV_CODEC_ID_DVVIDEO;
        video->codecpar->width = 720;
        video->codecpar->height = pal ? 576 : 480;
        video->codecpar->format = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
        // One unit is one frame, so Put can use the plain frame number as the time stamp.
        video->time_base = pal ? AVRational { 1, 25 } : AVRational { 1001, 30000 };
        if (withAudio) {
            AVStream *sound = avformat_new_stream(format, nullptr);
            if (!sound) return false;
            sound->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
            sound->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
            sound->codecpar->sample_rate = kRate;
            av_channel_layout_default(&sound->codecpar->ch_layout, 2);
            sound->time_base = AVRational { 1, kRate };
        }
        constexpr int kBuffer = 1 << 16;
        auto *buffer = static_cast<unsigned char *>(av_malloc(kBuffer));
        if (!buffer) return false;
        // The object's own address goes into the context for Write, so a Muxer must not move once
        // opened; DVMux keeps it behind a unique_ptr.
        format->pb = avio_alloc_context(buffer, kBuffer, 1, this, nullptr, &Muxer::Write, nullptr);
        // Without a context the buffer has no owner yet and has to be freed here.
        if (!format->pb) {
            av_free(buffer);
            return false;
        }
        return avformat_write_header(format, nullptr) >= 0;
    }

    // One frame: its sound first, then the picture, which completes it.
    bool Put(const std::vector<BYTE> &picture, std::vector<BYTE> &sound, LONGLONG n)
    {
        out.clear();
        if (audio) {
            AVPacket *packet = av_packet_alloc();
            // av_packet_free accepts a null packet, so one branch serves both failures.
            if (!packet || av_new_packet(packet, int(sound.size())) < 0) {
                av_packet_free(&packet);
                return false;
            }
            std::memcpy(packet->data, sound.data(), sound.size());
            packet->stream_index = 1;
            // For 525/60 the stamps run 0, 1600, 3202, 4804 and so on, following the sizes from
            // SamplesOfFrame.
            packet->pts = packet->dts = samplesBefore;
            samplesBefore += LONGLONG(sound.size() / kBytesPerSample);
            const int written = av_write_frame(format, packet);
            // av_write_frame does not take over the packet, so it is freed whether or not the
            // write succeeded.
            av_packet_free(&packet);
            if (written < 0) return false;
        }
        AVPacket *packet = av_packet_alloc();
        if (!packet || av_new_packet(packet, int(picture.size())) < 0) {
            av_packet_free(&packet);
            return false;
        }
        std::memcpy(packet->data, picture.data(), picture.size());
        packet->stream_index = 0;
        packet->pts = packet->dts = n;
        const int written = av_write_frame(format, packet);
        av_packet_free(&packet);
        if (written < 0) return false;
        // Pushes out what still sits in the I/O buffer. Without it the tail of the frame could be
        // absent from out, and the size check in Process would fail.
        avio_flush(format->pb);
        return true;
    }
};

// --- pins ---------------------------------------------------------------------

DVMuxInput::DVMuxInput(DVMux *pFilter, CCritSec *pLock, HRESULT *phr, bool video)
    : CBaseInputPin(L"DV Mux input", pFilter, pLock, phr, video ? L"Stream 0" : L"Stream 1"), m_pMux(pFilter),
      m_video(video)
{
}

// The video input takes DV of 576 or 480 lines and the sound input 16-bit stereo PCM at 48 kHz.
// The rest of the filter relies on this: sound bytes are counted in units of four, and the line
// count alone tells the system.
HRESULT DVMuxInput::CheckMediaType(const CMediaType *pmt)
{
    if (m_video) {
        if (*pmt->Type() != MEDIATYPE_Video || *pmt->Subtype() != MEDIASUBTYPE_dvsd) return VFW_E_TYPE_NOT_ACCEPTED;
        if (*pmt->FormatType() != FORMAT_VideoInfo || pmt->FormatLength() < sizeof(VIDEOINFOHEADER)) return VFW_E_TYPE_NOT_ACCEPTED;
        // The height may be negative, so its absolute value is compared.
        const LONG lines = std::abs(reinterpret_cast<const VIDEOINFOHEADER *>(pmt->Format())->bmiHeader.biHeight);
        return lines == 576 || lines == 480 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (*pmt->FormatType() != FORMAT_WaveFormatEx || pmt->FormatLength() < sizeof(WAVEFORMATEX)) return VFW_E_TYPE_NOT_ACCEPTED;
    const auto *wave = reinterpret_cast<const WAVEFORMATEX *>(pmt->Format());
    return wave->wFormatTag == WAVE_FORMAT_PCM && wave->nSamplesPerSec == DWORD(kRate) && wave->nChannels == 2
            && wave->wBitsPerSample == 16
        ? S_OK
        : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT STDMETHODCALLTYPE DVMuxInput::Receive(IMediaSample *pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    // Anything but S_OK, such as S_FALSE during a flush, means the sample is not to be used.
    if (hr != S_OK) return hr;
    hr = m_video ? m_pMux->TakeVideo(pSample) : m_pMux->TakeAudio(pSample);
    // The base class then refuses further samples on this pin until it is started anew.
    if (FAILED(hr)) m_bRunTimeError = true;
    return hr;
}

HRESULT STDMETHODCALLTYPE DVMuxInput::EndOfStream()
{
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    return m_pMux->EndOf(m_video);
}

DVMuxOutput::DVMuxOutput(DVMux *pFilter, CCritSec *pLock, HRESULT *phr)
    : CBaseOutputPin(L"DV Mux output", pFilter, pLock, phr, L"Output"), m_pMux(pFilter)
{
}

HRESULT DVMuxOutput::CheckMediaType(const CMediaType *pmt)
{
    // S_FALSE is how a pin declines a type without reporting an error. The subtype is not looked
    // at.
    return *pmt->Type() == MEDIATYPE_Interleaved && *pmt->FormatType() == FORMAT_DvInfo ? S_OK : S_FALSE;
}

HRESULT DVMuxOutput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (!pMediaType) return E_POINTER;
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    // The type depends on the line count of the video, so the output has none to offer before the
    // video input is connected.
    if (!m_pMux->m_video.IsConnected()) return E_UNEXPECTED;
    const bool pal = m_pMux->IsPal();
    pMediaType->InitMediaType();
    pMediaType->SetType(&MEDIATYPE_Interleaved);
    pMediaType->SetSubtype(&MEDIASUBTYPE_dvsd);
    pMediaType->SetFormatType(&FORMAT_DvInfo);
    pMediaType->SetSampleSize(m_pMux->FrameBytes());
    auto *info = reinterpret_cast<DVINFO *>(pMediaType->AllocFormatBuffer(sizeof(DVINFO)));
    if (!info) return E_OUTOFMEMORY;
    std::memset(info, 0, sizeof(DVINFO));
    // The packs' last four bytes: 48 kHz 16-bit sound, the system's field rate.
    const DWORD system = pal ? 0x200000u : 0;
    // The system bit is the difference between the two variants: for PAL the first value becomes
    // 0xC0E000D0, for NTSC it stays 0xC0C000D0.
    info->dwDVAAuxSrc = info->dwDVAAuxSrc1 = 0xC0C000D0u | system;
    info->dwDVAAuxCtl = info->dwDVAAuxCtl1 = 0xFFA0CF3Fu;
    info->dwDVVAuxSrc = 0xFF80FFFFu | system;
    info->dwDVVAuxCtl = 0xFFFFCF3Fu;
    return S_OK;
}

HRESULT DVMuxOutput::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps)
{
    if (!pAlloc || !pProps) return E_POINTER;
    ALLOCATOR_PROPERTIES want = *pProps, actual {};
    want.cBuffers = std::max<LONG>(want.cBuffers, 2);
    want.cbBuffer = LONG(m_pMux->FrameBytes());
    want.cbAlign = 1;
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    // An allocator may grant less than was asked. Process copies a whole frame without comparing
    // it with the buffer, so a smaller one must be refused here.
    return actual.cBuffers < 1 || actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

// --- the filter -----------------------------------------------------------------

DVMux::DVMux(LPUNKNOWN pUnk, HRESULT *phr)
    : CBaseFilter(L"DV Mux", pUnk, &m_filterLock, CLSID_DVMux, phr), m_video(this, &m_filterLock, phr, true),
      m_audio(this, &m_filterLock, phr, false), m_output(this, &m_filterLock, phr)
{
}

// Defined here because Muxer is only declared in the header, and unique_ptr needs the full type to
// delete it.
DVMux::~DVMux() = default;

CBasePin *DVMux::GetPin(int n)
{
    switch (n) {
    case 0: return &m_video;
    case 1: return &m_audio;
    case 2: return &m_output;
    default: return nullptr;
    }
}

bool DVMux::IsPal() const
{
    const CMediaType &type = m_video.CurrentMediaType();
    // With no usable video type the answer is PAL, so FrameBytes then gives 144000.
    if (!type.Format() || type.FormatLength() < sizeof(VIDEOINFOHEADER)) return true;
    return std::abs(reinterpret_cast<const VIDEOINFOHEADER *>(type.Format())->bmiHeader.biHeight) == 576;
}

DWORD DVMux::FrameBytes() const { return IsPal() ? kDVFrame625 : kDVFrame525; }

HRESULT STDMETHODCALLTYPE DVMux::Pause()
{
    {
        CAutoLock lock(&m_filterLock);
        // Resuming from running or paused skips this block, so queued data and the frame count
        // survive a pause.
        if (m_State == State_Stopped) {
            // The filter lock is taken before the mux lock; taking them the other way round
            // elsewhere could deadlock.
            CAutoLock mux(&m_muxLock);
            m_frames.clear();
            m_sound.clear();
            m_videoEnded = m_endSent = false;
            // Without sound the frames go out as they come.
            m_audioEnded = !m_audio.IsConnected();
            m_frameCount = 0;
            m_failure = S_OK;
            m_muxer = std::make_unique<Muxer>();
            // The sound stream exists in the writer only if the input is connected now; Process
            // reads that choice from the Muxer's audio flag.
            if (!m_muxer->Open(IsPal(), m_audio.IsConnected())) {
                m_muxer.reset();
                return E_FAIL;
            }
        }
    }
    // Comes after the writer is open, since the base class activates the pins and Process rejects
    // data when there is no Muxer.
    return CBaseFilter::Pause();
}

HRESULT STDMETHODCALLTYPE DVMux::Stop()
{
    // The base class stops the pins first, which decommits the output allocator and wakes a
    // Process call waiting for a buffer. That call holds m_muxLock, so taking the lock before this
    // line could hang.
    HRESULT hr = CBaseFilter::Stop();
    CAutoLock mux(&m_muxLock);
    m_muxer.reset();
    m_frames.clear();
    m_sound.clear();
    return hr;
}

// Remembers the first failure and reports it to the graph once; later calls just hand their code
// back.
HRESULT DVMux::Fail(HRESULT hr)
{
    if (SUCCEEDED(m_failure)) {
        m_failure = hr;
        NotifyEvent(EC_ERRORABORT, hr, 0);
    }
    return hr;
}

HRESULT DVMux::TakeVideo(IMediaSample *sample)
{
    CAutoLock lock(&m_muxLock);
    if (FAILED(m_failure)) return m_failure;
    BYTE *data = nullptr;
    const LONG length = sample->GetActualDataLength();
    // A frame of another size is no frame of the system connected.
    if (FAILED(sample->GetPointer(&data)) || !data || DWORD(length) != FrameBytes()) return Fail(E_UNEXPECTED);
    Frame frame;
    sample->GetTime(&frame.start, &frame.stop);
    // The bytes are copied because the sample's buffer can be reused once Receive has returned,
    // while the frame may wait for sound.
    frame.data.assign(data, data + length);
    m_frames.push_back(std::move(frame));
    return Process();
}

HRESULT DVMux::TakeAudio(IMediaSample *sample)
{
    CAutoLock lock(&m_muxLock);
    if (FAILED(m_failure)) return m_failure;
    BYTE *data = nullptr;
    const LONG length = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&data)) || length < 0 || (length && !data)) return Fail(E_UNEXPECTED);
    // Sound past the last frame has nowhere to go.
    if (!m_videoEnded) m_sound.insert(m_sound.end(), data, data + length);
    // New sound can complete a frame that was already waiting.
    return Process();
}

// Marks one input as ended and lets Process send what this sets free. The end goes downstream
// once, after both inputs ended and no frame is left; an unconnected sound input counts as ended
// from Pause on.
HRESULT DVMux::EndOf(bool video)
{
    CAutoLock lock(&m_muxLock);
    (video ? m_videoEnded : m_audioEnded) = true;
    if (FAILED(m_failure)) return m_failure;
    HRESULT hr = Process();
    if (FAILED(hr)) return hr;
    if (m_videoEnded && m_audioEnded && m_frames.empty() && !m_endSent) {
        m_endSent = true;
        // Sent with the lock still held, so it cannot overtake a frame from the other input's
        // thread.
        return m_output.DeliverEndOfStream();
    }
    return S_OK;
}

HRESULT DVMux::Process()
{
    if (!m_muxer) return E_UNEXPECTED;
    const bool pal = IsPal();
    while (!m_frames.empty()) {
        // In bytes: 7680 for PAL; for NTSC 6400 on frames 0, 5, 10 and 6408 on the four between.
        const size_t need = size_t(SamplesOfFrame(pal, m_frameCount)) * kBytesPerSample;
        // Too little sound so far: the frame stays queued, and the next call from either input
        // tries again.
        if (m_muxer->audio && m_sound.size() < need && !m_audioEnded) return S_OK;
        std::vector<BYTE> sound;
        if (m_muxer->audio) {
            const size_t take = std::min(need, m_sound.size());
            sound.assign(m_sound.begin(), m_sound.begin() + std::ptrdiff_t(take));
            m_sound.erase(m_sound.begin(), m_sound.begin() + std::ptrdiff_t(take));
            // Fills up with zeros, which are silence in signed 16-bit PCM. With 5000 bytes left
            // after the sound ended and 7680 needed, 2680 zero bytes follow.
            sound.resize(need, 0);
        }
        Frame frame = std::move(m_frames.front());
        m_frames.pop_front();
        // The size check guards the copy below, as the output buffers are only guaranteed to hold
        // FrameBytes.
        if (!m_muxer->Put(frame.data, sound, m_frameCount) || m_muxer->out.size() != FrameBytes())
            return Fail(E_FAIL);
        ++m_frameCount;
        IMediaSample *out = nullptr;
        // Can wait until the downstream filter returns a buffer. m_muxLock stays held meanwhile,
        // so the other input waits as well.
        HRESULT hr = m_output.GetDeliveryBuffer(&out, nullptr, nullptr, 0);
        if (FAILED(hr)) return Fail(hr);
        BYTE *to = nullptr;
        out->GetPointer(&to);
        std::memcpy(to, m_muxer->out.data(), m_muxer->out.size());
        out->SetActualDataLength(LONG(m_muxer->out.size()));
        out->SetTime(&frame.start, &frame.stop);
        // A DV frame decodes without its neighbours, so each one is a valid starting point.
        out->SetSyncPoint(TRUE);
        hr = m_output.Deliver(out);
        out->Release();
        if (FAILED(hr)) return Fail(hr);
    }
    return S_OK;
}

} // namespace vn::dshow
