// Reading movie files: the container code lists each stream's packets, which
// become the samples of a track's media; the bytes stay in the file. A stream of
// pictures each decoded alone is listed from the container's table, unread.
#include "MovieModel.h"
#include "MovieAtoms.h"
#include "VideoDecoder.h"
#include <Sound.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace qt {

Registry<MovieType> g_movies;
Registry<TrackRecord> g_tracks;
Registry<MediaRecord> g_media;

namespace {
constexpr size_t kMaxSamples = 20'000'000;
constexpr UInt32 kMaxSampleSize = 256u << 20;
// Picture sizes are shifted into 16.16 fields further down: 16383 << 16 is 1,073,676,288, which
// still fits a signed 32-bit Fixed.
constexpr int kMaxDimension = 16383;
constexpr int kMaxRate = int(kMaxSoundRateHz);
} // namespace

SInt64 Rescale(SInt64 value, SInt64 fromScale, SInt64 toScale)
{
    // A scale of zero or less gives 0 instead of reaching the division. Otherwise the result is
    // rounded to the nearest unit, halves away from zero: 1001 units of 30000 in a scale of 600
    // are 20.02, so 20.
    if (fromScale <= 0 || toScale <= 0)
        return 0;
    return av_rescale_rnd(value, toScale, fromScale, AV_ROUND_NEAR_INF);
}

std::shared_ptr<SampleFile> SampleFile::Open(const std::string &path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st{};
    // Only a regular file is taken, because its size at this moment becomes the bound that Read
    // checks each request against. The descriptor passes to the SampleFile, whose destructor
    // closes it.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto f = std::make_shared<SampleFile>();
    f->m_fd = fd;
    f->m_size = st.st_size;
    return f;
}

SampleFile::~SampleFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SampleFile::Read(SInt64 pos, void *out, size_t size) const
{
    // The size is compared first, so m_size - size cannot go negative, and no sum of pos and size
    // is formed that could overflow. With a file of 100 bytes, a read of 16 may start at 84 at the
    // latest.
    if (pos < 0 || SInt64(size) > m_size || pos > m_size - SInt64(size))
        return false;
    auto *p = static_cast<char *>(out);
    // pread may deliver less than was asked, so the rest is asked for again. A return of 0 means
    // the file has become shorter than m_size and counts as a failure. pread leaves the
    // descriptor's own offset alone, so readers sharing the file don't disturb each other.
    while (size) {
        ssize_t n = ::pread(m_fd, p, size, pos);
        if (n <= 0)
            return false;
        p += n;
        pos += n;
        size -= size_t(n);
    }
    return true;
}

