// The Windows Media writer over libavformat's ASF muxer and libavcodec's
// encoders: one input for each stream of the profile, taking bottom-up RGB
// pictures (scaled by libswscale to the stream's size) or PCM sound
// (converted by libswresample to the stream's rate and channels). The file
// is opened by BeginWriting; the encoders start with the first sample
// written, after any preprocessing pass, whose rate statistics the video
// encoder's writing pass then follows. Failures to write are told to the
// file sink's status callbacks as WMT_ERROR as well as returned.
#include "wmf/FormatBytes.h"
#include "wmf/StreamConfig.h"
#include "wmf/WmObject.h"

#include <uuids.h>
#include <vnpath.h>
#include <wmsdk.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wmf {
namespace {

// The bytes of a VIDEOINFOHEADER2: 72 before the bitmap header and 40 for that header, the least
// ShapeOf accepts for this format.
constexpr size_t VideoInfo2Size = 112;
constexpr LONGLONG Second = 10000000; // 100 ns units


// An FFmpeg error as the writer's result: a full disk or a file over its
// size limit as the system's own code, so that callers pass it on.
HRESULT ResultOf(int error, HRESULT otherwise)
{
    if (error == AVERROR(ENOSPC) || error == AVERROR(EFBIG) || error == AVERROR(EDQUOT))
        return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    if (error == AVERROR(EACCES) || error == AVERROR(EPERM)) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    if (error == AVERROR(ENOENT) || error == AVERROR(ENOTDIR)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    return otherwise;
}

// --- samples -----------------------------------------------------------------

class SampleBuffer : public ObjectRoot, public INSSBuffer
{
public:
    explicit SampleBuffer(DWORD size) : m_bytes(size) {}
    BEGIN_COM_MAP(SampleBuffer)
    COM_INTERFACE_ENTRY(INSSBuffer)
    END_COM_MAP()

    STDMETHOD(GetLength)(DWORD *pdwLength) override
    {
        if (!pdwLength) return E_POINTER;
        *pdwLength = m_length;
        return S_OK;
    }
    STDMETHOD(SetLength)(DWORD dwLength) override
    {
        if (dwLength > m_bytes.size()) return E_INVALIDARG;
        m_length = dwLength;
        return S_OK;
    }
    STDMETHOD(GetMaxLength)(DWORD *pdwLength) override
    {
        if (!pdwLength) return E_POINTER;
        *pdwLength = DWORD(m_bytes.size());
        return S_OK;
    }
    STDMETHOD(GetBuffer)(BYTE **ppdwBuffer) override
    {
        if (!ppdwBuffer) return E_POINTER;
        *ppdwBuffer = m_bytes.data();
        return S_OK;
    }
    STDMETHOD(GetBufferAndLength)(BYTE **ppdwBuffer, DWORD *pdwLength) override
    {
        if (!ppdwBuffer || !pdwLength) return E_POINTER;
        *ppdwBuffer = m_bytes.data();
        *pdwLength = m_length;
        return S_OK;
    }

private:
    std::vector<BYTE> m_bytes;
    // Starts at 0 and not at the allocated size: a caller has to use SetLength after filling the
    // buffer, or WriteSample sees an empty sample and refuses it as a picture.
    DWORD m_length { 0 };
};

// --- input formats --------------------------------------------------------------

struct InputType {
    GUID major {};
    GUID subtype {};
    GUID formatType {};
    std::vector<BYTE> format;
};

// Holds an input's format and the connection name of its stream. SetMediaType takes any subtype
// and format block of the same major type; whether the writer can use them is decided by ShapeOf,
// once SetInputProps is given the object.
class InputProps : public ObjectRoot, public IWMInputMediaProps
{
public:
    InputProps(InputType type, std::wstring connection) : m_type(std::move(type)), m_connection(std::move(connection))
    {
    }
    BEGIN_COM_MAP(InputProps)
    COM_INTERFACE_ENTRY(IWMInputMediaProps)
    COM_INTERFACE_ENTRY(IWMMediaProps)
    END_COM_MAP()

    const InputType &Type() const { return m_type; }

    STDMETHOD(GetType)(GUID *pguidType) override
    {
        if (!pguidType) return E_POINTER;
        *pguidType = m_type.major;
        return S_OK;
    }
    STDMETHOD(GetMediaType)(WM_MEDIA_TYPE *pType, DWORD *pcbType) override
    {
        if (!pcbType) return E_POINTER;
        const DWORD needed = DWORD(sizeof(WM_MEDIA_TYPE) + m_type.format.size());
        if (!pType) {
            *pcbType = needed;
            return S_OK;
        }
        if (*pcbType < needed) {
            *pcbType = needed;
            return ASF_E_BUFFERTOOSMALL;
        }
        std::memset(pType, 0, sizeof *pType);
        pType->majortype = m_type.major;
        pType->subtype = m_type.subtype;
        pType->bFixedSizeSamples = TRUE;
        pType->formattype = m_type.formatType;
        pType->cbFormat = ULONG(m_type.format.size());
        pType->pbFormat = m_type.format.empty() ? nullptr : reinterpret_cast<BYTE *>(pType + 1);
        if (!m_type.format.empty()) std::memcpy(pType->pbFormat, m_type.format.data(), m_type.format.size());
        *pcbType = needed;
        return S_OK;
    }
    STDMETHOD(SetMediaType)(WM_MEDIA_TYPE *pType) override
    {
        if (!pType) return E_POINTER;
        if (pType->cbFormat != 0 && !pType->pbFormat) return E_INVALIDARG;
        if (pType->majortype != m_type.major) return NS_E_INVALID_INPUT_FORMAT;
        m_type.subtype = pType->subtype;
        m_type.formatType = pType->formattype;
        m_type.format.assign(pType->pbFormat, pType->pbFormat + pType->cbFormat);
        return S_OK;
    }
    STDMETHOD(GetConnectionName)(WCHAR *pwszName, WORD *pcchName) override
    {
        return CopyText(m_connection, pwszName, pcchName);
    }
    STDMETHOD(GetGroupName)(WCHAR *pwszName, WORD *pcchName) override
    {
        return CopyText(std::wstring(), pwszName, pcchName);
    }

private:
    InputType m_type;
    std::wstring m_connection;
};

// What an input's format says: pictures (bytes per pixel, size, rows
// bottom-up) or sound (rate, channels, bits).
struct InputShape {
    bool video { false };
    int width { 0 }, height { 0 }, bytesPerPixel { 0 };
    bool bottomUp { true };
    LONGLONG frameTime { 0 };
    int rate { 0 }, channels { 0 }, bits { 0 };
    // Rows of RGB bitmaps are padded to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, so the
    // row takes 16.
    size_t RowBytes() const { return (size_t(width) * size_t(bytesPerPixel) + 3) & ~size_t(3); }
};

// Reads the format block by byte offsets, after checking its length. SetInputProps and
// BeginWriting both use it as the test of what the writer can take, so support for another input
// format starts here. On false, s may be partly filled and must not be used.
bool ShapeOf(const InputType &t, InputShape &s)
{
    if (t.major == WMMEDIATYPE_Video) {
        s.video = true;
        // Where the bitmap header begins: at byte 48 of a VIDEOINFOHEADER and at 72 of a
        // VIDEOINFOHEADER2. The frame time lies at byte 40 in both.
        size_t header;
        if ((t.formatType == WMFORMAT_VideoInfo || t.formatType == FORMAT_VideoInfo) && t.format.size() >= VideoInfoSize)
            header = 48;
        else if (t.formatType == FORMAT_VideoInfo2 && t.format.size() >= VideoInfo2Size)
            header = 72;
        else
            return false;
        if (t.subtype == MEDIASUBTYPE_RGB24)
            s.bytesPerPixel = 3;
        else if (t.subtype == MEDIASUBTYPE_RGB32 || t.subtype == MEDIASUBTYPE_ARGB32)
            s.bytesPerPixel = 4;
        else
            return false;
        const BYTE *bitmap = t.format.data() + header;
        // Width and height lie at bytes 4 and 8 of the bitmap header. A negative height marks
        // top-down rows, so the sign goes into bottomUp and s.height stays positive.
        const LONG width = LONG(Get32(bitmap + 4)), height = LONG(Get32(bitmap + 8));
        if (width <= 0 || width > 16384 || height == 0 || height < -16384 || height > 16384) return false;
        s.width = width;
        s.height = height < 0 ? -height : height;
        s.bottomUp = height > 0;
        s.frameTime = Get64(t.format.data() + 40);
        return true;
    }
    if (t.major == WMMEDIATYPE_Audio) {
        if (t.subtype != WMMEDIASUBTYPE_PCM) return false;
        if (!(t.formatType == WMFORMAT_WaveFormatEx || t.formatType == FORMAT_WaveFormatEx)
            || t.format.size() < WaveFormatSize)
            return false;
        // In a WAVEFORMATEX the channels lie at byte 2, the rate at 4 and the bits at 14; the tag
        // at 0 has to be 1, plain PCM.
        const BYTE *w = t.format.data();
        s.channels = int(Get16(w + 2));
        s.rate = int(Get32(w + 4));
        s.bits = int(Get16(w + 14));
        return Get16(w) == 1 && s.channels >= 1 && s.channels <= 8 && s.rate >= 1000 && s.rate <= 384000
            && (s.bits == 8 || s.bits == 16);
    }
    return false;
}

// The input an uncompressed stream of the profile takes at first: its
// pictures' size in 24-bit RGB, or its sound's rate and channels in 16 bits.
InputType DefaultInput(const StreamState &stream)
{
    InputType t;
    t.major = stream.majorType;
    auto put16 = [&](unsigned v) {
        t.format.push_back(BYTE(v));
        t.format.push_back(BYTE(v >> 8));
    };
    auto put32 = [&](DWORD v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    if (stream.majorType == WMMEDIATYPE_Video) {
        t.subtype = MEDIASUBTYPE_RGB24;
        t.formatType = WMFORMAT_VideoInfo;
        // The resize covers the two reads below should the profile's block be short. Cutting it
        // back to 48 then keeps the rectangles, bit rate and frame time, and a new 40-byte bitmap
        // header follows them.
        t.format = stream.format;
        t.format.resize(VideoInfoSize);
        BYTE *bitmap = t.format.data() + 48;
        const LONG width = LONG(Get32(bitmap + 4)), height = LONG(Get32(bitmap + 8));
        t.format.resize(48);
        const DWORD row = (DWORD(width > 0 ? width : 0) * 3 + 3) & ~3u;
        // The height loses its sign, so the default input is bottom-up. For 320 by 240 a row is
        // 960 bytes and the image 230400. A profile without a size gives a width of 0, which
        // ShapeOf refuses, so the caller must then set an input before BeginWriting.
        for (DWORD v : { 40u, DWORD(width), DWORD(height < 0 ? -height : height) }) put32(v);
        put16(1);
        put16(24);
        put32(0);
        put32(row * DWORD(height < 0 ? -height : height));
        for (int i = 0; i < 4; ++i) put32(0);
        return t;
    }
    t.subtype = WMMEDIASUBTYPE_PCM;
    t.formatType = WMFORMAT_WaveFormatEx;
    // A block too short for a WAVEFORMATEX falls back to 44100 Hz stereo, which makes 4 bytes for
    // each sample and 176400 a second.
    const BYTE *w = stream.format.size() >= WaveFormatSize ? stream.format.data() : nullptr;
    const unsigned channels = w ? Get16(w + 2) : 2;
    const DWORD rate = w ? Get32(w + 4) : 44100;
    put16(1);
    put16(channels);
    put32(rate);
    put32(rate * channels * 2);
    put16(channels * 2);
    put16(16);
    put16(0);
    return t;
}

// --- the file sink ----------------------------------------------------------------

class FileSink : public ObjectRoot, public IWMWriterSink, public IWMRegisterCallback
{
public:
    // The sink writes nothing itself; it keeps the status callbacks AsfWriter reports to. Callers
    // reach it through GetSink and register with Advise, and each entry holds a reference until
    // Unadvise or the destructor.
    BEGIN_COM_MAP(FileSink)
    COM_INTERFACE_ENTRY(IWMWriterSink)
    COM_INTERFACE_ENTRY(IWMRegisterCallback)
    END_COM_MAP()

    ~FileSink()
    {
        for (auto &[callback, context] : m_callbacks) callback->Release();
    }

    STDMETHOD(Advise)(IWMStatusCallback *pCallback, void *pvContext) override
    {
        if (!pCallback) return E_POINTER;
        std::lock_guard guard(m_lock);
        pCallback->AddRef();
        m_callbacks.emplace_back(pCallback, pvContext);
        return S_OK;
    }
    STDMETHOD(Unadvise)(IWMStatusCallback *pCallback, void *pvContext) override
    {
        std::lock_guard guard(m_lock);
        for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it)
            if (it->first == pCallback && it->second == pvContext) {
                it->first->Release();
                m_callbacks.erase(it);
                return S_OK;
            }
        return E_INVALIDARG;
    }

    // Tells every callback, outside the lock (a callback may unadvise).
    void Tell(WMT_STATUS status, HRESULT hr)
    {
        // The list is copied, and each callback gets a further reference, while the lock is held.
        // One that is unregistered during the round therefore stays alive until its call is over,
        // and may still be told once after Unadvise.
        std::vector<std::pair<IWMStatusCallback *, void *>> callbacks;
        {
            std::lock_guard guard(m_lock);
            callbacks = m_callbacks;
            for (auto &c : callbacks) c.first->AddRef();
        }
        for (auto &[callback, context] : callbacks) {
            callback->OnStatus(status, hr, WMT_TYPE_DWORD, nullptr, context);
            callback->Release();
        }
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<IWMStatusCallback *, void *>> m_callbacks;
};

// --- one stream's encoder -----------------------------------------------------------

struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext *c) const { sws_freeContext(c); }
};
struct SwrFree {
    void operator()(SwrContext *c) const { swr_free(&c); }
};
struct FifoFree {
    void operator()(AVAudioFifo *f) const { av_audio_fifo_free(f); }
};

// AV_CODEC_ID_NONE means the writer cannot encode the subtype, and SetProfile then refuses the
// whole profile.
AVCodecID CodecOf(const StreamState &s)
{
    if (s.subtype == WMMEDIASUBTYPE_WMV2) return AV_CODEC_ID_WMV2;
    if (s.subtype == WMMEDIASUBTYPE_WMV1) return AV_CODEC_ID_WMV1;
    if (s.subtype == WMMEDIASUBTYPE_WMAudioV2) return AV_CODEC_ID_WMAV2;
    if (s.subtype == WMMEDIASUBTYPE_WMAudioV1) return AV_CODEC_ID_WMAV1;
    if (s.subtype == WMMEDIASUBTYPE_MP3) return AV_CODEC_ID_MP3;
    return AV_CODEC_ID_NONE;
}

DWORD VaultDword(const StreamState &s, LPCWSTR name, DWORD fallback) { return s.vault.GetDword(name, fallback); }

// Turns the samples of one input into packets of one stream. Settle comes first, then for each
// pass Open, Encode for each sample and Finish. Packets go to the function the caller passes in:
// one that calls Mux when writing, one that ignores them when preprocessing. Each Open makes a new
// codec context, while m_stats lasts from the preprocessing pass to the writing pass.
class Encoder
{
public:
    Encoder(const StreamState &stream, const InputShape &input) : m_stream(stream), m_input(input) {}

