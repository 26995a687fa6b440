// The readers' call sequences through the bridge, checked against the media
// tools' own reading of the same movies.
#include "BridgeFixture.h"
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vnquicktime.h>

namespace {

// The sound reader's converter: the media's 16-bit samples out as 'sowt'.
struct SoundReader {
    // The reading position and the end, both in the media's time scale. Fill moves next forward,
    // and ReadSoundThroughConverter sets duration before the conversion starts.
    Media media = nullptr;
    Handle sample = nullptr;
    TimeValue next = 0, duration = 0;
    // Fill hands out the address of its desc member, and the flags set on it tell the converter
    // that the larger record lies around it. It has to stay one whole record that lives as long as
    // the conversion.
    ExtendedSoundComponentData source{};
    // Goes false when Fill finds the end or a read fails, and does not come back. The loop that
    // fills buffers reads it as well.
    bool more = true;

    // The converter calls this from inside QQT_SoundConverterFillBuffer when it wants input;
    // refCon is the SoundReader given to that call. One call fetches one run of samples, and a
    // false return means there is no more.
    static Boolean Fill(SoundComponentDataPtr *data, void *refCon)
    {
        auto *r = static_cast<SoundReader *>(refCon);
        // Cleared first, so that the last call hands over an empty record and not the previous run
        // a second time.
        r->source.desc.sampleCount = 0;
        r->source.bufferSize = 0;
        if (r->next >= r->duration)
            r->more = false;
        if (r->more) {
            SInt32 size = 0, count = 0;
            TimeValue time = 0, perSample = 0;
            // The handle's present size is the limit for the data, so the locked block need not
            // grow or move. The 0 for the number of samples leaves that choice to QuickTime.
            OSErr err = QQT_GetMediaSample(r->media, r->sample, QQT_GetHandleSize(r->sample), &size, r->next, &time,
                                           &perSample, nullptr, nullptr, 0, &count, nullptr);
            // A failed read ends the sound just as its end does; the caller then sees it as output
            // that is too short.
            if (err != noErr || size == 0) {
                r->more = false;
            } else {
                // Counted from the time the samples really start at, which may lie before the time
                // asked for. A run at 0 of 1000 samples lasting 1 each puts next at 1000.
                r->next = time + perSample * count;
                r->source.desc.buffer = reinterpret_cast<UInt8 *>(*r->sample);
                r->source.desc.sampleCount = perSample * count;
                r->source.bufferSize = size;
            }
        }
        *data = &r->source.desc;
        return r->more;
    }
};

// Sets up a converter from the sound description, lets it pull the media through SoundReader::Fill
// and gathers the output. The checks are EXPECT because ASSERT needs a function that returns void.
// The movie must have an enabled sound track.
std::vector<unsigned char> ReadSoundThroughConverter(Movie movie)
{
    Track track = QQT_GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType | movieTrackEnabledOnly);
    EXPECT_NE(track, nullptr);
    SoundReader r;
    r.media = QQT_GetTrackMedia(track);
    Handle desc = QQT_NewEmptyHandle();
    QQT_GetMediaSampleDescription(r.media, 1, desc);
    EXPECT_EQ(QQT_GetMoviesError(), noErr);
    // Copied out of the handle, since the handle is disposed of before the fields are used. The
    // 'wave' extension must be fetched before that too; without one, wave stays null.
    SoundDescription sd = *reinterpret_cast<SoundDescription *>(*desc);
    Handle wave = nullptr;
    QQT_GetSoundDescriptionExtension(reinterpret_cast<SoundDescriptionHandle>(desc), &wave, FOUR_CHAR_CODE("wave"));
    QQT_DisposeHandle(desc);
    SoundComponentData in{0, sd.dataFormat, sd.numChannels, sd.sampleSize, sd.sampleRate, 0, nullptr, 0};
    // Channels and rate stay those of the input, so the converter changes the sample format and
    // width but does not resample.
    SoundComponentData out = in;
    out.format = k16BitLittleEndianFormat;
    out.sampleSize = 16;
    SoundConverter sc = nullptr;
    EXPECT_EQ(QQT_SoundConverterOpen(&in, &out, &sc), noErr);
    // A rate above what the 16.16 field holds: 0 there, the media's time scale says it.
    UInt32 rate = sd.sampleRate ? UInt32(sd.sampleRate >> 16) : UInt32(QQT_GetMediaTimeScale(r.media));
    // Both sides are told the rate, as the output record was copied from the input and so holds
    // the same 0.
    if (!sd.sampleRate) {
        EXPECT_EQ(QQT_SoundConverterSetInfo(sc, kSoundConverterInputRateHz, &rate), noErr);
        EXPECT_EQ(QQT_SoundConverterSetInfo(sc, kSoundConverterOutputRateHz, &rate), noErr);
    }
    // The 1 is the value itself, carried in the pointer argument, not an address to read from.
    EXPECT_EQ(QQT_SoundConverterSetInfo(sc, siClientAcceptsVBR, reinterpret_cast<void *>(1)), noErr);
    // A decoder that needs no parameters answers siUnknownInfoType, which is no failure here.
    OSErr waveResult = QQT_SoundConverterSetInfo(sc, siDecompressionParams, wave);
    EXPECT_TRUE(waveResult == noErr || waveResult == siUnknownInfoType);
    if (wave)
        QQT_DisposeHandle(wave);
    r.duration = QQT_GetMediaDuration(r.media);
    // Room for a second of sound and 1000 frames more, at 4 bytes a channel: 22050 Hz mono gives
    // 23050 * 4 = 92200 bytes. This size is also the limit Fill reads with.
    r.sample = QQT_NewHandle(SInt32((rate + 1000) * UInt32(sd.numChannels) * 4));
    // Moved high before it is locked, the Memory Manager's usual order, so that a fixed block does
    // not split the heap. The lock is needed because Fill gives out a bare pointer into the block,
    // which the converter uses after Fill has returned.
    QQT_MoveHHi(r.sample);
    QQT_HLock(r.sample);
    r.source.desc = in;
    // Without this flag the converter would take the record for a plain SoundComponentData and not
    // look at the extended fields.
    r.source.desc.flags = kExtendedSoundData;
    r.source.recordSize = sizeof(ExtendedSoundComponentData);
    // The converter is to go by bufferSize; the sampleCount Fill writes is marked as not to be
    // relied on.
    r.source.extendedFlags = kExtendedSoundSampleCountNotValid | kExtendedSoundBufferSizeValid;
    SoundConverterFillBufferDataUPP fill = QQT_NewSoundConverterFillBufferDataUPP(&SoundReader::Fill);
    EXPECT_EQ(fill, &SoundReader::Fill);
    EXPECT_EQ(QQT_SoundConverterBeginConversion(sc), noErr);
    std::vector<unsigned char> pcm, buffer(65536);
    // One round may call Fill several times or not at all. The loop ends when the source has run
    // dry and the converter holds nothing back; stopping at the first of these alone could lose
    // the tail.
    for (;;) {
        UInt32 bytes = 0, frames = 0, flags = 0;
        EXPECT_EQ(QQT_SoundConverterFillBuffer(sc, fill, &r, buffer.data(), UInt32(buffer.size()), &bytes, &frames, &flags), noErr);
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + bytes);
        if (!(flags & kSoundConverterHasLeftOverData) && !r.more)
            break;
    }
    UInt32 frames = 0, bytes = 0;
    // Fetches what the converter still holds. The counts come back as frames, then bytes, the
    // reverse of the order in QQT_SoundConverterFillBuffer.
    EXPECT_EQ(QQT_SoundConverterEndConversion(sc, buffer.data(), &frames, &bytes), noErr);
    pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + bytes);
    QQT_DisposeSoundConverterFillBufferDataUPP(fill);
    QQT_DisposeHandle(r.sample);
    QQT_SoundConverterClose(sc);
    return pcm;
}

