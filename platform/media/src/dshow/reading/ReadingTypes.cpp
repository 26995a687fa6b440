/*
 * Translates between FFmpeg's view of a media file and DirectShow's media types, and works out how
 * long a stream is. Container::Open comes first, since the functions for subtypes, stream types
 * and lengths read what it leaves in the AVFormatContext. StreamMediaType writes codec parameters
 * into a format block with the extra data behind the header; TypeCodec reads such a block back
 * into codec parameters. Lengths, frames and samples start from the headers and, for AVI, are held
 * down to what the index contains; -1 means unknown. CountPackets reads the file through instead.
 */
#include "dshow/reading/ReadingTypes.h"
#include <mmreg.h>
#include <vnpath.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vn::dshow {
namespace {

constexpr DWORD TypeFourCC(char a, char b, char c, char d)
{
    // The first character lands in the lowest byte, as in a file's own byte order: 'd','v','s','d'
    // gives 0x64737664. The BYTE casts keep a negative char from spreading its sign over the
    // higher bytes.
    return DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24;
}

// Extra data after a format block is bounded: no type carries more.
constexpr int kMaxExtraData = 1 << 20;

// Length of one frame in 100 ns units, or 0 for an unknown rate: 30000/1001 gives 333666.67,
// rounded to 333667.
REFERENCE_TIME FrameDuration(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0) return 0;
    return REFERENCE_TIME(std::llround(10000000.0 * rate.den / rate.num));
}

bool HasStreamOf(const AVFormatContext *fmt, AVCodecID id)
{
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (fmt->streams[i]->codecpar->codec_id == id) return true;
    return false;
}

} // namespace

Container::~Container()
{
    if (fmt) avformat_close_input(&fmt);
}

// Call it once per Container: avformat_open_input takes a non-null fmt for a context the caller
// has allocated. Success means that the streams have been probed as well, which ContainerSubtype
// needs to tell MPEG-1 from MPEG-2.
HRESULT Container::Open(LPCWSTR path)
{
    if (!path || !*path) return E_INVALIDARG;
    // The "file:" protocol names the file itself: a name with a colon is
    // never taken for another protocol.
    const std::string native = "file:" + VnToNativePath(path);
    if (avformat_open_input(&fmt, native.c_str(), nullptr, nullptr) < 0) {
        fmt = nullptr;
        return VFW_E_UNSUPPORTED_STREAM;
    }
    // fmt stays open on this failure; the destructor closes it.
    if (avformat_find_stream_info(fmt, nullptr) < 0) return VFW_E_UNSUPPORTED_STREAM;
    return S_OK;
}

// Goes by the demuxer's name, not the file's extension. GUID_NULL means that no subtype fits, and
// FileSource::Load then refuses the file.
GUID ContainerSubtype(const AVFormatContext *fmt)
{
    const std::string name = fmt->iformat->name;
    if (name == "avi") return MEDIASUBTYPE_Avi;
    if (name == "wav") return MEDIASUBTYPE_WAVE;
    if (name == "aiff") return MEDIASUBTYPE_AIFF;
    if (name == "au") return MEDIASUBTYPE_AU;
    if (name == "mp3") return MEDIASUBTYPE_MPEG1Audio;
    if (name == "asf") return MEDIASUBTYPE_Asf;
    if (name == "dv") return MEDIASUBTYPE_dvsd;
    // A prefix test, because FFmpeg gives this demuxer a comma-separated list of names that begins
    // with "mov".
    if (name.rfind("mov", 0) == 0) return MEDIASUBTYPE_QTMovie;
    if (name == "mpeg" || name == "vob")
        return HasStreamOf(fmt, AV_CODEC_ID_MPEG2VIDEO) ? MEDIASUBTYPE_MPEG2_PROGRAM : MEDIASUBTYPE_MPEG1System;
    if (name == "mpegvideo")
        return HasStreamOf(fmt, AV_CODEC_ID_MPEG2VIDEO) ? MEDIASUBTYPE_MPEG2_VIDEO : MEDIASUBTYPE_MPEG1Video;
    return GUID_NULL;
}

