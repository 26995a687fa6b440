// Writing a movie with its tracks' samples into a movie file through the
// container code. The file is written beside its final name and put in
// place once complete.
#include "MovieModel.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>
#include <zlib.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace qt {

namespace {
// Cleans up on whichever return WriteMovieFile takes: closes the output, frees the context with
// its streams, and removes the part file unless done was set.
struct OutputGuard {
    AVFormatContext *ctx = nullptr;
    std::string partPath;
    bool done = false;
    ~OutputGuard()
    {
        if (ctx) {
            if (ctx->pb)
                avio_closep(&ctx->pb);
            avformat_free_context(ctx);
        }
        if (!done && !partPath.empty())
            std::remove(partPath.c_str());
    }
};

// Fills the stream's parameters from the media's first sample description; the caller must have
// checked that there is one. An error here ends the whole write.
OSErr DescribeVideo(const MediaRecord &media, const TrackRecord &track, AVStream *st)
{
    const auto &bytes = media.descriptions.front();
    const auto *d = reinterpret_cast<const ImageDescription *>(bytes.data());
    AVCodecID id = AVCodecID(CodecOfImageType(d->cType));
    if (id == AV_CODEC_ID_NONE || d->width <= 0 || d->height <= 0)
        return badImageDescription;
    AVCodecParameters *par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = id;
    par->width = d->width;
    par->height = d->height;
    if (id == AV_CODEC_ID_RAWVIDEO || id == AV_CODEC_ID_QTRLE) {
        par->bits_per_coded_sample = 24;
        par->format = AV_PIX_FMT_RGB24;
    } else if (id == AV_CODEC_ID_MJPEG) {
        par->format = AV_PIX_FMT_YUVJ420P;
    } else if (id == AV_CODEC_ID_PNG) {
        par->format = AV_PIX_FMT_RGB24;
    }
    return noErr;
}

// Does for sound what DescribeVideo does for pictures, also from the first description. The rate
// field is 16.16 fixed point: 0xAC440000 shifted right by 16 gives 44100 Hz.
OSErr DescribeSound(const MediaRecord &media, AVStream *st)
{
    const auto &bytes = media.descriptions.front();
    const auto *d = reinterpret_cast<const SoundDescription *>(bytes.data());
    AVCodecID id = AVCodecID(CodecOfSoundFormat(d->dataFormat, d->sampleSize));
    // 0 in the field: a rate above 65,535 Hz, the media's time scale.
    int rate = d->sampleRate ? int(d->sampleRate >> 16) : int(media.scale);
    if (id == AV_CODEC_ID_NONE || d->numChannels <= 0 || d->numChannels > 64 || rate <= 0)
        return invalidSampleDescription;
    AVCodecParameters *par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = id;
    par->sample_rate = rate;
    av_channel_layout_default(&par->ch_layout, d->numChannels);
    int bits = av_get_bits_per_sample(id);
    par->bits_per_coded_sample = bits > 0 ? bits : d->sampleSize;
    if (media.bytesPerPacket) {
        par->block_align = int(media.bytesPerPacket);
        par->frame_size = int(media.framesPerPacket);
    }
    return noErr;
}

// One packet to write. track indexes WriteMovieFile's tracks list, which is also the stream
// number; sample indexes that track's starts, durations and shown lists, and only shown leads on
// to the media's own sample.
struct PacketRef {
    double seconds;
    size_t track;
    size_t sample;
};
} // namespace

