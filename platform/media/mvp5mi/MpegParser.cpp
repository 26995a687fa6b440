// The MPEG parser over libavformat: the container opens as a file (never as
// another protocol), every packet is read once to count frames and samples,
// and the video stream's own sequence header gives its aspect code.
#include <mvp5mi.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <new>
#include <string>

#define VN_ORDINAL extern "C" __attribute__((visibility("default")))

namespace {

struct SequenceHeader {
    bool found { false };
    int aspectCode { 0 };
    int progressive { -1 };  // from the sequence extension; -1 none seen
};

// The sequence header (00 00 01 B3) and sequence extension (00 00 01 B5,
// identifier 1) in the bytes of a packet.
void ReadSequenceHeader(const uint8_t *p, int size, SequenceHeader &header)
{
    for (int i = 0; i + 8 <= size; ++i) {
        if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1) continue;
        if (p[i + 3] == 0xB3 && !header.found) {
            header.found = true;
            header.aspectCode = p[i + 7] >> 4;
        } else if (p[i + 3] == 0xB5 && (p[i + 4] >> 4) == 1 && header.progressive < 0 && i + 6 <= size) {
            header.progressive = (p[i + 5] >> 3) & 1;
        }
    }
}

} // namespace

VN_ORDINAL MpegParserContext *VnOrdinal_1(void *, void *)
{
    auto *context = new (std::nothrow) MpegParserContext;
    if (context) std::memset(context, 0, sizeof *context);
    return context;
}

VN_ORDINAL void VnOrdinal_4(MpegParserContext *context);

VN_ORDINAL void VnOrdinal_2(MpegParserContext *context)
{
    if (!context) return;
    VnOrdinal_4(context);
    delete context;
}

VN_ORDINAL int VnOrdinal_3(MpegParserContext *context, const char *path)
{
    if (!context || !path || context->internal) return 1;
    AVFormatContext *fmt = nullptr;
    const std::string name = std::string("file:") + path;
    if (avformat_open_input(&fmt, name.c_str(), nullptr, nullptr) < 0) return 1;
    const std::string format = fmt->iformat->name;
    if ((format != "mpeg" && format != "vob" && format != "mpegvideo" && format != "mp3" && format != "mpegts")
        || avformat_find_stream_info(fmt, nullptr) < 0) {
        avformat_close_input(&fmt);
        return 1;
    }
    int video = -1, audio = -1;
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
        avformat_close_input(&fmt);
        return 1;
    }
    SequenceHeader header;
    long long frames = 0, ticks = 0;
    AVPacket *packet = av_packet_alloc();
    while (packet && av_read_frame(fmt, packet) >= 0) {
        if (packet->stream_index == video) {
            ++frames;
            if (!header.found || header.progressive < 0) ReadSequenceHeader(packet->data, packet->size, header);
        } else if (packet->stream_index == audio && packet->duration > 0) {
            ticks += packet->duration;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (video >= 0) {
        const AVStream *s = fmt->streams[video];
        const AVRational rate = s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate;
        context->hasVideo = 1;
        context->isMpeg2 = s->codecpar->codec_id == AV_CODEC_ID_MPEG2VIDEO;
        context->width = s->codecpar->width;
        context->height = s->codecpar->height;
        context->aspectCode = header.aspectCode;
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
        context->sampleCount = s->codecpar->sample_rate > 0
                                   ? av_rescale_q(ticks, s->time_base, AVRational { 1, s->codecpar->sample_rate }) : 0;
    }
    context->internal = fmt;
    return 0;
}

VN_ORDINAL void VnOrdinal_4(MpegParserContext *context)
{
    if (!context || !context->internal) return;
    auto *fmt = static_cast<AVFormatContext *>(context->internal);
    avformat_close_input(&fmt);
    context->internal = nullptr;
}