    // The stream's size and rate: the profile's, else the input's.
    bool Settle()
    {
        m_codec = avcodec_find_encoder(CodecOf(m_stream));
        if (!m_codec) return false;
        const BYTE *f = m_stream.format.data();
        if (m_input.video) {
            if (m_stream.format.size() < VideoInfoSize) return false;
            const LONG width = LONG(Get32(f + 52)), height = LONG(Get32(f + 56));
            m_width = width > 0 ? width : m_input.width;
            m_height = height != 0 ? (height < 0 ? -height : height) : m_input.height;
            // YUV420P keeps one colour sample for each 2 by 2 pixels, so odd sizes are rounded up:
            // 321 becomes 322, and 320 stays.
            m_width = (m_width + 1) & ~1;
            m_height = (m_height + 1) & ~1;
            // The profile's frame time comes first, then the input's, then 25 pictures a second,
            // which is 400000. av_reduce makes 1/25 of that, the unit in which pictures are
            // numbered.
            LONGLONG frameTime = Get64(f + 40);
            if (frameTime <= 0) frameTime = m_input.frameTime > 0 ? m_input.frameTime : Second / 25;
            m_frameTime = frameTime;
            int num = 0, den = 0;
            av_reduce(&num, &den, frameTime, Second, 65535);
            m_timeBase = AVRational { num, den };
            return m_width > 0 && m_height > 0 && m_width <= 16384 && m_height <= 16384 && num > 0;
        }
        if (m_stream.format.size() < WaveFormatSize) return false;
        m_channels = int(Get16(f + 2));
        m_rate = int(Get32(f + 4));
        // Sound is counted in samples, so DrainFifo can use its running count as the time.
        m_timeBase = AVRational { 1, m_rate };
        return m_channels >= 1 && m_channels <= 8 && m_rate >= 1000 && m_rate <= 384000;
    }