namespace {
OSType TagToType(UInt32 tag)
{
    // The libraries keep a tag's first character in the lowest byte, an OSType has it in the
    // highest: 'avc1' comes in as 0x31637661 and leaves as 0x61766331.
    return __builtin_bswap32(tag);
}

void AddImageDescription(MediaRecord &media, const AVCodecParameters &par, OSType type)
{
    ImageDescription d{};
    d.idSize = sizeof(d);
    d.cType = type;
    d.dataRefIndex = 1;
    d.spatialQuality = codecNormalQuality;
    d.width = SInt16(par.width);
    d.height = SInt16(par.height);
    d.hRes = d.vRes = 72 << 16;
    d.frameCount = 1;
    const AVCodecDescriptor *cd = avcodec_descriptor_get(par.codec_id);
    SetPString(d.name, sizeof(d.name), cd ? cd->name : "");
    d.depth = SInt16(par.bits_per_coded_sample > 0 && par.bits_per_coded_sample <= 32 ? par.bits_per_coded_sample : 24);
    d.clutID = -1;
    Handle h = MakeHandle(&d, sizeof(d));
    if (par.extradata_size > 0)
        AddDescriptionExtension(h, sizeof(d), par.extradata, size_t(par.extradata_size), FOUR_CHAR_CODE("glbl"));
    // The pointer is taken only after the extension was added, since a handle's block may move
    // when it grows. The media keeps its own copy of the bytes, so the handle is freed here.
    auto *p = reinterpret_cast<unsigned char *>(*h);
    media.descriptions.emplace_back(p, p + HandleBytes(h));
    FreeHandle(h);
}

void AddSoundDescription(MediaRecord &media, const AVCodecParameters &par, OSType format, int sampleSize,
                         bool constant)
{
    SoundDescriptionV1 d{};
    d.desc.descSize = sizeof(d);
    d.desc.dataFormat = format;
    d.desc.dataRefIndex = 1;
    d.desc.version = 1;
    d.desc.numChannels = SInt16(par.ch_layout.nb_channels);
    d.desc.sampleSize = SInt16(sampleSize);
    // PCM is not compressed; the other formats of fixed packets are, at a fixed rate.
    bool pcm = constant && media.framesPerPacket == 1 && format != FOUR_CHAR_CODE("ulaw") && format != FOUR_CHAR_CODE("alaw");
    // Companded sound has one frame per packet like PCM, yet it counts as fixedCompression; that
    // is why pcm above excludes 'ulaw' and 'alaw' by name.
    d.desc.compressionID = !constant ? variableCompression : pcm ? notCompressed : fixedCompression;
    // A rate the 16.16 field cannot hold is 0 there; the media's time scale says it.
    d.desc.sampleRate = par.sample_rate <= 65535 ? UnsignedFixed(par.sample_rate) << 16 : 0;
    d.samplesPerPacket = constant ? media.framesPerPacket : UInt32(par.frame_size > 0 ? par.frame_size : 1024);
    // The packet size in the description is per channel while the media's covers all channels.
    // With two channels and media.bytesPerPacket of 4, bytesPerPacket becomes 2 and bytesPerFrame
    // 4. The caller has already refused streams without channels, so the division holds.
    d.bytesPerPacket = constant ? media.bytesPerPacket / UInt32(par.ch_layout.nb_channels) : 0;
    d.bytesPerFrame = constant ? media.bytesPerPacket : 0;
    d.bytesPerSample = UInt32(sampleSize > 8 ? 2 : 1);
    Handle h = MakeHandle(&d, sizeof(d));
    if (par.extradata_size > 0)
        AddDescriptionExtension(h, sizeof(d), par.extradata, size_t(par.extradata_size), FOUR_CHAR_CODE("wave"));
    auto *p = reinterpret_cast<unsigned char *>(*h);
    media.descriptions.emplace_back(p, p + HandleBytes(h));
    FreeHandle(h);
}

// The file's matrix and edit list on a track read from it. An edit list that
// shows the whole media from time 0 once is the same as none and is left out.
void ApplyTrackHeader(TrackRecord &track, const FileTrackHeader &h, TimeScale movieScale)
{
    // The matrix is applied even when the edit list is then left out. The media's samples must be
    // in place and laid out before this runs, because the edits are compared with the media's
    // duration.
    track.matrix = h.matrix;
    const MediaRecord &media = *track.media;
    if (!h.hasEdits || movieScale <= 0 || media.samples.empty())
        return;
    std::vector<Edit> edits;
    SInt64 at = 0;
    for (const FileEdit &e : h.edits) {
        // Edit lengths come in the movie header's scale and are kept in media units: 1200 at a
        // movie scale of 600 becomes 60000 at a media scale of 30000.
        SInt64 length = Rescale(e.duration, movieScale, media.scale);
        Edit edit{at, length, e.mediaTime, 0, e.rate};
        // The media span is the track length times the rate: 600 units at rate 2.0 (131072) use up
        // 1200 units of media. It stays 0 for an empty edit and for a rate of zero or less, which
        // TrackTimes shows as one held sample.
        if (e.mediaTime >= 0)
            edit.mediaDuration = e.rate > 0 ? (e.rate == (1 << 16) ? length : length * e.rate / 65536) : 0;
        edits.push_back(edit);
        at += length;
        // The edit that passes the 31-bit time range is still kept, and those after it are
        // dropped.
        if (at > 0x7FFFFFFF)
            break;
    }
    // The last edit is stretched or cut to the media when the header's duration
    // was rounded in its coarser scale.
    if (edits.size() == 1 && edits[0].mediaTime == 0 && edits[0].rate == (1 << 16) &&
        std::llabs(edits[0].trackDuration - media.Duration()) <= std::max<SInt64>(1, media.scale / movieScale))
        return;
    // A single edit is stored only if it differs from the whole media by more than one tick of the
    // movie's scale. With scales of 600 and 30000 that tolerance is 30000 / 600 = 50 media units,
    // and it is never below 1.
    track.edits = std::move(edits);
}

struct FormatGuard {
    AVFormatContext *fmt = nullptr;
    ~FormatGuard() { avformat_close_input(&fmt); }
};

// One sample of a container's table.
struct TableSample {
    SInt64 pos = -1, dts = 0, duration = 0;
    int size = 0, flags = 0;
};

// The samples of video stream 'index' from the container's table, without
// reading them: only for a codec whose every picture is decoded alone and shown
// in the order stored. The first and the last sample are read as packets, and
// must lie where the table says, hold the file's bytes there and be shown when
// decoded; false, and the stream is read packet by packet, otherwise.
bool ReadSampleTable(const std::string &path, const SampleFile &file, unsigned index, std::vector<TableSample> &table)
{
    // This context is separate from the caller's, so the seeks and packet reads made here leave
    // the caller's read position alone. The guard closes it on each way out.
    FormatGuard g;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "ignore_editlist", "1", 0);
    const int opened = avformat_open_input(&g.fmt, path.c_str(), av_find_input_format("mov"), &options);
    av_dict_free(&options);
    if (opened < 0 || index >= g.fmt->nb_streams)
        return false;
    AVStream *st = g.fmt->streams[index];
    const AVCodecDescriptor *codec = avcodec_descriptor_get(st->codecpar->codec_id);
    const int count = avformat_index_get_entries_count(st);
    if (!codec || !(codec->props & AV_CODEC_PROP_INTRA_ONLY) || count <= 0 || size_t(count) > kMaxSamples)
        return false;
    for (int k = 0; k < count; ++k) {
        const AVIndexEntry *e = avformat_index_get_entry(st, k);
        // Decoding times must rise strictly, so each difference taken below is a positive
        // duration. The table has to be empty on entry; for k = 0 the test stops before it touches
        // back(). After a false return the table may be partly filled and is not to be used.
        if (!e || e->pos < 0 || e->size <= 0 || (k && e->timestamp <= table.back().dts))
            return false;
        TableSample t;
        t.pos = e->pos;
        t.size = e->size;
        t.dts = e->timestamp;
        t.flags = (e->flags & AVINDEX_KEYFRAME) ? AV_PKT_FLAG_KEY : 0;
        // A sample's duration is known only once the next one is seen, so entry k completes entry
        // k - 1. The last keeps 0 until its packet is read below.
        if (k)
            table.back().duration = t.dts - table.back().dts;
        table.push_back(t);
    }
    // With the other streams discarded, the next packet read after a seek belongs to this stream,
    // and a failing read after the last sample means that this stream has ended.
    for (unsigned i = 0; i < g.fmt->nb_streams; ++i)
        if (i != index)
            g.fmt->streams[i]->discard = AVDISCARD_ALL;
    AVPacket *pkt = av_packet_alloc();
    bool agree = pkt != nullptr;
    unsigned char head[16], tail[16];
    // In a table of one sample both pointers name the same entry, which is then checked twice with
    // the same outcome.
    for (TableSample *t : {&table.front(), &table.back()}) {
        if (!agree || av_seek_frame(g.fmt, int(index), t->dts, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD) < 0 ||
            av_read_frame(g.fmt, pkt) < 0) {
            agree = false;
            break;
        }
        // Up to 16 bytes are compared at each end. A packet of 1000 bytes at 4000 is checked at
        // 4000 to 4015 and 4984 to 4999; one of 5 bytes is compared whole, twice.
        const size_t probe = std::min<size_t>(16, size_t(std::max(pkt->size, 0)));
        // The order matters: the sizes must agree and probe must be above zero before the tail's
        // position is computed and the buffers are compared.
        agree = unsigned(pkt->stream_index) == index && pkt->pos == t->pos && pkt->size == t->size &&
                pkt->dts == t->dts && (pkt->pts == AV_NOPTS_VALUE || pkt->pts == pkt->dts) &&
                (pkt->flags & AV_PKT_FLAG_KEY) == t->flags && probe > 0 && file.Read(t->pos, head, probe) &&
                file.Read(t->pos + t->size - SInt64(probe), tail, probe) && !std::memcmp(head, pkt->data, probe) &&
                !std::memcmp(tail, pkt->data + pkt->size - probe, probe);
        // Saved first, because av_packet_unref resets the packet's fields.
        const SInt64 duration = pkt->duration;
        av_packet_unref(pkt);
        // The last sample lasts as its packet says, and nothing follows it (a
        // table that grows as fragments are read is not whole yet).
        if (agree && t == &table.back()) {
            t->duration = duration;
            agree = av_read_frame(g.fmt, pkt) < 0;
            av_packet_unref(pkt);
        }
    }
    av_packet_free(&pkt);
    return agree;
}

