// Drawing a movie's current frame into its graphics world.
#include "MovieModel.h"
#include "VideoDecoder.h"
extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace qt {

namespace {
AVPixelFormat PixelFormatOf(OSType format)
{
    switch (format) {
    case k32BGRAPixelFormat: return AV_PIX_FMT_BGRA;
    case k32ARGBPixelFormat: return AV_PIX_FMT_ARGB;
    case k24BGRPixelFormat: return AV_PIX_FMT_BGR24;
    default: return AV_PIX_FMT_NONE;
    }
}

// The sample shown at track time t (media units), or -1.
long SampleAtTrackTime(const TrackRecord &track, SInt64 t)
{
    const MediaRecord &media = *track.media;
    if (track.scales.empty())
        return t > 0x7FFFFFFF ? -1 : media.FindSample(TimeValue(t));
    std::vector<SInt64> start, duration;
    track.TrackTimes(start, duration);
    for (size_t i = 0; i < start.size(); ++i)
        if (t >= start[i] && t < start[i] + duration[i])
            return long(i);
    return -1;
}
} // namespace

void DrawMovieFrame(MovieType &movie)
{
    CGrafPort *port = movie.gworld;
    if (!port || !IsGWorld(port) || !IsPixMap(port->portPixMap))
        return;
    TrackRecord *track = nullptr;
    for (auto &t : movie.tracks)
        if (t->enabled && t->media->type == VideoMediaType) {
            track = t.get();
            break;
        }
    if (!track)
        return;
    MediaRecord &media = *track->media;
    long index = SampleAtTrackTime(*track, Rescale(movie.time, movie.scale, media.scale));
    if (index < 0)
        return;
    if (!media.decoder)
        media.decoder = VideoDecoder::Make(media);
    const AVFrame *frame = media.decoder ? media.decoder->Decode(media, index) : nullptr;
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return;

    const PixMap &pm = **port->portPixMap;
    AVPixelFormat dstFormat = PixelFormatOf(pm.pixelFormat);
    int bpp = BytesPerPixel(pm.pixelFormat);
    // The picture lies at the movie box, (0, 0) to its size, in the world's coordinates.
    int width = track->width >> 16, height = track->height >> 16;
    if (width <= 0 || height <= 0)
        return;
    Rect box{0, 0, SInt16(height), SInt16(width)};
    Rect target = Intersect(Intersect(box, port->portRect), port->clip);
    if (EmptyRect(target) || dstFormat == AV_PIX_FMT_NONE)
        return;
    SwsContext *sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height, dstFormat,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws)
        return;
    std::vector<unsigned char> picture(size_t(width) * size_t(height) * size_t(bpp));
    uint8_t *dst[4] = {picture.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {width * bpp, 0, 0, 0};
    int rows = sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sws_freeContext(sws);
    if (rows <= 0)
        return;
    size_t rowBytes = size_t(pm.rowBytes & 0x3FFF);
    for (int y = target.top; y < target.bottom; ++y) {
        unsigned char *out = port->pixels.data() + size_t(y - port->portRect.top) * rowBytes +
                             size_t(target.left - port->portRect.left) * size_t(bpp);
        const unsigned char *in = picture.data() + (size_t(y) * size_t(width) + size_t(target.left)) * size_t(bpp);
        std::memcpy(out, in, size_t(target.right - target.left) * size_t(bpp));
    }
}

} // namespace qt