    bool CanRateInPasses() const { return m_input.video; }

    // pass: 0 for the writing pass, 1 for a preprocessing pass.
    int Open(int pass, bool globalHeader)
    {
        m_context.reset(avcodec_alloc_context3(m_codec));
        if (!m_context) return AVERROR(ENOMEM);
        AVCodecContext &c = *m_context;
        c.time_base = m_timeBase;
        if (m_input.video) {
            c.width = m_width;
            c.height = m_height;
            c.pix_fmt = AV_PIX_FMT_YUV420P;
            c.framerate = AVRational { m_timeBase.den, m_timeBase.num };
            c.bit_rate = m_stream.bitrate > 0 ? m_stream.bitrate : 500000;
            // The key frame spacing is turned from time into pictures: 10 seconds at 400000 a
            // picture give 250. The result is held between 1 and 600.
            const LONGLONG spacing = m_stream.maxKeyFrameSpacing > 0 ? m_stream.maxKeyFrameSpacing : 10 * Second;
            c.gop_size = int(std::max<LONGLONG>(1, std::min<LONGLONG>(600, spacing / m_frameTime)));
            // There are three cases: VBR with a quality and no peak fixes the quantiser, VBR with
            // a peak limits the rate over a buffer window, and otherwise the bit rate above stands
            // alone. A missing quality reads as 0xFFFFFFFF and so fails the test for 100 or less.
            const bool vbr = VaultDword(m_stream, g_wszVBREnabled, FALSE) != FALSE;
            const DWORD peak = VaultDword(m_stream, g_wszVBRBitrateMax, 0);
            const DWORD quality = VaultDword(m_stream, g_wszVBRQuality, 0xFFFFFFFF);
            if (vbr && peak == 0 && quality <= 100) {
                // Quality-based: 100 is the encoder's finest scale, 2.
                c.flags |= AV_CODEC_FLAG_QSCALE;
                // The scale runs from 2 at quality 100 to 31 at 0; quality 50 gives 2 + 1450 /
                // 100, which is 16.
                c.global_quality = FF_QP2LAMBDA * int(2 + (100 - quality) * 29 / 100);
            } else if (vbr && peak > 0) {
                c.rc_max_rate = peak;
                const DWORD window = VaultDword(m_stream, g_wszVBRBufferWindowMax, 5000);
                // The window is in milliseconds: a peak of 1000000 bits a second over 5000 gives
                // 5000000 bits. The product is formed in 64 bits and cut to what an int can hold.
                c.rc_buffer_size = int(std::min<ULONGLONG>(0x7FFFFFFF, ULONGLONG(peak) * window / 1000));
            }
            // In the first pass the codec puts statistics into stats_out, where Receive collects
            // them. The writing pass asks for them only if KeepStats was given some; otherwise it
            // is an ordinary single pass.
            if (pass == 1) c.flags |= AV_CODEC_FLAG_PASS1;
            if (pass == 0 && !m_stats.empty()) {
                c.flags |= AV_CODEC_FLAG_PASS2;
                c.stats_in = av_strdup(m_stats.c_str());
            }
        } else {
            c.sample_rate = m_rate;
            av_channel_layout_default(&c.ch_layout, m_channels);
            // The first format the encoder lists is used, and the resampler below converts to it,
            // so planar or floating-point sound needs no case of its own.
            c.sample_fmt = m_codec->sample_fmts ? m_codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
            const DWORD bytesPerSecond = Get32(m_stream.format.data() + 8);
            // The sound header gives bytes a second: 16000 becomes 128000 bits. Only when that is
            // 0 does the stream's bit rate count.
            c.bit_rate = bytesPerSecond > 0 ? LONGLONG(bytesPerSecond) * 8 : LONGLONG(m_stream.bitrate);
        }
        // Has to be set before avcodec_open2, which then leaves the codec's header data in the
        // context, from where StartWritingLocked copies it to the stream.
        if (globalHeader) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int error = avcodec_open2(&c, m_codec, nullptr);
        if (error < 0) return error;
        m_frame.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        if (!m_frame || !m_packet) return AVERROR(ENOMEM);
        // Each pass counts from 0 again, so the same samples get the same picture numbers in both
        // passes.
        m_nextPts = 0;
        // Pictures share this one frame for the whole pass; for sound, DrainFifo makes a new frame
        // each time.
        if (m_input.video) {
            m_frame->format = c.pix_fmt;
            m_frame->width = c.width;
            m_frame->height = c.height;
            return av_frame_get_buffer(m_frame.get(), 0);
        }
        AVChannelLayout in {};
        av_channel_layout_default(&in, m_input.channels);
        SwrContext *swr = nullptr;
        error = swr_alloc_set_opts2(&swr, &c.ch_layout, c.sample_fmt, c.sample_rate, &in,
                                    m_input.bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16, m_input.rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        m_swr.reset(swr);
        if (error < 0 || (error = swr_init(swr)) < 0) return error;
        // Samples come in any length while the encoder wants frames of a set size, and this queue
        // joins the two. 4096 is only its first capacity, as av_audio_fifo_write lets it grow.
        m_fifo.reset(av_audio_fifo_alloc(c.sample_fmt, m_channels, 4096));
        return m_fifo ? 0 : AVERROR(ENOMEM);
    }

    AVCodecContext *Context() const { return m_context.get(); }
    const std::string &Stats() const { return m_stats; }
    void KeepStats(std::string stats) { m_stats = std::move(stats); }

    // Hands the sample's bytes to the encoder; each packet it makes goes to
    // `out`. Bytes short of a picture are refused.
    template <class Out> int Encode(const BYTE *bytes, size_t length, LONGLONG time, Out &&out)
    {
        // The time counts only for pictures; sound follows on without gaps, timed by the samples
        // sent so far.
        if (m_input.video) return EncodePicture(bytes, length, time, out);
        return EncodeSound(bytes, length, out);
    }

    // Drains the encoder at the end of its pass.
    template <class Out> int Finish(Out &&out)
    {
        // Sound has two more places to empty before the codec: first the resampler's tail, then
        // the queue with its last, perhaps short, frame. The order matters, as each step feeds the
        // next.
        if (!m_input.video) {
            int error = ConvertSound(nullptr, 0);
            if (error < 0) return error;
            error = DrainFifo(true, out);
            if (error < 0) return error;
        }
        // A null frame tells the codec that no more input comes. It gives up what it holds and
        // takes nothing further, so another pass needs a new Open.
        int error = avcodec_send_frame(m_context.get(), nullptr);
        if (error < 0) return error;
        return Receive(out);
    }

private:
    template <class Out> int EncodePicture(const BYTE *bytes, size_t length, LONGLONG time, Out &out)
    {
        const size_t row = m_input.RowBytes();
        // The scaler reads the caller's bytes directly and would run past the end of a short
        // buffer. WriteSample and PreprocessSample turn EINVAL into E_INVALIDARG.
        if (length < row * size_t(m_input.height)) return AVERROR(EINVAL);
        const AVPixelFormat from = m_input.bytesPerPixel == 3 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA;
        // sws_getCachedContext returns the old context or frees it and makes another, so m_sws has
        // to give up ownership first, or the old one would be freed twice.
        m_sws.reset(sws_getCachedContext(m_sws.release(), m_input.width, m_input.height, from, m_width, m_height,
                                         AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!m_sws) return AVERROR(ENOMEM);
        // The codec may still hold references to the last picture's buffers, and writing over them
        // would change a picture already sent.
        int error = av_frame_make_writable(m_frame.get());
        if (error < 0) return error;
        // A bottom-up picture is read from its last row with a negative stride. At 4 by 3 pixels
        // of 3 bytes a row is 12 bytes, so reading starts at byte 24 and steps by -12.
        const uint8_t *planes[1] = { m_input.bottomUp ? bytes + row * size_t(m_input.height - 1) : bytes };
        const int strides[1] = { m_input.bottomUp ? -int(row) : int(row) };
        sws_scale(m_sws.get(), planes, strides, 0, m_input.height, m_frame->data, m_frame->linesize);
        // Times become frame numbers; a picture never goes back in time.
        LONGLONG pts = (time * m_timeBase.den + LONGLONG(m_timeBase.num) * Second / 2)
                       / (LONGLONG(m_timeBase.num) * Second);
        // At 25 pictures a second a time of 1200000 gives (30000000 + 5000000) / 10000000, which
        // is picture 3; the added half rounds to the nearest. Samples that fall on the same number
        // get consecutive ones, so the encoder sees times that rise.
        if (pts < m_nextPts) pts = m_nextPts;
        m_nextPts = pts + 1;
        m_frame->pts = pts;
        error = avcodec_send_frame(m_context.get(), m_frame.get());
        if (error < 0) return error;
        return Receive(out);
    }

    int ConvertSound(const BYTE *bytes, size_t length)
    {
        const int frameBytes = m_input.channels * m_input.bits / 8;
        const int inSamples = int(length / size_t(frameBytes));
        const int room = swr_get_out_samples(m_swr.get(), inSamples);
        if (room < 0) return room;
        if (room == 0) return 0;
        uint8_t **planes = nullptr;
        int error = av_samples_alloc_array_and_samples(&planes, nullptr, m_channels, room, m_context->sample_fmt, 0);
        if (error < 0) return error;
        const uint8_t *in[1] = { bytes };
        // Null input with a count of 0 makes the resampler give out the samples it still holds,
        // which is how Finish uses it.
        const int made = swr_convert(m_swr.get(), planes, room, bytes ? in : nullptr, inSamples);
        if (made > 0) error = av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void **>(planes), made);
        else error = made;
        // The samples lie in one block that planes[0] points to and the array of pointers is a
        // second one; both are freed whether or not the conversion worked.
        av_freep(&planes[0]);
        av_freep(&planes);
        return error < 0 ? error : 0;
    }

    template <class Out> int EncodeSound(const BYTE *bytes, size_t length, Out &out)
    {
        const int error = ConvertSound(bytes, length);
        if (error < 0) return error;
        return DrainFifo(false, out);
    }

    // Cuts the queue into frames of the size the codec asks for, or 1024 if it names none. With
    // 5000 samples waiting and frames of 2048, two go out and 904 stay for the next call, or
    // follow as a short frame when last is true.
    template <class Out> int DrainFifo(bool last, Out &out)
    {
        AVCodecContext &c = *m_context;
        const int frameSize = c.frame_size > 0 ? c.frame_size : 1024;
        for (;;) {
            const int available = av_audio_fifo_size(m_fifo.get());
            if (available == 0 || (available < frameSize && !last)) return 0;
            const int take = std::min(available, frameSize);
            m_frame.reset(av_frame_alloc());
            if (!m_frame) return AVERROR(ENOMEM);
            m_frame->nb_samples = take;
            m_frame->format = c.sample_fmt;
            av_channel_layout_copy(&m_frame->ch_layout, &c.ch_layout);
            m_frame->sample_rate = c.sample_rate;
            int error = av_frame_get_buffer(m_frame.get(), 0);
            if (error < 0) return error;
            if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(m_frame->data), take) != take)
                return AVERROR_BUG;
            m_frame->pts = m_nextPts;
            m_nextPts += take;
            error = avcodec_send_frame(&c, m_frame.get());
            if (error < 0) return error;
            error = Receive(out);
            if (error < 0) return error;
        }
    }