// Lays the samples of a video media end to end from time 0: durations from
// the distance to the next decoding time, else the packet's own; each keeps
// how much later it is shown than decoded.
void LayOutVideo(MediaRecord &media, const std::vector<SInt64> &dts, const std::vector<SInt64> &dur,
                 const std::vector<SInt64> &shownAfter)
{
    size_t n = media.samples.size();
    TimeValue t = 0;
    for (size_t i = 0; i < n; ++i) {
        // The clamp keeps the conversion to the 32-bit TimeValue from wrapping when a file's
        // timestamps are wild.
        media.samples[i].displayOffset = TimeValue(std::clamp<SInt64>(shownAfter[i], -0x3FFFFFFF, 0x3FFFFFFF));
        // Decoding times 0, 1001 and 2002 give the first two samples 1001 each, and the last takes
        // its packet's duration. Where the times do not rise the packet's duration is used as
        // well, and if that is missing, the previous sample's, or 1 for the very first.
        SInt64 d = (i + 1 < n && dts[i + 1] > dts[i]) ? dts[i + 1] - dts[i] : dur[i];
        if (d <= 0)
            d = i ? media.samples[i - 1].durationPerSample : 1;
        d = std::min<SInt64>(d, 0x3FFFFFFF);
        media.samples[i].time = t;
        media.samples[i].durationPerSample = TimeValue(d);
        // Samples whose end would pass the 31-bit range are dropped with all that follow, so t
        // itself cannot overflow.
        if (SInt64(t) + d > 0x7FFFFFFF) {
            media.samples.resize(i);
            break;
        }
        t += TimeValue(d);
    }
    // This comes last because it needs the final number of samples with their times and offsets.
    media.SortDisplayOrder();
}
} // namespace

