// The MPEG parser library over libavformat and libavcodec: the container
// opens as a file (never as another protocol); without an index file every
// packet is read once to count frames and samples, with one the counts and
// the key pictures come from the index. Pictures are numbered from their
// presentation times (frame 0 is the stream's first picture), audio samples
// from the first decoded sample. A seek lands on the exact frame or sample by
// decoding on from the key picture before it.
#include <mvp5mi.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <new>
#include <string>
#include <vector>

// C linkage keeps the entry names unmangled, and default visibility exports them even when the
// library is built with its symbols hidden.
#define VN_ORDINAL extern "C" __attribute__((visibility("default")))

namespace {

// What the scan in Open gathers across packets. The two parts may arrive in different packets, so
// each has its own mark of not having been seen: found for the header, -1 for the extension.
struct SequenceHeader {
    bool found { false };
    int aspectCode { 0 };
    int progressive { -1 };  // from the sequence extension; -1 none seen
};

// The sequence header (00 00 01 B3) and sequence extension (00 00 01 B5,
// identifier 1) in the bytes of a packet.
void ReadSequenceHeader(const uint8_t *p, int size, SequenceHeader &header)
{
    // The bound leaves eight readable bytes from i on, which covers the furthest byte read below,
    // p[i + 7]. A start code nearer to the end of the packet than that is passed over.
    for (int i = 0; i + 8 <= size; ++i) {
        if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1) continue;
        if (p[i + 3] == 0xB3 && !header.found) {
            header.found = true;
            // The four start code bytes are followed by 12 bits of width and 12 of height, so the
            // aspect code is the high half of the eighth byte: 0x23 there gives 2, and the low
            // half is the frame rate code.
            header.aspectCode = p[i + 7] >> 4;
        } else if (p[i + 3] == 0xB5 && (p[i + 4] >> 4) == 1 && header.progressive < 0 && i + 6 <= size) {
            // The byte after the identifier holds the last four bits of profile and level and then
            // the progressive bit: 0x48 gives (0x48 >> 3) & 1 = 1.
            header.progressive = (p[i + 5] >> 3) & 1;
        }
    }
}

struct TimeCode {
    int hours { 0 }, minutes { 0 }, seconds { 0 }, pictures { 0 };
};

// Where decoding can start: the picture's number in presentation order and the byte offset of its
// packet in the file. Lists of these rise strictly in both values, which the binary search in
// SeekVideo relies on.
struct KeyPicture {
    long long frame;
    long long position;
};

// What one open instance holds.
struct Parser {
    std::string path;
    // The one demuxer serves both streams, so there is one read position. Decoding pictures drops
    // the audio packets it meets and decoding audio drops the video packets; going over to the
    // other stream on the same instance therefore needs a seek.
    AVFormatContext *fmt { nullptr };
    int video { -1 };
    int audio { -1 };
    AVCodecContext *videoDecoder { nullptr };
    AVCodecContext *audioDecoder { nullptr };
    SwsContext *sws { nullptr };
    SwrContext *swr { nullptr };
    // The input format, rate and channel layout swr was made for. DecodeAudio compares them with
    // each decoded frame and makes a new converter when one differs.
    int swrFormat { -1 };
    int swrRate { 0 };
    AVChannelLayout swrLayout {};
    AVPacket *packet { nullptr };
    AVFrame *frame { nullptr };
    // Video.
    int64_t firstVideoPts { AV_NOPTS_VALUE };
    AVRational rate { 0, 1 };
    // The pixels context->picture points into, as BGRA rows of width * 4 bytes from the top down.
    // The next decoded picture overwrites them, and closing the parser frees them.
    std::vector<uint8_t> picture;
    // Filled from the index file or, without one, by the scan in Open. It may be empty; SeekVideo
    // then decodes from the start of the file.
    std::vector<KeyPicture> keys;  // from an index file
    // The number given to the last picture, from which a picture without a usable time is numbered
    // on.
    long long lastFrame { -1 };
    bool keySeen { false };        // a key picture decoded since the last seek
    TimeCode gop;                  // the last GOP header read
    long long gopFrame { -1 };
    // Audio.
    int64_t firstAudioPts { AV_NOPTS_VALUE };
    int channels { 0 };
    std::deque<int16_t> pending;   // decoded, not yet read (interleaved)
    // Counted per channel, so in stereo one step stands for two entries of pending. -1 after a
    // seek means that the position is not known until a block has been decoded.
    long long pendingStart { -1 }; // sample number of pending's first sample
};

Parser *Of(MpegParserContext *context)
{
    return context ? static_cast<Parser *>(context->internal) : nullptr;
}