    // Runs after each frame sent, so the codec has room for the next. Needing more input and
    // having reached the end are both normal stops; any other error, or a failure from out, goes
    // back to the caller.
    template <class Out> int Receive(Out &out)
    {
        for (;;) {
            const int error = avcodec_receive_packet(m_context.get(), m_packet.get());
            if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return 0;
            if (error < 0) return error;
            // The statistics come out piece by piece with the packets, so they are joined here in
            // that order.
            if (m_context->stats_out) m_gathered += m_context->stats_out;
            const int written = out(m_packet.get());
            av_packet_unref(m_packet.get());
            if (written < 0) return written;
        }
    }

public:
    // What a preprocessing pass gathered so far.
    std::string TakeGathered() { return std::move(m_gathered); }

private:
    StreamState m_stream;
    InputShape m_input;
    const AVCodec *m_codec { nullptr };
    int m_width { 0 }, m_height { 0 }, m_rate { 0 }, m_channels { 0 };
    LONGLONG m_frameTime { 0 };
    AVRational m_timeBase { 1, 25 };
    CodecContextPtr m_context;
    std::unique_ptr<AVFrame, FrameFree> m_frame;
    std::unique_ptr<AVPacket, PacketFree> m_packet;
    std::unique_ptr<SwsContext, SwsFree> m_sws;
    std::unique_ptr<SwrContext, SwrFree> m_swr;
    std::unique_ptr<AVAudioFifo, FifoFree> m_fifo;
    LONGLONG m_nextPts { 0 };
    // m_gathered grows while a pass runs; EndPreprocessingPass moves it into m_stats, which the
    // next Open reads.
    std::string m_stats, m_gathered;
};