// The steps build on one another: tracks are made from the streams, then samples from the table or
// the packets, then video is laid out, and the header's matrices and edits are applied at the end.
// On an error the movie may already hold the tracks of earlier streams, which the caller has to
// discard.
OSErr ReadMovieFile(const std::string &path, MovieType &movie)
{
    auto file = SampleFile::Open(path);
    if (!file)
        return fnfErr;
    FormatGuard g;
    const AVInputFormat *mov = av_find_input_format("mov");
    // The samples as the media holds them: the edit lists are the tracks' own, applied here.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "ignore_editlist", "1", 0);
    int opened = avformat_open_input(&g.fmt, path.c_str(), mov, &options);
    av_dict_free(&options);
    if (opened < 0)
        return invalidMovie;
    // Some sample descriptions leave the picture's size to the codec's own
    // header (MPEG-4 video): the first packets tell it.
    for (unsigned i = 0; i < g.fmt->nb_streams; ++i) {
        const AVCodecParameters &par = *g.fmt->streams[i]->codecpar;
        if (par.codec_type == AVMEDIA_TYPE_VIDEO && (par.width <= 0 || par.height <= 0)) {
            avformat_find_stream_info(g.fmt, nullptr);
            break;
        }
    }
    FileMovieHeader header;
    bool hasHeader = ReadMovieHeader(*file, header);
    // These point into header.tracks, so that vector must not change from here on.
    std::vector<const FileTrackHeader *> trackHeaders(g.fmt->nb_streams, nullptr);

    // Indexed by the container's stream number, which differs from a track's place in movie.tracks
    // once a stream was skipped. Skipped streams stay null; the media belong to their tracks.
    std::vector<MediaRecord *> byStream(g.fmt->nb_streams, nullptr);
    std::vector<std::vector<SInt64>> dts(g.fmt->nb_streams), dur(g.fmt->nb_streams), shownAfter(g.fmt->nb_streams);
    std::vector<SInt64> firstDts(g.fmt->nb_streams, AV_NOPTS_VALUE);
    std::vector<AVRational> timeBase(g.fmt->nb_streams);
    for (unsigned i = 0; i < g.fmt->nb_streams; ++i) {
        const AVStream *st = g.fmt->streams[i];
        const AVCodecParameters &par = *st->codecpar;
        auto track = std::make_unique<TrackRecord>();
        auto media = std::make_unique<MediaRecord>();
        media->track = track.get();
        // Each media shares ownership of the open file, so the descriptor lives as long as some
        // media may still read samples from it.
        media->file = file;
        timeBase[i] = st->time_base;
        // Headers are matched by track id and not by order; an id of 0 matches nothing.
        for (const FileTrackHeader &h : header.tracks)
            if (h.trackId && int(h.trackId) == st->id)
                trackHeaders[i] = &h;
        if (par.codec_type == AVMEDIA_TYPE_VIDEO) {
            if (par.width <= 0 || par.height <= 0 || par.width > kMaxDimension || par.height > kMaxDimension)
                return badImageDescription;
            OSType type = ImageTypeOfCodec(par.codec_id);
            if (!type)
                type = TagToType(par.codec_tag);
            media->type = VideoMediaType;
            // A time base of 1/30000 gives a scale of 30000. One that is no plain fraction of a
            // second falls back to 90000, and the packet times are converted to it in take.
            media->scale = (st->time_base.num == 1 && st->time_base.den > 0) ? st->time_base.den : 90000;
            AddImageDescription(*media, par, type);
            track->width = Fixed(par.width) << 16;
            track->height = Fixed(par.height) << 16;
        } else if (par.codec_type == AVMEDIA_TYPE_AUDIO) {
            int channels = par.ch_layout.nb_channels;
            if (channels <= 0 || channels > 64 || par.sample_rate <= 0 || par.sample_rate > kMaxRate)
                return invalidSampleDescription;
            OSType format = SoundFormatOfCodec(par.codec_id);
            if (!format)
                format = TagToType(par.codec_tag);
            int sampleSize = par.bits_per_coded_sample > 0 ? par.bits_per_coded_sample : 16;
            // For these compressed formats the description states the size of a decoded sample,
            // not of the coded one.
            if (format == FOUR_CHAR_CODE("ulaw") || format == FOUR_CHAR_CODE("alaw") || format == FOUR_CHAR_CODE("ima4"))
                sampleSize = 16;
            media->type = SoundMediaType;
            // One media time unit is one sample frame, which lets a run of constant packets be
            // stored with a duration of 1 per frame.
            media->scale = par.sample_rate;
            // This call fills bytesPerPacket and framesPerPacket, so it must come before the
            // description that uses them. Later a bytesPerPacket of 0 tells take that the packets
            // vary.
            bool constant = ConstantSoundPacket(format, channels, sampleSize, media->bytesPerPacket, media->framesPerPacket);
            AddSoundDescription(*media, par, format, sampleSize, constant);
            track->volume = 256;
        } else {
            continue;
        }
        // The media needs its own copy, because the stream's parameters go away when the guard
        // closes the container. ~MediaRecord frees it.
        media->codecpar = avcodec_parameters_alloc();
        if (!media->codecpar || avcodec_parameters_copy(media->codecpar, &par) < 0)
            return memFullErr;
        track->movie = &movie;
        // Moving the unique_ptr below hands over ownership but leaves the object where it is, so
        // this pointer stays valid.
        byStream[i] = media.get();
        track->media = std::move(media);
        movie.tracks.push_back(std::move(track));
    }

    // One packet of a stream becomes a sample. Without 'data' the packet is one
    // of the table's, taken as lying in the file where the table says.
    size_t total = 0;
    unsigned char head[16], tail[16];
    const auto take = [&](int si, int size, int flags, SInt64 pos, SInt64 pktDts, SInt64 pktPts, SInt64 duration,
                          const unsigned char *data) {
        MediaRecord *media = si >= 0 && unsigned(si) < byStream.size() ? byStream[si] : nullptr;
        // Packets of skipped streams, empty ones and oversized ones are dropped without being
        // counted. The limit on samples is shared by all streams of the file.
        if (!media || size <= 0 || UInt32(size) > kMaxSampleSize || ++total > kMaxSamples)
            return;
        Sample s;
        s.size = UInt32(size);
        s.flags = (flags & AV_PKT_FLAG_KEY) ? 0 : mediaSampleNotSync;
        // The bytes are read again from the file when asked for, if they are there as the packet has them.
        size_t probe = std::min<size_t>(16, s.size);
        // A sample either refers to the file by pos or carries its bytes in data, and ReadSample
        // tells them apart by a negative pos. Bytes are copied only when the packet differs from
        // the file at either end or has no position.
        if (!data)
            s.pos = pos;
        else if (pos >= 0 && file->Read(pos, head, probe) && file->Read(pos + s.size - probe, tail, probe) &&
                 !std::memcmp(head, data, probe) && !std::memcmp(tail, data + s.size - probe, probe))
            s.pos = pos;
        else
            s.data.assign(data, data + size);
        if (media->type == SoundMediaType) {
            // Sound is placed by its length alone: each packet starts at the media's duration so
            // far, and its own timestamps are not used.
            TimeValue start = media->Duration();
            if (media->bytesPerPacket) {
                // With 4 bytes and 1 frame per packet, 4098 bytes hold 1024 whole packets; the
                // size becomes 4096, the count 1024, and the 2 bytes left over are cut off.
                UInt32 packets = s.size / media->bytesPerPacket;
                s.size = packets * media->bytesPerPacket;     // a damaged run keeps its whole packets
                if (!s.data.empty())
                    s.data.resize(s.size);
                s.count = SInt32(packets * media->framesPerPacket);
                s.durationPerSample = 1;
            } else {
                SInt64 d = duration > 0 ? av_rescale_q(duration, timeBase[si], AVRational{1, media->scale})
                                        : (media->codecpar->frame_size > 0 ? media->codecpar->frame_size : 1024);
                // At least 1, so that a very short packet still takes up time and the next one
                // starts later.
                s.durationPerSample = TimeValue(std::clamp<SInt64>(d, 1, 0x100000));
                s.count = 1;
            }
            s.time = start;
            // A run shorter than one packet has a size of 0 by now and is dropped, as is a sample
            // that would end beyond the 31-bit range; the product is formed in 64 bits for that
            // test.
            if (s.size && s.count > 0 && SInt64(start) + SInt64(s.count) * s.durationPerSample < 0x7FFFFFFF)
                media->samples.push_back(std::move(s));
        } else {
            SInt64 t = pktDts != AV_NOPTS_VALUE ? pktDts : pktPts;
            if (t == AV_NOPTS_VALUE)
                t = dts[si].empty() ? 0 : dts[si].back() + 1;
            // Times are counted from the stream's first packet, so a stream that starts at -1001
            // or at 5000 begins at 0 either way.
            if (firstDts[si] == AV_NOPTS_VALUE)
                firstDts[si] = t;
            AVRational to{1, media->scale};
            dts[si].push_back(av_rescale_q(t - firstDts[si], timeBase[si], to));
            // A 0 here means unknown, and LayOutVideo then falls back to the neighbouring samples.
            dur[si].push_back(duration > 0 ? av_rescale_q(duration, timeBase[si], to) : 0);
            const bool both = pktPts != AV_NOPTS_VALUE && pktDts != AV_NOPTS_VALUE;
            // A picture decoded at 1001 and shown at 3003 gets 2002, converted to the media's
            // scale. Each video sample adds one entry to dts, dur, shownAfter and samples, because
            // LayOutVideo reads the four by the same index.
            shownAfter[si].push_back(both ? av_rescale_q(pktPts - pktDts, timeBase[si], to) : 0);
            media->samples.push_back(std::move(s));
        }
    };

    // Streams of pictures each decoded alone come from the container's table
    // and are passed over below: opening a movie of large pictures reads none.
    for (unsigned i = 0; i < g.fmt->nb_streams; ++i) {
        // A new table for each stream, as ReadSampleTable needs it empty. Passing the decoding
        // time as display time too gives these samples an offset of 0, and so no separate display
        // order.
        std::vector<TableSample> table;
        if (!byStream[i] || byStream[i]->type != VideoMediaType || !ReadSampleTable(path, *file, i, table))
            continue;
        for (const TableSample &t : table)
            take(int(i), t.size, t.flags, t.pos, t.dts, t.dts, t.duration, nullptr);
        g.fmt->streams[i]->discard = AVDISCARD_ALL;
    }

    AVPacket *pkt = av_packet_alloc();
    while (pkt && av_read_frame(g.fmt, pkt) >= 0) {
        take(pkt->stream_index, pkt->size, pkt->flags, pkt->pos, pkt->dts, pkt->pts, pkt->duration, pkt->data);
        // The packet's bytes are gone after this; take has copied those it could not find in the
        // file.
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    for (unsigned i = 0; i < byStream.size(); ++i)
        if (byStream[i] && byStream[i]->type == VideoMediaType)
            LayOutVideo(*byStream[i], dts[i], dur[i], shownAfter[i]);

    // This value stands when the movie has no tracks, which is not an error.
    movie.scale = 600;
    for (auto &t : movie.tracks)
        if (t->media->type == VideoMediaType) {
            movie.scale = t->media->scale;
            break;
        }
    if (movie.scale == 600 && !movie.tracks.empty())
        movie.scale = movie.tracks.front()->media->scale;
    movie.filePath = path;
    // Runs after the layout above, since the edits are compared with the finished media. The
    // edits' lengths are converted from the header's own scale, which may differ from movie.scale.
    if (hasHeader) {
        movie.rate = header.rate;
        for (unsigned i = 0; i < byStream.size(); ++i)
            if (byStream[i] && trackHeaders[i])
                ApplyTrackHeader(*byStream[i]->track, *trackHeaders[i], header.scale);
    }
    return noErr;
}

} // namespace qt

