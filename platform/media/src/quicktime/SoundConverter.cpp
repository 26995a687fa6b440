// Sound converters: PCM and the compressed sound formats decoded and encoded
// by the media layer's codecs, resampled and remixed by its resampler.
#include "MovieModel.h"
#include "ComponentModel.h"
#include <algorithm>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

using namespace qt;

namespace qt {
// 64 MiB, or 67,108,864 bytes, is the most that one call may feed in. The bound also keeps the
// sample and packet counts in Feed within an int.
constexpr size_t kMaxSourceBytes = 64u << 20;

// How PCM of a format lies in memory, and the machine's sample format it
// converts to without loss.
struct PcmLayout {
    AVSampleFormat native = AV_SAMPLE_FMT_NONE;
    // The size in the file, which differs from the native size for 24-bit samples: 3 here against
    // 4 in memory.
    int bytes = 0;            // per sample
    bool bigEndian = false;
    bool signed8 = false;     // 8-bit signed in the file, unsigned natively
    bool packed24 = false;    // 3 bytes in the file, the top of 4 natively
};

// Tells whether a format is PCM and how it lies in memory. The return value decides, not the
// layout: 'raw ' with an unsupported sample size fills the layout and still returns false.
bool PcmLayoutOf(OSType format, int sampleSize, PcmLayout &l)
{
    l = {};
    switch (format) {
    case FOUR_CHAR_CODE("twos"):
    case FOUR_CHAR_CODE("sowt"):
        // These two formats differ in byte order alone, so the order is set once for the 16, 24
        // and 32-bit cases below.
        l.bigEndian = format == FOUR_CHAR_CODE("twos");
        switch (sampleSize) {
        // Replaces the whole layout, the byte order included, as a single byte has none.
        case 8: l = {AV_SAMPLE_FMT_U8, 1, false, true, false}; return true;
        case 16: l.native = AV_SAMPLE_FMT_S16; l.bytes = 2; return true;
        case 24: l.native = AV_SAMPLE_FMT_S32; l.bytes = 3; l.packed24 = true; return true;
        case 32: l.native = AV_SAMPLE_FMT_S32; l.bytes = 4; return true;
        default: return false;
        }
    case FOUR_CHAR_CODE("raw "):
    case FOUR_CHAR_CODE("NONE"):
        // At 16 bits these formats are read as signed big-endian samples, while at 8 bits they are
        // unsigned.
        if (sampleSize == 16) {
            l = {AV_SAMPLE_FMT_S16, 2, true, false, false};
            return true;
        }
        l = {AV_SAMPLE_FMT_U8, 1, false, false, false};
        return sampleSize == 8;
    // From here on the format alone fixes the layout, and the sample size passed in is not looked
    // at.
    case FOUR_CHAR_CODE("in24"): l = {AV_SAMPLE_FMT_S32, 3, true, false, true}; return true;
    case FOUR_CHAR_CODE("in32"): l = {AV_SAMPLE_FMT_S32, 4, true, false, false}; return true;
    case FOUR_CHAR_CODE("fl32"): l = {AV_SAMPLE_FMT_FLT, 4, true, false, false}; return true;
    case FOUR_CHAR_CODE("fl64"): l = {AV_SAMPLE_FMT_DBL, 8, true, false, false}; return true;
    default: return false;
    }
}

// Converts 'samples' single samples, counting each channel's separately, and replaces what 'out'
// held. The byte handling takes the machine to be little-endian: big-endian samples are reversed
// and the others copied as they are.
void FileToNative(const PcmLayout &l, const unsigned char *in, size_t samples, std::vector<unsigned char> &out)
{
    int nativeBytes = av_get_bytes_per_sample(l.native);
    out.resize(samples * size_t(nativeBytes));
    unsigned char *o = out.data();
    for (size_t i = 0; i < samples; ++i, in += l.bytes, o += nativeBytes) {
        if (l.bytes == 1) {
            // Flipping the top bit moves signed to unsigned: 0x00, silence in the file, becomes
            // 0x80, and 0x80, the lowest value, becomes 0x00.
            o[0] = l.signed8 ? UInt8(in[0] ^ 0x80) : in[0];
        } else if (l.packed24) {
            // The three bytes become the top of a 32-bit value with a zero low byte: 12 34 56 in
            // big-endian order gives 0x12345600, so full scale stays full scale.
            UInt32 v = l.bigEndian ? (UInt32(in[0]) << 24) | (UInt32(in[1]) << 16) | (UInt32(in[2]) << 8)
                                   : (UInt32(in[2]) << 24) | (UInt32(in[1]) << 16) | (UInt32(in[0]) << 8);
            std::memcpy(o, &v, 4);
        } else if (l.bigEndian) {
            for (int b = 0; b < l.bytes; ++b)
                o[b] = in[l.bytes - 1 - b];
        } else {
            std::memcpy(o, in, size_t(l.bytes));
        }
    }
}

// The way back from FileToNative, with one difference: the bytes are appended, because 'out' is
// the converter's pending output and may still hold bytes that no caller has taken.
void NativeToFile(const PcmLayout &l, const unsigned char *in, size_t samples, std::vector<unsigned char> &out)
{
    int nativeBytes = av_get_bytes_per_sample(l.native);
    size_t at = out.size();
    out.resize(at + samples * size_t(l.bytes));
    unsigned char *o = out.data() + at;
    for (size_t i = 0; i < samples; ++i, in += nativeBytes, o += l.bytes) {
        if (l.bytes == 1) {
            o[0] = l.signed8 ? UInt8(in[0] ^ 0x80) : in[0];
        } else if (l.packed24) {
            UInt32 v;
            std::memcpy(&v, in, 4);
            // The low byte is cut off without rounding: 0x12345678 becomes 12 34 56, written in
            // reverse for a little-endian format.
            unsigned char b[3] = {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8)};
            for (int k = 0; k < 3; ++k)
                o[k] = l.bigEndian ? b[k] : b[2 - k];
        } else if (l.bigEndian) {
            for (int b = 0; b < l.bytes; ++b)
                o[b] = in[l.bytes - 1 - b];
        } else {
            std::memcpy(o, in, size_t(l.bytes));
        }
    }
}