// --- the writer ------------------------------------------------------------------------

class AsfWriter : public ObjectRoot, public IWMWriter, public IWMWriterAdvanced, public IWMWriterPreprocess
{
public:
    BEGIN_COM_MAP(AsfWriter)
    COM_INTERFACE_ENTRY(IWMWriter)
    COM_INTERFACE_ENTRY(IWMWriterAdvanced)
    COM_INTERFACE_ENTRY(IWMWriterPreprocess)
    END_COM_MAP()

    ~AsfWriter()
    {
        // No trailer is written here: only EndWriting finishes the file, and the destructor just
        // frees what is left.
        CloseFile();
        for (InputProps *p : m_inputs) p->Release();
        if (m_sink) m_sink->Release();
    }

    // IWMWriter
    STDMETHOD(SetProfile)(IWMProfile *pProfile) override
    {
        if (!pProfile) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (m_phase != Phase::Idle) return NS_E_INVALID_REQUEST;
        DWORD count = 0;
        HRESULT hr = pProfile->GetStreamCount(&count);
        if (FAILED(hr)) return hr;
        if (count == 0) return NS_E_INVALID_PROFILE;
        std::vector<StreamState> streams;
        // The new list is built aside, so a profile refused half way leaves the earlier streams
        // and inputs in place.
        for (DWORD i = 0; i < count; ++i) {
            IWMStreamConfig *config = nullptr;
            hr = pProfile->GetStream(i, &config);
            if (FAILED(hr)) return hr;
            StreamState state;
            const bool own = StreamConfig::StateOf(config, state);
            config->Release();
            if (!own) return E_INVALIDARG;
            // Only streams this writer can encode into the file.
            if (CodecOf(state) == AV_CODEC_ID_NONE || !avcodec_find_encoder(CodecOf(state)))
                return NS_E_INVALID_PROFILE;
            if (state.majorType == WMMEDIATYPE_Video
                && (state.formatType != WMFORMAT_VideoInfo || state.format.size() < VideoInfoSize))
                return NS_E_INVALID_PROFILE;
            if (state.majorType == WMMEDIATYPE_Audio
                && (state.formatType != WMFORMAT_WaveFormatEx || state.format.size() < WaveFormatSize))
                return NS_E_INVALID_PROFILE;
            streams.push_back(std::move(state));
        }
        for (InputProps *p : m_inputs) p->Release();
        m_inputs.clear();
        m_streams = std::move(streams);
        for (const StreamState &s : m_streams) {
            auto *props = NewObject<InputProps>(DefaultInput(s), s.connection);
            if (!props) return E_OUTOFMEMORY;
            m_inputs.push_back(props);
        }
        // m_streams, m_inputs, m_passes and later m_encoders run in parallel: the input number
        // indexes them all and is also the stream's index in the file.
        m_passes.assign(m_streams.size(), Passes {});
        return S_OK;
    }

