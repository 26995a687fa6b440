/*
 * Codes RGB pictures to MPEG-1 or MPEG-2 video and 16-bit PCM to Layer II sound with FFmpeg, and
 * multiplexes them into a byte stream; by role one filter does all of it, only the video coding,
 * or only the multiplexing of coded video with LPCM sound. Pause builds an Engine from the
 * settings records and the connected types. The input pins hand samples to Take, Pass draws the
 * coded packets out, and these go straight to the output pin or through the multiplexer, whose
 * bytes reach Send. EndOf drains the coders and closes the stream once both inputs have ended.
 * m_streamLock guards the engine on the streaming threads, and Pause takes it inside m_filterLock.
 */
#include "dshow/filters/MpegEncoder.h"
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include "readingif.h"
#include "settings/MediaSettings.h"

#include <amvideo.h>
#include <mmreg.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vn::dshow {
namespace {

// The role is a template argument because a creation function receives only an interface id and a
// result pointer, so each role needs a function of its own.
template <MpegEncoder::Role R> HRESULT CreateMpeg(REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    HRESULT hr = S_OK;
    auto *filter = new (std::nothrow) MpegEncoder(R, &hr);
    if (!filter) return E_OUTOFMEMORY;
    // The filter starts with a count of zero. This reference keeps it alive through the query; the
    // release below then leaves the caller's reference alone, or deletes the filter if
    // construction or the query failed.
    filter->NonDelegatingAddRef();
    if (SUCCEEDED(hr)) hr = filter->NonDelegatingQueryInterface(riid, ppv);
    filter->NonDelegatingRelease();
    return hr;
}

// Three class ids share one C++ class and differ only in the role their creation function passes
// to the constructor.
ClassRegistration g_mpegEncoderClass(CLSID_MpegEncoder, &CreateMpeg<MpegEncoder::Role::Combined>);
ClassRegistration g_mpegVideoClass(CLSID_MpegVideoEncoder, &CreateMpeg<MpegEncoder::Role::Video>);
ClassRegistration g_mpegMuxClass(CLSID_MpegMultiplexer, &CreateMpeg<MpegEncoder::Role::Multiplexer>);

// The 100-nanosecond unit of REFERENCE_TIME as an FFmpeg time base, for converting between sample
// times and packet times.
constexpr AVRational kUnits { 1, 10000000 };

// Fields of the records (byte offsets). The first two of the video record
// and the first of the others keep the preset and the PAL flag.
enum : size_t {
    // Some offsets are not aligned for their type (the doubles at 821 and 829, the longs at 869
    // and 873), so fields are reached through the Get and Put helpers and not by casting a
    // pointer.
    V_Preset = 0, V_Pal = 4, V_Dvd = 28, V_Aspect = 48, V_RateCode = 52, V_CbrRate = 64, V_MaxRate = 72, V_Cbr = 88,
    V_Passes = 96, V_Decided = 112, V_Dvd2 = 436, V_FieldOrder = 440, V_Progressive = 508, V_Vbr = 544, V_AvgRate = 821,
    V_MinRate = 829, V_Width = 869, V_Height = 873,
    A_Preset = 0, A_Layer = 4, A_RateIndex = 12,
    M_Preset = 0, M_Dvd = 24,
};

// Builds the value from bytes, lowest first, so neither alignment nor the host's byte order
// matters. The caller keeps at + 4 within the record.
LONG GetLong(const std::vector<BYTE> &r, size_t at)
{
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) v |= DWORD(r[at + i]) << (8 * i);
    return LONG(v);
}

void PutLong(BYTE *r, size_t at, LONG value)
{
    for (int i = 0; i < 4; ++i) r[at + i] = BYTE(DWORD(value) >> (8 * i));
}

// Copies the bytes, since a double in the record may lie at an odd offset. The value is read in
// the host's own representation.
double GetDouble(const std::vector<BYTE> &r, size_t at)
{
    double v = 0;
    std::memcpy(&v, r.data() + at, sizeof v);
    return v;
}

void PutDouble(BYTE *r, size_t at, double value) { std::memcpy(r + at, &value, sizeof value); }

// Layer II bit rates in kbit/s by rate index. OpenAudio takes indices 1 to 14 from here and uses
// entry 11 (224) for anything else.
const int kLayer2Kbps[15] = { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 };
// Height of a pel divided by its width, by MPEG-1 aspect code; OpenVideo inverts it, as FFmpeg
// wants width over height. Code 8 holds 0.9375, which becomes 16:15, and code 12 holds 1.125,
// which becomes 8:9.
const double kPelAspect[15] = { 0, 1.0, 0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935, 0.9375, 0.9815, 1.0255,
                                1.0695, 1.125, 1.1575, 1.2015 };
// Frame rates by MPEG rate code, 1 to 8. Entry 0 is the fallback of 25 for a code out of range.
const AVRational kRates[9] = { { 25, 1 }, { 24000, 1001 }, { 24, 1 }, { 25, 1 }, { 30000, 1001 },
                               { 30, 1 }, { 50, 1 }, { 60000, 1001 }, { 60, 1 } };

// Decides the codec, the media subtypes, the aspect table and the buffer size alike, so that these
// agree for a preset. Presets 2, 3 and 4 are MPEG-2.
bool IsMpeg1(LONG preset) { return preset == 0 || preset == 1 || preset > 4; }

// Names the FFmpeg output format for a preset; presets without an entry get the plain MPEG-1
// system stream.
const char *MuxerOf(LONG preset)
{
    switch (preset) {
    case 1: return "vcd";
    case 2: return "vob";
    case 3: return "svcd";
    case 4: return "dvd";
    default: return "mpeg";
    }
}

