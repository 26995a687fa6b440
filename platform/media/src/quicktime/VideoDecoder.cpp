/*
 * Turns the stored samples of a video media into pictures through FFmpeg and writes them out as
 * packed pixels. Make opens the codec; Decode then either returns the picture it holds or
 * alternates Receive and SendNext until the wanted display time comes out, is passed, or the
 * stream ends. The position kept between calls consists of sample indexes and times, so one
 * decoder must stay with one media. The frame Decode returns belongs to the decoder, and a later
 * Decode may replace its contents.
 */
#include "VideoDecoder.h"
#include "MovieModel.h"
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}
#include <cstring>

namespace qt {

std::unique_ptr<VideoDecoder> VideoDecoder::Make(const MediaRecord &media)
{
    AVCodecID id = AV_CODEC_ID_NONE;
    const ImageDescription *desc = nullptr;
    if (!media.descriptions.empty() && media.descriptions[0].size() >= sizeof(ImageDescription))
        desc = reinterpret_cast<const ImageDescription *>(media.descriptions[0].data());
    // Stream parameters win over the image description. With neither, the id stays NONE, no
    // decoder is found and Make returns null.
    if (media.codecpar)
        id = media.codecpar->codec_id;
    else if (desc)
        id = AVCodecID(CodecOfImageType(desc->cType));
    const AVCodec *codec = avcodec_find_decoder(id);
    if (!codec)
        return nullptr;
    // Owned from here on, so each early return below frees whatever was allocated through the
    // destructor.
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
        // Raw video carries no pixel format of its own, so the depth chooses it: 32 is taken as
        // ARGB, anything else as RGB24.
        if (id == AV_CODEC_ID_RAWVIDEO)
            d->m_ctx->pix_fmt = desc->depth == 32 ? AV_PIX_FMT_ARGB : AV_PIX_FMT_RGB24;
        // FFmpeg keeps the first character of a tag in the lowest byte, an OSType in the highest:
        // 'avc1' is 0x61766331 here and 0x31637661 there.
        d->m_ctx->codec_tag = __builtin_bswap32(desc->cType);
    }
    // Frame threading would delay the output by a further picture for each extra thread.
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
    sws_freeContext(m_scaler);
}