// IMA 4:1 packets: per channel a 34-byte block of a big-endian header (the
// predictor's top nine bits, the step index in the low seven) and 64 four-bit
// codes, low nibble first. Each block starts from its own header, so a sample
// decodes to the same value wherever decoding began.
constexpr int kImaFrames = 64;
// Two bytes of header and 64 codes at two to the byte: 2 + 32 = 34.
constexpr int kImaBlockBytes = 34;

// Expects kImaBlockBytes for each channel, one block after the other, and writes kImaFrames
// interleaved frames. 'out' must have room for kImaFrames * channels values.
void DecodeImaPacket(const unsigned char *packet, int channels, int16_t *out)
{
    static const int kSteps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
        31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
        130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
        544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
        2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
        9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    // Indexed by the low three bits of a code. Small differences make the step shrink by one
    // place, large ones make it grow by up to eight.
    static const int kIndexMoves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    for (int c = 0; c < channels; ++c) {
        const unsigned char *block = packet + size_t(c) * kImaBlockBytes;
        const int header = (block[0] << 8) | block[1];
        // The cast to 16 bits restores the predictor's sign. A header of 0x1234 gives the
        // predictor 0x1200, or 4608, and the step index 0x34, or 52.
        int predictor = int16_t(header & 0xFF80);
        // Seven bits reach 127 but the step table ends at 88, so a larger index from the data must
        // be cut before it is used.
        int index = std::min(header & 0x7F, 88);
        for (int i = 0; i < kImaFrames; ++i) {
            // Even samples take the low half of the byte and odd ones the high half.
            const int code = (block[2 + i / 2] >> ((i & 1) * 4)) & 0x0F;
            const int step = kSteps[index];
            // Worked example with index 0, so a step of 7: code 5 has the bits 4 and 1, giving 0 +
            // 7 + 1 = 8. The predictor rises by 8 and the index moves by 4. Code 13 is the same
            // with the sign bit set and lowers the predictor by 8. Each part is shifted and cut on
            // its own, so computing the sum in one multiplication would give other values.
            int diff = step >> 3;
            if (code & 4)
                diff += step;
            if (code & 2)
                diff += step >> 1;
            if (code & 1)
                diff += step >> 2;
            // Both values carry over to the next sample, so they are limited at each step and not
            // just on output.
            predictor = std::clamp(code & 8 ? predictor - diff : predictor + diff, -32768, 32767);
            index = std::clamp(index + kIndexMoves[code & 7], 0, 88);
            out[size_t(i) * size_t(channels) + size_t(c)] = int16_t(predictor);
        }
    }
}

// A rate with an empty whole part but a fraction, such as 0x8000 for half a hertz, is refused,
// since the converter works in whole hertz.
bool ValidFormat(const SoundComponentData &d)
{
    // A rate of 0 stands for one the 16.16 field cannot hold (above 65,535 Hz):
    // it is given in whole hertz with the rate selectors before converting.
    return d.numChannels > 0 && d.numChannels <= 64 && (d.sampleRate == 0 || (d.sampleRate >> 16) > 0) && d.format != 0;
}
} // namespace qt

// The state of one converter. Input goes through Feed, which decodes it, and PushNative, which
// resamples and remixes it. Emit then writes PCM straight to 'pending' or queues the frames in
// 'fifo' for Encode, and DrainEncoder adds the encoded bytes to 'pending'. The callers' buffers
// are filled from there, so input and output sizes need not match. Begin must come before Feed,
// and Flush pushes out what the stages still hold.
struct OpaqueSoundConverter {
    SoundComponentData in{}, out{};
    // The rates in whole hertz are the ones the conversion uses. The 16.16 fields in 'in' and
    // 'out' cannot hold a rate above 65,535 and are 0 for those.
    int inRate = 0, outRate = 0, inChannels = 0, outChannels = 0;
    bool inPcm = false, outPcm = false;
    PcmLayout inLayout, outLayout;
    UInt32 inBytesPerPacket = 0, inFramesPerPacket = 0;   // 0: packets of their own sizes
    // Used as divisors when output is handed out, which is why opening refuses an output format
    // without constant packets.
    UInt32 outBytesPerPacket = 0, outFramesPerPacket = 0;
    AVCodecID inCodec = AV_CODEC_ID_NONE, outCodec = AV_CODEC_ID_NONE;
    AVCodecContext *dec = nullptr, *enc = nullptr;
    SwrContext *swr = nullptr;
    // 'swrIn' is the sample format the resampler was set up for. 'mid' is the one it delivers: the
    // native PCM format, or the format the encoder takes.
    AVSampleFormat swrIn = AV_SAMPLE_FMT_NONE, mid = AV_SAMPLE_FMT_NONE;
    // Holds resampled frames until there are enough for one encoder frame; unused for PCM output.
    AVAudioFifo *fifo = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *pkt = nullptr;
    // Handed to the decoder when a conversion begins. Reset leaves it alone, so it serves later
    // conversions too.
    std::vector<unsigned char> decoderConfig;
    std::vector<unsigned char> pending;       // output bytes not yet handed out
    bool acceptsVbr = false;
    bool began = false;
    // The output size of the latest SoundConverterFillBuffer call; SoundConverterEndConversion
    // gets no size of its own and falls back on this one.
    UInt32 lastOutputSize = 0;
    // Frames sent to the encoder so far, used as the timestamp of the next one.
    SInt64 encodedFrames = 0;

    // The frame and the packet are reused from one conversion to the next, so they are freed here
    // and not in Reset.
    ~OpaqueSoundConverter() { Reset(); av_frame_free(&frame); av_packet_free(&pkt); }
    // Drops all that belongs to one conversion and keeps the formats, rates and decoder settings.
    void Reset()
    {
        avcodec_free_context(&dec);
        avcodec_free_context(&enc);
        swr_free(&swr);
        if (fifo)
            av_audio_fifo_free(fifo);
        // The other free functions clear the pointer they are given; this one does not, so it must
        // be cleared by hand or the next Reset would free it twice.
        fifo = nullptr;
        pending.clear();
        encodedFrames = 0;
    }
    bool Begin();
    bool Feed(const unsigned char *data, size_t bytes);
    bool Flush();
private:
    bool PushNative(const uint8_t *const *data, int frames, AVSampleFormat fmt);
    bool Emit(uint8_t **data, int frames);
    bool Encode(bool flushing);
    bool DrainEncoder();
};