MediaRecord::~MediaRecord()
{
    avcodec_parameters_free(&codecpar);
    if (dataRef)
        qt::FreeHandle(dataRef);
}

long MediaRecord::FindSample(TimeValue t) const
{
    // Samples lie in rising time order and each covers its start but not its end. With samples at
    // 0, 100 and 200 of 100 units each, 150 finds sample 1, while 300 is past the last and gives
    // -1.
    if (samples.empty() || t < samples.front().time || t >= samples.back().End())
        return -1;
    auto it = std::upper_bound(samples.begin(), samples.end(), t,
                               [](TimeValue v, const qt::Sample &s) { return v < s.time; });
    long i = long(it - samples.begin()) - 1;
    // The sample that begins last before t may already have ended, if there is a gap between it
    // and the next.
    return (i >= 0 && t < samples[size_t(i)].End()) ? i : -1;
}

void MediaRecord::SortDisplayOrder()
{
    // An empty displayOrder means that samples are shown as decoded. It has to be rebuilt whenever
    // samples are added or removed or their times or offsets change.
    displayOrder.clear();
    if (std::none_of(samples.begin(), samples.end(), [](const qt::Sample &s) { return s.displayOffset != 0; }))
        return;
    displayOrder.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        displayOrder[i] = long(i);
    // A stable sort keeps samples with equal display times in decoding order.
    std::stable_sort(displayOrder.begin(), displayOrder.end(),
                     [this](long a, long b) { return DisplayTime(a) < DisplayTime(b); });
}

