/*
 * Builds, once per process, the list of codecs and stream formats that the FFmpeg at hand can
 * encode and store in ASF. The constructor goes through a fixed table of candidates, drops those
 * without an encoder or without a place in the container, and tries the rest with real settings.
 * Audio settings that an encoder refuses to open are skipped, so each audio format listed was
 * opened once. A format carries a ready stream state, with its format block written field by
 * field, and a text that describes it. CodecsOf then picks entries by media type.
 */
#include "wmf/CodecCatalog.h"

#include "wmf/FormatBytes.h"

#include <mmreg.h>
#include <vntext.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <memory>

namespace wmf {

namespace {


struct Candidate {
    AVCodecID id;
    bool audio;
    const GUID *subtype;
    WORD tag;      // wave format tag of an audio codec
    DWORD fourcc;  // compression of a video codec
    bool quality;  // encodes to a quality in one pass
};

// The catalog keeps this order. The last field decides whether AddAudioFormats also tries the
// quality settings.
const Candidate Candidates[] = {
    { AV_CODEC_ID_WMAV2, true, &WMMEDIASUBTYPE_WMAudioV2, 0x0161, 0, false },
    { AV_CODEC_ID_WMAV1, true, &WMMEDIASUBTYPE_WMAudioV1, 0x0160, 0, false },
    { AV_CODEC_ID_MP3, true, &WMMEDIASUBTYPE_MP3, 0x0055, 0, true },
    { AV_CODEC_ID_WMV2, false, &WMMEDIASUBTYPE_WMV2, 0, 0x32564D57, false },
    { AV_CODEC_ID_WMV1, false, &WMMEDIASUBTYPE_WMV1, 0, 0x31564D57, false },
};

// Each rate is tried with each bit rate, which makes 4 * (5 + 3) = 32 trials for an audio codec. A
// trial that opens gives two constant formats, so there are at most 64.
const int SampleRates[] = { 48000, 44100, 32000, 22050 };
const int StereoKbps[] = { 192, 160, 128, 96, 64 };
const int MonoKbps[] = { 64, 48, 32 };
const int Qualities[] = { 98, 90, 75, 50, 25, 10 };


// The encoder with these settings, opened; null when it refuses them.
CodecContextPtr OpenAudio(const AVCodec *encoder, int rate, int channels, int bitrate, int quality)
{
    CodecContextPtr c(avcodec_alloc_context3(encoder));
    if (!c) return nullptr;
    c->sample_rate = rate;
    av_channel_layout_default(&c->ch_layout, channels);
    // The first sample format the encoder lists is taken; 16-bit is the fallback when it lists
    // none.
    c->sample_fmt = encoder->sample_fmts != nullptr ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (quality >= 0) {
        // 100 is the best quality, the encoder's scale 0.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // The multiplication comes first because 2 / 11 would be 0 in integers. With FF_QP2LAMBDA
        // at 118, quality 98 gives 118 * 2 / 11 = 21 and quality 10 gives 118 * 90 / 11 = 965.
        c->global_quality = FF_QP2LAMBDA * (100 - quality) / 11;
    } else {
        c->bit_rate = bitrate;
    }
    c->time_base = AVRational { 1, rate };
    if (avcodec_open2(c.get(), encoder, nullptr) < 0) return nullptr;
    return c;
}

std::wstring Describe(int kbps, int rate, int channels, int quality)
{
    std::wstring text = quality >= 0 ? L"Quality " + std::to_wstring(quality) : std::to_wstring(kbps) + L" kbps";
    // Whole kilohertz only: 44100 shows as 44 kHz and 22050 as 22 kHz.
    text += L", " + std::to_wstring(rate / 1000) + L" kHz, " + (channels == 2 ? L"stereo" : L"mono");
    return text;
}

// Expects an opened context, because the encoder sets its block size and extra data while opening.
// A quality of -1 means a constant bit rate.
CodecFormat AudioFormat(const Candidate &candidate, const AVCodecContext &c, int bitrate, int quality)
{
    const int channels = c.ch_layout.nb_channels;
    CodecFormat f;
    StreamState &s = f.stream;
    s.streamType = WMMEDIATYPE_Audio;
    s.majorType = WMMEDIATYPE_Audio;
    s.subtype = *candidate.subtype;
    s.formatType = WMFORMAT_WaveFormatEx;
    s.fixedSizeSamples = TRUE;
    s.bitrate = DWORD(bitrate);
    // Quality-based streams have no buffer bound.
    s.bufferWindow = quality >= 0 ? 0xFFFFFFFF : 3000;
    s.sampleSize = DWORD(c.block_align > 0 ? c.block_align : 1);
    const size_t extra = c.extradata != nullptr ? size_t(c.extradata_size) : 0;
    // The fields of a WAVEFORMATEX in their order, 18 bytes, followed by the encoder's extra data.
    // The fourth is the average of bytes per second: 192000 bits give 24000.
    Put16(s.format, candidate.tag);
    Put16(s.format, unsigned(channels));
    Put32(s.format, DWORD(c.sample_rate));
    Put32(s.format, DWORD(bitrate / 8));
    Put16(s.format, unsigned(c.block_align > 0 ? c.block_align : 1));
    Put16(s.format, 16);
    Put16(s.format, unsigned(extra));
    // Without extra data the count is 0 and this range is empty.
    s.format.insert(s.format.end(), c.extradata, c.extradata + extra);
    if (quality >= 0) {
        const BYTE enabled[4] = { 1, 0, 0, 0 };
        // The value is a 32-bit number with its low byte first; the qualities in use stay below
        // 256, so one byte holds them.
        const BYTE level[4] = { BYTE(quality), 0, 0, 0 };
        s.vault.Set(L"_VBRENABLED", WMT_TYPE_BOOL, enabled, 4);
        s.vault.Set(L"_VBRQUALITY", WMT_TYPE_DWORD, level, 4);
    }
    f.description = Describe(bitrate / 1000, c.sample_rate, channels, quality);
    return f;
}

void AddAudioFormats(const Candidate &candidate, const AVCodec *encoder, CodecEntry &entry)
{
    for (int rate : SampleRates)
        for (int channels : { 2, 1 })
            for (int kbps : channels == 2 ? std::vector<int>(std::begin(StereoKbps), std::end(StereoKbps))
                                          : std::vector<int>(std::begin(MonoKbps), std::end(MonoKbps))) {
                CodecContextPtr c = OpenAudio(encoder, rate, channels, kbps * 1000, -1);
                // A combination the encoder refuses is no error; it is just not offered.
                if (!c) continue;
                entry.constantFormats.push_back(AudioFormat(candidate, *c, kbps * 1000, -1));
                // The same sound for files with pictures, buffered as long as
                // the pictures are.
                CodecFormat withVideo = AudioFormat(candidate, *c, kbps * 1000, -1);
                withVideo.stream.bufferWindow = 5000;
                withVideo.description += L" (A/V)";
                entry.constantFormats.push_back(std::move(withVideo));
            }
    if (!candidate.quality) return;
    for (int rate : { 48000, 44100 })
        for (int quality : Qualities) {
            // The bit rate is 0 because OpenAudio ignores it when a quality is given.
            CodecContextPtr c = OpenAudio(encoder, rate, 2, 0, quality);
            // The rate such a stream averages, for the profile's sums.
            const int nominal = 64000 + quality * 1600;
            if (c) entry.qualityFormats.push_back(AudioFormat(candidate, *c, nominal, quality));
        }
}

// One format: a 320 x 240 picture at 25 frames a second, which the writer
// resizes to the stream's own size.
void AddVideoFormat(const Candidate &candidate, const AVCodec *encoder, CodecEntry &entry)
{
    constexpr int Width = 320, Height = 240, Bitrate = 500000;
    CodecContextPtr c(avcodec_alloc_context3(encoder));
    if (!c) return;
    c->width = Width;
    c->height = Height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational { 1, 25 };
    c->bit_rate = Bitrate;
    // The context serves only as a trial: nothing below reads it, and the format is built from the
    // constants.
    if (avcodec_open2(c.get(), encoder, nullptr) < 0) return;

    CodecFormat f;
    StreamState &s = f.stream;
    s.streamType = WMMEDIATYPE_Video;
    s.majorType = WMMEDIATYPE_Video;
    s.subtype = *candidate.subtype;
    s.formatType = WMFORMAT_VideoInfo;
    s.temporalCompression = TRUE;
    s.bitrate = Bitrate;
    s.bufferWindow = 5000;
    for (DWORD v : { 0u, 0u, DWORD(Width), DWORD(Height), 0u, 0u, DWORD(Width), DWORD(Height) })
        Put32(s.format, v); // source and target rectangles
    Put32(s.format, Bitrate);
    Put32(s.format, 0);
    // In units of 100 ns: 10000000 / 25 = 400000 for a frame. The low half is written first, as in
    // a 64-bit little-endian field.
    const ULONGLONG frameTime = 10000000ull / 25;
    Put32(s.format, DWORD(frameTime));
    Put32(s.format, DWORD(frameTime >> 32));
    // The size covers the fields from here to the four zeros, 40 bytes. With the two rectangles,
    // the two rates and the frame time before it, the block is 32 + 8 + 8 + 40 = 88 bytes.
    Put32(s.format, 40); // the bitmap header
    Put32(s.format, Width);
    Put32(s.format, Height);
    Put16(s.format, 1);
    Put16(s.format, 24);
    Put32(s.format, candidate.fourcc);
    Put32(s.format, 0);
    for (int i = 0; i < 4; ++i) Put32(s.format, 0);
    f.description = std::to_wstring(Bitrate / 1000) + L" kbps, " + std::to_wstring(Width) + L" x " +
                    std::to_wstring(Height);
    entry.constantFormats.push_back(std::move(f));
}

} // namespace

const CodecCatalog &CodecCatalog::Instance()
{
    // Built on the first call; the language makes other threads calling at that moment wait until
    // it is complete.
    static const CodecCatalog catalog;
    return catalog;
}

CodecCatalog::CodecCatalog()
{
    const AVOutputFormat *asf = av_guess_format("asf", nullptr, nullptr);
    // Without an ASF muxer nothing could be written, so the catalog stays empty.
    if (asf == nullptr) return;
    for (const Candidate &candidate : Candidates) {
        const AVCodec *encoder = avcodec_find_encoder(candidate.id);
        const AVCodecDescriptor *descriptor = avcodec_descriptor_get(candidate.id);
        if (encoder == nullptr || descriptor == nullptr) continue;
        // Only 1 means that the container can store the codec; 0 and the negative answers, such as
        // not knowing, both drop it.
        if (avformat_query_codec(asf, candidate.id, FF_COMPLIANCE_NORMAL) != 1) continue;
        CodecEntry entry;
        entry.type = candidate.audio ? WMMEDIATYPE_Audio : WMMEDIATYPE_Video;
        entry.subtype = *candidate.subtype;
        entry.name = VnUtf8ToWide(descriptor->long_name != nullptr ? descriptor->long_name : descriptor->name);
        if (candidate.audio)
            AddAudioFormats(candidate, encoder, entry);
        else
            AddVideoFormat(candidate, encoder, entry);
        // A codec whose every setting was refused is left out, so each entry has at least one
        // format.
        if (!entry.constantFormats.empty() || !entry.qualityFormats.empty()) m_codecs.push_back(std::move(entry));
    }
}

std::vector<const CodecEntry *> CodecCatalog::CodecsOf(REFGUID type) const
{
    std::vector<const CodecEntry *> codecs;
    for (const CodecEntry &c : m_codecs)
        if (c.type == type) codecs.push_back(&c);
    return codecs;
}

} // namespace wmf