// Prefers libavcodec's estimate, which can supply a time where the frame carries none of its own.
// The result may still be AV_NOPTS_VALUE, which the callers check for.
int64_t FramePts(const AVFrame *frame)
{
    return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
}

// The whole rate time codes count in: 30000/1001 gives 30. It is at least 1, because SplitTimeCode
// divides by it, and 25 when the stream's rate is unknown.
int PicturesPerSecond(const Parser &parser)
{
    return parser.rate.den > 0 ? std::max(1, int(std::lround(av_q2d(parser.rate)))) : 25;
}

// The GOP header (00 00 01 B8) and the temporal reference of the picture
// header (00 00 01 00) of a video packet: the picture's time code as a count
// of pictures at the stream's whole rate, plus 1 (0: the packet holds no
// picture).
int64_t ReadPictureTimeCode(Parser &parser, const uint8_t *p, int size)
{
    for (int i = 0; i + 8 <= size; ++i) {
        if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1) continue;
        if (p[i + 3] == 0xB8) {
            // After the start code come the drop-frame flag (bit 31), hours (30 to 26), minutes
            // (25 to 20), a marker bit, seconds (18 to 13) and pictures (12 to 7). The result
            // stays in parser.gop, since later packets of the same group have no GOP header of
            // their own.
            const uint32_t v = (uint32_t(p[i + 4]) << 24) | (uint32_t(p[i + 5]) << 16) | (uint32_t(p[i + 6]) << 8) | p[i + 7];
            parser.gop.hours = (v >> 26) & 31;
            parser.gop.minutes = (v >> 20) & 63;
            parser.gop.seconds = (v >> 13) & 63;
            parser.gop.pictures = (v >> 7) & 63;
        } else if (p[i + 3] == 0x00) {
            // The temporal reference is ten bits, eight in the first byte and two in the next: the
            // picture's place in display order within its group.
            const int reference = (p[i + 4] << 2) | (p[i + 5] >> 6);
            const TimeCode &g = parser.gop;
            // For a group at 00:01:02:03, 25 pictures a second and reference 2 this is 62 * 25 + 3
            // + 2 + 1 = 1556. Drop-frame counting is not applied. The 1 keeps time code zero apart
            // from the 0 that says no picture was found.
            return ((int64_t(g.hours) * 60 + g.minutes) * 60 + g.seconds) * PicturesPerSecond(parser) + g.pictures
                   + reference + 1;
        }
    }
    return 0;
}

// The way back from a count without the added 1: 1555 at 25 a second gives picture 5 and 62
// seconds, so 00:01:02:05. It has to use the same whole rate as ReadPictureTimeCode.
TimeCode SplitTimeCode(const Parser &parser, int64_t count)
{
    const int perSecond = PicturesPerSecond(parser);
    TimeCode code;
    code.pictures = int(count % perSecond);
    const int64_t seconds = count / perSecond;
    code.seconds = int(seconds % 60);
    code.minutes = int(seconds / 60 % 60);
    code.hours = int(seconds / 3600);
    return code;
}