namespace {
// The converters that are open. The calls that take a converter look it up here before they follow
// the pointer, so one that was closed gives an error.
Registry<OpaqueSoundConverter> g_converters;
}

namespace {
// A compressor's settings as its 'wave' data: the output's rate in hertz and
// its channels, big-endian.
constexpr size_t kSettingsBytes = 6;

bool Compresses(const OpaqueSoundConverter &c) { return !c.outPcm; }

// The name the settings dialog is given for the format, as UTF-8; the two escaped bytes are the
// micro sign.
std::string FormatName(OSType format)
{
    switch (format) {
    case kIMACompression: return "IMA 4:1";
    case kULawCompression: return "\xC2\xB5" "Law 2:1";
    case kALawCompression: return "ALaw 2:1";
    default: return "Sound";
    }
}

// Sets rate and channels together after checking both, so a bad value changes neither. A rate of
// 48000 is stored as 0xBB800000 in the 16.16 field; 96000 does not fit, so the field becomes 0 and
// outRate alone carries it.
OSErr SetOutput(OpaqueSoundConverter &c, UInt32 rate, SInt16 channels)
{
    if (rate == 0 || rate > kMaxSoundRateHz || channels <= 0 || channels > 64)
        return paramErr;
    c.outRate = int(rate);
    c.out.sampleRate = rate <= 65535 ? UnsignedFixed(rate) << 16 : 0;
    c.outChannels = channels;
    c.out.numChannels = channels;
    // The size of a packet depends on the number of channels and has to follow it.
    ConstantSoundPacket(c.out.format, channels, c.out.sampleSize, c.outBytesPerPacket, c.outFramesPerPacket);
    return noErr;
}
} // namespace