// The video reader's drawing of the frame at a movie time, as BGRA rows.
std::vector<unsigned char> DrawFrame(Movie movie, GWorldPtr world, TimeValue time)
{
    // The movie must already draw into world, as MakeWorld arranges; this function reads the
    // pixels from world but does not attach it.
    Rect box;
    QQT_GetMovieBox(movie, &box);
    QQT_SetMovieTimeValue(movie, time);
    RgnHandle saved = QQT_NewRgn();
    EXPECT_NE(saved, nullptr);
    {
        // Saving the clip, drawing and putting the clip back have to run as one step. Another
        // thread's QQT_ClipRect in between would cut the drawing or be saved and restored in place
        // of the right clip.
        CLockQuickTime lock;
        QQT_GetClip(saved);
        QQT_ClipRect(&box);
        // Marks the whole picture as needing to be drawn, even if the time has not changed; the
        // drawing itself happens in QQT_MoviesTask.
        QQT_UpdateMovie(movie);
        QQT_MoviesTask(movie, 0);
        QQT_SetClip(saved);
        QQT_DisposeRgn(saved);
    }
    PixMapHandle pm = QQT_GetGWorldPixMap(world);
    const auto *base = reinterpret_cast<const unsigned char *>(QQT_GetPixBaseAddr(pm));
    // The upper two bits of rowBytes are flags, not length. A row in memory may be longer than the
    // picture, so width * 4 bytes are taken from each: 64 by 48 pixels give 12288 bytes with no
    // padding.
    size_t rowBytes = size_t((*pm)->rowBytes & 0x3FFF), width = size_t(box.right - box.left);
    std::vector<unsigned char> rows;
    for (int y = box.top; y < box.bottom; ++y)
        rows.insert(rows.end(), base + size_t(y) * rowBytes, base + size_t(y) * rowBytes + width * 4);
    return rows;
}