// OpenVideo casts the format block without further checks and relies on this test for its size and
// type. A negative height is accepted and means rows stored from the top down; zero is refused.
bool IsPicture(const CMediaType &type)
{
    if (*type.Type() != MEDIATYPE_Video || *type.FormatType() != FORMAT_VideoInfo
        || type.FormatLength() < sizeof(VIDEOINFOHEADER) || !type.Format())
        return false;
    const BITMAPINFOHEADER &bmi = reinterpret_cast<const VIDEOINFOHEADER *>(type.Format())->bmiHeader;
    return bmi.biCompression == BI_RGB && (bmi.biBitCount == 24 || bmi.biBitCount == 32) && bmi.biWidth > 0
        && bmi.biHeight != 0;
}

// Used for the output of the video role and for the video input of the multiplexer role, so what
// one offers the other can accept.
bool IsCodedVideo(const CMediaType &type)
{
    return *type.Type() == MEDIATYPE_Video
        && (*type.Subtype() == MEDIASUBTYPE_MPEG1Payload || *type.Subtype() == MEDIASUBTYPE_MPEG2_VIDEO)
        && *type.FormatType() == FORMAT_VideoInfo && type.FormatLength() >= sizeof(VIDEOINFOHEADER) && type.Format();
}

// OpenAudio and the byte arithmetic in Take count on this: two bytes for each sample and one or
// two channels. The sample rate is not tested here but passed on as it is.
bool IsPcm(const CMediaType &type)
{
    if (*type.FormatType() != FORMAT_WaveFormatEx || type.FormatLength() < sizeof(WAVEFORMATEX) || !type.Format())
        return false;
    const auto &wave = *reinterpret_cast<const WAVEFORMATEX *>(type.Format());
    return wave.wFormatTag == WAVE_FORMAT_PCM && wave.wBitsPerSample == 16 && wave.nChannels >= 1 && wave.nChannels <= 2;
}

} // namespace

// --- settings records -------------------------------------------------------------

void MpegEncoder::VideoDefaults(LONG preset, bool pal, BYTE *r)
{
    // The record must have room for the full settings size. Clearing it first leaves every field
    // not set below at zero.
    std::memset(r, 0, MPEG_VIDEO_SETTINGS_BYTES);
    PutLong(r, V_Preset, preset);
    PutLong(r, V_Pal, pal ? 1 : 0);
    // These are the values for presets 2 and 4; the other cases replace what differs. Preset 3
    // with PAL, for example, gives 480 by 576 at 2.4 Mbit/s on average and 2.52 at most, with a
    // variable rate.
    LONG width = 720, height = pal ? 576 : 480;
    double rate = 6000000, maximum = 9800000;
    bool cbr = true;
    switch (preset) {
    case 1: width = 352, height = pal ? 288 : 240, rate = maximum = 1150000; break;
    case 3: width = 480, height = pal ? 576 : 480, rate = 2400000, maximum = 2520000, cbr = false; break;
    case 4: rate = 6000000, maximum = 9800000, cbr = false; break;
    case 2: break;
    default: width = 352, height = pal ? 288 : 240, rate = maximum = 1150000; break;
    }
    PutLong(r, V_Width, width);
    PutLong(r, V_Height, height);
    // Rate code 3 is 25 pictures a second and 4 is 30000/1001. The aspect code below depends on
    // the codec: for MPEG-1 it indexes the pel aspect table, for MPEG-2 the value 2 means a 4:3
    // display.
    PutLong(r, V_RateCode, pal ? 3 : 4);
    PutLong(r, V_Aspect, IsMpeg1(preset) ? (pal ? 8 : 12) : 2);
    PutLong(r, V_Cbr, cbr ? 1 : 0);
    PutLong(r, V_Vbr, cbr ? 0 : 1);
    // The same rate goes into both fields, because OpenVideo reads one for a constant rate and the
    // other for a variable one.
    PutDouble(r, V_CbrRate, rate);
    PutDouble(r, V_AvgRate, rate);
    PutDouble(r, V_MaxRate, maximum);
    PutLong(r, V_Progressive, 1);
    PutLong(r, V_FieldOrder, 0);
    PutLong(r, V_Passes, vn::media::MpegEncoderPasses());
}

void MpegEncoder::AudioDefaults(LONG preset, BYTE *r)
{
    std::memset(r, 0, MPEG_AUDIO_SETTINGS_BYTES);
    PutLong(r, A_Preset, preset);
    // Layer II always: Layer I has no encoder here.
    PutLong(r, A_Layer, 2);
    // Index 11 is 224 kbit/s, the same rate OpenAudio falls back to.
    PutLong(r, A_RateIndex, 11);
}

void MpegEncoder::MuxDefaults(LONG preset, BYTE *r)
{
    std::memset(r, 0, MPEG_MUX_SETTINGS_BYTES);
    PutLong(r, M_Preset, preset);
    if (preset == 4) PutLong(r, M_Dvd, 4);
}

// The settings objects are parts of the filter and have no count of their own. Identity and
// lifetime go to the filter's owner, so a pointer to the settings keeps the whole filter alive.
template <class I> HRESULT STDMETHODCALLTYPE MpegSettings<I>::QueryInterface(REFIID riid, void **ppv)
{
    return m_owner->GetOwner()->QueryInterface(riid, ppv);
}

template <class I> ULONG STDMETHODCALLTYPE MpegSettings<I>::AddRef() { return m_owner->GetOwner()->AddRef(); }

template <class I> ULONG STDMETHODCALLTYPE MpegSettings<I>::Release() { return m_owner->GetOwner()->Release(); }

template <class I> HRESULT STDMETHODCALLTYPE MpegSettings<I>::GetDefaults(LONG preset, BOOL pal, BYTE *record)
{
    if (!record) return E_POINTER;
    MpegEncoder::VideoDefaults(preset, pal != FALSE, record);
    return S_OK;
}

// Sound and multiplexer settings share this signature, so the object finds out which it serves by
// comparing the address of its record with the filter's audio record.
template <class I> HRESULT STDMETHODCALLTYPE MpegSettings<I>::GetDefaults(LONG preset, BYTE *record)
{
    if (!record) return E_POINTER;
    if (&m_record == &m_owner->m_audioRecord) MpegEncoder::AudioDefaults(preset, record);
    else MpegEncoder::MuxDefaults(preset, record);
    return S_OK;
}

