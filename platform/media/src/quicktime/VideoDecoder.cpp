#include "VideoDecoder.h"
#include "MovieModel.h"
extern "C" {
#include <libavcodec/avcodec.h>
}

namespace qt {

std::unique_ptr<VideoDecoder> VideoDecoder::Make(const MediaRecord &media)
{
    AVCodecID id = AV_CODEC_ID_NONE;
    const ImageDescription *desc = nullptr;
    if (!media.descriptions.empty() && media.descriptions[0].size() >= sizeof(ImageDescription))
        desc = reinterpret_cast<const ImageDescription *>(media.descriptions[0].data());
    if (media.codecpar)
        id = media.codecpar->codec_id;
    else if (desc)
        id = AVCodecID(CodecOfImageType(desc->cType));
    const AVCodec *codec = avcodec_find_decoder(id);
    if (!codec)
        return nullptr;
    auto d = std::unique_ptr<VideoDecoder>(new VideoDecoder);
    d->m_ctx = avcodec_alloc_context3(codec);
    d->m_frame = av_frame_alloc();
    d->m_picture = av_frame_alloc();
    d->m_packet = av_packet_alloc();
    if (!d->m_ctx || !d->m_frame || !d->m_picture || !d->m_packet)
        return nullptr;
    if (media.codecpar) {
        if (avcodec_parameters_to_context(d->m_ctx, media.codecpar) < 0)
            return nullptr;
    } else if (desc) {
        d->m_ctx->width = desc->width;
        d->m_ctx->height = desc->height;
        d->m_ctx->bits_per_coded_sample = desc->depth;
        if (id == AV_CODEC_ID_RAWVIDEO)
            d->m_ctx->pix_fmt = desc->depth == 32 ? AV_PIX_FMT_ARGB : AV_PIX_FMT_RGB24;
        d->m_ctx->codec_tag = __builtin_bswap32(desc->cType);
    }
    d->m_ctx->thread_count = 1;
    if (avcodec_open2(d->m_ctx, codec, nullptr) < 0)
        return nullptr;
    return d;
}

VideoDecoder::~VideoDecoder()
{
    avcodec_free_context(&m_ctx);
    av_frame_free(&m_frame);
    av_frame_free(&m_picture);
    av_packet_free(&m_packet);
}

bool VideoDecoder::Send(const MediaRecord &media, long index)
{
    const Sample &s = media.samples[size_t(index)];
    if (av_new_packet(m_packet, int(s.size)) < 0)
        return false;
    bool ok = media.ReadSample(s, 0, m_packet->data, s.size);
    if (ok) {
        m_packet->pts = m_packet->dts = s.time;
        m_packet->flags = (s.flags & mediaSampleNotSync) ? 0 : AV_PKT_FLAG_KEY;
        ok = avcodec_send_packet(m_ctx, m_packet) >= 0;
    }
    av_packet_unref(m_packet);
    // Every picture that comes out replaces the one before.
    while (avcodec_receive_frame(m_ctx, m_frame) >= 0) {
        av_frame_unref(m_picture);
        av_frame_move_ref(m_picture, m_frame);
        m_haveFrame = true;
    }
    return ok;
}

const AVFrame *VideoDecoder::Decode(const MediaRecord &media, long index)
{
    if (index < 0 || size_t(index) >= media.samples.size())
        return nullptr;
    if (index == m_last && m_haveFrame)
        return m_picture;
    long from = index;
    if (m_last < 0 || index != m_last + 1) {
        while (from > 0 && (media.samples[size_t(from)].flags & mediaSampleNotSync))
            --from;
        avcodec_flush_buffers(m_ctx);
        m_haveFrame = false;
    }
    m_last = -1;
    bool ok = true;
    for (long i = from; i <= index; ++i) {
        if (i == index)
            m_haveFrame = false;   // only the asked sample's picture counts
        ok = Send(media, i);
    }
    if (!ok || !m_haveFrame)
        return nullptr;
    m_last = index;
    return m_picture;
}

} // namespace qt
