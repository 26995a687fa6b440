// Media types of the reading filters: what a container's stream is as a
// compressed type, which codec a compressed type names, and the
// uncompressed types the decoders give.
#pragma once
#include <streams.h>
#include <string>
#include <vector>
extern "C" {
#include <libavformat/avformat.h>
}

namespace vn::dshow {

// An opened container, closed with the object.
struct Container {
    AVFormatContext *fmt { nullptr };
    Container() = default;
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;
    ~Container();
    // The file by its Windows path, read as a file whatever its name holds
    // (never a protocol); its streams' parameters found.
    HRESULT Open(LPCWSTR path);
};

// The byte stream subtype of an opened container; GUID_NULL for one no
// reading filter takes.
GUID ContainerSubtype(const AVFormatContext *fmt);

// The compressed type of a container's stream; false for a stream that is
// neither audio nor video or that no type names.
bool StreamMediaType(const AVStream *stream, CMediaType &mt);

// The codec a compressed type names, with its parameters (size, rate,
// channels, extra data); AV_CODEC_ID_NONE when none.
AVCodecID TypeCodec(const CMediaType &mt, AVCodecParameters *par);

// The uncompressed types the decoders give.
void MakeRGB32Type(CMediaType &mt, LONG width, LONG height, REFERENCE_TIME avgTimePerFrame);
void MakePCMType(CMediaType &mt, DWORD sampleRate, WORD channels, WORD bits);

// The length of a container's stream in 100 ns units, its frames (video)
// and its samples (audio); -1 when unknown.
LONGLONG StreamLength(const AVFormatContext *fmt, const AVStream *stream);
LONGLONG StreamFrames(const AVFormatContext *fmt, const AVStream *stream);
LONGLONG StreamSamples(const AVFormatContext *fmt, const AVStream *stream);

// Containers whose headers count nothing (MPEG program and elementary
// streams, MP3) are counted by reading every packet once: per stream, the
// packets (frames) and the sum of their durations in the stream's time base.
struct PacketCount {
    LONGLONG packets { 0 };
    LONGLONG ticks { 0 };
};
bool NeedsPacketCount(const AVFormatContext *fmt);

// The DV format block (32 bytes) of an AVI file's interleaved DV stream
// ("iavs"), from its stream format chunk; false when the file has none.
bool ReadInterleavedDVInfo(LPCWSTR path, std::vector<BYTE> &dvinfo);
std::vector<PacketCount> CountPackets(AVFormatContext *fmt);

} // namespace vn::dshow