// Replaces the whole record, taking as many bytes from the caller as the record holds. It is
// allowed only while stopped, because Pause reads the records when it opens the engine and a
// running engine would not see the change.
template <class I> HRESULT STDMETHODCALLTYPE MpegSettings<I>::SetSettings(const BYTE *record)
{
    if (!record) return E_POINTER;
    CAutoLock lock(&m_owner->m_filterLock);
    if (!m_owner->IsStopped()) return VFW_E_NOT_STOPPED;
    // Field values are not looked at here; a rate code, aspect code or sound rate index out of
    // range is replaced by a default when the engine opens.
    std::copy_n(record, m_record.size(), m_record.begin());
    // New settings start the passes over.
    m_owner->m_firstPassDone = false;
    m_owner->m_passStats.clear();
    return S_OK;
}

// --- the coding engine ------------------------------------------------------------

struct MpegEncoder::Engine {
    // The engine lives from a Pause out of the stopped state until Stop. The owner's stream lock
    // is held whenever its members are used for streaming.
    MpegEncoder *owner { nullptr };
    // One packet serves both coders and the multiplexer in turn. Whoever fills it must release its
    // contents before it is filled again.
    AVPacket *packet { nullptr };
    // Pictures to the video coder.
    AVCodecContext *video { nullptr };
    SwsContext *scaler { nullptr };
    AVFrame *picture { nullptr };
    LONG inWidth { 0 }, inHeight { 0 }, inBits { 24 };
    bool bottomUp { true };
    // Number of pictures taken so far, which is the time stamp of the next one in units of the
    // coder's time base.
    LONGLONG pictures { 0 };
    // Sound to the audio coder, or kept as LPCM.
    AVCodecContext *audio { nullptr };
    AVFrame *sound { nullptr };
    // Sound bytes that do not yet fill a coder block; Take leaves less than one block here.
    std::vector<BYTE> pcm;
    // Samples per channel handed on so far, which is the time stamp of the next block in units of
    // one over the sample rate.
    LONGLONG samples { 0 };
    int channels { 2 }, rate { 48000 };
    // The multiplexer.
    AVFormatContext *format { nullptr };
    AVStream *videoStream { nullptr }, *audioStream { nullptr };
    bool headerDone { false };
    // Bytes sent downstream so far. Send uses it for the sample times, where a file writer reads
    // the position to write at.
    ULONGLONG position { 0 };
    // Both inputs count as ended until Pause finds them connected, so EndOf does not wait for a
    // pin that nobody feeds.
    bool videoEnded { true }, audioEnded { true }, finished { false };
    // The first of two passes: pictures are coded only for what the coder
    // learns of them (its statistics), nothing goes out.
    bool analysing { false };
    std::string stats;

    ~Engine()
    {
        // Freeing the format context does not free its I/O context, and freeing that does not free
        // its buffer, hence the order from the inside out. The buffer is taken from the context
        // because FFmpeg may have replaced the one first given. Nothing is flushed: a stop before
        // the end drops what the multiplexer still holds.
        if (format) {
            if (format->pb) {
                av_freep(&format->pb->buffer);
                avio_context_free(&format->pb);
            }
            avformat_free_context(format);
        }
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_frame_free(&sound);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_packet_free(&packet);
    }

    // Called by FFmpeg when the I/O buffer is to be emptied, inside a WritePacket or EndOf, so the
    // stream lock is already held. A failed delivery becomes an I/O error, which comes back
    // through the multiplexer's result.
    static int Write(void *opaque, uint8_t *buf, int size)
    {
        auto *self = static_cast<Engine *>(opaque);
        return SUCCEEDED(self->owner->Send(buf, size_t(size))) ? size : AVERROR(EIO);
    }

