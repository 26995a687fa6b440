// The DV codec over libavcodec's DV codec, with libswscale between the
// codec's planar pictures and the caller's packed rows. Each thread keeps its
// own codec contexts, so calls from several threads need no lock and repeated
// calls skip the codec's set-up.
#include <dvcodec.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The libav free functions take the address of a pointer so they can null it; the by-value
// parameter serves as that pointer here and in the two deleters below.
struct CodecContextFree {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Owns one scaler that is reused while the sizes and formats stay the same. When they change,
// sws_getCachedContext frees the old one and builds another, so a pointer from Get holds only
// until the next Get.
class ScaleContext
{
public:
    ~ScaleContext() { sws_freeContext(m_context); }
    SwsContext *Get(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH, AVPixelFormat dstFormat)
    {
        m_context = sws_getCachedContext(m_context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, SWS_BICUBIC, nullptr,
                                         nullptr, nullptr);
        return m_context;
    }

private:
    SwsContext *m_context { nullptr };
};

// The header block of every DIF sequence says 625/50 in bit 7 of its fourth byte.
DWORD FrameBytesOf(const BYTE *frame)
{
    return (frame[3] & 0x80) ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525;
}

// One thread's decoding state. A non-null context means that the picture and packet exist too and
// the codec is open.
struct Decoder {
    CodecContextPtr context;
    FramePtr picture;
    PacketPtr packet;
    ScaleContext scale;
    std::vector<uint8_t> input;

    bool Open()
    {
        if (context)
            return true;
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
        if (codec == nullptr)
            return false;
        context.reset(avcodec_alloc_context3(codec));
        picture.reset(av_frame_alloc());
        packet.reset(av_packet_alloc());
        if (!context || !picture || !packet || avcodec_open2(context.get(), codec, nullptr) < 0) {
            // A context left behind here would be taken for an open one by the next call; without
            // it, the next call tries again.
            context.reset();
            return false;
        }
        return true;
    }
};

struct Encoder {
    CodecContextPtr context;
    FramePtr picture;
    PacketPtr packet;
    ScaleContext scale;
    LONG height { 0 };
    // The pixel shapes chosen in Open turn 720 stored columns into the display width. At 576
    // lines, 720 * 64 / 45 = 1024, which is 16:9, and 720 * 16 / 15 = 768, which is 4:3.
    bool wide { false };

    // Keeps the open codec while height and shape match the last call; otherwise builds a new one,
    // since both are fixed when the codec is opened.
    bool Open(LONG wantHeight, bool wantWide)
    {
        if (context && height == wantHeight && wide == wantWide)
            return true;
        context.reset();
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
        if (codec == nullptr)
            return false;
        const bool is625 = wantHeight == 576;
        // Built in a local and moved into the member only after every step has worked, so a failed
        // set-up leaves context null and the next call starts afresh.
        CodecContextPtr c(avcodec_alloc_context3(codec));
        picture.reset(av_frame_alloc());
        packet.reset(av_packet_alloc());
        if (!c || !picture || !packet)
            return false;
        c->width = 720;
        c->height = wantHeight;
        c->pix_fmt = is625 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
        c->time_base = is625 ? AVRational { 1, 25 } : AVRational { 1001, 30000 };
        // The rate is the time base turned over: 1001/30000 of a second a frame becomes 30000/1001
        // frames a second.
        c->framerate = AVRational { c->time_base.den, c->time_base.num };
        // The codec marks 16:9 from the display shape the pixel shape gives.
        if (wantWide)
            c->sample_aspect_ratio = is625 ? AVRational { 64, 45 } : AVRational { 32, 27 };
        else
            c->sample_aspect_ratio = is625 ? AVRational { 16, 15 } : AVRational { 8, 9 };
        if (avcodec_open2(c.get(), codec, nullptr) < 0)
            return false;
        // av_frame_get_buffer sizes the planes from these three fields, so they must be set first.
        picture->format = c->pix_fmt;
        picture->width = c->width;
        picture->height = c->height;
        if (av_frame_get_buffer(picture.get(), 0) < 0)
            return false;
        context = std::move(c);
        height = wantHeight;
        wide = wantWide;
        return true;
    }
};

thread_local Decoder t_decoder;
thread_local Encoder t_encoder;

} // namespace