// Picks a subtype and a compression code or format tag by codec, then fills the matching format
// block. mt is reset at the start, so after false it no longer holds its former type and may be
// half filled; use it only after true.
bool StreamMediaType(const AVStream *stream, CMediaType &mt)
{
    const AVCodecParameters *par = stream->codecpar;
    // Extra data over the limit is left out as a whole, not cut short; the stream still gets its
    // type.
    const int extra = par->extradata && par->extradata_size > 0 && par->extradata_size <= kMaxExtraData
                          ? par->extradata_size : 0;
    mt.InitMediaType();
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (par->width <= 0 || par->height <= 0) return false;
        GUID subtype = GUID_NULL;
        DWORD compression = par->codec_tag;
        switch (par->codec_id) {
        case AV_CODEC_ID_MPEG1VIDEO: subtype = MEDIASUBTYPE_MPEG1Payload; break;
        case AV_CODEC_ID_MPEG2VIDEO: subtype = MEDIASUBTYPE_MPEG2_VIDEO; break;
        case AV_CODEC_ID_DVVIDEO:
            subtype = MEDIASUBTYPE_dvsd;
            // Replaces whatever tag the file carries, so DV streams share one compression code
            // that agrees with the subtype.
            compression = TypeFourCC('d', 'v', 's', 'd');
            break;
        case AV_CODEC_ID_RAWVIDEO:
            // Uncompressed rows (BI_RGB) are typed by their depth.
            if (compression == 0) {
                switch (par->bits_per_coded_sample) {
                case 32: subtype = MEDIASUBTYPE_RGB32; break;
                case 24: subtype = MEDIASUBTYPE_RGB24; break;
                case 16: subtype = MEDIASUBTYPE_RGB555; break;
                default: return false;
                }
                break;
            }
            subtype = VnFourCCSubtype(compression);
            break;
        default: {
            if (!compression) {
                // A stream without a tag of its own gets the RIFF tag listed for its codec; with
                // none listed it has no type.
                const AVCodecTag *const tags[] = { avformat_get_riff_video_tags(), nullptr };
                compression = av_codec_get_tag(tags, par->codec_id);
            }
            if (!compression) return false;
            subtype = VnFourCCSubtype(compression);
        }
        }
        mt.SetType(&MEDIATYPE_Video);
        mt.SetSubtype(&subtype);
        mt.SetFormatType(&FORMAT_VideoInfo);
        mt.SetTemporalCompression(TRUE);
        mt.SetVariableSize();
        auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(mt.AllocFormatBuffer(ULONG(sizeof(VIDEOINFOHEADER) + extra)));
        if (!vih) return false;
        // The average rate is preferred, with r_frame_rate as the fallback; if neither is known
        // the duration is 0.
        vih->AvgTimePerFrame = FrameDuration(stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate);
        // The 64-bit rate is clamped to the DWORD field: a negative one becomes 0, and a huge one
        // stops at the maximum instead of wrapping.
        vih->dwBitRate = DWORD(std::min<int64_t>(std::max<int64_t>(par->bit_rate, 0), 0xFFFFFFFF));
        vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        vih->bmiHeader.biWidth = par->width;
        vih->bmiHeader.biHeight = par->height;
        vih->bmiHeader.biPlanes = 1;
        vih->bmiHeader.biBitCount = WORD(par->bits_per_coded_sample > 0 ? par->bits_per_coded_sample : 24);
        vih->bmiHeader.biCompression = compression;
        // The extra data starts right behind the header, where TypeCodec looks for it; its size
        // shows only in the format length, as biSize counts the header alone.
        if (extra) std::memcpy(vih + 1, par->extradata, size_t(extra));
        return true;
    }
    if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        // The upper bound is what the 16-bit nChannels can hold.
        if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0 || par->ch_layout.nb_channels > 0xFFFF) return false;
        GUID subtype = GUID_NULL;
        WORD tag = 0;
        switch (par->codec_id) {
        case AV_CODEC_ID_MP1:
        case AV_CODEC_ID_MP2:
            subtype = MEDIASUBTYPE_MPEG1AudioPayload;
            tag = 0x0050;
            break;
        case AV_CODEC_ID_AC3: subtype = MEDIASUBTYPE_DOLBY_AC3; tag = 0x2000; break;
        // The tag stays 0 here, so the subtype alone identifies the codec; TypeCodec matches it by
        // subtype too.
        case AV_CODEC_ID_PCM_DVD: subtype = MEDIASUBTYPE_DVD_LPCM_AUDIO; break;
        default: {
            const AVCodecTag *const tags[] = { avformat_get_riff_audio_tags(), nullptr };
            tag = WORD(av_codec_get_tag(tags, par->codec_id));
            if (!tag) return false;
            subtype = VnFourCCSubtype(tag);
        }
        }
        mt.SetType(&MEDIATYPE_Audio);
        mt.SetSubtype(&subtype);
        mt.SetFormatType(&FORMAT_WaveFormatEx);
        auto *wfx = reinterpret_cast<WAVEFORMATEX *>(mt.AllocFormatBuffer(ULONG(sizeof(WAVEFORMATEX) + extra)));
        if (!wfx) return false;
        wfx->wFormatTag = tag;
        wfx->nChannels = WORD(par->ch_layout.nb_channels);
        wfx->nSamplesPerSec = DWORD(par->sample_rate);
        wfx->wBitsPerSample = WORD(par->bits_per_coded_sample);
        // Without a block size from the container, one sample of all channels is taken: 2 channels
        // of 16 bits give 4 bytes.
        wfx->nBlockAlign = WORD(par->block_align > 0 ? par->block_align : wfx->nChannels * wfx->wBitsPerSample / 8);
        wfx->nAvgBytesPerSec = DWORD(std::min<int64_t>(std::max<int64_t>(par->bit_rate / 8, 0), 0xFFFFFFFF));
        // cbSize has 16 bits while extra may reach 1 MiB, so at most 65535 bytes are announced.
        // The copy below uses cbSize and not extra, which keeps the two in step.
        wfx->cbSize = WORD(std::min(extra, 0xFFFF));
        if (extra) std::memcpy(wfx + 1, par->extradata, size_t(wfx->cbSize));
        // Plain PCM has samples of one fixed size, and each stands alone.
        if (tag == 1) {
            mt.SetSampleSize(wfx->nBlockAlign);
            mt.SetTemporalCompression(FALSE);
        }
        return true;
    }
    return false;
}