// Makes a world of the movie's size and directs the movie to it. The pixels stay locked because
// DrawFrame and the tests use their address directly. The caller disposes of the world.
GWorldPtr MakeWorld(Movie movie)
{
    Rect box;
    QQT_GetMovieBox(movie, &box);
    GWorldPtr world = nullptr;
    EXPECT_EQ(QQT_QTNewGWorld(&world, k32BGRAPixelFormat, &box, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = QQT_GetGWorldPixMap(world);
    EXPECT_TRUE(QQT_LockPixels(pm));
    QQT_SetMovieGWorld(movie, world, nullptr);
    return world;
}

// The largest difference between bytes at the same place, over the shorter length: {10, 20}
// against {12, 20, 99} gives 2, and an empty vector gives 0. A difference in length has to be
// checked apart from this.
int MaxDifference(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

} // namespace

TEST_F(BridgeTest, QuickTimeIsPresent)
{
    SInt32 version = 0;
    EXPECT_EQ(QQT_Gestalt(gestaltQuickTime, &version), noErr);
    EXPECT_NE(version, 0);
    // A selector nobody has registered must give its error, which shows that the answer above is
    // not simply success for whatever is asked.
    EXPECT_EQ(QQT_Gestalt(FOUR_CHAR_CODE("none"), &version), gestaltUndefSelectorErr);
}

// Ten frames at ten a second with 8000 Hz mono sound make a movie of one second, so a duration
// equals its time scale throughout.
TEST_F(BridgeTest, ReadersSeeTracksTimeScalesDurationsAndDescriptions)
{
    std::string path = Work("movie.mov");
    ASSERT_TRUE(MovieTools::MakeMovie(path, {"png", 64, 48, 10, 10, true, 8000, 1}));
    FSSpec spec;
    ASSERT_EQ(QQT_NativePathNameToFSSpec(path.c_str(), &spec, 0), noErr);
    FInfo info;
    ASSERT_EQ(QQT_FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, MovieFileType);

    OpenedMovie m(path);
    ASSERT_EQ(m.Result(), noErr);
    EXPECT_EQ(QQT_GetMovieTrackCount(m.movie), 2);
    TimeScale scale = QQT_GetMovieTimeScale(m.movie);
    ASSERT_GT(scale, 0);
    EXPECT_EQ(QQT_GetMovieDuration(m.movie), scale);   // one second
    Rect box;
    QQT_GetMovieBox(m.movie, &box);
    EXPECT_EQ(box.right - box.left, 64);
    EXPECT_EQ(box.bottom - box.top, 48);

    // With movieTrackCharacteristic the third argument is a characteristic that several media
    // types can share; the sound search below uses movieTrackMediaType and names one type.
    Track video = QQT_GetMovieIndTrackType(m.movie, 1, VisualMediaCharacteristic, movieTrackCharacteristic | movieTrackEnabledOnly);
    ASSERT_NE(video, nullptr);
    Media vmedia = QQT_GetTrackMedia(video);
    EXPECT_EQ(QQT_GetMediaDuration(vmedia), QQT_GetMediaTimeScale(vmedia));
    ASSERT_EQ(QQT_GetMediaSampleDescriptionCount(vmedia), 1);
    Handle desc = QQT_NewEmptyHandle();
    QQT_GetMediaSampleDescription(vmedia, 1, desc);
    ASSERT_EQ(QQT_GetMoviesError(), noErr);
    // Points into the handle's block, so it is good only until the handle is disposed of.
    auto *id = reinterpret_cast<ImageDescription *>(*desc);
    EXPECT_EQ(id->cType, FOUR_CHAR_CODE("png "));
    EXPECT_EQ(id->width, 64);
    EXPECT_EQ(id->height, 48);
    // idSize counts the whole description with its extensions, so the handle must hold exactly
    // that much.
    EXPECT_EQ(QQT_GetHandleSize(desc), id->idSize);
    QQT_DisposeHandle(desc);

    Track sound = QQT_GetMovieIndTrackType(m.movie, 1, SoundMediaType, movieTrackMediaType | movieTrackEnabledOnly);
    ASSERT_NE(sound, nullptr);
    Media smedia = QQT_GetTrackMedia(sound);
    EXPECT_EQ(QQT_GetMediaTimeScale(smedia), 8000);
    EXPECT_EQ(QQT_GetMediaDuration(smedia), 8000);
    desc = QQT_NewEmptyHandle();
    QQT_GetMediaSampleDescription(smedia, 1, desc);
    auto *sd = reinterpret_cast<SoundDescription *>(*desc);
    EXPECT_EQ(sd->dataFormat, k16BitBigEndianFormat);
    EXPECT_EQ(sd->numChannels, 1);
    EXPECT_EQ(sd->sampleSize, 16);
    EXPECT_EQ(sd->sampleRate, UnsignedFixed(8000) << 16);
    QQT_DisposeHandle(desc);
}

// Steps through the media by time and compares the stored bytes, with no decoding on either side.
TEST_F(BridgeTest, VideoSamplesAreTheFilesFrames)
{
    std::string path = Work("movie.mov");
    ASSERT_TRUE(MovieTools::MakeMovie(path, {"png", 32, 24, 5, 5, false}));
    // The media tools copy each frame out as it is stored.
    ASSERT_EQ(MovieTools::Run("ffmpeg", {"-v", "error", "-y", "-i", path, "-c", "copy", "-f", "image2", Work("f%d.png")}), 0);
    OpenedMovie m(path);
    ASSERT_EQ(m.Result(), noErr);
    Media media = QQT_GetTrackMedia(QQT_GetMovieIndTrack(m.movie, 1));
    // Starts empty; the limit of 0 in the loop's calls means no limit, so the handle grows to fit
    // each frame.
    Handle data = QQT_NewHandle(0);
    TimeValue t = 0;
    for (int i = 1; i <= 5; ++i) {
        SInt32 size = 0, count = 0;
        TimeValue at = 0, perSample = 0;
        SInt16 flags = 0;
        ASSERT_EQ(QQT_GetMediaSample(media, data, 0, &size, t, &at, &perSample, nullptr, nullptr, 0, &count, &flags), noErr);
        // The time asked for is the end of the sample before, so equality here means the samples
        // follow one another without gap or overlap.
        EXPECT_EQ(at, t);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(flags & mediaSampleNotSync, 0);
        // The tool numbers its pictures from 1, hence the loop from 1 to 5.
        auto expected = MovieTools::ReadAll(Work("f" + std::to_string(i) + ".png"));
        // Must hold before the bytes are compared, since std::equal reads expected.size() bytes
        // from the handle.
        ASSERT_EQ(size_t(size), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<unsigned char *>(*data)));
        t = at + perSample;
    }
    EXPECT_EQ(t, QQT_GetMediaDuration(media));
    // A handle too small to grow into is refused, not overrun.
    SInt32 size = 0;
    // A PNG's signature and header chunk already take 33 bytes, so no frame fits in 16.
    EXPECT_EQ(QQT_GetMediaSample(media, data, 16, &size, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr),
              maxSizeToGrowTooSmall);
    QQT_DisposeHandle(data);
}

TEST_F(BridgeTest, DrawnFramesEqualTheToolsDecoding)
{
    struct Case {
        const char *codec;
        int tolerance;   // JPEG's colour conversion may round differently
    };
    // Raw BGRA pictures are read from the file into the world as they are stored.
    for (Case c : {Case{"png", 0}, Case{"mjpeg", 3}, Case{"rawvideo", 0}}) {
        SCOPED_TRACE(c.codec);
        std::string path = Work(std::string(c.codec) + ".mov");
        ASSERT_TRUE(MovieTools::MakeMovie(path, {c.codec, 64, 48, 10, 10, false}));
        OpenedMovie m(path);
        ASSERT_EQ(m.Result(), noErr);
        GWorldPtr world = MakeWorld(m.movie);
        TimeScale scale = QQT_GetMovieTimeScale(m.movie);
        // Frames out of order and in order: the decoder starts again where it must.
        for (int frame : {3, 4, 0, 9}) {
            SCOPED_TRACE(frame);
            // The middle of the frame, so that rounding cannot land on a neighbour: with a scale
            // of 10240, frame 3 gives 1024 * 3.5 + 0.5, cut to 3584, between 3072 and 4096.
            TimeValue time = TimeValue((scale / 10.0) * (frame + 0.5) + 0.5);
            auto drawn = DrawFrame(m.movie, world, time);
            auto expected = MovieTools::DecodeFrameBGRA(path, frame, m_folder.Root().string());
            // MaxDifference ignores surplus bytes, so the sizes have to agree first.
            ASSERT_EQ(drawn.size(), expected.size());
            EXPECT_LE(MaxDifference(drawn, expected), c.tolerance);
        }
        QQT_DisposeGWorld(world);
    }
}

TEST_F(BridgeTest, ConvertedSoundEqualsTheToolsDecoding)
{
    // 96 kHz is above what a 16.16 rate holds: the description says 0 and the
    // media's time scale the rate.
    for (auto [channels, rate] : {std::pair{1, 22050}, std::pair{2, 22050}, std::pair{2, 96000}}) {
        SCOPED_TRACE(rate);
        std::string path = Work("sound.mov");
        ASSERT_TRUE(MovieTools::MakeMovie(path, {"", 0, 0, 15, 10, true, rate, channels}));
        OpenedMovie m(path);
        ASSERT_EQ(m.Result(), noErr);
        Media media = QQT_GetTrackMedia(QQT_GetMovieIndTrack(m.movie, 1));
        EXPECT_EQ(QQT_GetMediaTimeScale(media), rate);
        // Fifteen frames at ten a second are 1.5 seconds: 33075 at 22050 Hz. In mono that is 66150
        // bytes of 16-bit sound, more than one 65536-byte buffer of the converter loop.
        EXPECT_EQ(QQT_GetMediaDuration(media), rate * 3 / 2);
        Handle desc = QQT_NewEmptyHandle();
        QQT_GetMediaSampleDescription(media, 1, desc);
        const auto *sd = reinterpret_cast<const SoundDescription *>(*desc);
        EXPECT_EQ(sd->sampleRate, rate > 65535 ? 0u : UnsignedFixed(rate) << 16);
        EXPECT_EQ(sd->numChannels, channels);
        QQT_DisposeHandle(desc);
        auto pcm = ReadSoundThroughConverter(m.movie);
        auto expected = MovieTools::DecodeSound(path, m_folder.Root().string());
        // Two empty results would compare equal and prove nothing.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(pcm.size(), expected.size());
        EXPECT_TRUE(pcm == expected);
    }
}

// The bytes of the atom at a path of types from the top of a movie file: its
// contents' offset and size, or {0, 0}.
std::pair<size_t, size_t> FindAtom(const std::vector<unsigned char> &file, std::vector<std::string> path)
{
    // begin and end bound the atoms being searched. Each level found narrows them to that atom's
    // contents, where the next type is looked for.
    size_t begin = 0, end = file.size();
    for (size_t level = 0; level < path.size(); ++level) {
        bool found = false;
        for (size_t at = begin; at + 8 <= end;) {
            size_t size = (size_t(file[at]) << 24) | (size_t(file[at + 1]) << 16) | (size_t(file[at + 2]) << 8) | file[at + 3];
            // The size counts the 8-byte header, so a smaller one would stall the walk, and one
            // past the end would lead outside the range. The special sizes 0 and 1 are not
            // followed either: the search gives up there.
            if (size < 8 || at + size > end)
                return {0, 0};
            // The first atom of a type is taken, and the search does not come back to try a later
            // one of the same type.
            if (std::string(reinterpret_cast<const char *>(&file[at + 4]), 4) == path[level]) {
                begin = at + 8;
                end = at + size;
                found = true;
                break;
            }
            at += size;
        }
        if (!found)
            return {0, 0};
    }
    // The header is left out: an atom of 28 bytes gives a size of 20.
    return {begin, end - begin};
}

// Overwrites four bytes, highest first: 0x00028000 becomes 00 02 80 00. The file keeps its length,
// so offsets stored in it stay right. The caller makes sure that at + 4 lies within the file.
void PutBE32(std::vector<unsigned char> &file, size_t at, UInt32 v)
{
    for (int i = 0; i < 4; ++i)
        file[at + size_t(i)] = UInt8(v >> (24 - 8 * i));
}

TEST_F(BridgeTest, MovieRateIsTheOneTheFileGives)
{
    std::string path = Work("rate.mov");
    ASSERT_TRUE(MovieTools::MakeMovie(path, {"png", 32, 24, 5, 10, false}));
    {
        OpenedMovie m(path);
        ASSERT_EQ(m.Result(), noErr);
        EXPECT_EQ(QQT_GetMovieRate(m.movie), Fixed(1 << 16));
    }
    // The movie header's rate field (after version, two times, scale and duration).
    auto bytes = MovieTools::ReadAll(path);
    auto [mvhd, size] = FindAtom(bytes, {"moov", "mvhd"});
    // Five fields of 4 bytes come before the rate, which therefore fills bytes 20 to 23.
    ASSERT_GE(size, 24u);
    // 2.5 as a 16.16 number: 2 in the upper half and 0x8000, a half, in the lower.
    PutBE32(bytes, mvhd + 20, 0x00028000);
    std::string fast = Work("fast.mov");
    MovieTools::WriteAll(fast, bytes);
    OpenedMovie m(fast);
    ASSERT_EQ(m.Result(), noErr);
    EXPECT_EQ(QQT_GetMovieRate(m.movie), Fixed(0x00028000));
    // The 0 could also be a real rate, that of a stopped movie; the error asked for next tells the
    // two apart.
    EXPECT_EQ(QQT_GetMovieRate(nullptr), 0);
    EXPECT_EQ(QQT_GetMoviesError(), invalidMovie);
}

TEST_F(BridgeTest, TheFilesEditListDecidesWhatTheTrackShows)
{
    // Ten frames at 10 per second (media time scale 10240, 1024 a frame);
    // the movie header's scale is 1000.
    std::string original = Work("frames.mov");
    ASSERT_TRUE(MovieTools::MakeMovie(original, {"png", 32, 24, 10, 10, false}));
    std::vector<std::vector<unsigned char>> frames;
    for (int i = 0; i < 10; ++i)
        frames.push_back(MovieTools::DecodeFrameBGRA(original, i, m_folder.Root().string()));
    struct Case {
        const char *what;
        // The edit's length is in the movie header's scale, its start in the media's scale, and
        // its rate is 16.16.
        UInt32 editMs, mediaTime, rate;
        TimeValue duration;                       // of the movie, in its scale (the media's)
        std::vector<std::pair<TimeValue, int>> shown;   // movie time -> frame, -1: nothing drawn
    };
    // 400 ms are 0.4 * 10240 = 4096 units. Starting at media time 3072, movie time 1023 is still
    // frame 3 and 1024 is frame 4; 4096 is the end, where nothing is drawn. At double rate, movie
    // time 512 is media time 1024, frame 1, and 5119 is 10238, frame 9. A media time of
    // 0xFFFFFFFF, which is -1, marks an edit without media.
    const Case cases[] = {
        {"frames 3 to 6", 400, 3 * 1024, 0x10000, 4096, {{0, 3}, {1023, 3}, {1024, 4}, {3 * 1024 + 10, 6}, {4096, -1}}},
        {"twice as fast", 500, 0, 0x20000, 5120, {{0, 0}, {512, 1}, {2560, 5}, {5119, 9}}},
        {"an empty edit", 300, 0xFFFFFFFF, 0x10000, 3072, {{0, -1}, {2000, -1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = MovieTools::ReadAll(original);
        auto [elst, size] = FindAtom(bytes, {"moov", "trak", "edts", "elst"});
        // Version and flags, the entry count, then one entry of three 4-byte fields: 4 + 4 + 12 =
        // 20. The three writes below replace that entry, from offset 8 on.
        ASSERT_EQ(size, 20u);   // one entry, as the tool writes it
        PutBE32(bytes, elst + 8, c.editMs);
        PutBE32(bytes, elst + 12, c.mediaTime);
        PutBE32(bytes, elst + 16, c.rate);
        std::string path = Work("edited.mov");
        MovieTools::WriteAll(path, bytes);
        OpenedMovie m(path);
        ASSERT_EQ(m.Result(), noErr);
        // The scale reported is the media's, though the header says 1000; the times in the table
        // rest on this.
        ASSERT_EQ(QQT_GetMovieTimeScale(m.movie), 10240);
        EXPECT_EQ(QQT_GetMovieDuration(m.movie), c.duration);
        EXPECT_EQ(QQT_GetTrackDuration(QQT_GetMovieIndTrack(m.movie, 1)), c.duration);
        // The media keeps every sample.
        EXPECT_EQ(QQT_GetMediaDuration(QQT_GetTrackMedia(QQT_GetMovieIndTrack(m.movie, 1))), 10240);
        GWorldPtr world = MakeWorld(m.movie);
        for (auto [time, frame] : c.shown) {
            SCOPED_TRACE(time);
            // A marker the drawing replaces, or leaves when nothing is shown.
            PixMapHandle pm = QQT_GetGWorldPixMap(world);
            // Done before each drawing because the world is reused: a frame left from the time
            // before could pass for a new one. 24 is the picture's height in rows.
            std::memset(QQT_GetPixBaseAddr(pm), 0x5A, size_t((*pm)->rowBytes & 0x3FFF) * 24);
            auto drawn = DrawFrame(m.movie, world, time);
            if (frame < 0)
                EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](unsigned char b) { return b == 0x5A; }));
            else
                EXPECT_EQ(MaxDifference(drawn, frames[size_t(frame)]), 0);
        }
        QQT_DisposeGWorld(world);
    }
}

TEST_F(BridgeTest, TheTracksMatrixTurnsTheDrawnFrame)
{
    // The tool turns a movie a quarter to the right by its track matrix alone
    // (the samples are copied), and shows its frames turned.
    std::string upright = Work("upright.mov"), turned = Work("turned.mov");
    ASSERT_TRUE(MovieTools::MakeMovie(upright, {"png", 32, 24, 4, 10, false}));
    ASSERT_EQ(MovieTools::Run("ffmpeg", {"-v", "error", "-y", "-i", upright, "-c", "copy", "-metadata:s:v:0", "rotate=90",
                                         "-f", "mov", turned}),
              0);
    OpenedMovie m(turned);
    ASSERT_EQ(m.Result(), noErr);
    MatrixRecord matrix;
    QQT_GetTrackMatrix(QQT_GetMovieIndTrack(m.movie, 1), &matrix);
    // With these four values a point (x, y) goes to (y, -x) before the offset is added, so 32 by
    // 24 becomes 24 by 32. The box starting at 0, 0 below shows that the offset brings the picture
    // back to the origin.
    EXPECT_EQ(matrix.matrix[0][0], 0);
    EXPECT_EQ(matrix.matrix[0][1], -(1 << 16));
    EXPECT_EQ(matrix.matrix[1][0], 1 << 16);
    EXPECT_EQ(matrix.matrix[1][1], 0);
    Rect box;
    QQT_GetMovieBox(m.movie, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 24);
    EXPECT_EQ(box.bottom, 32);
    GWorldPtr world = MakeWorld(m.movie);
    for (int frame : {0, 3}) {
        SCOPED_TRACE(frame);
        auto expected = MovieTools::DecodeFrameBGRA(turned, frame, m_folder.Root().string());
        ASSERT_EQ(expected.size(), 24u * 32u * 4u);
        // 1024 units a frame, at 10 frames a second and a scale of 10240, so this is the frame's
        // first moment.
        EXPECT_EQ(MaxDifference(DrawFrame(m.movie, world, frame * 1024), expected), 0);
    }
    QQT_DisposeGWorld(world);
    // An upright movie keeps the identity.
    OpenedMovie plain(upright);
    QQT_GetTrackMatrix(QQT_GetMovieIndTrack(plain.movie, 1), &matrix);
    EXPECT_EQ(matrix.matrix[0][0], 1 << 16);
    // The last column of a QuickTime matrix is 2.30 fixed point, so one is 1 << 30 here and 1 <<
    // 16 above.
    EXPECT_EQ(matrix.matrix[2][2], 1 << 30);
}

TEST_F(BridgeTest, NextInterestingTimeWalksTheFrames)
{
    std::string path = Work("movie.mov");
    ASSERT_TRUE(MovieTools::MakeMovie(path, {"png", 16, 16, 4, 4, true}));
    OpenedMovie m(path);
    ASSERT_EQ(m.Result(), noErr);
    // Limits the search to tracks that can be seen; otherwise the sound track's samples would add
    // times of their own.
    OSType eyes = VisualMediaCharacteristic;
    // Time 0 is put in by hand, since the search returns times after the one it is given.
    std::vector<TimeValue> times{0};
    for (;;) {
        TimeValue next = 0;
        QQT_GetMovieNextInterestingTime(m.movie, nextTimeMediaSample, 1, &eyes, times.back(), 0x10000, &next, nullptr);
        if (next == -1)
            break;
        // ASSERT and not EXPECT: a time that does not advance would keep the loop going for good.
        ASSERT_GT(next, times.back());
        times.push_back(next);
    }
    EXPECT_EQ(times.size(), 4u);
    TimeScale scale = QQT_GetMovieTimeScale(m.movie);
    // Four frames at four a second start at 0, 1/4, 1/2 and 3/4, so the third is at half the
    // scale.
    EXPECT_EQ(times[2], scale / 2);
}

// Damaged and truncated movies: QuickTime's error codes, never a crash; what
// opens can be read to its end.
TEST_F(BridgeTest, DamagedMoviesGiveErrors)
{
    std::string good = Work("good.mov");
    ASSERT_TRUE(MovieTools::MakeMovie(good, {"mjpeg", 32, 24, 6, 6, true}));
    auto bytes = MovieTools::ReadAll(good);
    ASSERT_GT(bytes.size(), 200u);
    std::vector<std::pair<std::string, std::vector<unsigned char>>> cases;
    cases.push_back({"empty", {}});
    // Read as an atom header, these bytes give a size of 0x78787878, far beyond the 300 there are.
    cases.push_back({"not a movie", std::vector<unsigned char>(300, 'x')});
    for (size_t cut : {size_t(8), size_t(40), bytes.size() / 3, bytes.size() / 2, bytes.size() - 7})
        cases.push_back({"cut at " + std::to_string(cut), std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(cut))});
    // A fixed seed gives the same damage on each run, so a failing case can be repeated by its
    // name.
    unsigned seed = 12345;
    for (int n = 0; n < 24; ++n) {
        auto damaged = bytes;
        for (int k = 0; k < 8; ++k) {
            seed = seed * 1103515245u + 12345u;
            // Flips one bit: seed >> 8 picks the byte, seed >> 4 the bit in it, so a remainder of
            // 3 gives the mask 8. Two flips may hit the same bit and cancel out.
            damaged[(seed >> 8) % damaged.size()] ^= UInt8(1u << ((seed >> 4) % 8));
        }
        cases.push_back({"flipped " + std::to_string(n), damaged});
    }
    int refused = 0;
    for (const auto &[name, data] : cases) {
        SCOPED_TRACE(name);
        std::string path = Work("damaged.mov");
        MovieTools::WriteAll(path, data);
        OpenedMovie m(path);
        if (m.Result() != noErr) {
            EXPECT_LT(m.Result(), 0);
            ++refused;
            continue;
        }
        // Whatever opened reads through without harm.
        Handle h = QQT_NewHandle(0);
        for (SInt32 i = 1; i <= QQT_GetMovieTrackCount(m.movie); ++i) {
            Media media = QQT_GetTrackMedia(QQT_GetMovieIndTrack(m.movie, i));
            TimeValue t = 0, end = QQT_GetMediaDuration(media);
            while (t < end) {
                TimeValue at = 0, per = 0;
                SInt32 size = 0, count = 0;
                if (QQT_GetMediaSample(media, h, 0, &size, t, &at, &per, nullptr, nullptr, 0, &count, nullptr) != noErr)
                    break;
                EXPECT_EQ(size, QQT_GetHandleSize(h));
                t = at + per * count;
            }
        }
        QQT_DisposeHandle(h);
        Rect box;
        QQT_GetMovieBox(m.movie, &box);
        // Damage or a missing picture track can leave an empty box, for which no world is made.
        // What is drawn is not compared, as a damaged frame has no right answer.
        if (box.right > 0 && box.bottom > 0) {
            GWorldPtr world = MakeWorld(m.movie);
            DrawFrame(m.movie, world, 0);
            QQT_DisposeGWorld(world);
        }
    }
    EXPECT_GE(refused, 6);   // the empty, foreign and header-cut files at least
}