    STDMETHOD(SetOutputFilename)(const WCHAR *pwszFilename) override
    {
        if (!pwszFilename || !*pwszFilename) return E_INVALIDARG;
        std::lock_guard guard(m_lock);
        if (m_phase != Phase::Idle) return NS_E_INVALID_REQUEST;
        m_path = VnToNativePath(pwszFilename, false);
        if (m_path.empty()) return E_INVALIDARG;
        // Made with the first file name and not in BeginWriting, so a caller can fetch it through
        // GetSink and register callbacks before writing starts. A later name keeps the same sink
        // and its callbacks.
        if (!m_sink) {
            m_sink = NewObject<FileSink>();
            if (!m_sink) return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    STDMETHOD(GetInputCount)(DWORD *pcInputs) override
    {
        if (!pcInputs) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (m_streams.empty()) return NS_E_NO_PROFILE_IN_WRITER;
        *pcInputs = DWORD(m_inputs.size());
        return S_OK;
    }

    STDMETHOD(GetInputProps)(DWORD dwInputNum, IWMInputMediaProps **ppInput) override
    {
        if (!ppInput) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (dwInputNum >= m_inputs.size()) return E_INVALIDARG;
        // A copy: changes count only when given back through SetInputProps.
        auto *copy = NewObject<InputProps>(m_inputs[dwInputNum]->Type(), m_streams[dwInputNum].connection);
        if (!copy) return E_OUTOFMEMORY;
        *ppInput = copy;
        return S_OK;
    }

    STDMETHOD(SetInputProps)(DWORD dwInputNum, IWMInputMediaProps *pInput) override
    {
        if (!pInput) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (m_phase != Phase::Idle) return NS_E_INVALID_REQUEST;
        if (dwInputNum >= m_inputs.size()) return E_INVALIDARG;
        DWORD size = 0;
        HRESULT hr = pInput->GetMediaType(nullptr, &size);
        if (FAILED(hr)) return hr;
        if (size < sizeof(WM_MEDIA_TYPE) || size > (1u << 20)) return NS_E_INVALID_INPUT_FORMAT;
        std::vector<BYTE> buffer(size);
        auto *type = reinterpret_cast<WM_MEDIA_TYPE *>(buffer.data());
        hr = pInput->GetMediaType(type, &size);
        if (FAILED(hr)) return hr;
        InputType t;
        t.major = type->majortype;
        t.subtype = type->subtype;
        t.formatType = type->formattype;
        if (type->cbFormat != 0 && type->pbFormat) t.format.assign(type->pbFormat, type->pbFormat + type->cbFormat);
        InputShape shape;
        // Tested before the old input is replaced, so a refused format leaves the input as it was.
        if (t.major != m_streams[dwInputNum].majorType || !ShapeOf(t, shape)) return NS_E_INVALID_INPUT_FORMAT;
        auto *props = NewObject<InputProps>(std::move(t), m_streams[dwInputNum].connection);
        if (!props) return E_OUTOFMEMORY;
        m_inputs[dwInputNum]->Release();
        m_inputs[dwInputNum] = props;
        return S_OK;
    }

    // Settles each encoder before touching the disk, because avio_open creates or empties the
    // file: a format that cannot work leaves an existing file alone. After a failure the phase is
    // still Idle, so the name or inputs can be changed and the call repeated.
    STDMETHOD(BeginWriting)() override
    {
        std::lock_guard guard(m_lock);
        if (m_phase != Phase::Idle) return NS_E_INVALID_REQUEST;
        if (m_streams.empty()) return NS_E_NO_PROFILE_IN_WRITER;
        if (m_path.empty()) return NS_E_INVALID_REQUEST;
        m_encoders.clear();
        for (size_t i = 0; i < m_streams.size(); ++i) {
            InputShape shape;
            if (!ShapeOf(m_inputs[i]->Type(), shape)) return NS_E_INVALID_INPUT_FORMAT;
            auto encoder = std::make_unique<Encoder>(m_streams[i], shape);
            if (!encoder->Settle()) return NS_E_INCOMPATIBLE_FORMAT;
            m_encoders.push_back(std::move(encoder));
        }
        AVFormatContext *format = nullptr;
        int error = avformat_alloc_output_context2(&format, nullptr, "asf", m_path.c_str());
        if (error < 0 || !format) return E_FAIL;
        m_format = format;
        error = avio_open(&m_format->pb, m_path.c_str(), AVIO_FLAG_WRITE);
        if (error < 0) {
            CloseFile();
            return ResultOf(error, NS_E_FILE_OPEN_FAILED);
        }
        m_phase = Phase::Begun;
        return S_OK;
    }

    // Drains each encoder into the file, writes the trailer, then flushes and closes. Each step
    // runs only if those before it worked, but the file is closed and the phase becomes Ended
    // either way. When no sample was written, the encoders are started here, so the file still
    // gets its header.
    STDMETHOD(EndWriting)() override
    {
        HRESULT hr = S_OK;
        {
            std::lock_guard guard(m_lock);
            if (m_phase == Phase::Idle || m_phase == Phase::Ended) return NS_E_INVALID_REQUEST;
            if (m_phase == Phase::Begun || m_phase == Phase::Preprocessing) hr = StartWritingLocked();
            for (size_t i = 0; SUCCEEDED(hr) && i < m_encoders.size(); ++i) {
                const int error = m_encoders[i]->Finish([&](AVPacket *p) { return Mux(i, p); });
                if (error < 0) hr = ResultOf(error, NS_E_FILE_WRITE);
            }
            if (SUCCEEDED(hr)) {
                const int error = av_write_trailer(m_format);
                if (error < 0) hr = ResultOf(error, NS_E_FILE_WRITE);
            }
            if (SUCCEEDED(hr) && m_format->pb) {
                // Buffered bytes go out only now, so a full disk may first show here or on
                // closing; both are checked, and the first error is kept.
                avio_flush(m_format->pb);
                if (m_format->pb->error < 0) hr = ResultOf(m_format->pb->error, NS_E_FILE_WRITE);
                const int error = avio_closep(&m_format->pb);
                if (SUCCEEDED(hr) && error < 0) hr = ResultOf(error, NS_E_FILE_WRITE);
            }
            CloseFile();
            m_phase = Phase::Ended;
        }
        // Told after the lock is let go, since a callback may call the writer and one thread
        // cannot take m_lock twice.
        if (FAILED(hr)) TellError(hr);
        else if (m_sink) m_sink->Tell(WMT_CLOSED, S_OK);
        return hr;
    }

    STDMETHOD(AllocateSample)(DWORD dwSampleSize, INSSBuffer **ppSample) override
    {
        if (!ppSample) return E_POINTER;
        auto *buffer = NewObject<SampleBuffer>(dwSampleSize);
        if (!buffer) return E_OUTOFMEMORY;
        *ppSample = buffer;
        return S_OK;
    }

    STDMETHOD(WriteSample)(DWORD dwInputNum, QWORD cnsSampleTime, DWORD, INSSBuffer *pSample) override
    {
        if (!pSample) return E_POINTER;
        HRESULT hr;
        {
            std::lock_guard guard(m_lock);
            // The encoders exist from BeginWriting until CloseFile, so outside that span any input
            // number is refused here.
            if (dwInputNum >= m_encoders.size()) return E_INVALIDARG;
            if (m_phase == Phase::Begun || m_phase == Phase::Preprocessing) {
                hr = StartWritingLocked();
                if (FAILED(hr)) return hr;
            }
            if (m_phase != Phase::Writing) return NS_E_INVALID_REQUEST;
            BYTE *bytes = nullptr;
            DWORD length = 0;
            hr = pSample->GetBufferAndLength(&bytes, &length);
            if (FAILED(hr)) return hr;
            const int error = m_encoders[dwInputNum]->Encode(bytes, length, LONGLONG(cnsSampleTime),
                                                             [&](AVPacket *p) { return Mux(dwInputNum, p); });
            // A sample of the wrong size is the caller's mistake and not a failed write, so the
            // callbacks are not told.
            if (error == AVERROR(EINVAL)) return E_INVALIDARG;
            hr = error < 0 ? ResultOf(error, NS_E_FILE_WRITE) : S_OK;
        }
        if (FAILED(hr)) TellError(hr);
        return hr;
    }

    // Pushes out only what the file layer has buffered; pictures and sound still inside the
    // encoders wait for later samples or EndWriting.
    STDMETHOD(Flush)() override
    {
        std::lock_guard guard(m_lock);
        if (m_phase == Phase::Idle || m_phase == Phase::Ended) return NS_E_INVALID_REQUEST;
        if (m_format && m_format->pb) {
            avio_flush(m_format->pb);
            if (m_format->pb->error < 0) return ResultOf(m_format->pb->error, NS_E_FILE_WRITE);
        }
        return S_OK;
    }

    // IWMWriterAdvanced
    STDMETHOD(GetSinkCount)(DWORD *pcSinks) override
    {
        if (!pcSinks) return E_POINTER;
        std::lock_guard guard(m_lock);
        *pcSinks = m_sink ? 1 : 0;
        return S_OK;
    }
    STDMETHOD(GetSink)(DWORD dwSinkNum, IWMWriterSink **ppSink) override
    {
        if (!ppSink) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (dwSinkNum != 0 || !m_sink) return E_INVALIDARG;
        m_sink->AddRef();
        *ppSink = m_sink;
        return S_OK;
    }

    // IWMWriterPreprocess
    STDMETHOD(GetMaxPreprocessingPasses)(DWORD dwInputNum, DWORD, DWORD *pdwMaxNumPasses) override
    {
        if (!pdwMaxNumPasses) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (dwInputNum >= m_streams.size()) return E_INVALIDARG;
        *pdwMaxNumPasses = m_streams[dwInputNum].majorType == WMMEDIATYPE_Video ? 1 : 0;
        return S_OK;
    }
    STDMETHOD(SetNumPreprocessingPasses)(DWORD dwInputNum, DWORD, DWORD dwNumPasses) override
    {
        std::lock_guard guard(m_lock);
        if (dwInputNum >= m_streams.size()) return E_INVALIDARG;
        if (m_phase != Phase::Idle && m_phase != Phase::Begun) return NS_E_INVALID_REQUEST;
        const DWORD most = m_streams[dwInputNum].majorType == WMMEDIATYPE_Video ? 1 : 0;
        if (dwNumPasses > most) return E_INVALIDARG;
        m_passes[dwInputNum].wanted = dwNumPasses;
        return S_OK;
    }
    STDMETHOD(BeginPreprocessingPass)(DWORD dwInputNum, DWORD) override
    {
        std::lock_guard guard(m_lock);
        if (m_phase != Phase::Begun && m_phase != Phase::Preprocessing) return NS_E_INVALID_REQUEST;
        if (dwInputNum >= m_encoders.size()) return E_INVALIDARG;
        Passes &p = m_passes[dwInputNum];
        if (p.running || p.done >= p.wanted) return NS_E_INVALID_REQUEST;
        // No global header is asked for, because the packets of this pass are thrown away and only
        // its statistics count.
        const int error = m_encoders[dwInputNum]->Open(1, false);
        if (error < 0) return ResultOf(error, E_FAIL);
        m_encoders[dwInputNum]->TakeGathered();
        p.running = true;
        m_phase = Phase::Preprocessing;
        return S_OK;
    }
    STDMETHOD(PreprocessSample)(DWORD dwInputNum, QWORD cnsSampleTime, DWORD, INSSBuffer *pSample) override
    {
        if (!pSample) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (dwInputNum >= m_encoders.size() || !m_passes[dwInputNum].running) return NS_E_INVALID_REQUEST;
        BYTE *bytes = nullptr;
        DWORD length = 0;
        HRESULT hr = pSample->GetBufferAndLength(&bytes, &length);
        if (FAILED(hr)) return hr;
        const int error = m_encoders[dwInputNum]->Encode(bytes, length, LONGLONG(cnsSampleTime),
                                                         [](AVPacket *) { return 0; });
        if (error == AVERROR(EINVAL)) return E_INVALIDARG;
        return error < 0 ? E_FAIL : S_OK;
    }
    STDMETHOD(EndPreprocessingPass)(DWORD dwInputNum, DWORD) override
    {
        std::lock_guard guard(m_lock);
        if (dwInputNum >= m_encoders.size() || !m_passes[dwInputNum].running) return NS_E_INVALID_REQUEST;
        Encoder &encoder = *m_encoders[dwInputNum];
        const int error = encoder.Finish([](AVPacket *) { return 0; });
        // The pass is over even if draining failed, but done grows only on success, so a failed
        // pass can be started again.
        m_passes[dwInputNum].running = false;
        if (error < 0) return E_FAIL;
        ++m_passes[dwInputNum].done;
        encoder.KeepStats(encoder.TakeGathered());
        return S_OK;
    }

private:
    // The phases run one way: Idle, Begun, Preprocessing if a pass is made, Writing, Ended. The
    // profile, file name and inputs can change only in Idle, and nothing leads back to it, so one
    // writer makes one file.
    enum class Phase { Idle, Begun, Preprocessing, Writing, Ended };
    // SetNumPreprocessingPasses sets wanted to 0 or 1. A pass may begin only while done is below
    // it, and writing cannot start while one is running.
    struct Passes {
        DWORD wanted { 0 }, done { 0 };
        bool running { false };
    };

    // The writing pass begins: every encoder opens (a video encoder that
    // went through its preprocessing pass with its statistics), then the
    // file's header is written.
    HRESULT StartWritingLocked()
    {
        // Opening for writing would replace the codec context of a pass that has not ended.
        for (const Passes &p : m_passes)
            if (p.running) return NS_E_INVALID_REQUEST;
        // Some containers want the codec's header data once in the file header instead of in the
        // packets, and the encoders have to know before they open.
        const bool globalHeader = (m_format->oformat->flags & AVFMT_GLOBALHEADER) != 0;
        for (auto &encoder : m_encoders) {
            const int error = encoder->Open(0, globalHeader);
            if (error < 0) return NS_E_INCOMPATIBLE_FORMAT;
            AVStream *stream = avformat_new_stream(m_format, nullptr);
            if (!stream) return E_OUTOFMEMORY;
            if (avcodec_parameters_from_context(stream->codecpar, encoder->Context()) < 0) return E_FAIL;
            // Only a proposal: avformat_write_header may choose another unit, so Mux has to
            // rescale.
            stream->time_base = encoder->Context()->time_base;
        }
        const int error = avformat_write_header(m_format, nullptr);
        if (error < 0) return ResultOf(error, NS_E_FILE_WRITE);
        m_phase = Phase::Writing;
        return S_OK;
    }

    // Called for each packet of the writing pass, under the lock. In a stream counted in
    // milliseconds, picture 3 at 1/25 becomes 120. av_interleaved_write_frame takes over the
    // packet's data and orders the streams by time, so a packet may reach the file later than this
    // call.
    int Mux(size_t index, AVPacket *packet)
    {
        AVStream *stream = m_format->streams[index];
        av_packet_rescale_ts(packet, m_encoders[index]->Context()->time_base, stream->time_base);
        packet->stream_index = int(index);
        int error = av_interleaved_write_frame(m_format, packet);
        // Writes are buffered, so a failed one may show only in the error kept by pb, after the
        // call itself has succeeded.
        if (error >= 0 && m_format->pb && m_format->pb->error < 0) error = m_format->pb->error;
        return error;
    }

    void TellError(HRESULT hr)
    {
        if (m_sink) m_sink->Tell(WMT_ERROR, hr);
    }

    void CloseFile()
    {
        if (!m_format) return;
        // avformat_free_context does not close the output, so that has to come first.
        if (m_format->pb) avio_closep(&m_format->pb);
        avformat_free_context(m_format);
        m_format = nullptr;
        m_encoders.clear();
    }

    // Not recursive: StartWritingLocked and Mux run with it held and must not take it, and
    // TellError has to be called without it.
    std::mutex m_lock;
    Phase m_phase { Phase::Idle };
    std::vector<StreamState> m_streams;
    std::vector<InputProps *> m_inputs;
    std::vector<Passes> m_passes;
    std::vector<std::unique_ptr<Encoder>> m_encoders;
    std::string m_path;
    FileSink *m_sink { nullptr };
    AVFormatContext *m_format { nullptr };
};

} // namespace
} // namespace wmf

STDAPI WMCreateWriter(IUnknown *, IWMWriter **ppWriter)
{
    if (!ppWriter) return E_POINTER;
    auto *writer = wmf::NewObject<wmf::AsfWriter>();
    if (!writer) return E_OUTOFMEMORY;
    *ppWriter = writer;
    return S_OK;
}
