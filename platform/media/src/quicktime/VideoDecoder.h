// Decodes the samples of one video media in order, starting again from the
// last sync sample when asked for a sample out of order.
#pragma once
#include <memory>

struct MediaRecord;

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace qt {

class VideoDecoder {
public:
    static std::unique_ptr<VideoDecoder> Make(const MediaRecord &media);
    ~VideoDecoder();
    // The picture of sample 'index', or null when it cannot be decoded.
    const AVFrame *Decode(const MediaRecord &media, long index);
private:
    bool Send(const MediaRecord &media, long index);
    AVCodecContext *m_ctx = nullptr;
    AVFrame *m_frame = nullptr;
    AVFrame *m_picture = nullptr;
    AVPacket *m_packet = nullptr;
    long m_last = -1;
    bool m_haveFrame = false;
};

} // namespace qt