    // statsIn: what a first pass learnt, for the pass that writes; null for
    // one pass only.
    HRESULT OpenVideo(const std::vector<BYTE> &r, const CMediaType &in, bool allowReorder, const std::string *statsIn)
    {
        // Pause must set analysing before this call, since it decides the pass flags below. A
        // failure part way leaves its allocations to the destructor.
        const BITMAPINFOHEADER &bmi = reinterpret_cast<const VIDEOINFOHEADER *>(in.Format())->bmiHeader;
        inWidth = bmi.biWidth;
        inHeight = std::abs(bmi.biHeight);
        inBits = bmi.biBitCount;
        bottomUp = bmi.biHeight > 0;
        const LONG preset = GetLong(r, V_Preset);
        const AVCodec *codec = avcodec_find_encoder(IsMpeg1(preset) ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO);
        if (!codec || !(video = avcodec_alloc_context3(codec)) || !(picture = av_frame_alloc())) return E_OUTOFMEMORY;
        // Zero or less in the record means the size of the incoming picture; otherwise the scaler
        // resizes to the record's size.
        const LONG width = GetLong(r, V_Width) > 0 ? GetLong(r, V_Width) : inWidth;
        const LONG height = GetLong(r, V_Height) > 0 ? GetLong(r, V_Height) : inHeight;
        video->width = width;
        video->height = height;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        const LONG code = GetLong(r, V_RateCode);
        const AVRational frameRate = kRates[code >= 1 && code <= 8 ? code : 0];
        video->time_base = av_inv_q(frameRate);
        video->framerate = frameRate;
        const bool pal = GetLong(r, V_Pal) != 0;
        video->gop_size = pal ? 12 : 15;
        // Reordered pictures are allowed only when this filter multiplexes them itself. The video
        // role passes on a single time per picture, and the multiplexer role uses it for both
        // presentation and decoding, which holds only without B pictures.
        video->max_b_frames = allowReorder ? 2 : 0;
        const LONG aspect = GetLong(r, V_Aspect);
        if (IsMpeg1(preset)) {
            const double value = kPelAspect[aspect >= 1 && aspect <= 14 ? aspect : 1];
            video->sample_aspect_ratio = av_d2q(1.0 / value, 255);
        } else {
            // MPEG-2 codes the shape of the display, so the pel shape follows from the picture
            // size: 4:3 at 720 by 576 gives 4/3 * 576 / 720 = 16:15. Other codes mean square pels.
            const double display = aspect == 2 ? 4.0 / 3.0 : aspect == 3 ? 16.0 / 9.0 : aspect == 4 ? 2.21 : 0;
            video->sample_aspect_ratio = display > 0 ? av_d2q(display * height / width, 255) : AVRational { 1, 1 };
        }
        const bool cbr = GetLong(r, V_Cbr) != 0;
        const double rate = cbr ? GetDouble(r, V_CbrRate) : GetDouble(r, V_AvgRate);
        video->bit_rate = int64_t(rate > 0 ? rate : 1150000);
        // The maximum is never below the average: a constant rate uses one value for average,
        // minimum and maximum, and a variable rate raises a smaller maximum to the average.
        video->rc_max_rate = int64_t(cbr ? video->bit_rate : std::max<double>(GetDouble(r, V_MaxRate), double(video->bit_rate)));
        if (cbr) video->rc_min_rate = video->bit_rate;
        // The decoder buffer size in bits: 40 KB for MPEG-1, 112 KB for preset 3 and 224 KB for
        // the other MPEG-2 presets.
        video->rc_buffer_size = IsMpeg1(preset) ? 40 * 1024 * 8 : (preset == 3 ? 112 : 224) * 1024 * 8;
        // Interlaced coding applies to MPEG-2 only. Field order 1 puts the top field first, any
        // other value the bottom field.
        if (GetLong(r, V_Progressive) == 0 && !IsMpeg1(preset)) {
            video->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
            video->field_order = GetLong(r, V_FieldOrder) == 1 ? AV_FIELD_TT : AV_FIELD_BB;
        }
        if (analysing) {
            video->flags |= AV_CODEC_FLAG_PASS1;
        } else if (statsIn) {
            video->flags |= AV_CODEC_FLAG_PASS2;
            if (!(video->stats_in = av_strdup(statsIn->c_str()))) return E_OUTOFMEMORY;
        }
        if (avcodec_open2(video, codec, nullptr) < 0) return E_FAIL;
        // Format and size must be set before the buffer is requested, since FFmpeg works out the
        // planes from them.
        picture->format = video->pix_fmt;
        picture->width = width;
        picture->height = height;
        if (av_frame_get_buffer(picture, 0) < 0) return E_OUTOFMEMORY;
        if (video->flags & AV_CODEC_FLAG_INTERLACED_DCT) {
            picture->interlaced_frame = 1;
            picture->top_field_first = video->field_order == AV_FIELD_TT;
        }
        // Converts from RGB to the coder's 4:2:0 planes and resizes in one step. Row order is not
        // told to the scaler; Take handles it with a negative step.
        scaler = sws_getContext(inWidth, inHeight, inBits == 24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA, width, height,
                                AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        return scaler ? S_OK : E_FAIL;
    }

    HRESULT OpenAudio(const std::vector<BYTE> &r, const CMediaType &in, bool lpcm)
    {
        const auto &wave = *reinterpret_cast<const WAVEFORMATEX *>(in.Format());
        channels = wave.nChannels;
        rate = int(wave.nSamplesPerSec);
        // For LPCM only the channels and the rate are kept. The coder stays null, and Take, EndOf
        // and OpenMuxer read that as uncompressed sound.
        if (lpcm) return S_OK;
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!codec || !(audio = avcodec_alloc_context3(codec)) || !(sound = av_frame_alloc())) return E_OUTOFMEMORY;
        audio->sample_rate = rate;
        av_channel_layout_default(&audio->ch_layout, channels);
        audio->sample_fmt = AV_SAMPLE_FMT_S16;
        audio->time_base = AVRational { 1, rate };
        const LONG index = GetLong(r, A_RateIndex);
        audio->bit_rate = int64_t(kLayer2Kbps[index >= 1 && index <= 14 ? index : 11]) * 1000;
        return avcodec_open2(audio, codec, nullptr) >= 0 ? S_OK : E_FAIL;
    }

    // Runs after OpenVideo and OpenAudio, because it copies stream parameters from the opened
    // coders. It writes nothing: Pause calls it before the output pin's allocator is committed, so
    // the header has to wait for the first packet.
    HRESULT OpenMuxer(LONG preset, const CMediaType *codedVideo, bool withVideo, bool withAudio)
    {
        if (avformat_alloc_output_context2(&format, nullptr, MuxerOf(preset), nullptr) < 0 || !format) return E_FAIL;
        if (withVideo) {
            if (!(videoStream = avformat_new_stream(format, nullptr))) return E_OUTOFMEMORY;
            if (video) {
                avcodec_parameters_from_context(videoStream->codecpar, video);
                videoStream->time_base = video->time_base;
                // The buffer sizes the multiplexer declares come with the stream.
                for (int i = 0; i < video->nb_coded_side_data; ++i) {
                    const AVPacketSideData &side = video->coded_side_data[i];
                    uint8_t *copy = av_stream_new_side_data(videoStream, side.type, side.size);
                    if (copy) std::memcpy(copy, side.data, side.size);
                }
            } else {
                // The coded stream is of the preset's kind (the type was
                // agreed before the encoder had its settings).
                const auto &info = *reinterpret_cast<const VIDEOINFOHEADER *>(codedVideo->Format());
                videoStream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
                videoStream->codecpar->codec_id = IsMpeg1(preset) ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO;
                videoStream->codecpar->width = info.bmiHeader.biWidth;
                videoStream->codecpar->height = std::abs(info.bmiHeader.biHeight);
                videoStream->time_base = kUnits;
            }
        }
        if (withAudio) {
            if (!(audioStream = avformat_new_stream(format, nullptr))) return E_OUTOFMEMORY;
            if (audio) {
                avcodec_parameters_from_context(audioStream->codecpar, audio);
            } else {
                audioStream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
                audioStream->codecpar->codec_id = AV_CODEC_ID_PCM_S16BE;
                audioStream->codecpar->sample_rate = rate;
                av_channel_layout_default(&audioStream->codecpar->ch_layout, channels);
                audioStream->codecpar->bits_per_coded_sample = 16;
            }
            audioStream->time_base = AVRational { 1, rate };
        }
        constexpr int kBuffer = 1 << 16;
        auto *buffer = static_cast<unsigned char *>(av_malloc(kBuffer));
        if (!buffer) return E_OUTOFMEMORY;
        // FFmpeg keeps this pointer to the engine, so the engine must stay at its address; it
        // lives on the heap and is never moved.
        format->pb = avio_alloc_context(buffer, kBuffer, 1, this, nullptr, &Engine::Write, nullptr);
        if (!format->pb) {
            // No context owns the buffer yet, so the destructor would not find it.
            av_free(buffer);
            return E_OUTOFMEMORY;
        }
        // The output only moves forward; the multiplexer cannot return to fill in earlier bytes.
        format->pb->seekable = 0;
        return S_OK;
    }

