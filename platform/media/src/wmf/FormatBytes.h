// The little-endian fields of the format blocks that profiles and inputs
// carry (a WAVEFORMATEX with its codec data, a video-information header),
// and FFmpeg's objects held for their lifetime.
#pragma once

#include <windef.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>
#include <vector>

namespace wmf {

constexpr size_t WaveFormatSize = 18; // before the codec data
constexpr size_t VideoInfoSize = 88;  // rectangles, rates, frame time, bitmap header
constexpr size_t VideoInfoBitmap = 48; // where the bitmap header starts

inline void Put16(std::vector<BYTE> &out, unsigned v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}
inline void Put32(std::vector<BYTE> &out, DWORD v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline unsigned Get16(const BYTE *p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
inline DWORD Get32(const BYTE *p) { return DWORD(Get16(p)) | DWORD(Get16(p + 2)) << 16; }
inline LONGLONG Get64(const BYTE *p) { return LONGLONG(ULONGLONG(Get32(p)) | ULONGLONG(Get32(p + 4)) << 32); }

struct CodecContextFree {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;

} // namespace wmf