// The way back from StreamMediaType: finds the codec of a media type and, when par is given, fills
// it for a decoder. AV_CODEC_ID_NONE means a missing or unfit format block or an unknown codec; in
// the latter case par already has its dimensions or rates, but no codec_id or new extra data.
// Check the result before using par.
AVCodecID TypeCodec(const CMediaType &mt, AVCodecParameters *par)
{
    const GUID &major = *mt.Type();
    const GUID &sub = *mt.Subtype();
    AVCodecID id = AV_CODEC_ID_NONE;
    const BYTE *extra = nullptr;
    size_t extraSize = 0;
    if (major == MEDIATYPE_Video) {
        const VIDEOINFOHEADER *vih = VnVideoInfo(&mt);
        if (!vih) return AV_CODEC_ID_NONE;
        if (sub == MEDIASUBTYPE_MPEG1Payload || sub == MEDIASUBTYPE_MPEG1Packet) id = AV_CODEC_ID_MPEG1VIDEO;
        else if (sub == MEDIASUBTYPE_MPEG2_VIDEO) id = AV_CODEC_ID_MPEG2VIDEO;
        else if (sub == MEDIASUBTYPE_dvsd) id = AV_CODEC_ID_DVVIDEO;
        else if (VnIsFourCCSubtype(sub)) {
            // The lists are searched in order, so a RIFF tag wins over the same tag in the
            // QuickTime list.
            const AVCodecTag *const tags[] = { avformat_get_riff_video_tags(), avformat_get_mov_video_tags(), nullptr };
            id = av_codec_get_id(tags, sub.Data1);
        }
        if (par) {
            par->codec_type = AVMEDIA_TYPE_VIDEO;
            par->width = vih->bmiHeader.biWidth;
            // A negative biHeight marks rows stored top down; the decoder needs only the size, so
            // -480 becomes 480.
            par->height = std::abs(vih->bmiHeader.biHeight);
            par->codec_tag = vih->bmiHeader.biCompression;
            par->bits_per_coded_sample = vih->bmiHeader.biBitCount;
        }
        extra = mt.Format() + sizeof(VIDEOINFOHEADER);
        extraSize = mt.FormatLength() - sizeof(VIDEOINFOHEADER);
    } else if (major == MEDIATYPE_Audio || major == MEDIATYPE_MPEG2_PES) {
        if (*mt.FormatType() != FORMAT_WaveFormatEx || !mt.Format() || mt.FormatLength() < sizeof(WAVEFORMATEX))
            return AV_CODEC_ID_NONE;
        const auto *wfx = reinterpret_cast<const WAVEFORMATEX *>(mt.Format());
        if (sub == MEDIASUBTYPE_MPEG1AudioPayload || sub == MEDIASUBTYPE_MPEG1Packet || sub == MEDIASUBTYPE_MPEG1Payload
            || sub == MEDIASUBTYPE_MPEG2_AUDIO)
            id = AV_CODEC_ID_MP2;
        else if (sub == MEDIASUBTYPE_DOLBY_AC3) id = AV_CODEC_ID_AC3;
        else if (sub == MEDIASUBTYPE_DVD_LPCM_AUDIO) id = AV_CODEC_ID_PCM_DVD;
        else if (VnIsFourCCSubtype(sub) || sub == GUID_NULL) {
            // The codec comes from wFormatTag, not from the subtype, which is why an empty subtype
            // is accepted as well.
            const AVCodecTag *const tags[] = { avformat_get_riff_audio_tags(), nullptr };
            id = av_codec_get_id(tags, wfx->wFormatTag);
        }
        if (par) {
            par->codec_type = AVMEDIA_TYPE_AUDIO;
            par->sample_rate = int(std::min<DWORD>(wfx->nSamplesPerSec, std::numeric_limits<int>::max()));
            // A layout may own memory, so the former one is released before the default for this
            // channel count replaces it.
            av_channel_layout_uninit(&par->ch_layout);
            av_channel_layout_default(&par->ch_layout, wfx->nChannels);
            par->bits_per_coded_sample = wfx->wBitsPerSample;
            par->block_align = wfx->nBlockAlign;
            // Widened before multiplying, as the bits per second can exceed 32 bits.
            par->bit_rate = int64_t(wfx->nAvgBytesPerSec) * 8;
        }
        extra = mt.Format() + sizeof(WAVEFORMATEX);
        // Trusts neither size alone: cbSize may claim more than the block holds, and the block may
        // be longer than cbSize.
        extraSize = std::min<size_t>(wfx->cbSize, mt.FormatLength() - sizeof(WAVEFORMATEX));
    }
    if (par && id != AV_CODEC_ID_NONE) {
        par->codec_id = id;
        // Frees what an earlier use of par left behind, so par can be filled again without leaking
        // or keeping another stream's data.
        av_freep(&par->extradata);
        par->extradata_size = 0;
        if (extraSize > 0 && extraSize <= size_t(kMaxExtraData)) {
            // FFmpeg's bit readers may run past the end of the data, hence the zeroed padding,
            // which extradata_size does not count. If the allocation fails, the codec is still
            // returned, without extra data.
            par->extradata = static_cast<uint8_t *>(av_mallocz(extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
            if (par->extradata) {
                std::memcpy(par->extradata, extra, extraSize);
                par->extradata_size = int(extraSize);
            }
        }
    }
    return id;
}

// Describes uncompressed 32-bit pictures. When the format block can't be allocated, mt keeps its
// type and subtype but has no block, so callers have to test Format().
void MakeRGB32Type(CMediaType &mt, LONG width, LONG height, REFERENCE_TIME avgTimePerFrame)
{
    mt.InitMediaType();
    mt.SetType(&MEDIATYPE_Video);
    mt.SetSubtype(&MEDIASUBTYPE_RGB32);
    mt.SetFormatType(&FORMAT_VideoInfo);
    auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (!vih) return;
    vih->AvgTimePerFrame = avgTimePerFrame;
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = width;
    vih->bmiHeader.biHeight = height;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = 32;
    vih->bmiHeader.biCompression = BI_RGB;
    // Computed from the header, so it has to follow the size, planes and depth set above.
    vih->bmiHeader.biSizeImage = VnDibImageSize(vih->bmiHeader);
    mt.SetSampleSize(vih->bmiHeader.biSizeImage);
    mt.SetTemporalCompression(FALSE);
}

// Block size and byte rate follow from the arguments: 44100 Hz, 2 channels and 16 bits give 4
// bytes a block and 176400 bytes a second. As in MakeRGB32Type, a failed allocation leaves no
// format block.
void MakePCMType(CMediaType &mt, DWORD sampleRate, WORD channels, WORD bits)
{
    mt.InitMediaType();
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    auto *wfx = reinterpret_cast<WAVEFORMATEX *>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    if (!wfx) return;
    wfx->wFormatTag = 1;
    wfx->nChannels = channels;
    wfx->nSamplesPerSec = sampleRate;
    wfx->wBitsPerSample = bits;
    wfx->nBlockAlign = WORD(channels * bits / 8);
    wfx->nAvgBytesPerSec = sampleRate * wfx->nBlockAlign;
    mt.SetSampleSize(wfx->nBlockAlign);
    mt.SetTemporalCompression(FALSE);
}

namespace {
// A PCM stream whose header counts its samples in its time base (AVI's
// stream length) but gives no duration.
bool CountsPCMSamples(const AVStream *stream)
{
    return stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && stream->nb_frames > 0
           && (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
           && av_get_bits_per_sample(stream->codecpar->codec_id) > 0;
}

// What an AVI's index holds of a stream: the headers may claim any count;
// the index, checked against the file by the demuxer, says what is there.
// Pictures: the entries, and where the last one ends in the stream's time
// base (a frame a tick). PCM sound: the samples its entries hold. False
// without such an index.
bool IndexedFrames(const AVFormatContext *fmt, const AVStream *stream, LONGLONG &frames, LONGLONG &end)
{
    if (std::strcmp(fmt->iformat->name, "avi") != 0 || stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return false;
    const int count = avformat_index_get_entries_count(stream);
    const AVIndexEntry *last = count > 0 ? avformat_index_get_entry(const_cast<AVStream *>(stream), count - 1) : nullptr;
    if (!last || last->timestamp < 0) return false;
    frames = count;
    // A timestamp marks where a picture starts, so one tick is added for its end: a last entry at
    // 99 ends at 100.
    end = last->timestamp + 1;
    return true;
}

bool IndexedSamples(const AVFormatContext *fmt, const AVStream *stream, LONGLONG &samples)
{
    const int align = stream->codecpar->block_align;
    if (std::strcmp(fmt->iformat->name, "avi") != 0 || stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO
        || av_get_bits_per_sample(stream->codecpar->codec_id) <= 0 || align <= 0)
        return false;
    const int count = avformat_index_get_entries_count(stream);
    if (count <= 0) return false;
    LONGLONG bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += avformat_index_get_entry(const_cast<AVStream *>(stream), i)->size;
    // Bytes to samples: 176400 bytes with a block of 4 are 44100 samples; an incomplete last block
    // is dropped.
    samples = bytes / align;
    return true;
}

// The length in 100 ns units as the headers claim it, from the most specific source to the least:
// the stream's duration, its PCM sample count, then the whole file's duration. The last is in
// microseconds, hence the factor 10. -1 if none is given.
LONGLONG HeaderLength(const AVFormatContext *fmt, const AVStream *stream)
{
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AVRational { 1, 10000000 });
    if (CountsPCMSamples(stream)) return av_rescale_q(stream->nb_frames, stream->time_base, AVRational { 1, 10000000 });
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) return fmt->duration * 10;
    return -1;
}

// The smaller of a count and what the index holds, when both are known.
LONGLONG Bounded(LONGLONG claimed, LONGLONG indexed)
{
    // An unknown claim (-1) stays unknown even if the index has a number; otherwise 250 claimed
    // against 100 indexed gives 100.
    return claimed < 0 ? claimed : std::min(claimed, indexed);
}
} // namespace

// Takes the header's length and cuts it to what the AVI index proves. With a claim of 10 s and an
// index ending at tick 100 in a 1/25 time base, the end is 40000000, so the result is 4 s. Streams
// without a usable index keep the header's length.
LONGLONG StreamLength(const AVFormatContext *fmt, const AVStream *stream)
{
    const LONGLONG length = HeaderLength(fmt, stream);
    LONGLONG frames = 0, end = 0, samples = 0;
    if (IndexedFrames(fmt, stream, frames, end))
        return Bounded(length, av_rescale_q(end, stream->time_base, AVRational { 1, 10000000 }));
    if (IndexedSamples(fmt, stream, samples))
        return Bounded(length, av_rescale(samples, 10000000, stream->codecpar->sample_rate > 0 ? stream->codecpar->sample_rate : 1));
    return length;
}

// A frame count in the header is used first, bounded by the index. Without one the count is
// estimated from length and rate: 40000000 at 25/1 gives 100 frames. -1 if either is unknown.
LONGLONG StreamFrames(const AVFormatContext *fmt, const AVStream *stream)
{
    LONGLONG frames = 0, end = 0;
    const bool indexed = IndexedFrames(fmt, stream, frames, end);
    if (stream->nb_frames > 0) return indexed ? std::min<LONGLONG>(stream->nb_frames, frames) : stream->nb_frames;
    const AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
    const LONGLONG length = StreamLength(fmt, stream);
    if (length < 0 || rate.num <= 0 || rate.den <= 0) return -1;
    return std::llround(double(length) * rate.num / rate.den / 10000000.0);
}

LONGLONG StreamSamples(const AVFormatContext *fmt, const AVStream *stream)
{
    const int rate = stream->codecpar->sample_rate;
    if (rate <= 0) return -1;
    LONGLONG samples = -1;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        samples = av_rescale_q(stream->duration, stream->time_base, AVRational { 1, rate });
    else if (CountsPCMSamples(stream))
        samples = av_rescale_q(stream->nb_frames, stream->time_base, AVRational { 1, rate });
    else {
        const LONGLONG length = StreamLength(fmt, stream);
        // Returned without a further bound, because StreamLength has already applied the index.
        return length < 0 ? -1 : std::llround(double(length) * rate / 10000000.0);
    }
    LONGLONG indexed = 0;
    return IndexedSamples(fmt, stream, indexed) ? Bounded(samples, indexed) : samples;
}

// Finds the "iavs" stream header of an AVI file and copies the format chunk behind it into 32
// bytes, zero-filled if the chunk is shorter. dvinfo is left untouched when the result is false.
bool ReadInterleavedDVInfo(LPCWSTR path, std::vector<BYTE> &dvinfo)
{
    // The header list lies at the start of the file: its first 64 KiB are read.
    FILE *file = std::fopen(VnToNativePath(path).c_str(), "rb");
    if (!file) return false;
    std::vector<BYTE> head(65536);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    auto at = [&](size_t i, const char *code) { return i + 4 <= head.size() && std::memcmp(&head[i], code, 4) == 0; };
    // Reads a little-endian size without a bounds check of its own; both callers first make sure
    // that the four bytes lie within head.
    auto size32 = [&](size_t i) {
        return DWORD(head[i]) | DWORD(head[i + 1]) << 8 | DWORD(head[i + 2]) << 16 | DWORD(head[i + 3]) << 24;
    };
    if (!at(0, "RIFF") || !at(8, "AVI ")) return false;
    for (size_t i = 12; i + 12 <= head.size(); ++i) {
        if (!at(i, "strh") || !at(i + 8, "iavs")) continue;
        const size_t strh = size_t(size32(i + 4));
        // Skips the 8-byte chunk header, the data and the pad byte that RIFF adds after an odd
        // size: 56 bytes lead to i + 64, 57 to i + 66.
        size_t next = i + 8 + strh + (strh & 1);
        if (next + 8 > head.size() || !at(next, "strf")) return false;
        // Cut to the bytes that were really read, so a false chunk size can't carry the copy past
        // head.
        const size_t strf = std::min<size_t>(size32(next + 4), head.size() - next - 8);
        dvinfo.assign(32, 0);
        std::memcpy(dvinfo.data(), &head[next + 8], std::min<size_t>(strf, 32));
        return true;
    }
    return false;
}

bool NeedsPacketCount(const AVFormatContext *fmt)
{
    const std::string name = fmt->iformat->name;
    return name == "mpeg" || name == "vob" || name == "mpegvideo" || name == "mp3";
}

// Reads from the current position until av_read_frame fails, at the end of the file or on an
// error, and leaves fmt there: seek back before reading packets again. ticks adds up the known
// durations in each stream's own time base.
std::vector<PacketCount> CountPackets(AVFormatContext *fmt)
{
    std::vector<PacketCount> counts(fmt->nb_streams);
    AVPacket *packet = av_packet_alloc();
    if (!packet) return counts;
    while (av_read_frame(fmt, packet) >= 0) {
        // Some demuxers add streams while reading; those beyond the count taken at the start have
        // no entry and are skipped.
        if (packet->stream_index >= 0 && unsigned(packet->stream_index) < counts.size()) {
            PacketCount &c = counts[size_t(packet->stream_index)];
            ++c.packets;
            if (packet->duration > 0) c.ticks += packet->duration;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return counts;
}

} // namespace vn::dshow