    // Sends the shared packet, stamped in the time base given, to the multiplexer. The caller may
    // release the packet afterwards whatever the result.
    HRESULT WritePacket(AVStream *stream, AVRational from)
    {
        // The header comes before the rescaling because writing it may change a stream's time
        // base. Rescaling against the earlier one would give wrong times.
        if (!headerDone) {
            if (avformat_write_header(format, nullptr) < 0) return E_FAIL;
            headerDone = true;
        }
        packet->stream_index = stream->index;
        av_packet_rescale_ts(packet, from, stream->time_base);
        return av_interleaved_write_frame(format, packet) < 0 ? E_FAIL : S_OK;
    }
};

// --- pins ---------------------------------------------------------------------

MpegEncoderInput::MpegEncoderInput(MpegEncoder *pFilter, CCritSec *pLock, HRESULT *phr, bool video)
    : CBaseInputPin(L"MPEG encoder input", pFilter, pLock, phr, video ? L"Video" : L"Audio"), m_pEncoder(pFilter),
      m_video(video)
{
}

// The video pin takes coded pictures in the multiplexer role and RGB pictures in the others; the
// sound pin takes the same PCM in all roles.
HRESULT MpegEncoderInput::CheckMediaType(const CMediaType *pmt)
{
    if (!m_video) return IsPcm(*pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    const bool coded = m_pEncoder->m_role == MpegEncoder::Role::Multiplexer;
    return (coded ? IsCodedVideo(*pmt) : IsPicture(*pmt)) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT STDMETHODCALLTYPE MpegEncoderInput::Receive(IMediaSample *pSample)
{
    // The base class checks state and flushing first. Anything but S_OK, including S_FALSE during
    // a flush, means the sample must not reach the coder.
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK) return hr;
    hr = m_pEncoder->Take(m_video, pSample);
    // Makes the base class refuse later samples until the flag is cleared.
    if (FAILED(hr)) m_bRunTimeError = true;
    return hr;
}

HRESULT STDMETHODCALLTYPE MpegEncoderInput::EndOfStream()
{
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    return m_pEncoder->EndOf(m_video);
}

MpegEncoderOutput::MpegEncoderOutput(MpegEncoder *pFilter, CCritSec *pLock, HRESULT *phr)
    : CBaseOutputPin(L"MPEG encoder output", pFilter, pLock, phr, L"Output"), m_pEncoder(pFilter)
{
}

HRESULT MpegEncoderOutput::CheckMediaType(const CMediaType *pmt)
{
    if (m_pEncoder->m_role == MpegEncoder::Role::Video) return IsCodedVideo(*pmt) ? S_OK : S_FALSE;
    return *pmt->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
}

// One type is offered. For the video role it carries the coded size from the settings, so the
// settings should be in place before the output is connected.
HRESULT MpegEncoderOutput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (!pMediaType) return E_POINTER;
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    pMediaType->InitMediaType();
    const std::vector<BYTE> &r = m_pEncoder->m_videoRecord;
    const LONG preset = GetLong(r, V_Preset);
    if (m_pEncoder->m_role != MpegEncoder::Role::Video) {
        pMediaType->SetType(&MEDIATYPE_Stream);
        pMediaType->SetSubtype(IsMpeg1(preset) ? &MEDIASUBTYPE_MPEG1System : &MEDIASUBTYPE_MPEG2_PROGRAM);
        return S_OK;
    }
    if (!m_pEncoder->m_video.IsConnected()) return E_UNEXPECTED;
    pMediaType->SetType(&MEDIATYPE_Video);
    pMediaType->SetSubtype(IsMpeg1(preset) ? &MEDIASUBTYPE_MPEG1Payload : &MEDIASUBTYPE_MPEG2_VIDEO);
    pMediaType->SetFormatType(&FORMAT_VideoInfo);
    auto *info = reinterpret_cast<VIDEOINFOHEADER *>(pMediaType->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (!info) return E_OUTOFMEMORY;
    std::memset(info, 0, sizeof(VIDEOINFOHEADER));
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = GetLong(r, V_Width);
    info->bmiHeader.biHeight = GetLong(r, V_Height);
    pMediaType->SetVariableSize();
    return S_OK;
}

HRESULT MpegEncoderOutput::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps)
{
    if (!pAlloc || !pProps) return E_POINTER;
    ALLOCATOR_PROPERTIES want = *pProps, actual {};
    want.cBuffers = std::max<LONG>(want.cBuffers, 2);
    // The video role puts a whole coded picture into one sample and fails if it does not fit,
    // hence 2 MB. The stream roles could live with less, since Send splits its data over samples.
    want.cbBuffer = std::max<LONG>(want.cbBuffer, 2 << 20);
    want.cbAlign = 1;
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    // The allocator may grant less than was asked for, so what it really gave is what gets tested.
    return actual.cBuffers < 1 || actual.cbBuffer < 4096 ? E_FAIL : S_OK;
}

