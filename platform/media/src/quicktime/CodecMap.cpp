// The four-character codec and sound format codes of movie files and the
// codecs of the media layer's libraries that stand behind them.
#include "MovieModel.h"
extern "C" {
#include <libavcodec/avcodec.h>
}

namespace qt {

namespace {
struct ImageCodec {
    OSType type;
    AVCodecID id;
};
// Order matters where a codec appears twice: the lookup by codec takes the first row, so MJPEG
// gives "jpeg" rather than "mjpa", and DV video gives "dvc " rather than "dvcp". A new alias
// belongs below the type that should be written.
const ImageCodec kImageCodecs[] = {
    {FOUR_CHAR_CODE("jpeg"), AV_CODEC_ID_MJPEG}, {FOUR_CHAR_CODE("png "), AV_CODEC_ID_PNG},
    {FOUR_CHAR_CODE("raw "), AV_CODEC_ID_RAWVIDEO}, {FOUR_CHAR_CODE("rle "), AV_CODEC_ID_QTRLE},
    {FOUR_CHAR_CODE("mjpa"), AV_CODEC_ID_MJPEG}, {FOUR_CHAR_CODE("avc1"), AV_CODEC_ID_H264},
    {FOUR_CHAR_CODE("mp4v"), AV_CODEC_ID_MPEG4}, {FOUR_CHAR_CODE("tiff"), AV_CODEC_ID_TIFF},
    {FOUR_CHAR_CODE("gif "), AV_CODEC_ID_GIF}, {FOUR_CHAR_CODE("dvc "), AV_CODEC_ID_DVVIDEO},
    {FOUR_CHAR_CODE("dvcp"), AV_CODEC_ID_DVVIDEO},
};
} // namespace

// Zero means that no image type in the table stands for the codec.
OSType ImageTypeOfCodec(int codecId)
{
    for (const auto &c : kImageCodecs)
        if (c.id == codecId)
            return c.type;
    return 0;
}

int CodecOfImageType(OSType type)
{
    for (const auto &c : kImageCodecs)
        if (c.type == type)
            return c.id;
    return AV_CODEC_ID_NONE;
}

// The sample size matters only for "twos", "sowt", "raw " and "NONE"; the other formats fix their
// codec by themselves.
int CodecOfSoundFormat(OSType format, int sampleSize)
{
    bool little = format == FOUR_CHAR_CODE("sowt");
    switch (format) {
    case FOUR_CHAR_CODE("twos"):
    case FOUR_CHAR_CODE("sowt"):
        switch (sampleSize) {
        // A single byte has no byte order, so both formats share this codec.
        case 8: return AV_CODEC_ID_PCM_S8;
        case 16: return little ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_PCM_S16BE;
        case 24: return little ? AV_CODEC_ID_PCM_S24LE : AV_CODEC_ID_PCM_S24BE;
        case 32: return little ? AV_CODEC_ID_PCM_S32LE : AV_CODEC_ID_PCM_S32BE;
        default: return AV_CODEC_ID_NONE;
        }
    case FOUR_CHAR_CODE("raw "):
    case FOUR_CHAR_CODE("NONE"):
        // These two formats are unsigned at 8 bits but signed big-endian at 16.
        return sampleSize == 8 ? AV_CODEC_ID_PCM_U8 : sampleSize == 16 ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_NONE;
    case FOUR_CHAR_CODE("in24"): return AV_CODEC_ID_PCM_S24BE;
    case FOUR_CHAR_CODE("in32"): return AV_CODEC_ID_PCM_S32BE;
    case FOUR_CHAR_CODE("fl32"): return AV_CODEC_ID_PCM_F32BE;
    case FOUR_CHAR_CODE("fl64"): return AV_CODEC_ID_PCM_F64BE;
    case FOUR_CHAR_CODE("ulaw"): return AV_CODEC_ID_PCM_MULAW;
    case FOUR_CHAR_CODE("alaw"): return AV_CODEC_ID_PCM_ALAW;
    case FOUR_CHAR_CODE("ima4"): return AV_CODEC_ID_ADPCM_IMA_QT;
    case FOUR_CHAR_CODE("mp4a"): return AV_CODEC_ID_AAC;
    case FOUR_CHAR_CODE("alac"): return AV_CODEC_ID_ALAC;
    case FOUR_CHAR_CODE(".mp3"): return AV_CODEC_ID_MP3;
    default: return AV_CODEC_ID_NONE;
    }
}

// Not an exact inverse of CodecOfSoundFormat: "in24" maps to big-endian 24-bit PCM, which comes
// back here as "twos". As "twos" and "sowt" each cover several widths, the sample size has to be
// kept beside the format to find the codec again. Zero means no format is known.
OSType SoundFormatOfCodec(int codecId)
{
    switch (codecId) {
    case AV_CODEC_ID_PCM_S8:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_S32BE:
        return FOUR_CHAR_CODE("twos");
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S32LE:
        return FOUR_CHAR_CODE("sowt");
    case AV_CODEC_ID_PCM_U8: return FOUR_CHAR_CODE("raw ");
    case AV_CODEC_ID_PCM_F32BE: return FOUR_CHAR_CODE("fl32");
    case AV_CODEC_ID_PCM_F64BE: return FOUR_CHAR_CODE("fl64");
    case AV_CODEC_ID_PCM_MULAW: return FOUR_CHAR_CODE("ulaw");
    case AV_CODEC_ID_PCM_ALAW: return FOUR_CHAR_CODE("alaw");
    case AV_CODEC_ID_ADPCM_IMA_QT: return FOUR_CHAR_CODE("ima4");
    case AV_CODEC_ID_AAC: return FOUR_CHAR_CODE("mp4a");
    case AV_CODEC_ID_ALAC: return FOUR_CHAR_CODE("alac");
    case AV_CODEC_ID_MP3: return FOUR_CHAR_CODE(".mp3");
    default: return 0;
    }
}

// Gives the size of one packet in bytes and the sample frames it holds, for formats where both are
// fixed. Use the outputs only when it returns true: a refusal can leave bytes unset while frames
// is already 1.
bool ConstantSoundPacket(OSType format, int channels, int sampleSize, UInt32 &bytes, UInt32 &frames)
{
    // The upper bound also keeps the products below small, far from overflowing.
    if (channels <= 0 || channels > 64)
        return false;
    // Uncompressed, "ulaw" and "alaw" sound has one frame to a packet; only "ima4" changes this
    // below.
    frames = 1;
    switch (format) {
    case FOUR_CHAR_CODE("twos"):
    case FOUR_CHAR_CODE("sowt"):
        if (sampleSize != 8 && sampleSize != 16 && sampleSize != 24 && sampleSize != 32)
            return false;
        // Stereo at 24 bits gives 2 * 24 / 8 = 6 bytes a frame.
        bytes = UInt32(channels * sampleSize / 8);
        return true;
    case FOUR_CHAR_CODE("raw "):
    case FOUR_CHAR_CODE("NONE"):
        if (sampleSize != 8 && sampleSize != 16)
            return false;
        bytes = UInt32(channels * sampleSize / 8);
        return true;
    // From here on the format sets the width, and sampleSize is ignored.
    case FOUR_CHAR_CODE("in24"): bytes = UInt32(3 * channels); return true;
    case FOUR_CHAR_CODE("in32"):
    case FOUR_CHAR_CODE("fl32"): bytes = UInt32(4 * channels); return true;
    case FOUR_CHAR_CODE("fl64"): bytes = UInt32(8 * channels); return true;
    case FOUR_CHAR_CODE("ulaw"):
    case FOUR_CHAR_CODE("alaw"): bytes = UInt32(channels); return true;
    // Each channel adds a 34-byte block holding 64 samples, so a stereo packet is 68 bytes and
    // still 64 frames.
    case FOUR_CHAR_CODE("ima4"): bytes = UInt32(34 * channels); frames = 64; return true;
    // "mp4a", "alac" and ".mp3" end up here too, although CodecOfSoundFormat knows them, because
    // their packets have no size that follows from these arguments.
    default: return false;
    }
}

} // namespace qt