// Turns the distance from the first picture's time into frame times, rounded to the nearest: with
// a 90 kHz time base and 25 frames a second, 7200 ticks are frame 2. Gives -1 when a time or the
// rate is unknown, and a negative number for a time before the first; callers treat both as no
// number. Needs firstVideoPts and rate to be set.
long long FrameNumber(const Parser &parser, int64_t pts)
{
    if (pts == AV_NOPTS_VALUE || parser.firstVideoPts == AV_NOPTS_VALUE || parser.rate.den <= 0) return -1;
    const AVRational tb = parser.fmt->streams[parser.video]->time_base;
    return av_rescale_q_rnd(pts - parser.firstVideoPts, tb, av_inv_q(parser.rate),
                            AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// Makes a decoder for one stream. When a step after the allocation fails, the context stays in
// decoder, which is the parser's own field, and SeekTo or FreeParser frees it.
bool OpenDecoder(AVFormatContext *fmt, int stream, AVCodecContext *&decoder)
{
    const AVCodec *codec = avcodec_find_decoder(fmt->streams[stream]->codecpar->codec_id);
    if (!codec) return false;
    decoder = avcodec_alloc_context3(codec);
    if (!decoder || avcodec_parameters_to_context(decoder, fmt->streams[stream]->codecpar) < 0) return false;
    // One thread, so libavcodec holds no extra frames back for parallel decoding.
    decoder->thread_count = 1;
    decoder->pkt_timebase = fmt->streams[stream]->time_base;
    return avcodec_open2(decoder, codec, nullptr) >= 0;
}

// Takes a parser at any stage of being built, which the failure paths of Open depend on: the
// pointers start as null and the libav functions called here accept that.
void FreeParser(Parser *parser)
{
    if (!parser) return;
    avcodec_free_context(&parser->videoDecoder);
    avcodec_free_context(&parser->audioDecoder);
    sws_freeContext(parser->sws);
    swr_free(&parser->swr);
    av_channel_layout_uninit(&parser->swrLayout);
    av_packet_free(&parser->packet);
    av_frame_free(&parser->frame);
    if (parser->fmt) avformat_close_input(&parser->fmt);
    delete parser;
}

// Index files of our own layout (platform/README.md): little-endian
// "VNMPGIX1", the frame count, the sample count and the key pictures.
bool ReadIndex(const char *indexPath, long long fileSize, long long &frames, long long &samples,
               std::vector<KeyPicture> &keys)
{
    FILE *file = std::fopen(indexPath, "rb");
    if (!file) return false;
    // Puts eight bytes together from the last to the first, so the result does not depend on the
    // machine's byte order: 2C 01 and six zero bytes give 300.
    auto get = [&](long long &v) {
        uint8_t b[8];
        if (std::fread(b, 1, 8, file) != 8) return false;
        uint64_t u = 0;
        for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
        v = (long long)u;
        return true;
    };
    char magic[8];
    // The fixed part is 32 bytes, the magic and three numbers, followed by 16 bytes for each key
    // picture. The frame count has to stay below 2^31 because frames are asked for as int.
    long long count = 0;
    bool ok = std::fread(magic, 1, 8, file) == 8 && std::memcmp(magic, "VNMPGIX1", 8) == 0 && get(frames)
              && get(samples) && get(count) && frames >= 0 && samples >= 0 && count >= 0 && count <= frames
              && frames < (1LL << 31);
    long long previousFrame = -1, previousPosition = -1;
    for (long long i = 0; ok && i < count; ++i) {
        KeyPicture key {};
        // Rejects a list that does not rise strictly in frame and position or that points past the
        // end of the file. Keys read before a bad one stay in the vector; Open discards the whole
        // parser in that case.
        ok = get(key.frame) && get(key.position) && key.frame > previousFrame && key.frame < frames
             && key.position > previousPosition && key.position < fileSize;
        previousFrame = key.frame;
        previousPosition = key.position;
        if (ok) keys.push_back(key);
    }
    std::fclose(file);
    return ok;
}

// Opens the file, picks the streams, reads packets for the first times (and, without an index, the
// counts) and then fills the context. Returns 0 on success and 1 on failure, also for a context
// that is already open. The read position stays where the packet loop ended, so SeekVideo or
// SeekReadAudio comes before reading on.
int Open(MpegParserContext *context, const char *path, const char *indexPath)
{
    if (!context || !path || context->internal) return 1;
    auto *parser = new (std::nothrow) Parser;
    if (!parser) return 1;
    parser->path = path;
    context->fileName = nullptr;  // the library's own copy is parser->path
    // The prefix makes libavformat take the rest literally as a file name, so a path such as
    // "concat:a" is not read as a protocol.
    const std::string name = "file:" + parser->path;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&parser->fmt, name.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input frees the context itself when it fails, so there is nothing left
        // here to close.
        parser->fmt = nullptr;
        FreeParser(parser);
        return 1;
    }
    AVFormatContext *fmt = parser->fmt;
    const std::string format = fmt->iformat->name;
    // Only MPEG program, video, audio and transport streams are taken, though libavformat may know
    // many more kinds. The stream details used below are filled in by avformat_find_stream_info.
    if ((format != "mpeg" && format != "vob" && format != "mpegvideo" && format != "mp3" && format != "mpegts")
        || avformat_find_stream_info(fmt, nullptr) < 0) {
        FreeParser(parser);
        return 1;
    }
    int video = -1, audio = -1;
    // The first MPEG-1 or MPEG-2 video stream and the first layer I, II or III audio stream are
    // the ones decoded. Audio of other kinds just sets a flag in the context, and a file that has
    // nothing else is refused.
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters *par = fmt->streams[i]->codecpar;
        const AVCodecID id = par->codec_id;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && video < 0
            && (id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO))
            video = int(i);
        if (par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3) {
            if (audio < 0) audio = int(i);
        } else if (id == AV_CODEC_ID_AC3) {
            context->hasAC3 = 1;
        } else if (id == AV_CODEC_ID_PCM_DVD) {
            context->hasLPCM = 1;
        } else {
            context->hasOtherAudio = 1;
        }
    }
    if (video < 0 && audio < 0) {
        FreeParser(parser);
        return 1;
    }
    parser->video = video;
    parser->audio = audio;
    SequenceHeader header;
    // ticks adds up packet durations in the audio stream's time base. samples stays -1 without an
    // index, which tells the code below to work the count out from ticks.
    long long frames = 0, ticks = 0, samples = -1;
    parser->packet = av_packet_alloc();
    parser->frame = av_frame_alloc();
    if (!parser->packet || !parser->frame) {
        FreeParser(parser);
        return 1;
    }
    AVPacket *packet = parser->packet;
    if (indexPath) {
        const int64_t size = avio_size(fmt->pb);
        if (size <= 0 || !ReadIndex(indexPath, size, frames, samples, parser->keys)) {
            FreeParser(parser);
            return 1;
        }
    }
    // The first presentation times, the sequence header and (without an
    // index) the counts and the key pictures.
    std::vector<std::pair<int64_t, long long>> keyTimes;
    while (av_read_frame(fmt, packet) >= 0) {
        if (packet->stream_index == video) {
            if (!indexPath) ++frames;
            if (!indexPath && (packet->flags & AV_PKT_FLAG_KEY) && packet->pts != AV_NOPTS_VALUE && packet->pos >= 0)
                keyTimes.emplace_back(packet->pts, packet->pos);
            // Packets come in decoding order, where a B picture follows the later picture it
            // refers to. The smallest time is therefore kept, not the first one met.
            if (packet->pts != AV_NOPTS_VALUE
                && (parser->firstVideoPts == AV_NOPTS_VALUE || packet->pts < parser->firstVideoPts))
                parser->firstVideoPts = packet->pts;
            if (!header.found || header.progressive < 0) ReadSequenceHeader(packet->data, packet->size, header);
        } else if (packet->stream_index == audio) {
            if (packet->duration > 0) ticks += packet->duration;
            if (packet->pts != AV_NOPTS_VALUE && parser->firstAudioPts == AV_NOPTS_VALUE)
                parser->firstAudioPts = packet->pts;
        }
        av_packet_unref(packet);
        if (indexPath && header.found && header.progressive >= 0 && (video < 0 || parser->firstVideoPts != AV_NOPTS_VALUE)
            && (audio < 0 || parser->firstAudioPts != AV_NOPTS_VALUE))
            break;
    }
    if (video >= 0) {
        const AVStream *s = fmt->streams[video];
        const AVRational rate = s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate;
        parser->rate = rate;
        // Done after the loop because FrameNumber needs the final first time and the rate. Entries
        // that do not rise in both frame and position are left out, which keeps the list
        // searchable and acceptable to ReadIndex when it is written out.
        for (const auto &[pts, position] : keyTimes) {
            const long long frame = FrameNumber(*parser, pts);
            if (frame >= 0 && (parser->keys.empty() || (frame > parser->keys.back().frame && position > parser->keys.back().position)))
                parser->keys.push_back({ frame, position });
        }
        context->hasVideo = 1;
        context->isMpeg2 = s->codecpar->codec_id == AV_CODEC_ID_MPEG2VIDEO;
        context->width = s->codecpar->width;
        context->height = s->codecpar->height;
        context->aspectCode = header.aspectCode;
        // MPEG-1 has no sequence extension and no interlaced coding, so it counts as progressive.
        // MPEG-2 does so when the extension was seen with its bit set.
        context->progressive = context->isMpeg2 ? header.progressive == 1 : 1;
        context->topFieldFirst = s->codecpar->field_order != AV_FIELD_BB && s->codecpar->field_order != AV_FIELD_BT;
        context->frameRate = rate.den > 0 ? av_q2d(rate) : 0.0;
        context->frameCount = frames;
    }
    if (audio >= 0) {
        const AVStream *s = fmt->streams[audio];
        context->hasAudio = 1;
        context->sampleRate = s->codecpar->sample_rate;
        context->bitsPerSample = 16;
        context->stereo = s->codecpar->ch_layout.nb_channels >= 2;
        // The number of channels handed out: sound with more than two is mixed down to stereo by
        // the converter.
        parser->channels = context->stereo ? 2 : 1;
        // Packet time turned into samples: 100 packets of 1152 samples at 48000 Hz last 2160 ticks
        // of 90 kHz each, and 216000 ticks give 115200 samples.
        context->sampleCount = samples >= 0 ? samples
                               : s->codecpar->sample_rate > 0
                                   ? av_rescale_q(ticks, s->time_base, AVRational { 1, s->codecpar->sample_rate }) : 0;
    }
    context->picture = nullptr;
    context->pictureFrame = -1;
    context->frameOffset = 0;
    // Set at the very end, since a context with internal set counts as open. After a failure above
    // it is still null, and the context can be used for another try.
    context->internal = parser;
    return 0;
}