// --- the filter -----------------------------------------------------------------

MpegEncoder::MpegEncoder(Role role, HRESULT *phr)
    : CBaseFilter(role == Role::Combined ? L"MPEG Encoder" : role == Role::Video ? L"MPEG Video Encoder" : L"MPEG Multiplexer",
                  nullptr, &m_filterLock,
                  role == Role::Combined ? CLSID_MpegEncoder : role == Role::Video ? CLSID_MpegVideoEncoder : CLSID_MpegMultiplexer,
                  phr),
      m_role(role), m_video(this, &m_filterLock, phr, true), m_audio(this, &m_filterLock, phr, false),
      m_output(this, &m_filterLock, phr), m_videoRecord(MPEG_VIDEO_SETTINGS_BYTES),
      m_audioRecord(MPEG_AUDIO_SETTINGS_BYTES), m_muxRecord(MPEG_MUX_SETTINGS_BYTES)
{
    // Each filter starts with preset 0 and PAL: MPEG-1 at 352 by 288, 25 pictures a second and
    // 1.15 Mbit/s, until SetSettings replaces the record.
    VideoDefaults(0, true, m_videoRecord.data());
    AudioDefaults(0, m_audioRecord.data());
    MuxDefaults(0, m_muxRecord.data());
}

MpegEncoder::~MpegEncoder() = default;

// A settings interface is offered only where the role makes use of it. The multiplexer role has no
// sound settings because it passes its sound on uncoded.
HRESULT STDMETHODCALLTYPE MpegEncoder::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IMpegVideoSettings && m_role != Role::Multiplexer)
        return GetInterface(static_cast<IMpegVideoSettings *>(&m_videoSettings), ppv);
    if (riid == IID_IMpegAudioSettings && m_role == Role::Combined)
        return GetInterface(static_cast<IMpegAudioSettings *>(&m_audioSettings), ppv);
    if (riid == IID_IMpegMuxSettings && m_role != Role::Video)
        return GetInterface(static_cast<IMpegMuxSettings *>(&m_muxSettings), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

// The video role has a sound pin as a member but does not show it, so GetPin numbers the output 1
// there and 2 elsewhere.
int MpegEncoder::GetPinCount() { return m_role == Role::Video ? 2 : 3; }

CBasePin *MpegEncoder::GetPin(int n)
{
    if (m_role == Role::Video) return n == 0 ? static_cast<CBasePin *>(&m_video) : n == 1 ? &m_output : nullptr;
    switch (n) {
    case 0: return &m_video;
    case 1: return &m_audio;
    case 2: return &m_output;
    default: return nullptr;
    }
}

HRESULT STDMETHODCALLTYPE MpegEncoder::Pause()
{
    {
        CAutoLock lock(&m_filterLock);
        // Only the way out of the stopped state builds an engine. Going from running to paused
        // keeps the current one with its time stamps and byte position.
        if (m_State == State_Stopped) {
            CAutoLock stream(&m_streamLock);
            m_failure = S_OK;
            m_engine = std::make_unique<Engine>();
            Engine &e = *m_engine;
            e.owner = this;
            const bool withVideo = m_video.IsConnected();
            const bool withAudio = m_role != Role::Video && m_audio.IsConnected();
            e.videoEnded = !withVideo;
            e.audioEnded = !withAudio;
            // Two passes: the first only codes the pictures to learn them, the
            // second (the next run) writes with what the first learnt.
            const bool twoPasses = withVideo && m_role != Role::Multiplexer && GetLong(m_videoRecord, V_Passes) == 2;
            // Run 1 analyses, and reaching its end sets the flag; run 2 writes; run 3 analyses
            // again, because the flag is cleared below. A first pass stopped early never sets the
            // flag, so the next run analyses once more.
            e.analysing = twoPasses && !m_firstPassDone;
            const bool writingPass = twoPasses && m_firstPassDone;
            m_firstPassDone = false;
            // The multiplexer takes the preset of its own record.
            const LONG preset = m_role == Role::Multiplexer ? GetLong(m_muxRecord, M_Preset) : GetLong(m_videoRecord, V_Preset);
            // Each step runs only if the ones before succeeded, and the order matters: the
            // multiplexer describes its streams from the opened coders. An analysing run opens
            // neither sound nor multiplexer.
            HRESULT hr = (e.packet = av_packet_alloc()) ? S_OK : E_OUTOFMEMORY;
            if (SUCCEEDED(hr) && withVideo && m_role != Role::Multiplexer)
                hr = e.OpenVideo(m_videoRecord, m_video.CurrentMediaType(), m_role == Role::Combined,
                                 writingPass ? &m_passStats : nullptr);
            if (SUCCEEDED(hr) && withAudio && !e.analysing)
                hr = e.OpenAudio(m_audioRecord, m_audio.CurrentMediaType(), m_role == Role::Multiplexer);
            if (SUCCEEDED(hr) && m_role != Role::Video && !e.analysing)
                hr = e.OpenMuxer(preset, &m_video.CurrentMediaType(), withVideo, withAudio);
            if (FAILED(hr)) {
                // The filter stays stopped, and the half-built engine frees whatever it had
                // allocated.
                m_engine.reset();
                return hr;
            }
        }
    }
    // Comes after the engine is ready, because the base class activates the pins and samples may
    // arrive from then on.
    return CBaseFilter::Pause();
}

HRESULT STDMETHODCALLTYPE MpegEncoder::Stop()
{
    // The base class goes first: it decommits the allocators, which wakes a streaming thread
    // waiting for an output buffer. That thread holds the stream lock, so taking the lock before
    // this could wait forever. Only then can the engine go.
    HRESULT hr = CBaseFilter::Stop();
    CAutoLock stream(&m_streamLock);
    m_engine.reset();
    return hr;
}

// Reports only the first failure of a run to the graph. m_failure stays set until the next start,
// so Take and EndOf return it at once and the coders are not touched again.
HRESULT MpegEncoder::Fail(HRESULT hr)
{
    if (SUCCEEDED(m_failure)) {
        m_failure = hr;
        NotifyEvent(EC_ERRORABORT, hr, 0);
    }
    return hr;
}

// Cuts the bytes into output samples: 65536 bytes with 4096-byte buffers make 16 samples. Each
// carries its byte range as its time, so the first spans 0 to 4096 and the next begins at 4096.
HRESULT MpegEncoder::Send(const BYTE *data, size_t length)
{
    Engine &e = *m_engine;
    while (length) {
        IMediaSample *sample = nullptr;
        HRESULT hr = m_output.GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr)) return hr;
        BYTE *to = nullptr;
        sample->GetPointer(&to);
        const size_t n = std::min(length, size_t(sample->GetSize()));
        std::memcpy(to, data, n);
        sample->SetActualDataLength(LONG(n));
        REFERENCE_TIME at = REFERENCE_TIME(e.position), end = REFERENCE_TIME(e.position + n);
        sample->SetTime(&at, &end);
        hr = m_output.Deliver(sample);
        sample->Release();
        // S_FALSE means that downstream takes no more, which counts as failure here, as a gap
        // would spoil the byte stream. The position moves on only after a delivery that worked.
        if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
        e.position += n;
        data += n;
        length -= n;
    }
    return S_OK;
}