// Decodes one DV frame and scales it to the caller's size as BGRA, answering 0 on success. The
// steps share the thread's Decoder, and the source size and format come from the decoded picture,
// not from the arguments.
extern "C" int DVCodecDecode(const BYTE *frame, DWORD frameBytes, BYTE *pixels, LONG rowBytes, LONG width, LONG height,
                             DWORD flags, DWORD fourcc, void *reserved, DWORD reserved2)
{
    if (frame == nullptr || pixels == nullptr || width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return DVCODEC_E_INVALIDARG;
    if (fourcc != DVCODEC_FOURCC_BGRA || flags != 0 || reserved != nullptr || reserved2 != 0)
        return DVCODEC_E_INVALIDARG;
    // A negative rowBytes means rows run towards lower addresses, so its size without the sign is
    // compared. Widening to LONG64 first keeps the negation from overflowing. A width of 720 needs
    // at least 2880.
    if (LONG64(rowBytes) * (rowBytes < 0 ? -1 : 1) < LONG64(width) * 4)
        return DVCODEC_E_INVALIDARG;
    // The smaller frame size is checked first because FrameBytesOf reads the fourth byte; the size
    // that byte calls for is checked after.
    if (frameBytes < DVCODEC_FRAME_BYTES_525)
        return DVCODEC_E_SHORTBUFFER;
    const DWORD needed = FrameBytesOf(frame);
    if (frameBytes < needed)
        return DVCODEC_E_SHORTBUFFER;

    Decoder &d = t_decoder;
    if (!d.Open())
        return DVCODEC_E_CODEC;
    // The codec reads a little past the data it is given.
    d.input.assign(needed + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    // The buffer was just filled with zeros, so the padding behind the copied frame is zero.
    std::memcpy(d.input.data(), frame, needed);
    d.packet->data = d.input.data();
    d.packet->size = int(needed);
    int result = avcodec_send_packet(d.context.get(), d.packet.get());
    // The packet only borrowed the input buffer, which the next call may reallocate, so the
    // pointer is dropped at once, also when sending failed.
    d.packet->data = nullptr;
    d.packet->size = 0;
    if (result < 0)
        return DVCODEC_E_BADFRAME;
    result = avcodec_receive_frame(d.context.get(), d.picture.get());
    if (result < 0)
        return DVCODEC_E_BADFRAME;

    AVFrame *p = d.picture.get();
    SwsContext *scale = d.scale.Get(p->width, p->height, AVPixelFormat(p->format), width, height, AV_PIX_FMT_BGRA);
    if (scale == nullptr) {
        av_frame_unref(p);
        return DVCODEC_E_CODEC;
    }
    uint8_t *dst[4] = { pixels, nullptr, nullptr, nullptr };
    int dstStride[4] = { int(rowBytes), 0, 0, 0 };
    const int rows = sws_scale(scale, p->data, p->linesize, 0, p->height, dst, dstStride);
    // The scaler reads the picture's planes, so they are released only after it has run.
    av_frame_unref(p);
    return rows == height ? 0 : DVCODEC_E_CODEC;
}

// Encodes one 720-wide BGR picture of 576 or 480 lines and answers the number of bytes written to
// frame. A height of 576 selects the 625-line system, 480 the 525-line one.
extern "C" int DVCodecEncode(const BYTE *pixels, LONG rowBytes, LONG width, LONG height, DWORD fourcc, DWORD flags,
                             BYTE *frame, DWORD frameCapacity)
{
    if (pixels == nullptr || frame == nullptr || fourcc != DVCODEC_FOURCC_BGR3)
        return DVCODEC_E_INVALIDARG;
    if (width != 720 || (height != 576 && height != 480) || (flags & ~DVCODEC_FLAG_WIDE) != 0)
        return DVCODEC_E_INVALIDARG;
    if (LONG64(rowBytes) * (rowBytes < 0 ? -1 : 1) < LONG64(width) * 3)
        return DVCODEC_E_INVALIDARG;
    const DWORD needed = height == 576 ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525;
    if (frameCapacity < needed)
        return DVCODEC_E_SHORTBUFFER;

    Encoder &e = t_encoder;
    if (!e.Open(height, (flags & DVCODEC_FLAG_WIDE) != 0))
        return DVCODEC_E_CODEC;
    AVFrame *p = e.picture.get();
    // The encoder may still hold a reference to the picture of the previous call; in that case
    // this gives the frame a buffer of its own to draw into.
    if (av_frame_make_writable(p) < 0)
        return DVCODEC_E_CODEC;
    // Both sides have the same size, so this changes only the pixel format and layout.
    SwsContext *scale = e.scale.Get(width, height, AV_PIX_FMT_BGR24, p->width, p->height, AVPixelFormat(p->format));
    if (scale == nullptr)
        return DVCODEC_E_CODEC;
    const uint8_t *src[4] = { pixels, nullptr, nullptr, nullptr };
    const int srcStride[4] = { int(rowBytes), 0, 0, 0 };
    sws_scale(scale, src, srcStride, 0, height, p->data, p->linesize);

    if (avcodec_send_frame(e.context.get(), p) < 0)
        return DVCODEC_E_CODEC;
    AVPacket *packet = e.packet.get();
    if (avcodec_receive_packet(e.context.get(), packet) < 0)
        return DVCODEC_E_CODEC;
    int result = DVCODEC_E_CODEC;
    // The packet's real size decides the copy, checked against what the caller has room for.
    if (packet->size > 0 && DWORD(packet->size) <= frameCapacity) {
        std::memcpy(frame, packet->data, size_t(packet->size));
        result = packet->size;
    }
    av_packet_unref(packet);
    return result;
}