// Back to the start of the file, or to a byte or time before the wanted
// point; the decoders forget what they held.
bool SeekTo(Parser &parser, int stream, int64_t pts, long long bytePosition)
{
    // A byte position goes first, then a time; with neither, the file is read from its start. The
    // byte seek has the position as its upper limit too, so it is not meant to land after the key
    // picture.
    int result;
    if (bytePosition >= 0)
        result = avformat_seek_file(parser.fmt, -1, INT64_MIN, bytePosition, bytePosition, AVSEEK_FLAG_BYTE);
    else if (pts == AV_NOPTS_VALUE)
        result = avformat_seek_file(parser.fmt, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
    else
        result = av_seek_frame(parser.fmt, stream, pts, AVSEEK_FLAG_BACKWARD);
    // A seek that fails falls back to the start of the file, from where the callers can still
    // decode on to the wanted point.
    if (result < 0 && (bytePosition >= 0 || pts != AV_NOPTS_VALUE))
        result = avformat_seek_file(parser.fmt, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
    // A decoder that was drained at the end is made anew: flushing does not
    // bring every decoder back from there.
    avcodec_free_context(&parser.videoDecoder);
    avcodec_free_context(&parser.audioDecoder);
    // Samples decoded before the seek do not join on to what follows. With pendingStart at -1, the
    // next block takes its position from its own time.
    parser.pending.clear();
    parser.pendingStart = -1;
    parser.keySeen = false;
    return result >= 0;
}

// The next picture in presentation order into parser.picture; false at the
// end or on an error. Pictures before the first key picture after a seek
// are passed over: they would show what was decoded before the seek.
bool DecodePicture(MpegParserContext *context, Parser &parser)
{
    // The decoder is made on first use and again after each seek, because SeekTo frees it.
    if (parser.video < 0) return false;
    if (!parser.videoDecoder && !OpenDecoder(parser.fmt, parser.video, parser.videoDecoder)) return false;
    AVCodecContext *decoder = parser.videoDecoder;
    AVFrame *frame = parser.frame;
    bool draining = false;
    for (;;) {
        const int received = avcodec_receive_frame(decoder, frame);
        if (received == 0) {
            if (frame->key_frame || frame->pict_type == AV_PICTURE_TYPE_I) parser.keySeen = true;
            // Readers size their buffers by the context's width and height, so a picture of
            // another size in the middle of the stream is skipped too.
            if (!parser.keySeen || frame->width != context->width || frame->height != context->height) {
                av_frame_unref(frame);
                continue;
            }
            const int64_t pts = FramePts(frame);
            long long number = FrameNumber(parser, pts);
            // Without a usable time the picture counts as the one after the last.
            if (number < 0) number = parser.lastFrame + 1;
            // The cached context is reused while size and pixel format stay the same, and replaced
            // when the format changes.
            parser.sws = sws_getCachedContext(parser.sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                              frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr,
                                              nullptr, nullptr);
            if (!parser.sws) {
                av_frame_unref(frame);
                return false;
            }
            parser.picture.assign(size_t(frame->width) * size_t(frame->height) * 4, 0);
            uint8_t *planes[4] = { parser.picture.data(), nullptr, nullptr, nullptr };
            int strides[4] = { frame->width * 4, 0, 0, 0 };
            sws_scale(parser.sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
            // The decoder hands each picture the value set when its packet went in.
            const TimeCode tc = frame->reordered_opaque > 0 ? SplitTimeCode(parser, frame->reordered_opaque - 1) : parser.gop;
            context->timeCodeHours = tc.hours;
            context->timeCodeMinutes = tc.minutes;
            context->timeCodeSeconds = tc.seconds;
            context->timeCodePictures = tc.pictures;
            // The pointer is taken anew for each picture, as assign may have moved the buffer.
            context->picture = parser.picture.data();
            context->pictureFrame = number;
            parser.lastFrame = number;
            av_frame_unref(frame);
            return true;
        }
        // At the end of the stream the decoder stays drained, so further calls give false as well
        // until a seek replaces it.
        if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && draining)) return false;
        if (received != AVERROR(EAGAIN)) return false;
        // The decoder wants input.
        for (;;) {
            const int read = av_read_frame(parser.fmt, parser.packet);
            if (read < 0) {
                // A null packet starts draining: the decoder still holds pictures back for
                // reordering, and the outer loop now fetches those.
                avcodec_send_packet(decoder, nullptr);
                draining = true;
                break;
            }
            if (parser.packet->stream_index != parser.video) {
                av_packet_unref(parser.packet);
                continue;
            }
            // The time code travels with the packet because the decoder gives pictures out in
            // another order than it takes them in. By the time a picture appears, parser.gop may
            // already belong to a later group.
            decoder->reordered_opaque = ReadPictureTimeCode(parser, parser.packet->data, parser.packet->size);
            const int sent = avcodec_send_packet(decoder, parser.packet);
            // The decoder keeps its own reference to the data, so the packet can be released
            // whether or not it was accepted.
            av_packet_unref(parser.packet);
            // A damaged packet is passed over and decoding goes on with the next one; other errors
            // end it.
            if (sent < 0 && sent != AVERROR_INVALIDDATA) return false;
            break;
        }
    }
}

// Leaves the wanted picture in the context and returns 0, or returns 1 when it cannot be reached.
// A following DecodePicture gives the picture after it.
int SeekVideo(MpegParserContext *context, int wanted)
{
    Parser *parser = Of(context);
    if (!parser || parser->video < 0 || wanted < 0 || wanted >= context->frameCount) return 1;
    // Start at the key picture before the frame and step back further while
    // the first picture decoded lies after it.
    for (long long back = 0; back < 1LL << 24; back = back ? back * 2 : 1) {
        // For frame 100 the tries start from the key picture at or before 100, 88, 76, 52, 4 and
        // then 0. The step doubles so that a stream with few usable key pictures still reaches its
        // start quickly.
        long long from = std::max(0LL, wanted - back * 12);
        // Finds the first key picture after from; the one before it is where to start. With keys
        // at 0, 12 and 24 and from at 20 this finds 24, and decoding starts at 12. When there is
        // none before, from becomes 0, which marks this as the last try.
        auto key = std::upper_bound(parser->keys.begin(), parser->keys.end(), from,
                                    [](long long f, const KeyPicture &k) { return f < k.frame; });
        if (key == parser->keys.begin()) from = 0;
        if (!SeekTo(*parser, parser->video, AV_NOPTS_VALUE, key == parser->keys.begin() ? -1 : std::prev(key)->position))
            return 1;
        parser->lastFrame = -1;
        bool first = true;
        while (DecodePicture(context, *parser)) {
            if (context->pictureFrame >= wanted) {
                // Past a frame the stream lacks, or from the start: the
                // nearest picture after it.
                if (context->pictureFrame == wanted || !first || from == 0) return 0;
                break;  // landed after the frame: from further back
            }
            // An earlier picture has now been seen. If a later one jumps past the wanted frame,
            // the stream lacks that frame, and starting further back would not help.
            first = false;
        }
        // When nothing could be decoded from this point, the next round starts further back; from
        // the start of the file there is nowhere left to go.
        if (!first || from == 0) return 1;  // the file ends before the frame
    }
    return 1;
}

// Decoded audio as 16-bit interleaved samples into parser.pending; false at
// the end or on an error.
bool DecodeAudio(Parser &parser, int sampleRate)
{
    if (parser.audio < 0) return false;
    if (!parser.audioDecoder && !OpenDecoder(parser.fmt, parser.audio, parser.audioDecoder)) return false;
    AVCodecContext *decoder = parser.audioDecoder;
    AVFrame *frame = parser.frame;
    for (;;) {
        const int received = avcodec_receive_frame(decoder, frame);
        if (received == 0) {
            // A stream whose format changes on the way gets a converter for
            // each new format: one made for another layout would read planes
            // the frame does not have.
            if (parser.swr && (frame->format != parser.swrFormat || frame->sample_rate != parser.swrRate
                               || av_channel_layout_compare(&frame->ch_layout, &parser.swrLayout) != 0))
                swr_free(&parser.swr);
            if (!parser.swr) {
                parser.swrFormat = frame->format;
                parser.swrRate = frame->sample_rate;
                av_channel_layout_uninit(&parser.swrLayout);
                if (av_channel_layout_copy(&parser.swrLayout, &frame->ch_layout) < 0 || frame->sample_rate <= 0) {
                    av_frame_unref(frame);
                    return false;
                }
                // The converter changes the sample type and the number of channels but keeps the
                // rate. It therefore gives as many samples as it takes, and an output of
                // nb_samples per channel is large enough.
                AVChannelLayout out;
                av_channel_layout_default(&out, parser.channels);
                if (swr_alloc_set_opts2(&parser.swr, &out, AV_SAMPLE_FMT_S16, frame->sample_rate, &frame->ch_layout,
                                        AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0
                    || swr_init(parser.swr) < 0) {
                    av_frame_unref(frame);
                    return false;
                }
            }
            std::vector<int16_t> out(size_t(frame->nb_samples) * size_t(parser.channels));
            uint8_t *planes[1] = { reinterpret_cast<uint8_t *>(out.data()) };
            const int got = swr_convert(parser.swr, planes, frame->nb_samples,
                                        const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
            const int64_t pts = FramePts(frame);
            av_frame_unref(frame);
            if (got < 0) return false;
            // Only an empty queue takes its position from the new block; otherwise the block is
            // joined on to the samples already waiting. A block without a time continues the
            // running count, or starts at 0 when there is none.
            if (parser.pendingStart < 0 || parser.pending.empty()) {
                const AVRational tb = parser.fmt->streams[parser.audio]->time_base;
                const long long at = pts == AV_NOPTS_VALUE || parser.firstAudioPts == AV_NOPTS_VALUE
                                         ? (parser.pendingStart < 0 ? 0 : parser.pendingStart)
                                         : av_rescale_q(pts - parser.firstAudioPts, tb, AVRational { 1, sampleRate });
                parser.pendingStart = at;
            }
            parser.pending.insert(parser.pending.end(), out.begin(), out.begin() + size_t(got) * size_t(parser.channels));
            return true;
        }
        if (received != AVERROR(EAGAIN)) return false;
        for (;;) {
            if (av_read_frame(parser.fmt, parser.packet) < 0) {
                // Starts draining; once the decoder has given its last frames it answers with the
                // end of the stream, and the outer loop returns false.
                avcodec_send_packet(decoder, nullptr);
                break;
            }
            if (parser.packet->stream_index != parser.audio) {
                av_packet_unref(parser.packet);
                continue;
            }
            const int sent = avcodec_send_packet(decoder, parser.packet);
            av_packet_unref(parser.packet);
            if (sent < 0 && sent != AVERROR_INVALIDDATA) return false;
            break;
        }
    }
}

// Reads on from the current position, with count in samples per channel. Returns how many it got,
// fewer at the end of the stream, or -1 for a bad call. A null buffer passes the samples over
// without copying them.
int ReadAudio(MpegParserContext *context, short *buffer, int count)
{
    Parser *parser = Of(context);
    if (!parser || parser->audio < 0 || count < 0) return -1;
    const size_t channels = size_t(parser->channels);
    if (parser->pendingStart < 0) parser->pendingStart = 0;
    int done = 0;
    while (done < count) {
        if (parser->pending.empty() && !DecodeAudio(*parser, context->sampleRate)) break;
        // What is left of a block waits for the next call: 2000 samples from blocks of 1152 take
        // 1152 and then 848, and 304 stay in pending.
        const size_t take = std::min(parser->pending.size() / channels, size_t(count - done));
        if (buffer) std::copy_n(parser->pending.begin(), take * channels, buffer + size_t(done) * channels);
        parser->pending.erase(parser->pending.begin(), parser->pending.begin() + long(take * channels));
        parser->pendingStart += (long long)take;
        done += int(take);
    }
    return done;
}

// Moves to sample start and reads count samples from there. With a count of 0 and a buffer it just
// moves; with a null buffer and a count above 0 it moves and passes over those samples. Returns
// what ReadAudio gives, 0 when the stream ends before start, and -1 for a bad call or a failed
// seek.
int SeekReadAudio(MpegParserContext *context, short *buffer, long long start, int count)
{
    Parser *parser = Of(context);
    if (!parser || parser->audio < 0 || start < 0 || count < 0 || context->sampleRate <= 0) return -1;
    if (!buffer && count == 0) return 0;
    const AVRational tb = parser->fmt->streams[parser->audio]->time_base;
    const AVRational perSample { 1, context->sampleRate };
    // A decoder of layer III needs the frames before the wanted one: start
    // half a second early and further back while the first block starts late.
    for (long long back = context->sampleRate / 2;; back *= 2) {
        // For sample 100000 at 44100 Hz the tries begin at 77950, 55900, 11800 and then 0, where
        // the loop is sure to return.
        const long long from = std::max(0LL, start - back);
        const bool ok = from == 0 || parser->firstAudioPts == AV_NOPTS_VALUE
                            ? SeekTo(*parser, parser->audio, AV_NOPTS_VALUE, -1)
                            : SeekTo(*parser, parser->audio, parser->firstAudioPts + av_rescale_q(from, perSample, tb), -1);
        if (!ok) return -1;
        if (!DecodeAudio(*parser, context->sampleRate)) {
            if (from == 0) return 0;
            continue;
        }
        if (parser->pendingStart > start && from > 0) continue;
        // Drop what lies before the start.
        while (parser->pendingStart + (long long)(parser->pending.size() / size_t(parser->channels)) <= start) {
            // The whole block lies before the start, so it is dropped and the position moved to
            // its end. That position serves the next block if it carries no time.
            parser->pendingStart += (long long)(parser->pending.size() / size_t(parser->channels));
            parser->pending.clear();
            if (!DecodeAudio(*parser, context->sampleRate)) return 0;
        }
        // The start lies inside this block: for start 100000 and a block from 99072, the first 928
        // samples go, which are 1856 entries in stereo.
        if (parser->pendingStart < start) {
            const size_t skip = size_t(start - parser->pendingStart) * size_t(parser->channels);
            parser->pending.erase(parser->pending.begin(), parser->pending.begin() + long(skip));
            parser->pendingStart = start;
        }
        return ReadAudio(context, buffer, count);
    }
}

// The process's calls of the seek and the decode-on entry points, for those
// who check how a reader reaches its frames.
std::atomic<long> s_seekCalls { 0 };
std::atomic<long> s_nextCalls { 0 };

} // namespace

// Either pointer may be null when that count is not wanted. The counts cover the instances of the
// whole process and also include calls that failed.
VN_ORDINAL void VnMpegParserCallCounts(long *seeks, long *pictures)
{
    if (seeks) *seeks = s_seekCalls.load();
    if (pictures) *pictures = s_nextCalls.load();
}

// Gives a zeroed context, or null when out of memory. The zeroed internal field is what marks it
// as not yet open; VnOrdinal_46 deletes it.
VN_ORDINAL MpegParserContext *VnOrdinal_43(void *, void *)
{
    auto *context = new (std::nothrow) MpegParserContext;
    if (context) std::memset(context, 0, sizeof *context);
    return context;
}

// Closes the file but keeps the context, which can then be opened again. The picture pointer is
// cleared because the pixels belonged to the parser; counts and sizes keep their last values.
VN_ORDINAL void VnOrdinal_45(MpegParserContext *context)
{
    if (!context || !context->internal) return;
    FreeParser(Of(context));
    context->internal = nullptr;
    context->picture = nullptr;
}

VN_ORDINAL void VnOrdinal_46(MpegParserContext *context)
{
    if (!context) return;
    VnOrdinal_45(context);
    delete context;
}

// Opens without an index, which reads the file through once to count, so the time it takes grows
// with the file.
VN_ORDINAL int VnOrdinal_44(MpegParserContext *context, const char *path)
{
    return Open(context, path, nullptr);
}

// Opens with an index, taking the path from context->fileName, which the caller sets beforehand.
// Open copies that path and then clears the field, so it has to be set again before another call.
VN_ORDINAL int VnOrdinal_25(MpegParserContext *context, void *, const char *index, int)
{
    if (!context || !context->fileName || !index) return 1;
    return Open(context, context->fileName, index);
}

VN_ORDINAL int VnOrdinal_7(MpegParserContext *context, short *buffer, int count)
{
    return ReadAudio(context, buffer, count);
}

VN_ORDINAL int VnOrdinal_49(MpegParserContext *context, short *buffer, long long start, int count)
{
    if (context) context->seeking = 0;
    return SeekReadAudio(context, buffer, start, count);
}

VN_ORDINAL int VnOrdinal_4(MpegParserContext *context, int frame)
{
    ++s_seekCalls;
    if (context) context->seeking = 0;
    return SeekVideo(context, frame);
}

// Gives the next picture from the current read position: 0 with the picture in the context, 1 at
// the end or on an error.
VN_ORDINAL int VnOrdinal_5(MpegParserContext *context)
{
    ++s_nextCalls;
    Parser *parser = Of(context);
    return parser && DecodePicture(context, *parser) ? 0 : 1;
}

// The index of the open file (the counts and key pictures of its scan): 0
// when written.
VN_ORDINAL int VnOrdinal_100(MpegParserContext *context, const char *indexPath)
{
    Parser *parser = Of(context);
    if (!parser || !indexPath) return 1;
    FILE *file = std::fopen(indexPath, "wb");
    if (!file) return 1;
    // The counterpart of get in ReadIndex, writing the lowest byte first: 300 becomes 2C 01 and
    // six zero bytes.
    auto put = [&](long long v) {
        uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = uint8_t((unsigned long long)v >> (8 * i));
        return std::fwrite(b, 1, 8, file) == 8;
    };
    bool ok = std::fwrite("VNMPGIX1", 1, 8, file) == 8 && put(context->frameCount) && put(context->sampleCount)
              && put((long long)parser->keys.size());
    for (const KeyPicture &key : parser->keys) ok = ok && put(key.frame) && put(key.position);
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Its result counts as well, since buffered data may not reach the disk until then.
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : 1;
}