// Runs under the stream lock, so the sound and video threads take turns at the shared packet and
// the multiplexer.
HRESULT MpegEncoder::Take(bool video, IMediaSample *sample)
{
    CAutoLock lock(&m_streamLock);
    if (FAILED(m_failure)) return m_failure;
    if (!m_engine) return E_UNEXPECTED;
    Engine &e = *m_engine;
    BYTE *data = nullptr;
    const LONG length = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&data)) || length < 0 || (length && !data)) return Fail(E_UNEXPECTED);
    REFERENCE_TIME start = 0, stop = 0;
    const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
    // The first pass learns the pictures only.
    if (e.analysing && !video) return S_OK;

    if (video && m_role == Role::Multiplexer) {
        // A coded picture: its time is its order.
        if (av_new_packet(e.packet, length) < 0) return Fail(E_OUTOFMEMORY);
        std::memcpy(e.packet->data, data, size_t(length));
        // Without a start time the packet goes in unstamped. Decoding and presentation time are
        // the same, which expects pictures to arrive in display order.
        e.packet->pts = e.packet->dts = timed ? start : AV_NOPTS_VALUE;
        if (sample->IsSyncPoint() == S_OK) e.packet->flags |= AV_PKT_FLAG_KEY;
        const HRESULT hr = e.WritePacket(e.videoStream, kUnits);
        av_packet_unref(e.packet);
        return FAILED(hr) ? Fail(hr) : S_OK;
    }
    if (video) {
        // Rows of a bitmap are padded to four bytes: 354 pels of 24 bits are 1062 bytes and take
        // 1064. The total is computed in 64 bits and compared with the sample, so the scaler never
        // reads past its end.
        const int stride = ((e.inWidth * e.inBits / 8) + 3) & ~3;
        if (LONGLONG(stride) * e.inHeight > length) return Fail(E_UNEXPECTED);
        const uint8_t *rows[1] = { data };
        int steps[1] = { stride };
        if (e.bottomUp) {
            // In a bottom-up bitmap the top row is last in memory, so reading starts there and
            // steps backwards. For 352 by 288 at 24 bits that is offset 1056 * 287 = 303072 with a
            // step of -1056.
            rows[0] = data + LONGLONG(stride) * (e.inHeight - 1);
            steps[0] = -stride;
        }
        // The coder may still hold a reference to the last picture's buffer; this gives the frame
        // a buffer of its own before it is overwritten.
        if (av_frame_make_writable(e.picture) < 0) return Fail(E_OUTOFMEMORY);
        sws_scale(e.scaler, rows, steps, 0, e.inHeight, e.picture->data, e.picture->linesize);
        // Time comes from counting, not from the sample, so each picture lasts exactly one frame
        // period. The sound is counted in the same way.
        e.picture->pts = e.pictures++;
        if (avcodec_send_frame(e.video, e.picture) < 0) return Fail(E_FAIL);
    } else if (!e.audio) {
        // LPCM: the sound as it came, its bytes in the stream's order.
        if (av_new_packet(e.packet, length & ~1) < 0) return Fail(E_OUTOFMEMORY);
        // PCM arrives with the low byte first and the stream wants the high byte first, so each
        // pair is swapped. An odd last byte is dropped.
        for (LONG i = 0; i + 1 < length; i += 2) {
            e.packet->data[i] = data[i + 1];
            e.packet->data[i + 1] = data[i];
        }
        e.packet->pts = e.packet->dts = e.samples;
        // Bytes to samples per channel: 4800 bytes of stereo are 4800 / 4 = 1200 samples.
        e.samples += length / (2 * e.channels);
        const HRESULT hr = e.WritePacket(e.audioStream, AVRational { 1, e.rate });
        av_packet_unref(e.packet);
        return FAILED(hr) ? Fail(hr) : S_OK;
    } else {
        // The coder takes blocks of a fixed size while samples come in any length, so bytes are
        // gathered here. A stereo block of 1152 samples is 4608 bytes: 10000 bytes give two blocks
        // and leave 784 for the next call.
        e.pcm.insert(e.pcm.end(), data, data + length);
        const size_t block = size_t(e.audio->frame_size) * size_t(e.channels) * 2;
        size_t used = 0;
        while (e.pcm.size() - used >= block) {
            // The release after each block clears these fields as well, so they are set again
            // before every new buffer.
            e.sound->format = e.audio->sample_fmt;
            e.sound->nb_samples = e.audio->frame_size;
            e.sound->sample_rate = e.audio->sample_rate;
            av_channel_layout_copy(&e.sound->ch_layout, &e.audio->ch_layout);
            if (av_frame_get_buffer(e.sound, 0) < 0) return Fail(E_OUTOFMEMORY);
            std::memcpy(e.sound->data[0], e.pcm.data() + used, block);
            used += block;
            e.sound->pts = e.samples;
            e.samples += e.audio->frame_size;
            const int sent = avcodec_send_frame(e.audio, e.sound);
            av_frame_unref(e.sound);
            if (sent < 0) return Fail(E_FAIL);
            // The coder takes the next block only once this one is out.
            const HRESULT hr = Pass(false);
            if (FAILED(hr)) return hr;
        }
        // The bytes used are removed once after the loop, not block by block, which would move the
        // remainder each time.
        e.pcm.erase(e.pcm.begin(), e.pcm.begin() + std::ptrdiff_t(used));
    }
    return Pass(video);
}

