// Movies, tracks and media as the Movie Toolbox calls see them.
#pragma once
#include "GraphicsPort.h"
#include "VideoDecoder.h"
#include <Movies.h>
#include <memory>

struct AVCodecParameters;

namespace qt {

// Where a media's sample bytes live: a movie file read through the
// container code (samples name offsets into it) or the samples' own copies.
class SampleFile {
public:
    static std::shared_ptr<SampleFile> Open(const std::string &path);
    ~SampleFile();
    bool Read(SInt64 pos, void *out, size_t size) const;
    SInt64 Size() const { return m_size; }
private:
    int m_fd = -1;
    SInt64 m_size = 0;
};

struct Sample {
    SInt64 pos = -1;               // offset in the media's file, or -1: bytes in 'data'
    UInt32 size = 0;
    TimeValue time = 0;            // media time of the first sample of the run
    TimeValue durationPerSample = 1;
    SInt32 count = 1;              // samples in the run (sound: sample frames)
    SInt16 flags = 0;
    SInt32 descIndex = 1;
    // Video: how much later than its decoding time the picture is shown.
    TimeValue displayOffset = 0;
    std::vector<unsigned char> data;
    TimeValue End() const { return time + durationPerSample * count; }
};

// One entry of a track's edit list, in the media's time units: the track
// time span [trackStart, trackStart + trackDuration) shows the media from
// mediaTime at the rate (16.16), or nothing when mediaTime is -1.
struct Edit {
    SInt64 trackStart, trackDuration, mediaTime, mediaDuration;
    Fixed rate;
};
struct Scale {
    TimeValue start, oldDuration, newDuration;
};

} // namespace qt

struct MediaRecord {
    TrackRecord *track = nullptr;
    OSType type = 0;
    TimeScale scale = 600;
    std::vector<qt::Sample> samples;
    std::vector<std::vector<unsigned char>> descriptions;   // sample description bytes
    std::shared_ptr<qt::SampleFile> file;
    Handle dataRef = nullptr;        // a copy of the data reference given
    OSType dataRefType = 0;
    bool editing = false;
    // Sound stored in runs: bytes and sample frames per packet of the format.
    UInt32 bytesPerPacket = 0;
    UInt32 framesPerPacket = 0;
    AVCodecParameters *codecpar = nullptr;   // as the file declared the stream
    std::unique_ptr<qt::VideoDecoder> decoder;
    // The samples by display time when some are shown out of decoding order;
    // empty when they are shown as they are decoded.
    std::vector<long> displayOrder;
    void SortDisplayOrder();
    ~MediaRecord();
    TimeValue Duration() const { return samples.empty() ? 0 : samples.back().End(); }
    // The sample whose run holds t, or -1.
    long FindSample(TimeValue t) const;
    // The sample shown at media time t, or -1: with pictures shown in another
    // order than they are decoded, the one whose display time is the last at
    // or before t.
    long FindDisplayedSample(TimeValue t) const;
    SInt64 DisplayTime(long index) const { return SInt64(samples[size_t(index)].time) + samples[size_t(index)].displayOffset; }
    bool ReadSample(const qt::Sample &s, SInt64 offset, void *out, size_t size) const;
};

struct TrackRecord {
    MovieType *movie = nullptr;
    std::unique_ptr<MediaRecord> media;
    Fixed width = 0, height = 0;
    SInt16 volume = 0;
    bool enabled = true;
    MatrixRecord matrix{{{1 << 16, 0, 0}, {0, 1 << 16, 0}, {0, 0, 1 << 30}}};
    std::vector<qt::Edit> edits;       // none: the whole media from track time 0
    std::vector<qt::Scale> scales;
    // What the track shows, in track time order: start and duration in track
    // time (media units) after the edits and the stretches, and the sample
    // shown (the index into the media's samples). Without edits every sample
    // once, end to end; with them a sample may show more than once or not at
    // all, and the empty edits leave gaps.
    void TrackTimes(std::vector<SInt64> &start, std::vector<SInt64> &duration, std::vector<size_t> *sample = nullptr) const;
    SInt64 DurationInMediaUnits() const;
};

struct MovieType {
    std::vector<std::unique_ptr<TrackRecord>> tracks;
    TimeScale scale = 600;
    TimeValue time = 0;
    CGrafPort *gworld = nullptr;
    bool drawPending = false;
    TimeValue drawnTime = -1;
    std::string filePath;        // the movie file it came from or goes to
    Fixed rate = 1 << 16;        // the rate the movie plays at, 16.16
    ~MovieType();
};

namespace qt {
extern Registry<MovieType> g_movies;
extern Registry<TrackRecord> g_tracks;
extern Registry<MediaRecord> g_media;
SInt64 Rescale(SInt64 value, SInt64 fromScale, SInt64 toScale);
// Reads a movie file into movie; a QuickTime error when it cannot.
OSErr ReadMovieFile(const std::string &path, MovieType &movie);
// Writes the movie with every track's data, or only one track's (faststart:
// the movie header first; hint: with streaming hint tracks).
OSErr WriteMovieFile(MovieType &movie, const std::string &path, bool faststart, bool hint, const TrackRecord *only = nullptr);
// Puts the file's movie atom in its zlib-compressed form ('cmov') in the
// same room, so that nothing after it moves.
OSErr CompressMovieAtom(const std::string &path);
// The track's rectangle (its size from the origin) through its matrix.
Rect TrackBox(const TrackRecord &track);
// The union of the visual tracks' boxes, moved so that it starts at (0, 0);
// origin gets the union's own top left, which drawing moves to (0, 0).
Rect MovieBox(const MovieType &movie, Point *origin = nullptr);
// Draws the current frame into the movie's graphics world.
void DrawMovieFrame(MovieType &movie);
// Sound formats: bytes and frames per packet, or false for a format of
// packets of their own sizes (or an unknown one).
bool ConstantSoundPacket(OSType format, int channels, int sampleSize, UInt32 &bytes, UInt32 &frames);
OSType ImageTypeOfCodec(int codecId);
int CodecOfImageType(OSType type);
int CodecOfSoundFormat(OSType format, int sampleSize);
OSType SoundFormatOfCodec(int codecId);
} // namespace qt