// Prepares a fresh conversion, and pending output of an earlier one is dropped. A converter opened
// with a rate of 0 fails here until the rate has been given in hertz.
bool OpaqueSoundConverter::Begin()
{
    Reset();
    if (inRate <= 0 || outRate <= 0)
        return false;
    if (!frame)
        frame = av_frame_alloc();
    if (!pkt)
        pkt = av_packet_alloc();
    if (!frame || !pkt)
        return false;
    // PCM and IMA 4:1 input are unpacked by the functions above and need no decoder context.
    if (!inPcm && inCodec != AV_CODEC_ID_ADPCM_IMA_QT) {
        const AVCodec *codec = avcodec_find_decoder(inCodec);
        if (!codec || !(dec = avcodec_alloc_context3(codec)))
            return false;
        dec->sample_rate = inRate;
        av_channel_layout_default(&dec->ch_layout, inChannels);
        if (inBytesPerPacket)
            dec->block_align = int(inBytesPerPacket);
        if (!decoderConfig.empty()) {
            // The context takes ownership and frees this memory with FFmpeg's allocator, so it
            // must come from there. The zeroed padding is required because decoders may read a
            // little past the end.
            dec->extradata = static_cast<uint8_t *>(av_mallocz(decoderConfig.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!dec->extradata)
                return false;
            std::memcpy(dec->extradata, decoderConfig.data(), decoderConfig.size());
            dec->extradata_size = int(decoderConfig.size());
        }
        if (avcodec_open2(dec, codec, nullptr) < 0)
            return false;
    }
    if (outPcm) {
        // The resampler writes the native form of the output format, so NativeToFile is left with
        // just byte order and width.
        mid = outLayout.native;
    } else {
        const AVCodec *codec = avcodec_find_encoder(outCodec);
        if (!codec || !(enc = avcodec_alloc_context3(codec)))
            return false;
        enc->sample_rate = outRate;
        av_channel_layout_default(&enc->ch_layout, outChannels);
        // Takes the first sample format the encoder lists, or 16-bit if it lists none; the
        // resampler is then set to deliver it.
        enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        // One tick per frame, so the running frame count can serve as the timestamp.
        enc->time_base = AVRational{1, outRate};
        if (avcodec_open2(enc, codec, nullptr) < 0)
            return false;
        mid = enc->sample_fmt;
        // Made after 'mid' is known, as the queue is tied to one sample format. The 4096 frames
        // are a starting size; the queue grows when more is written.
        fifo = av_audio_fifo_alloc(mid, outChannels, 4096);
        if (!fifo)
            return false;
    }
    // Set last, so that Feed is not reached with half of the stages set up.
    began = true;
    return true;
}

// Brings 'frames' frames to the output's rate, channels and 'mid' format and passes them to Emit.
// 'data' has one pointer for interleaved samples and one per channel for planar ones.
bool OpaqueSoundConverter::PushNative(const uint8_t *const *data, int frames, AVSampleFormat fmt)
{
    // The resampler is made when the first data arrives, because a decoder's sample format is
    // known for certain from its frames. It is made anew if that format changes.
    if (!swr || fmt != swrIn) {
        swr_free(&swr);
        AVChannelLayout inLay, outLay;
        av_channel_layout_default(&inLay, inChannels);
        av_channel_layout_default(&outLay, outChannels);
        if (swr_alloc_set_opts2(&swr, &outLay, mid, outRate, &inLay, fmt, inRate, 0, nullptr) < 0 || swr_init(swr) < 0)
            return false;
        swrIn = fmt;
    }
    // An upper bound that includes frames the resampler still holds from earlier calls. The number
    // really produced is 'got', which may be smaller.
    int room = swr_get_out_samples(swr, frames);
    if (room < 0)
        return false;
    if (room == 0)
        return true;
    uint8_t **buf = nullptr;
    if (av_samples_alloc_array_and_samples(&buf, nullptr, outChannels, room, mid, 0) < 0)
        return false;
    int got = swr_convert(swr, buf, room, const_cast<const uint8_t **>(data), frames);
    bool ok = got >= 0 && Emit(buf, got);
    // Two allocations: the sample memory hangs on the first pointer, so it has to go before the
    // pointer array.
    av_freep(&buf[0]);
    av_freep(&buf);
    return ok;
}

bool OpaqueSoundConverter::Emit(uint8_t **data, int frames)
{
    if (frames <= 0)
        return true;
    if (outPcm) {
        // The native PCM formats are interleaved, so everything lies in the first plane and the
        // count is frames times channels.
        NativeToFile(outLayout, data[0], size_t(frames) * size_t(outChannels), pending);
        return true;
    }
    // The encoder wants frames of its own size while the resampler delivers what it can, so the
    // queue evens this out. Writing fewer frames than given counts as a failure.
    if (av_audio_fifo_write(fifo, reinterpret_cast<void **>(data), frames) < frames)
        return false;
    return Encode(false);
}

// Collects each finished packet. Running out of packets is the normal end, either because the
// encoder wants more input or because it has been drained; other codes are failures. Packets are
// joined without marks between them, which works because the output's packets have a constant
// size.
bool OpaqueSoundConverter::DrainEncoder()
{
    int rc;
    while ((rc = avcodec_receive_packet(enc, pkt)) >= 0) {
        pending.insert(pending.end(), pkt->data, pkt->data + pkt->size);
        av_packet_unref(pkt);
    }
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF;
}

// Sends whole frames from the queue, and the short rest as well when flushing. With a frame size
// of 64 and 150 frames queued, two frames go out and 22 stay. Flushing then sends a third, which
// has 64 frames with 42 of silence for a codec of fixed frames, or just the 22 for others.
bool OpaqueSoundConverter::Encode(bool flushing)
{
    // An encoder without a frame size of its own is fed 1024 frames at a time.
    int frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
    bool fixedSize = enc->frame_size > 0 && !(enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    while (av_audio_fifo_size(fifo) >= frameSize || (flushing && av_audio_fifo_size(fifo) > 0)) {
        int n = std::min(av_audio_fifo_size(fifo), frameSize);
        // The same frame object carries decoded input in Feed. That is no conflict, because
        // PushNative has converted the decoded samples into its own buffer before Encode is
        // reached. The unref also wipes the fields, so they are set again for each frame.
        av_frame_unref(frame);
        frame->format = mid;
        frame->sample_rate = outRate;
        av_channel_layout_default(&frame->ch_layout, outChannels);
        frame->nb_samples = fixedSize ? frameSize : n;
        if (av_frame_get_buffer(frame, 0) < 0)
            return false;
        // A short last frame of a codec of fixed frames is padded with silence.
        av_samples_set_silence(frame->data, 0, frame->nb_samples, outChannels, mid);
        if (av_audio_fifo_read(fifo, reinterpret_cast<void **>(frame->data), n) < n)
            return false;
        frame->pts = encodedFrames;
        // Padding counts too, so the timestamps go on without gaps.
        encodedFrames += frame->nb_samples;
        // Draining after each frame keeps room in the encoder, so the next send is not turned away
        // for a full output.
        if (avcodec_send_frame(enc, frame) < 0 || !DrainEncoder())
            return false;
    }
    return true;
}

// Takes one run of input by one of three ways: PCM, IMA 4:1 packets, or a decoder. Each ends in
// PushNative, so output lands in 'pending'. Nothing is carried over between calls: input that does
// not fill a frame or packet is left out.
bool OpaqueSoundConverter::Feed(const unsigned char *data, size_t bytes)
{
    if (!bytes)
        return true;
    if (inPcm) {
        // Example with 16-bit stereo: 11 bytes hold 5 samples, which are cut to 4 so that the
        // channels stay paired, giving 2 frames.
        size_t samples = bytes / size_t(inLayout.bytes);
        samples -= samples % size_t(inChannels);
        std::vector<unsigned char> native;
        FileToNative(inLayout, data, samples, native);
        const uint8_t *planes[1] = {native.data()};
        return PushNative(planes, int(samples / size_t(inChannels)), inLayout.native);
    }
    if (inCodec == AV_CODEC_ID_ADPCM_IMA_QT) {
        const size_t packet = size_t(kImaBlockBytes) * size_t(inChannels);
        std::vector<int16_t> samples(size_t(kImaFrames) * size_t(inChannels));
        // Whole packets alone are decoded: 200 bytes of stereo make two packets of 68 bytes, and
        // the last 64 bytes are skipped.
        for (size_t at = 0; at + packet <= bytes; at += packet) {
            DecodeImaPacket(data + at, inChannels, samples.data());
            const uint8_t *planes[1] = {reinterpret_cast<const uint8_t *>(samples.data())};
            if (!PushNative(planes, kImaFrames, AV_SAMPLE_FMT_S16))
                return false;
        }
        return true;
    }
    // Codec input: packets of the format's size, or the whole run as one packet.
    size_t step = (inBytesPerPacket && inFramesPerPacket > 1) ? inBytesPerPacket : bytes;
    for (size_t at = 0; at + step <= bytes; at += step) {
        // Allocated through FFmpeg because the packet needs padding behind its data, which the
        // caller's buffer does not promise.
        if (av_new_packet(pkt, int(step)) < 0)
            return false;
        std::memcpy(pkt->data, data + at, step);
        int rc = avcodec_send_packet(dec, pkt);
        av_packet_unref(pkt);
        // A packet the decoder finds damaged is passed over and the conversion goes on; other
        // errors end it.
        if (rc < 0 && rc != AVERROR_INVALIDDATA)
            return false;
        // One packet may give no frame yet or several, so the decoder is emptied before the next
        // packet.
        while (avcodec_receive_frame(dec, frame) >= 0) {
            if (frame->ch_layout.nb_channels != inChannels)
                return false;   // the stream disagrees with its description
            // extended_data and not data: planar sound with many channels has more planes than the
            // fixed array can point to.
            bool ok = PushNative(frame->extended_data, frame->nb_samples, AVSampleFormat(frame->format));
            av_frame_unref(frame);
            if (!ok)
                return false;
        }
    }
    return true;
}

// Empties the stages in the order the sound passes them, since what one stage lets go is input to
// the next: decoder, resampler, encoder. Flushing the encoder earlier would lose the tail of the
// sound. The result stays in 'pending' for the caller to collect.
bool OpaqueSoundConverter::Flush()
{
    if (!began)
        return true;
    if (dec) {
        // A null packet tells the decoder that no more input comes, so it gives up the frames it
        // held back.
        avcodec_send_packet(dec, nullptr);
        while (avcodec_receive_frame(dec, frame) >= 0) {
            PushNative(frame->extended_data, frame->nb_samples, AVSampleFormat(frame->format));
            av_frame_unref(frame);
        }
    }
    if (swr) {
        // With no new input this is the most that the resampler can still hold, and null input
        // below makes it release that.
        int room = swr_get_out_samples(swr, 0);
        if (room > 0) {
            uint8_t **buf = nullptr;
            if (av_samples_alloc_array_and_samples(&buf, nullptr, outChannels, room, mid, 0) >= 0) {
                int got = swr_convert(swr, buf, room, nullptr, 0);
                if (got > 0)
                    Emit(buf, got);
                av_freep(&buf[0]);
                av_freep(&buf);
            }
        }
    }
    if (enc) {
        // The queue's short rest has to be sent before the null frame, because the encoder takes
        // no more frames after that.
        if (!Encode(true))
            return false;
        avcodec_send_frame(enc, nullptr);
        DrainEncoder();
    }
    // The stages are drained and cannot take more input; the next conversion needs a new Begin.
    began = false;
    return true;
}

// ---------------------------------------------------------------------------
OSErr SoundConverterOpen(const SoundComponentData *inputFormat, const SoundComponentData *outputFormat, SoundConverter *sc)
{
    QT_ENTRY();
    if (!sc)
        return paramErr;
    *sc = nullptr;
    if (!inputFormat || !outputFormat || !ValidFormat(*inputFormat) || !ValidFormat(*outputFormat))
        return paramErr;
    auto c = std::make_unique<OpaqueSoundConverter>();
    c->in = *inputFormat;
    c->out = *outputFormat;
    // The whole part of the 16.16 rate: 0xAC440000 gives 44100. A field of 0 stays 0 until the
    // rate is set in hertz.
    c->inRate = int(inputFormat->sampleRate >> 16);
    c->outRate = int(outputFormat->sampleRate >> 16);
    c->inChannels = inputFormat->numChannels;
    c->outChannels = outputFormat->numChannels;
    c->inPcm = PcmLayoutOf(inputFormat->format, inputFormat->sampleSize, c->inLayout);
    c->outPcm = PcmLayoutOf(outputFormat->format, outputFormat->sampleSize, c->outLayout);
    if (!c->inPcm) {
        c->inCodec = AVCodecID(CodecOfSoundFormat(inputFormat->format, inputFormat->sampleSize));
        if (!avcodec_find_decoder(c->inCodec))
            return badSoundFormat;
    }
    if (!c->outPcm) {
        c->outCodec = AVCodecID(CodecOfSoundFormat(outputFormat->format, outputFormat->sampleSize));
        // Only the formats of the sound compressor components are written.
        if (c->outCodec != AV_CODEC_ID_PCM_MULAW && c->outCodec != AV_CODEC_ID_PCM_ALAW && c->outCodec != AV_CODEC_ID_ADPCM_IMA_QT)
            return badSoundFormat;
    }
    // Input may have packets of varying size. The zeros record that: SoundConverterConvertBuffer
    // refuses such a converter, and SoundConverterFillBuffer then needs the byte count from the
    // source.
    if (!ConstantSoundPacket(inputFormat->format, c->inChannels, inputFormat->sampleSize, c->inBytesPerPacket, c->inFramesPerPacket))
        c->inBytesPerPacket = c->inFramesPerPacket = 0;
    // Output packets must have a constant size, because the sizes are used to cut the pending
    // bytes and to count packets.
    if (!ConstantSoundPacket(outputFormat->format, c->outChannels, outputFormat->sampleSize, c->outBytesPerPacket, c->outFramesPerPacket))
        return badSoundFormat;
    *sc = c.release();
    // From here the converter belongs to the caller, who ends it with SoundConverterClose.
    g_converters.Add(*sc);
    return noErr;
}

OSErr SoundConverterClose(SoundConverter sc)
{
    QT_ENTRY();
    if (!g_converters.Has(sc))
        return badComponentInstance;
    // Taken out of the registry before it is deleted, so the registry does not hold a pointer to
    // freed memory.
    g_converters.Remove(sc);
    delete sc;
    return noErr;
}

OSErr GetCompressionInfo(SInt16, OSType format, SInt16 numChannels, SInt16 sampleSize, CompressionInfoPtr cp)
{
    QT_ENTRY();
    if (!cp || numChannels <= 0)
        return paramErr;
    UInt32 bytes = 0, frames = 0;
    if (!ConstantSoundPacket(format, numChannels, sampleSize, bytes, frames))
        return badSoundFormat;
    PcmLayout l;
    bool pcm = PcmLayoutOf(format, sampleSize, l);
    *cp = {};
    cp->recordSize = sizeof(CompressionInfo);
    cp->format = format;
    cp->compressionID = pcm ? notCompressed : fixedCompression;
    cp->samplesPerPacket = UInt16(frames);
    // Per channel, while bytesPerFrame covers all channels. A stereo packet of 68 bytes with 64
    // frames gives 34 here, 68 there and 64 samples per packet.
    cp->bytesPerPacket = UInt16(bytes / UInt32(numChannels));
    cp->bytesPerFrame = UInt16(bytes);
    cp->bytesPerSample = UInt16(pcm ? l.bytes : 2);
    return noErr;
}

// The selector decides what 'infoPtr' points to, so the caller must supply storage of the matching
// type.
OSErr SoundConverterGetInfo(SoundConverter sc, OSType selector, void *infoPtr)
{
    QT_ENTRY();
    if (!g_converters.Has(sc))
        return badComponentInstance;
    if (!infoPtr)
        return paramErr;
    switch (selector) {
    case siCompressionFactor:
        return GetCompressionInfo(0, sc->out.format, sc->out.numChannels, sc->out.sampleSize,
                                  static_cast<CompressionInfo *>(infoPtr));
    // A rate that does not fit the 16.16 field reads as 0; kSoundConverterOutputRateHz gives the
    // real one.
    case siCompressionOutputSampleRate:
        *static_cast<UnsignedFixed *>(infoPtr) = sc->outRate <= 65535 ? UnsignedFixed(sc->outRate) << 16 : 0;
        return noErr;
    case kSoundConverterInputRateHz:
        *static_cast<UInt32 *>(infoPtr) = UInt32(sc->inRate);
        return noErr;
    case kSoundConverterOutputRateHz:
        *static_cast<UInt32 *>(infoPtr) = UInt32(sc->outRate);
        return noErr;
    case siCompressionMaxPacketSize:
        *static_cast<UInt32 *>(infoPtr) = sc->outBytesPerPacket;
        return noErr;
    case siCompressionParams: {
        // A new handle with a compressor's settings; empty for the others.
        unsigned char bytes[kSettingsBytes];
        // 44100 Hz with two channels becomes 00 00 AC 44 00 02, the form that
        // SoundConverterSetInfo reads back.
        WriteBE32(bytes, UInt32(sc->outRate));
        bytes[4] = UInt8(sc->outChannels >> 8);
        bytes[5] = UInt8(sc->outChannels);
        // The PCM formats get a valid handle of length 0, so null can stand for lack of memory.
        // The converter keeps no reference to the handle.
        Handle h = MakeHandle(bytes, Compresses(*sc) ? kSettingsBytes : 0);
        *static_cast<Handle *>(infoPtr) = h;
        return h ? noErr : memFullErr;
    }
    case siOptionsDialog:
        // The compressors have a dialog of their options; the PCM formats none.
        *static_cast<SInt16 *>(infoPtr) = Compresses(*sc) ? 1 : 0;
        return noErr;
    case siClientAcceptsVBR:
        *static_cast<Boolean *>(infoPtr) = sc->acceptsVbr;
        return noErr;
    default:
        return siUnknownInfoType;
    }
}

OSErr SoundConverterSetInfo(SoundConverter sc, OSType selector, void *infoPtr)
{
    QT_ENTRY();
    if (!g_converters.Has(sc))
        return badComponentInstance;
    switch (selector) {
    case siClientAcceptsVBR:
        sc->acceptsVbr = infoPtr != nullptr;   // the flag is the value itself
        return noErr;
    case siCompressionSampleRate: {
        if (!infoPtr)
            return paramErr;
        int rate = int(*static_cast<UnsignedFixed *>(infoPtr) >> 16);
        // A rate below 1 Hz has a whole part of 0 and is refused.
        if (rate <= 0)
            return paramErr;
        sc->outRate = rate;
        sc->out.sampleRate = UnsignedFixed(rate) << 16;
        return noErr;
    }
    case kSoundConverterInputRateHz:
    case kSoundConverterOutputRateHz: {
        if (!infoPtr)
            return paramErr;
        UInt32 rate = *static_cast<UInt32 *>(infoPtr);
        if (rate == 0 || rate > kMaxSoundRateHz)
            return paramErr;
        // The decoder, encoder and resampler are set up with the rates, so a change in
        // mid-conversion would not match them.
        if (sc->began)
            return paramErr;   // not while converting
        // The field and the rate in hertz are set together: 44100 gives 0xAC440000, and 96000
        // gives 0 with the hertz value as the one that counts.
        UnsignedFixed field = rate <= 65535 ? UnsignedFixed(rate) << 16 : 0;
        if (selector == kSoundConverterInputRateHz) {
            sc->inRate = int(rate);
            sc->in.sampleRate = field;
        } else {
            sc->outRate = int(rate);
            sc->out.sampleRate = field;
        }
        return noErr;
    }
    case siCompressionChannels: {
        if (!infoPtr)
            return paramErr;
        SInt16 ch = *static_cast<SInt16 *>(infoPtr);
        if (ch <= 0 || ch > 64)
            return paramErr;
        sc->outChannels = ch;
        sc->out.numChannels = ch;
        // Worked out again because a packet holds all channels, and later calls divide by these
        // sizes.
        ConstantSoundPacket(sc->out.format, ch, sc->out.sampleSize, sc->outBytesPerPacket, sc->outFramesPerPacket);
        return noErr;
    }
    case siDecompressionParams: {
        // A handle of settings, or the bytes of a handle's block (a pointer
        // into it, as a sound description's extension is handed over), or
        // null for none.
        Handle h = static_cast<Handle>(infoPtr);
        if (!h) {
            sc->decoderConfig.clear();
            return noErr;
        }
        if (!IsHandle(h)) {
            // For a plain pointer the length comes from the block it points into: everything from
            // the pointer to the block's end is taken. Memory of unknown size is refused, as is a
            // converter whose output is compressed.
            long long room = RoomAt(infoPtr);
            if (room <= 0 || Compresses(*sc))
                return paramErr;
            const auto *bytes = static_cast<const unsigned char *>(infoPtr);
            sc->decoderConfig.assign(bytes, bytes + room);
            return noErr;
        }
        if (Compresses(*sc)) {
            // The settings a compressor gave out before; other sizes are not ours.
            if (HandleBytes(h) != kSettingsBytes)
                return paramErr;
            const auto *b = reinterpret_cast<const unsigned char *>(*h);
            // SetOutput checks the values again, so settings out of range give an error and leave
            // the converter unchanged.
            return SetOutput(*sc, ReadBE32(b), SInt16((b[4] << 8) | b[5]));
        }
        // The bytes are copied and take effect at the next Begin, when the decoder is opened.
        sc->decoderConfig.assign(*h, *h + HandleBytes(h));
        return noErr;
    }
    case siOptionsDialog: {
        if (!Compresses(*sc))
            return noErr;   // no options to show for these formats
        if (sc->began)
            return paramErr;
        // The dialog works on copies, so cancelling leaves the converter as it was.
        UInt32 rate = UInt32(sc->outRate);
        SInt16 channels = SInt16(sc->outChannels);
        if (!RunSoundDialog(rate, channels, FormatName(sc->out.format)))
            return userCanceledErr;
        return SetOutput(*sc, rate, channels);
    }
    default:
        return siUnknownInfoType;
    }
}

OSErr SoundConverterGetBufferSizes(SoundConverter sc, UInt32 inputBytesTarget, UInt32 *inputFrames, UInt32 *inputBytes,
                                   UInt32 *outputBytes)
{
    QT_ENTRY();
    if (!g_converters.Has(sc))
        return badComponentInstance;
    // Without a constant packet size the estimate takes 2 bytes per channel and one frame per
    // packet.
    UInt32 inBpp = sc->inBytesPerPacket ? sc->inBytesPerPacket : UInt32(sc->inChannels * 2);
    UInt32 inFpp = sc->inFramesPerPacket ? sc->inFramesPerPacket : 1;
    // At least one packet, even when the target is smaller than that.
    UInt64 packets = std::max<UInt64>(1, inputBytesTarget / inBpp);
    UInt64 frames = packets * inFpp;
    // An unset rate must stop here, as the input rate is a divisor below.
    if (sc->inRate <= 0 || sc->outRate <= 0)
        return badSoundFormat;
    // Rounded up. Example from 44100 to 48000 Hz with 4-byte packets of one frame on both sides: a
    // target of 4096 bytes is 1024 frames, which become 1115. One packet is added for what the
    // stages held back, so 1116 packets or 4464 bytes are reported.
    UInt64 outFrames = (frames * UInt64(sc->outRate) + UInt64(sc->inRate) - 1) / UInt64(sc->inRate);
    UInt64 outPackets = (outFrames + sc->outFramesPerPacket - 1) / sc->outFramesPerPacket + 1;
    if (inputFrames)
        *inputFrames = UInt32(frames);
    if (inputBytes)
        *inputBytes = UInt32(packets * inBpp);
    if (outputBytes)
        *outputBytes = UInt32(std::min<UInt64>(outPackets * sc->outBytesPerPacket, kMaxHandleSize));
    return noErr;
}

OSErr SoundConverterBeginConversion(SoundConverter sc)
{
    QT_ENTRY();
    if (!g_converters.Has(sc))
        return badComponentInstance;
    return sc->Begin() ? noErr : badSoundFormat;
}

namespace {
// Whole output packets of the pending bytes, at most 'room' bytes.
UInt32 TakePending(SoundConverter sc, unsigned char *out, size_t room)
{
    size_t n = std::min(room, sc->pending.size());
    n -= n % sc->outBytesPerPacket;
    if (n == 0)
        return 0;
    std::memcpy(out, sc->pending.data(), n);
    sc->pending.erase(sc->pending.begin(), sc->pending.begin() + long(n));
    return UInt32(n);
}

// The smaller of the declared size and what the memory block really has left. A negative answer
// means the block is not known, and then the declared size is used.
size_t OutputRoom(const void *out, UInt32 declared)
{
    long long room = RoomAt(out);
    return room >= 0 ? std::min<size_t>(size_t(room), declared) : declared;
}
} // namespace

// Converts one run of input between Begin and End. It needs constant input packets, since the
// input is given as frames and the bytes are worked out from them.
OSErr SoundConverterConvertBuffer(SoundConverter sc, const void *inputPtr, UInt32 inputFrames, void *outputPtr,
                                  UInt32 *outputFrames, UInt32 *outputBytes)
{
    QT_ENTRY();
    if (!g_converters.Has(sc))
        return badComponentInstance;
    if (!sc->began || !outputPtr || (inputFrames && !inputPtr) || !sc->inBytesPerPacket)
        return paramErr;
    // Part packets are dropped: with 64 frames and 34 bytes per packet, 100 frames count as one
    // packet of 34 bytes.
    UInt64 bytes = UInt64(inputFrames / sc->inFramesPerPacket) * sc->inBytesPerPacket;
    long long inRoom = RoomAt(inputPtr);
    if (bytes > kMaxSourceBytes || (inRoom >= 0 && bytes > UInt64(inRoom)))
        return paramErr;
    if (!sc->Feed(static_cast<const unsigned char *>(inputPtr), size_t(bytes)))
        return badSoundFormat;
    UInt32 declared;
    // The call has no parameter for the output's size, so the buffer is taken to be as large as
    // SoundConverterGetBufferSizes reports for this input. Output beyond that stays pending for a
    // later call.
    SoundConverterGetBufferSizes(sc, UInt32(bytes), nullptr, nullptr, &declared);
    UInt32 n = TakePending(sc, static_cast<unsigned char *>(outputPtr), OutputRoom(outputPtr, declared));
    if (outputBytes)
        *outputBytes = n;
    if (outputFrames)
        *outputFrames = n / sc->outBytesPerPacket;
    return noErr;
}

// Alternates between handing out pending output and asking 'fill' for more input, until less than
// one packet of room is left or the source has no more. Unlike SoundConverterConvertBuffer it
// begins the conversion itself if needed. It does not flush: the tail comes from
// SoundConverterEndConversion.
OSErr SoundConverterFillBuffer(SoundConverter sc, SoundConverterFillBufferDataUPP fill, void *refCon,
                               void *outputBuffer, UInt32 outputBufferByteSize, UInt32 *bytesWritten,
                               UInt32 *framesWritten, UInt32 *outputFlags)
{
    QT_ENTRY();
    if (!g_converters.Has(sc))
        return badComponentInstance;
    if (!fill || !outputBuffer)
        return paramErr;
    if (!sc->began && !sc->Begin())
        return badSoundFormat;
    sc->lastOutputSize = outputBufferByteSize;
    size_t room = OutputRoom(outputBuffer, outputBufferByteSize);
    auto *out = static_cast<unsigned char *>(outputBuffer);
    size_t written = 0;
    UInt32 flags = 0;
    for (;;) {
        // Comes before the source is asked, so output left over from an earlier call goes out
        // first and in order, perhaps without any new input.
        written += TakePending(sc, out + written, room - written);
        if (room - written < sc->outBytesPerPacket)
            break;
        SoundComponentDataPtr data = nullptr;
        // A source that returns false or gives no record ends the loop. The output so far still
        // counts, and the flag tells the caller that the buffer was not filled.
        if (!fill(&data, refCon) || !data) {
            flags |= kSoundConverterDidntFillBuffer;
            break;
        }
        // The source's size: the extended record's byte count, or its sample count.
        size_t bytes;
        if (data->flags & kExtendedSoundData) {
            const auto *ext = reinterpret_cast<const ExtendedSoundComponentData *>(data);
            if (!(ext->extendedFlags & kExtendedSoundBufferSizeValid) || ext->bufferSize < 0)
                return paramErr;
            bytes = size_t(ext->bufferSize);
        } else {
            if (data->sampleCount < 0)
                return paramErr;
            UInt32 bpp = sc->inBytesPerPacket, fpp = sc->inFramesPerPacket;
            if (!bpp)
                return paramErr;   // packets of their own sizes come with their byte count
            // The count is in frames and is brought to whole packets first: 130 frames at 64 per
            // packet make 2 packets.
            bytes = size_t(UInt64(data->sampleCount) / fpp * bpp);
        }
        long long inRoom = RoomAt(data->buffer);
        // The source's numbers are checked before anything is read: against the limit per call,
        // for a missing buffer, and against the room in the block where that is known.
        if (bytes > kMaxSourceBytes || (bytes && !data->buffer) || (inRoom >= 0 && bytes > size_t(inRoom)))
            return paramErr;
        if (!sc->Feed(data->buffer, bytes))
            return badSoundFormat;
    }
    // Set for a part of a packet too, so it does not promise that another whole packet is ready.
    if (!sc->pending.empty())
        flags |= kSoundConverterHasLeftOverData;
    if (bytesWritten)
        *bytesWritten = UInt32(written);
    if (framesWritten)
        *framesWritten = UInt32(written / sc->outBytesPerPacket);   // packets
    if (outputFlags)
        *outputFlags = flags;
    return noErr;
}

// Flushes the stages and hands out the tail. Output is delivered even when the flush failed, and
// the failure shows in the result.
OSErr SoundConverterEndConversion(SoundConverter sc, void *outputPtr, UInt32 *outputFrames, UInt32 *outputBytes)
{
    QT_ENTRY();
    if (!g_converters.Has(sc))
        return badComponentInstance;
    bool ok = sc->Flush();
    UInt32 n = 0;
    if (outputPtr) {
        // The buffer is taken to have the size given to the latest SoundConverterFillBuffer call,
        // or, if there was none, to be large enough for all that is pending.
        size_t room = OutputRoom(outputPtr, sc->lastOutputSize ? sc->lastOutputSize : UInt32(sc->pending.size()));
        n = TakePending(sc, static_cast<unsigned char *>(outputPtr), room);
    }
    // This is the last chance to collect output: what did not fit, or does not fill a packet, is
    // dropped.
    sc->pending.clear();
    if (outputBytes)
        *outputBytes = n;
    if (outputFrames)
        *outputFrames = n / sc->outBytesPerPacket;
    return ok ? noErr : badSoundFormat;
}

SoundConverterFillBufferDataUPP NewSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataProcPtr proc)
{
    QT_ENTRY();
    // The procedure pointer serves as the UPP itself. Nothing is allocated, so the matching
    // dispose call has nothing to free.
    return proc;
}

void DisposeSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataUPP) { QT_ENTRY(); }