// Describes one stream per usable track, opens the part file, then writes header, packets and
// trailer and renames the result. The header needs all streams described and the output open, so
// these steps cannot change places.
OSErr WriteMovieFile(MovieType &movie, const std::string &path, bool faststart, bool hint, const TrackRecord *only)
{
    OutputGuard g;
    g.partPath = path + ".part";
    if (avformat_alloc_output_context2(&g.ctx, nullptr, "mov", g.partPath.c_str()) < 0 || !g.ctx)
        return memFullErr;
    std::vector<const TrackRecord *> tracks;
    std::vector<std::vector<SInt64>> starts, durations;
    std::vector<std::vector<size_t>> shown;   // the sample each entry shows
    for (auto &t : movie.tracks) {
        const MediaRecord *media = t->media.get();
        if (!media || media->samples.empty() || media->descriptions.empty() || (only && t.get() != only))
            continue;
        AVStream *st = avformat_new_stream(g.ctx, nullptr);
        if (!st)
            return memFullErr;
        OSErr err = media->type == VideoMediaType ? DescribeVideo(*media, *t, st) : DescribeSound(*media, st);
        if (err != noErr)
            return err;
        st->time_base = AVRational{1, media->scale};
        tracks.push_back(t.get());
        starts.emplace_back();
        durations.emplace_back();
        shown.emplace_back();
        // The edits are worked out into plain start times here: a sample shown twice has two
        // entries and is written twice, one not shown is left out.
        t->TrackTimes(starts.back(), durations.back(), &shown.back());
    }
    if (avio_open(&g.ctx->pb, g.partPath.c_str(), AVIO_FLAG_WRITE) < 0)
        return ioErr;
    AVDictionary *opts = nullptr;
    std::string flags = faststart ? "faststart" : "";
    if (hint)
        flags += flags.empty() ? "rtphint" : "+rtphint";
    if (!flags.empty())
        av_dict_set(&opts, "movflags", flags.c_str(), 0);
    int rc = avformat_write_header(g.ctx, &opts);
    av_dict_free(&opts);
    if (rc < 0)
        return cantPutPublicMovieAtom;

    // Samples go out in time order across the tracks.
    std::vector<PacketRef> order;
    for (size_t t = 0; t < tracks.size(); ++t)
        for (size_t i = 0; i < starts[t].size(); ++i)
            order.push_back({double(starts[t][i]) / tracks[t]->media->scale, t, i});
    // av_write_frame does not interleave the streams itself, so the order must be right
    // beforehand. Start 600 at scale 600 and start 44100 at scale 44100 are both 1.0 seconds; the
    // stable sort then keeps the lower track first.
    std::stable_sort(order.begin(), order.end(), [](const PacketRef &a, const PacketRef &b) { return a.seconds < b.seconds; });
    AVPacket *pkt = av_packet_alloc();
    if (!pkt)
        return memFullErr;
    OSErr err = noErr;
    for (const PacketRef &ref : order) {
        const MediaRecord &media = *tracks[ref.track]->media;
        const Sample &s = media.samples[shown[ref.track][ref.sample]];
        if (av_new_packet(pkt, int(s.size)) < 0 || !media.ReadSample(s, 0, pkt->data, s.size)) {
            err = ioErr;
            break;
        }
        pkt->stream_index = int(ref.track);
        pkt->pts = pkt->dts = starts[ref.track][ref.sample];
        pkt->duration = durations[ref.track][ref.sample];
        pkt->flags = (s.flags & mediaSampleNotSync) ? 0 : AV_PKT_FLAG_KEY;
        // The container may keep its own time base for the stream.
        av_packet_rescale_ts(pkt, AVRational{1, media.scale}, g.ctx->streams[ref.track]->time_base);
        if (av_write_frame(g.ctx, pkt) < 0) {
            err = ioErr;
            break;
        }
        // av_write_frame leaves the packet's data with the caller, so it is released before
        // av_new_packet fills the packet again.
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    if (err != noErr)
        return err;
    if (av_write_trailer(g.ctx) < 0)
        return ioErr;
    // Closing writes out what is still buffered before the file takes its final name, and clears
    // pb so that the guard does not close it again.
    avio_closep(&g.ctx->pb);
    std::error_code ec;
    std::filesystem::rename(g.partPath, path, ec);
    if (ec)
        return ioErr;
    // Set only after the rename; until then the guard deletes the part file.
    g.done = true;
    return noErr;
}

} // namespace qt

