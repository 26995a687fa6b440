// Drawing a movie's current frame into its graphics world.
#include "MovieModel.h"
#include "VideoDecoder.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/frame.h>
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
    if (track.scales.empty() && track.edits.empty())
        return t > 0x7FFFFFFF ? -1 : media.FindDisplayedSample(TimeValue(t));
    if (!media.displayOrder.empty() && track.scales.empty()) {
        // The edits name display times; the samples' own layout is their
        // decoding order.
        for (const Edit &e : track.edits) {
            if (e.mediaTime < 0 || t < e.trackStart || t >= e.trackStart + e.trackDuration)
                continue;
            SInt64 m = e.mediaTime;
            if (e.rate > 0) {
                m += (t - e.trackStart) * e.rate / 65536;
                if (m >= e.mediaTime + e.mediaDuration)
                    continue;
            }
            return m > 0x7FFFFFFF ? -1 : media.FindDisplayedSample(TimeValue(m));
        }
        return -1;
    }
    std::vector<SInt64> start, duration;
    std::vector<size_t> sample;
    track.TrackTimes(start, duration, &sample);
    for (size_t i = 0; i < start.size(); ++i)
        if (t >= start[i] && t < start[i] + duration[i])
            return long(sample[i]);
    return -1;
}

// A track matrix's affine part: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    double a, b, c, d, tx, ty;
    explicit Affine(const MatrixRecord &m)
        : a(m.matrix[0][0] / 65536.0), b(m.matrix[0][1] / 65536.0), c(m.matrix[1][0] / 65536.0),
          d(m.matrix[1][1] / 65536.0), tx(m.matrix[2][0] / 65536.0), ty(m.matrix[2][1] / 65536.0) {}
    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    double Determinant() const { return a * d - b * c; }
};

// Reads sample 'index' of a raw BGRA media of the picture's size into rows of
// 'out', 'rowBytes' apart: the decoder would give those bytes as they are.
bool ReadRawPicture(const MediaRecord &media, long index, AVPixelFormat format, int width, int height, int bpp,
                    unsigned char *out, size_t rowBytes)
{
    const AVCodecParameters *par = media.codecpar;
    // The container leaves a raw stream's layout unset; the decoder takes it from
    // the 'BGRA' tag.
    if (!par || par->codec_id != AV_CODEC_ID_RAWVIDEO || format != AV_PIX_FMT_BGRA ||
        (par->format != AV_PIX_FMT_BGRA && par->format != AV_PIX_FMT_NONE) ||
        par->codec_tag != MKTAG('B', 'G', 'R', 'A') || par->width != width || par->height != height ||
        index < 0 || size_t(index) >= media.samples.size())
        return false;
    const Sample &s = media.samples[size_t(index)];
    const size_t row = size_t(width) * size_t(bpp);
    if (size_t(s.size) != row * size_t(height))
        return false;
    if (rowBytes == row)
        return media.ReadSample(s, 0, out, s.size);
    for (int y = 0; y < height; ++y)
        if (!media.ReadSample(s, SInt64(y) * SInt64(row), out + size_t(y) * rowBytes, row))
            return false;
    return true;
}

SInt16 ClampCoordinate(double v)
{
    return SInt16(std::clamp(std::lround(v), -32767L, 32767L));
}
} // namespace

Rect TrackBox(const TrackRecord &track)
{
    double w = track.width / 65536.0, h = track.height / 65536.0;
    Affine m(track.matrix);
    double xs[4], ys[4];
    const double cx[4] = {0, w, 0, w}, cy[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        xs[i] = m.a * cx[i] + m.c * cy[i] + m.tx;
        ys[i] = m.b * cx[i] + m.d * cy[i] + m.ty;
    }
    return Rect{ClampCoordinate(*std::min_element(ys, ys + 4)), ClampCoordinate(*std::min_element(xs, xs + 4)),
                ClampCoordinate(*std::max_element(ys, ys + 4)), ClampCoordinate(*std::max_element(xs, xs + 4))};
}