// Eight threads make wrapped calls while another draws under the bridge's
// lock: inside the QuickTime calls there is never more than one thread.
TEST_F(BridgeTest, OneThreadAtATimeInsideQuickTime)
{
    std::string path = Work("movie.mov");
    ASSERT_TRUE(MovieTools::MakeMovie(path, {"mjpeg", 64, 48, 10, 10, true}));
    // Two openings of one file, so that the callers' reads and the drawing work on different
    // movies.
    OpenedMovie drawn(path), read(path);
    ASSERT_EQ(drawn.Result(), noErr);
    ASSERT_EQ(read.Result(), noErr);
    GWorldPtr world = MakeWorld(drawn.movie);
    Media sound = QQT_GetTrackMedia(QQT_GetMovieIndTrackType(read.movie, 1, SoundMediaType, movieTrackMediaType));
    // Reset after the setup, so that the counts cover the calls made from here on.
    VnResetQuickTimeProbe();
    // Atomic because this thread writes it while the eight callers read it.
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    for (int n = 0; n < 8; ++n)
        callers.emplace_back([&, n] {
            Handle h = QQT_NewHandle(64);
            while (!stop) {
                // Adds 4 bytes to the thread's own handle; the sample read below sets the handle
                // to the sample's size again, so it does not keep growing.
                QQT_PtrAndHand("abcd", h, 4);
                QQT_GetHandleSize(h);
                SInt32 size = 0;
                QQT_GetMediaSample(sound, h, 0, &size, (n * 97) % 8000, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
                QQT_GetMovieDuration(read.movie);
                Rect r{0, 0, 8, 8};
                // Changes the very clip that DrawFrame saves and restores, so the two really
                // compete.
                QQT_ClipRect(&r);
            }
            QQT_DisposeHandle(h);
        });
    TimeScale scale = QQT_GetMovieTimeScale(drawn.movie);
    // Sixty frames at least, and on until the callers have been in often
    // enough to have met the drawing (a loaded machine runs them seldom).
    for (int i = 0; i < 60 || (VnGetQuickTimeProbe().entries <= 1000 && i < 100000); ++i)
        DrawFrame(drawn.movie, world, TimeValue(i % 10) * scale / 10);
    // The callers use this function's locals by reference, so they are joined before anything they
    // use goes away and before the counts are read.
    stop = true;
    for (auto &t : callers)
        t.join();
    QQT_DisposeGWorld(world);
    VnQuickTimeProbe probe = VnGetQuickTimeProbe();
    // Few entries would make an overlap count of 0 mean little. The drawing loop also stops at
    // 100000 frames, so a count that stays low ends in a failure here, not in an endless loop.
    EXPECT_GT(probe.entries, 1000);
    EXPECT_EQ(probe.overlaps, 0);
}