long MediaRecord::FindDisplayedSample(TimeValue t) const
{
    // Sizes differ when no display order was needed, and decoding order then serves. For an empty
    // media both are 0, and the search below ends at once with -1.
    if (displayOrder.size() != samples.size())
        return FindSample(t);
    auto it = std::upper_bound(displayOrder.begin(), displayOrder.end(), t,
                               [this](TimeValue v, long i) { return SInt64(v) < DisplayTime(i); });
    if (it == displayOrder.begin())
        return -1;
    // A picture stays until the next one is shown, whatever its own duration; only the last uses
    // that. With display times 0, 200 and 100 the order is 0, 2, 1, so time 150 finds sample 2,
    // which lasts until 200.
    long shown = *(it - 1);
    SInt64 end = it == displayOrder.end() ? DisplayTime(shown) + SInt64(samples[size_t(shown)].durationPerSample) * samples[size_t(shown)].count
                                          : DisplayTime(*it);
    return t < end ? shown : -1;
}

bool MediaRecord::ReadSample(const qt::Sample &s, SInt64 offset, void *out, size_t size) const
{
    // The offset is checked before it is subtracted from the unsigned size, which would otherwise
    // wrap round.
    if (offset < 0 || offset > SInt64(s.size) || size > s.size - size_t(offset))
        return false;
    if (s.pos < 0) {
        if (s.data.size() < size_t(offset) + size)
            return false;
        std::memcpy(out, s.data.data() + offset, size);
        return true;
    }
    return file && file->Read(s.pos + offset, out, size);
}