// Empties a coder after frames were sent to it: one frame may yield no packet or several. Failures
// have already been reported through Fail when this returns, so callers just pass them on.
HRESULT MpegEncoder::Pass(bool video)
{
    Engine &e = *m_engine;
    AVCodecContext *coder = video ? e.video : e.audio;
    for (;;) {
        const int got = avcodec_receive_packet(coder, e.packet);
        // The first code means the coder wants more input, the second that it is fully drained
        // after EndOf; neither is an error.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return S_OK;
        if (got < 0) return Fail(E_FAIL);
        HRESULT hr = S_OK;
        if (e.analysing) {
            // One line of statistics for each coded picture.
            if (coder->stats_out) e.stats += coder->stats_out;
        } else if (m_role == Role::Video) {
            // One coded picture a sample, stamped with its place in the order.
            IMediaSample *out = nullptr;
            hr = m_output.GetDeliveryBuffer(&out, nullptr, nullptr, 0);
            if (SUCCEEDED(hr)) {
                BYTE *to = nullptr;
                out->GetPointer(&to);
                // A coded picture is never split over samples, so one larger than the buffer ends
                // the run with an error.
                if (e.packet->size <= out->GetSize()) {
                    std::memcpy(to, e.packet->data, size_t(e.packet->size));
                    out->SetActualDataLength(e.packet->size);
                    // Start and stop are converted separately, so rounding does not add up and
                    // each picture ends where the next begins. Picture 3 at 25 a second spans
                    // 1200000 to 1600000.
                    REFERENCE_TIME at = av_rescale_q(e.packet->pts, e.video->time_base, kUnits);
                    REFERENCE_TIME until = av_rescale_q(e.packet->pts + 1, e.video->time_base, kUnits);
                    out->SetTime(&at, &until);
                    out->SetSyncPoint((e.packet->flags & AV_PKT_FLAG_KEY) ? TRUE : FALSE);
                    hr = m_output.Deliver(out);
                } else {
                    hr = E_UNEXPECTED;
                }
                out->Release();
            }
        } else {
            hr = e.WritePacket(video ? e.videoStream : e.audioStream, coder->time_base);
        }
        // Reached on every path, including the analysing one where the coded picture is thrown
        // away.
        av_packet_unref(e.packet);
        if (FAILED(hr)) return Fail(hr);
    }
}

HRESULT MpegEncoder::EndOf(bool video)
{
    CAutoLock lock(&m_streamLock);
    if (FAILED(m_failure)) return m_failure;
    if (!m_engine) return E_UNEXPECTED;
    Engine &e = *m_engine;
    // Null for the multiplexer role, for LPCM and for sound in an analysing run; there is then
    // nothing to drain and the input is only marked as ended.
    AVCodecContext *coder = video ? e.video : e.audio;
    if (coder) {
        if (!video && !e.pcm.empty() && !e.analysing) {
            // The last block is made up with silence.
            const size_t block = size_t(e.audio->frame_size) * size_t(e.channels) * 2;
            // Take left less than a full block, so this only ever lengthens the buffer.
            e.pcm.resize(block, 0);
            e.sound->format = e.audio->sample_fmt;
            e.sound->nb_samples = e.audio->frame_size;
            e.sound->sample_rate = e.audio->sample_rate;
            av_channel_layout_copy(&e.sound->ch_layout, &e.audio->ch_layout);
            if (av_frame_get_buffer(e.sound, 0) < 0) return Fail(E_OUTOFMEMORY);
            std::memcpy(e.sound->data[0], e.pcm.data(), block);
            e.pcm.clear();
            e.sound->pts = e.samples;
            const int sent = avcodec_send_frame(e.audio, e.sound);
            av_frame_unref(e.sound);
            if (sent < 0) return Fail(E_FAIL);
        }
        // A null frame tells the coder that no more input comes; Pass then collects the pictures
        // or blocks it was still holding.
        avcodec_send_frame(coder, nullptr);
        const HRESULT hr = Pass(video);
        if (FAILED(hr)) return hr;
    }
    (video ? e.videoEnded : e.audioEnded) = true;
    // The input that ends last closes the stream. The finished flag keeps a repeated end from
    // writing a second trailer.
    if (!e.videoEnded || !e.audioEnded || e.finished) return S_OK;
    e.finished = true;
    if (e.analysing) {
        // Nothing goes downstream: the graph hears that the pass is over and
        // runs the production again for the pass that writes.
        m_passStats = std::move(e.stats);
        // Set only at the end of a complete analysis, so a writing pass always has statistics for
        // the whole run.
        m_firstPassDone = true;
        NotifyEvent(EC_PREPROCESS_COMPLETE, 0, 0);
        return S_OK;
    }
    if (e.format) {
        // If no packet ever came the header is still due, since the trailer may only follow a
        // header.
        if (!e.headerDone && avformat_write_header(e.format, nullptr) < 0) return Fail(E_FAIL);
        e.headerDone = true;
        if (av_write_trailer(e.format) < 0) return Fail(E_FAIL);
        // The flush returns nothing, so a failed delivery of the last bytes shows only in the
        // context's error field.
        avio_flush(e.format->pb);
        if (e.format->pb->error < 0) return Fail(E_FAIL);
    }
    return m_output.DeliverEndOfStream();
}

} // namespace vn::dshow