Rect MovieBox(const MovieType &movie, Point *origin)
{
    Rect box{0, 0, 0, 0};
    bool any = false;
    for (auto &t : movie.tracks)
        if (t->width > 0 && t->height > 0 && (!t->media || t->media->type == VideoMediaType)) {
            Rect r = TrackBox(*t);
            if (EmptyRect(r))
                continue;
            box = any ? Union(box, r) : r;
            any = true;
        }
    if (origin)
        *origin = Point{box.top, box.left};
    return Rect{0, 0, SInt16(std::min(box.bottom - box.top, 32767)), SInt16(std::min(box.right - box.left, 32767))};
}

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
    const PixMap &pm = **port->portPixMap;
    AVPixelFormat dstFormat = PixelFormatOf(pm.pixelFormat);
    int bpp = BytesPerPixel(pm.pixelFormat);
    // The picture lies at the movie box, (0, 0) to its size, in the world's coordinates.
    int width = track->width >> 16, height = track->height >> 16;
    if (width <= 0 || height <= 0)
        return;
    Affine m(track->matrix);
    bool plain = m.IsIdentity();
    if (!plain && std::fabs(m.Determinant()) < 1e-9)
        return;
    Point origin{0, 0};
    MovieBox(movie, &origin);
    plain = plain && origin.h == 0 && origin.v == 0;
    Rect box = TrackBox(*track);
    box = Rect{SInt16(box.top - origin.v), SInt16(box.left - origin.h), SInt16(box.bottom - origin.v), SInt16(box.right - origin.h)};
    if (plain)
        box = Rect{0, 0, SInt16(height), SInt16(width)};
    Rect target = Intersect(Intersect(box, port->portRect), port->clip);
    if (EmptyRect(target) || dstFormat == AV_PIX_FMT_NONE)
        return;
    size_t rowBytes = size_t(pm.rowBytes & 0x3FFF);
    // A picture that fills the world's box where it stands goes straight into the
    // world: a raw one stored as the world lays out its pixels is read from the
    // file into it, any other decoded into it.
    unsigned char *whole = nullptr;
    if (plain && target.top == 0 && target.left == 0 && target.bottom == height && target.right == width)
        whole = port->Bits() + size_t(0 - port->portRect.top) * rowBytes + size_t(0 - port->portRect.left) * size_t(bpp);
    if (whole && ReadRawPicture(media, index, dstFormat, width, height, bpp, whole, rowBytes))
        return;
    if (!media.decoder)
        media.decoder = VideoDecoder::Make(media);
    const AVFrame *frame = media.decoder ? media.decoder->Decode(media, index) : nullptr;
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return;
    if (whole) {
        media.decoder->Convert(*frame, width, height, dstFormat, whole, int(rowBytes));
        return;
    }
    std::unique_ptr<unsigned char[]> picture(new unsigned char[size_t(width) * size_t(height) * size_t(bpp)]);
    if (!media.decoder->Convert(*frame, width, height, dstFormat, picture.get(), width * bpp))
        return;
    if (!plain) {
        // Each pixel of the box takes the picture's pixel under its centre,
        // found through the inverse of the matrix.
        double det = m.Determinant();
        for (int y = target.top; y < target.bottom; ++y) {
            unsigned char *out = port->Bits() + size_t(y - port->portRect.top) * rowBytes;
            for (int x = target.left; x < target.right; ++x) {
                double px = x + origin.h + 0.5 - m.tx, py = y + origin.v + 0.5 - m.ty;
                double sx = (m.d * px - m.c * py) / det, sy = (m.a * py - m.b * px) / det;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                    continue;
                const unsigned char *in = picture.get() + (size_t(sy) * size_t(width) + size_t(sx)) * size_t(bpp);
                std::memcpy(out + size_t(x - port->portRect.left) * size_t(bpp), in, size_t(bpp));
            }
        }
        return;
    }
    for (int y = target.top; y < target.bottom; ++y) {
        unsigned char *out = port->Bits() + size_t(y - port->portRect.top) * rowBytes +
                             size_t(target.left - port->portRect.left) * size_t(bpp);
        const unsigned char *in = picture.get() + (size_t(y) * size_t(width) + size_t(target.left)) * size_t(bpp);
        std::memcpy(out, in, size_t(target.right - target.left) * size_t(bpp));
    }
}

} // namespace qt