bool VideoDecoder::Convert(const AVFrame &picture, int width, int height, int format, unsigned char *out, int stride)
{
    const AVPixelFormat from = AVPixelFormat(picture.format);
    const AVPixFmtDescriptor *layout = av_pix_fmt_desc_get(from);
    // One packed plane of the same layout and size: the scaler would copy it too.
    if (from == AVPixelFormat(format) && picture.width == width && picture.height == height && layout &&
        !(layout->flags & (AV_PIX_FMT_FLAG_PLANAR | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)) &&
        layout->nb_components > 0 && picture.data[0] && picture.linesize[0] > 0) {
        // Bytes of pixels in a row without padding: 24 bits at width 100 make 300. Pixels smaller
        // than a byte give 0 and go to the scaler.
        const size_t row = size_t(av_get_bits_per_pixel(layout) / 8) * size_t(width);
        if (row > 0 && row <= size_t(picture.linesize[0]) && row <= size_t(stride)) {
            // Row by row, since the two strides may be padded differently.
            for (int y = 0; y < height; ++y)
                std::memcpy(out + size_t(y) * size_t(stride), picture.data[0] + size_t(y) * size_t(picture.linesize[0]), row);
            return true;
        }
    }
    // This returns the same context while the parameters match, and otherwise frees it and makes
    // another. The result must therefore replace m_scaler even when it is null, or the destructor
    // would free the old one twice.
    m_scaler = sws_getCachedContext(m_scaler, picture.width, picture.height, from, width, height, AVPixelFormat(format),
                                    SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    // Only the first plane is supplied, so 'format' must be a packed one.
    uint8_t *dst[4] = {out, nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    return sws_scale(m_scaler, picture.data, picture.linesize, 0, picture.height, dst, dstStride) > 0;
}

// Take samples shown at 0, 3, 1, 6, 4, 5, with sync samples at indexes 0 and 3. For index 4, shown
// at 4, the walk stops at 3, but that is shown at 6, so it goes on back to 0. Sample 0 ends the
// search even if it is not a sync sample.
long VideoDecoder::StartFor(const MediaRecord &media, long index)
{
    const SInt64 shown = media.DisplayTime(index);
    long from = index;
    for (;;) {
        while (from > 0 && (media.samples[size_t(from)].flags & mediaSampleNotSync))
            --from;
        // A picture shown before the sync sample that follows it in decoding
        // order may lean on the pictures before that sync sample.
        if (from == 0 || media.DisplayTime(from) <= shown)
            return from;
        --from;
    }
}

bool VideoDecoder::SendNext(const MediaRecord &media)
{
    // A second call after the end returns false, which ends the loop in Decode once the held
    // pictures have been taken.
    if (m_drained)
        return false;
    if (size_t(m_next) >= media.samples.size()) {
        // Whatever the decoder still holds comes out after the end of the stream.
        m_drained = true;
        return avcodec_send_packet(m_ctx, nullptr) >= 0;
    }
    // Advanced before anything can fail, so a bad sample is skipped and not tried again.
    const long index = m_next++;
    const Sample &s = media.samples[size_t(index)];
    if (av_new_packet(m_packet, int(s.size)) < 0)
        return false;
    if (media.ReadSample(s, 0, m_packet->data, s.size)) {
        m_packet->dts = s.time;
        // Receive recognises the picture by this time when it comes out.
        m_packet->pts = media.DisplayTime(index);
        m_packet->flags = (s.flags & mediaSampleNotSync) ? 0 : AV_PKT_FLAG_KEY;
        // A sample the decoder refuses shows nothing; the next ones may.
        avcodec_send_packet(m_ctx, m_packet);
    }
    av_packet_unref(m_packet);
    return true;
}

bool VideoDecoder::Receive(SInt64 wanted, bool &passed)
{
    passed = false;
    while (avcodec_receive_frame(m_ctx, m_frame) >= 0) {
        const SInt64 shown = m_frame->pts != AV_NOPTS_VALUE ? m_frame->pts : m_frame->best_effort_timestamp;
        m_anyOut = true;
        m_lastOut = shown;
        if (shown == wanted) {
            // The target of a move must be empty, so the old picture is released first.
            av_frame_unref(m_picture);
            av_frame_move_ref(m_picture, m_frame);
            return true;
        }
        av_frame_unref(m_frame);
        // Pictures come out in display order, so once a later one appears the wanted one will not
        // follow. The later one is dropped, but m_lastOut remembers it, so asking for it next
        // makes Decode start again.
        if (shown > wanted) {
            passed = true;
            return false;
        }
    }
    return false;
}

const AVFrame *VideoDecoder::Decode(const MediaRecord &media, long index)
{
    if (index < 0 || size_t(index) >= media.samples.size())
        return nullptr;
    if (index == m_shown)
        return m_picture;
    // Stays -1 if this attempt fails, so the picture left from before is not returned for the
    // wrong index.
    m_shown = -1;
    const SInt64 wanted = media.DisplayTime(index);
    const long start = StartFor(media, index);
    // Going on from where the decoder is serves only a picture still to come,
    // and pays only while the start lies behind what was sent.
    if (m_next < 0 || m_drained || (m_anyOut && wanted <= m_lastOut) || start > m_next) {
        // Flushing drops held pictures and lets a drained decoder accept packets again. With
        // m_next at 10, a start of 6 carries on from 10 if the picture is still to come, while a
        // start of 12 jumps there.
        avcodec_flush_buffers(m_ctx);
        m_next = start;
        m_drained = false;
        m_anyOut = false;
    }
    for (;;) {
        bool passed = false;
        // Receiving comes before sending, so ready pictures are taken out first and the decoder
        // has room for the next packet.
        if (Receive(wanted, passed)) {
            m_shown = index;
            return m_picture;
        }
        if (passed || !SendNext(media))
            return nullptr;
    }
}

} // namespace qt