// ---------------------------------------------------------------------------
// The sound output's settings as the media layer's sound output takes them.
namespace {
// Guards the three settings below, which are shared by the whole process and may be read and set
// from different threads.
std::mutex g_soundLock;
UnsignedFixed g_soundRate = UnsignedFixed(44100) << 16;
SInt16 g_soundChannels = 2, g_soundSampleSize = 16;
} // namespace

OSErr SoundManagerGetInfo(OSType selector, void *infoPtr)
{
    QT_ENTRY();
    if (!infoPtr)
        return paramErr;
    std::lock_guard<std::mutex> l(g_soundLock);
    switch (selector) {
    // The rate is a 32-bit 16.16 value, while the other two settings are 16-bit; the caller's
    // storage must match the selector.
    case siSampleRate: *static_cast<UnsignedFixed *>(infoPtr) = g_soundRate; return noErr;
    case siNumberChannels: *static_cast<SInt16 *>(infoPtr) = g_soundChannels; return noErr;
    case siSampleSize: *static_cast<SInt16 *>(infoPtr) = g_soundSampleSize; return noErr;
    default: return siUnknownInfoType;
    }
}

OSErr SoundManagerSetInfo(OSType selector, const void *infoPtr)
{
    QT_ENTRY();
    if (!infoPtr)
        return paramErr;
    std::lock_guard<std::mutex> l(g_soundLock);
    switch (selector) {
    case siSampleRate: {
        UnsignedFixed r = *static_cast<const UnsignedFixed *>(infoPtr);
        // The whole part must not be 0. A fraction is kept as given, so reading the rate back
        // returns the same value.
        if ((r >> 16) == 0)
            return paramErr;
        g_soundRate = r;
        return noErr;
    }
    case siNumberChannels: {
        SInt16 c = *static_cast<const SInt16 *>(infoPtr);
        // Mono or stereo; other counts leave the setting as it was.
        if (c < 1 || c > 2)
            return paramErr;
        g_soundChannels = c;
        return noErr;
    }
    case siSampleSize: {
        SInt16 s = *static_cast<const SInt16 *>(infoPtr);
        if (s != 8 && s != 16)
            return paramErr;
        g_soundSampleSize = s;
        return noErr;
    }
    default: return siUnknownInfoType;
    }
}
