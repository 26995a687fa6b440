// Decodes the samples of one video media in decoding order, starting again
// from a sync sample when asked for a picture already passed or far ahead.
// A picture is known by its display time, since a decoder may hand pictures
// out in another order, and later, than their samples go in.
#pragma once
#include <MacTypes.h>
#include <memory>

struct MediaRecord;

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace qt {

class VideoDecoder {
public:
    static std::unique_ptr<VideoDecoder> Make(const MediaRecord &media);
    ~VideoDecoder();
    // The picture of sample 'index', or null when it cannot be decoded.
    const AVFrame *Decode(const MediaRecord &media, long index);
    // A decoded picture scaled to width x height rows of 'format' (an
    // AVPixelFormat) at 'out', 'stride' bytes apart: copied as it is when it
    // already has that size and format. False when it cannot be converted.
    bool Convert(const AVFrame &picture, int width, int height, int format, unsigned char *out, int stride);
private:
    // The sync sample to start from for sample 'index': at or before it and
    // shown no later than it.
    static long StartFor(const MediaRecord &media, long index);
    // Sends the next sample, or the end of the stream once every sample went.
    bool SendNext(const MediaRecord &media);
    // Takes the pictures that are ready until the one shown at 'wanted';
    // 'passed' tells that a later one came out first.
    bool Receive(SInt64 wanted, bool &passed);
    AVCodecContext *m_ctx = nullptr;
    AVFrame *m_frame = nullptr;
    AVFrame *m_picture = nullptr;
    AVPacket *m_packet = nullptr;
    long m_next = -1;          // the next sample to send; -1: start again
    bool m_drained = false;    // the end of the stream went in
    bool m_anyOut = false;
    SInt64 m_lastOut = 0;      // display time of the last picture that came out
    long m_shown = -1;         // the sample whose picture m_picture holds
    SwsContext *m_scaler = nullptr;   // kept from picture to picture while the sizes and formats stay
};

} // namespace qt