namespace qt {

namespace {

UInt32 BigLong(const unsigned char *p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

void PutBigLong(std::vector<unsigned char> &out, UInt32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((unsigned char)(v >> shift));
}

} // namespace

// Walks the top-level atoms to the movie atom and overwrites it with a compressed one filling the
// same length. An atom that is too large or shrinks too little is left alone with noErr; a file
// without one gives invalidMovie.
OSErr CompressMovieAtom(const std::string &path)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        return fnfErr;
    file.seekg(0, std::ios::end);
    const long long length = (long long)file.tellg();
    // The top-level atoms in turn, up to the movie atom.
    long long at = 0;
    while (at + 8 <= length) {
        unsigned char head[16];
        file.seekg(at);
        if (!file.read(reinterpret_cast<char *>(head), 8))
            return ioErr;
        long long size = BigLong(head);
        long long body = 8;
        // Size 1 means the real size is in the 8 bytes after the type, making a 16-byte header;
        // size 0 means the atom runs to the end of the file.
        if (size == 1) {
            if (!file.read(reinterpret_cast<char *>(head + 8), 8))
                return ioErr;
            size = (long long)BigLong(head + 8) << 32 | BigLong(head + 12);
            body = 16;
        } else if (size == 0) {
            size = length - at;
        }
        // A size smaller than the atom's own header would stall the walk or turn it back, so it is
        // refused like one reaching past the end.
        if (size < body || at + size > length)
            return invalidMovie;
        if (std::memcmp(head + 4, "moov", 4) != 0) {
            at += size;
            continue;
        }
        // The movie atom whole, compressed; it keeps its room (a free atom
        // fills the rest), so the data after it stays where its offsets say.
        constexpr long long kLargest = 64 << 20;
        if (size > kLargest)
            return noErr;
        std::vector<unsigned char> movie(static_cast<size_t>(size));
        file.seekg(at);
        if (!file.read(reinterpret_cast<char *>(movie.data()), std::streamsize(size)))
            return ioErr;
        uLongf packedSize = compressBound(uLong(size));
        std::vector<unsigned char> packed(packedSize);
        if (compress2(packed.data(), &packedSize, movie.data(), uLong(size), 9) != Z_OK)
            return memFullErr;
        // Each size counts its own 8-byte header. With 1000 packed bytes, cmvd is 1012 (header, 4
        // bytes of unpacked size, data), cmov is 1032 with the 12-byte dcom, and moov is 1040.
        const UInt32 cmvd = UInt32(12 + packedSize), cmov = 8 + 12 + cmvd, moov = 8 + cmov;
        // The room left must hold at least the free atom's 8-byte header. With moov at 1040, an
        // old atom of 1048 bytes is replaced and one of 1047 is kept.
        if (moov + 8 > size)
            return noErr;
        std::vector<unsigned char> out;
        PutBigLong(out, moov);
        out.insert(out.end(), { 'm', 'o', 'o', 'v' });
        PutBigLong(out, cmov);
        out.insert(out.end(), { 'c', 'm', 'o', 'v' });
        PutBigLong(out, 12);
        out.insert(out.end(), { 'd', 'c', 'o', 'm', 'z', 'l', 'i', 'b' });
        PutBigLong(out, cmvd);
        out.insert(out.end(), { 'c', 'm', 'v', 'd' });
        PutBigLong(out, UInt32(size));
        out.insert(out.end(), packed.begin(), packed.begin() + std::ptrdiff_t(packedSize));
        // The free atom's size includes its header: 3960 for an old atom of 5000 bytes and moov at
        // 1040. The resize below pads with zeros to exactly the old size.
        PutBigLong(out, UInt32(size - moov));
        out.insert(out.end(), { 'f', 'r', 'e', 'e' });
        out.resize(size_t(size), 0);
        file.seekp(at);
        if (!file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size())) || !file.flush())
            return ioErr;
        return noErr;
    }
    return invalidMovie;
}

} // namespace qt