namespace {
// Where a stretch moves a track time t: inside its segment scaled, after it shifted.
SInt64 Stretch(const qt::Scale &sc, SInt64 t)
{
    // With start 100, old duration 200 and new 400, time 50 stays, 200 becomes 300, and 400
    // becomes 600. A new duration of 0 collapses the segment to its start. The division is reached
    // only inside the segment, so oldDuration is not 0 there.
    SInt64 end = SInt64(sc.start) + sc.oldDuration;
    if (t <= sc.start)
        return t;
    if (t >= end)
        return t + sc.newDuration - sc.oldDuration;
    return sc.start + (t - sc.start) * sc.newDuration / sc.oldDuration;
}

// Track time (media units) of a media span shown at a rate.
SInt64 AtRate(SInt64 mediaUnits, Fixed rate)
{
    // 600 media units at rate 2.0 (131072) last 300 units of track time. The rate must be above 0;
    // TrackTimes deals with other rates before it calls this.
    return rate == (1 << 16) ? mediaUnits : mediaUnits * 65536 / rate;
}
} // namespace

void TrackRecord::TrackTimes(std::vector<SInt64> &start, std::vector<SInt64> &duration, std::vector<size_t> *sample) const
{
    const auto &samples = media->samples;
    size_t n = samples.size();
    if (sample)
        sample->clear();
    // Without edits each sample is listed once, in decoding order and with no gaps between them.
    // With edits the result holds pieces of samples: one sample may appear several times or not at
    // all. In both cases entry k of start, duration and sample describe the same piece.
    if (edits.empty()) {
        start.assign(n, 0);
        duration.assign(n, 0);
        for (size_t i = 0; i < n; ++i)
            duration[i] = SInt64(samples[i].durationPerSample) * samples[i].count;
        auto layOut = [&] {
            SInt64 t = n ? samples[0].time : 0;
            for (size_t i = 0; i < n; ++i) {
                start[i] = t;
                t += duration[i];
            }
        };
        layOut();
        // Each stretch scales the samples that begin inside its segment.
        for (const qt::Scale &sc : scales) {
            if (sc.oldDuration <= 0 || sc.newDuration < 0)
                continue;
            // Samples at 0, 100 and 200 of 100 units each, with 100 units from 100 on squeezed to
            // 50, end up at 0, 100 and 150. The layout is redone after each stretch because the
            // next one refers to the times this one produced.
            for (size_t i = 0; i < n; ++i)
                if (start[i] >= sc.start && start[i] < SInt64(sc.start) + sc.oldDuration)
                    duration[i] = duration[i] * sc.newDuration / sc.oldDuration;
            layOut();
        }
        if (sample)
            for (size_t i = 0; i < n; ++i)
                sample->push_back(i);
        return;
    }
    start.clear();
    duration.clear();
    // Pieces that cutting or rounding left without length are not listed, so an entry has a
    // positive duration before the stretches below.
    auto add = [&](SInt64 at, SInt64 length, size_t index) {
        if (length <= 0)
            return;
        start.push_back(at);
        duration.push_back(length);
        if (sample)
            sample->push_back(index);
    };
    for (const qt::Edit &e : edits) {
        // An empty edit adds no entry and shows up only as a gap between its neighbours.
        if (e.mediaTime < 0 || e.trackDuration <= 0)
            continue;
        if (e.rate <= 0) {
            // A dwell: the sample at the media time for the whole edit.
            long i = e.mediaTime <= 0x7FFFFFFF ? media->FindSample(TimeValue(e.mediaTime)) : -1;
            if (i >= 0)
                add(e.trackStart, e.trackDuration, size_t(i));
            continue;
        }
        SInt64 from = e.mediaTime, to = e.mediaTime + e.mediaDuration;
        // Steps back to the sample that holds the edit's first media time. With samples of 100
        // units, an edit at track time 0 from media time 150 for 100 units gives sample 1 from 0
        // to 50 and sample 2 from 50 to 100.
        auto it = std::upper_bound(samples.begin(), samples.end(), from,
                                   [](SInt64 v, const qt::Sample &s) { return v < s.time; });
        size_t i = it == samples.begin() ? 0 : size_t(it - samples.begin()) - 1;
        SInt64 editEnd = e.trackStart + e.trackDuration;
        for (; i < n && samples[i].time < to; ++i) {
            SInt64 a = std::max<SInt64>(samples[i].time, from), b = std::min<SInt64>(samples[i].End(), to);
            if (b <= a)
                continue;
            SInt64 s0 = e.trackStart + AtRate(a - from, e.rate);
            // Rounding in the rate conversion must not carry a piece past the end of its edit.
            SInt64 s1 = std::min(editEnd, e.trackStart + AtRate(b - from, e.rate));
            add(s0, s1 - s0, i);
        }
    }
    // Edits may have been inserted out of order: the entries go in track time order.
    std::vector<size_t> order(start.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // Indices are sorted in place of the values, so that the three arrays are rearranged alike.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return start[a] < start[b]; });
    std::vector<SInt64> sortedStart, sortedDuration;
    std::vector<size_t> sortedSample;
    for (size_t k : order) {
        sortedStart.push_back(start[k]);
        sortedDuration.push_back(duration[k]);
        if (sample)
            sortedSample.push_back((*sample)[k]);
    }
    start.swap(sortedStart);
    duration.swap(sortedDuration);
    if (sample)
        sample->swap(sortedSample);
    // Both ends of a piece are moved and the duration is their difference. A piece that reaches
    // across a segment's edge is thus scaled in part, and pieces that touched before still touch
    // after rounding.
    for (const qt::Scale &sc : scales) {
        if (sc.oldDuration <= 0 || sc.newDuration < 0)
            continue;
        for (size_t k = 0; k < start.size(); ++k) {
            SInt64 end = Stretch(sc, start[k] + duration[k]);
            start[k] = Stretch(sc, start[k]);
            duration[k] = end - start[k];
        }
    }
}

SInt64 TrackRecord::DurationInMediaUnits() const
{
    if (!edits.empty()) {
        // The edits' own end, empty ones too (a track may end in a gap).
        SInt64 end = 0;
        // The edits need not be in time order, so the furthest end is looked for. It then passes
        // through the same stretches, under the same conditions, as the pieces in TrackTimes.
        for (const qt::Edit &e : edits)
            end = std::max(end, e.trackStart + e.trackDuration);
        for (const qt::Scale &sc : scales)
            if (sc.oldDuration > 0 && sc.newDuration >= 0)
                end = Stretch(sc, end);
        return end;
    }
    std::vector<SInt64> start, duration;
    TrackTimes(start, duration);
    // Without edits the entries run in time order, so the last one ends the track.
    return start.empty() ? 0 : start.back() + duration.back();
}

MovieType::~MovieType() = default;
