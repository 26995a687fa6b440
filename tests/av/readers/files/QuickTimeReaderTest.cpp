// The QuickTime readers against movies made by ffmpeg: the description of their
// tracks, frames equal to ffmpeg's decoding, and sound read block by block as
// ffmpeg decodes it, with requests that continue or restart the conversion.
#include "ReaderMine.h"

#include "readers/MinerTypes.h"
#include "readers/quicktime/QuickTimeStreams.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <Common/FileName.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

// The sources run 0.6 s at 10 pictures a second, so 0.6 * 10 = 6. The frame tests assert this
// count against ffmpeg's raw output before they cut single pictures out of it.
constexpr int Frames = 6;
// Sound rate of the short movies and of h264.mov; alac.mov and ima4.mov use 44100 instead.
constexpr int Rate = 8000;

// The movies are made once for the whole suite and shared by its tests, which may add files of
// their own to the folder but must leave the common ones as they are. What is expected comes from
// running ffmpeg on the same file at test time, so no reference data is stored.
class QuickTimeReader : public testing::Test
{
protected:
    // Results of the ffmpeg runs are not checked here: a build without some encoder leaves its
    // movie missing, and the tests look for the files they depend on.
    static void SetUpTestSuite()
    {
        // Created before ffmpeg is looked for, because SetUp asks for a path inside it even when
        // no movie was made.
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        // Each entry covers another way through the readers: qtrle with plain PCM in stereo, png
        // with IMA 4:1 in mono, and two movies whose sound is dropped by -an.
        const struct {
            const char* name;
            std::vector<std::string> codecs;
        } movies[] = {
            { "qtrle.mov", { "-c:v", "qtrle", "-c:a", "pcm_s16le", "-ac", "2" } },
            { "png.mov", { "-c:v", "png", "-c:a", "adpcm_ima_qt", "-ac", "1" } },
            { "jpeg.mov", { "-c:v", "mjpeg", "-q:v", "2", "-an" } },
            { "raw.mov", { "-c:v", "rawvideo", "-pix_fmt", "bgra", "-an" } },
        };
        for (const auto& m : movies) {
            // Sources of their own length: the muxer cuts no track short.
            std::vector<std::string> args { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc2=s=48x32:r=10:d=0.6", "-f", "lavfi", "-i",
                                            "sine=f=440:d=0.6:r=" + std::to_string(Rate) };
            // ffmpeg applies options to the file named after them, so the codecs must stand behind
            // both inputs and directly before the output path.
            args.insert(args.end(), m.codecs.begin(), m.codecs.end());
            args.push_back(Path(m.name));
            RunTool(args);
        }
        // H.264 whose pictures come out of the decoder in another order than
        // their samples go in, with AAC sound; ALAC sound.
        RunTool({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-f", "lavfi", "-i",
                  "sine=f=440:d=2:r=" + std::to_string(Rate), "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "12",
                  "-bf", "2", "-c:a", "aac", Path("h264.mov") });
        RunTool({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=48x32:r=10:d=2", "-f", "lavfi",
                  "-i", "sine=f=440:d=2:r=44100", "-c:v", "qtrle", "-c:a", "alac", "-ac", "2", Path("alac.mov") });
        // IMA 4:1 long enough that decoding from the middle meets a block
        // whose header differs from where decoding from the start arrives.
        RunTool({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                  "aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*1234*t*t):s=44100:d=1.5", "-c:a", "adpcm_ima_qt",
                  Path("ima4.mov") });
    }
    // The pointer is cleared after the delete, so a repeated run of the suite starts from a fresh
    // folder.
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    // One of the short movies stands for all of them: if jpeg.mov is absent, the test body is
    // skipped rather than failed. Movies that need a less common encoder are checked in the tests
    // that use them.
    void SetUp() override
    {
        if (!std::filesystem::exists(Path("jpeg.mov")))
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    // Path serves the command lines and the standard library, Name the engine's calls that take a
    // CString; both point at the same file in the folder.
    static std::string Path(const std::string& name) { return folder->Native(name); }
    static CString Name(const std::string& name) { return CString(Path(name).c_str()); }

    // Decodes a movie to raw bytes through the standard output. The caller must pass the format
    // with -f, since the output "-" has no file ending from which ffmpeg could take it. A failed
    // run is recorded as a test failure but still returns what was read, so callers check the size
    // before they index into it.
    static std::vector<uint8_t> Ffmpeg(const std::string& name, const std::vector<std::string>& output)
    {
        std::vector<std::string> args { "ffmpeg", "-v", "error", "-i", Path(name) };
        args.insert(args.end(), output.begin(), output.end());
        args.push_back("-");
        std::string raw;
        EXPECT_TRUE(RunTool(args, &raw));
        return std::vector<uint8_t>(raw.begin(), raw.end());
    }

    // Owned by the suite: valid from SetUpTestSuite to TearDownTestSuite, and null outside of it.
    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* QuickTimeReader::folder = nullptr;

TEST_F(QuickTimeReader, MoviesAreDescribedByTheirVisualAndSoundTracks)
{
    const struct {
        const char* name;
        LONG streams;
        LONG channels;  // 0: no sound
    } cases[] = { { "qtrle.mov", 2, 2 }, { "png.mov", 2, 1 }, { "jpeg.mov", 1, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMediaFileStreamsInfo info;
        ASSERT_TRUE(GetQuickTimeStreams(Name(c.name), info));
        EXPECT_EQ(Name(c.name), info.GetFilePath());
        // Streams are numbered across the whole file, not by kind: with a picture track at 0 the
        // sound is stream 1, while in ima4.mov, which has sound only, it is stream 0.
        ASSERT_EQ(c.streams, info.GetFileStreamCount());
        const CVideoStreamInfo& video = *info.GetVideoStream(0)->GetVideoFormat(0);
        EXPECT_EQ(Miner_QuickTime, video.GetMinerType());
        // The description holds -1.0 in place of a rate. Tests that ask for pictures by number
        // therefore set 10.0 or 25.0 on their own copy first.
        EXPECT_EQ(-1.0, video.GetFrameRate());
        EXPECT_EQ(CSize(48, 32), video.GetDIBFormat().GetFrameSize());
        EXPECT_EQ(Kernel::PixelFormat(3), video.GetDIBFormat().GetPixelFormat());
        // A tolerance of a millisecond, as the length is compared as a floating-point number of
        // seconds.
        EXPECT_NEAR(0.6, video.GetDuration().GetSeconds(), 0.001);
        if (c.channels) {
            const CAudioStreamInfo& audio = *info.GetAudioStream(1)->GetAudioFormat(0);
            EXPECT_EQ(Miner_QuickTime, audio.GetMinerType());
            EXPECT_EQ(Rate, audio.GetPCMFormat().GetSampleRate());
            EXPECT_EQ(16, audio.GetPCMFormat().GetBitsPerSample());
            EXPECT_EQ(c.channels, audio.GetPCMFormat().GetChannelCount());
            // As many samples as ffmpeg decodes from the track.
            const auto decoded = Ffmpeg(c.name, { "-map", "0:a", "-f", "s16le" });
            // One sample frame is two bytes for each channel: 19200 bytes of stereo are 19200 / 4
            // = 4800 samples, which is 0.6 s at 8000.
            EXPECT_EQ(LONG(decoded.size() / size_t(2 * c.channels)), audio.GetSampleCount());
        }
    }
    // Pictures and lists are no movies, whatever their names.
    std::filesystem::copy_file(Path("jpeg.mov"), Path("copy.mov"));
    // A hundred bytes of 'x' under a movie's ending: the content has to decide, not the name. The
    // copied movie at the end shows that a file added later to the same folder is still accepted.
    WriteBytes(Path("text.mov"), std::vector<uint8_t>(100, 'x'));
    CMediaFileStreamsInfo none;
    EXPECT_FALSE(GetQuickTimeStreams(Name("text.mov"), none));
    EXPECT_FALSE(GetQuickTimeStreams(Name("missing.mov"), none));
    EXPECT_TRUE(GetQuickTimeStreams(Name("copy.mov"), none));
}

TEST_F(QuickTimeReader, FramesAreThoseFfmpegDecodes)
{
    // One reader serves all three movies, so it also has to change from one file and codec to the
    // next.
    ReaderMine mine;
    for (const char* name : { "qtrle.mov", "png.mov", "jpeg.mov" }) {
        SCOPED_TRACE(name);
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(Name(name), info));
        ASSERT_TRUE(info);
        // Asked by frame number at the movie's rate.
        CVideoStreamInfo video = *info->GetVideoStream(0)->GetVideoFormat(0);
        // Set on a copy, so the description the reader returned stays as it was. At 10.0, frame n
        // lies at n / 10 s.
        video.SetFrameRate(10.0);
        const auto all = Ffmpeg(name, { "-pix_fmt", "bgra", "-f", "rawvideo" });
        const size_t frameBytes = 48 * 32 * 4;
        // Guards the slices below, which would run past the buffer if ffmpeg had written fewer
        // pictures.
        ASSERT_EQ(Frames * frameBytes, all.size());
        // The order goes back, to the last picture and back again. Going from 4 to 0 cannot be
        // answered by decoding onwards, and a codec that stores differences needs the earlier
        // pictures again.
        for (int n : { 4, 0, 5, 2 }) {
            SCOPED_TRACE(n);
            VideoAnswer answer = mine.Video(Path(name), video, n);
            ASSERT_EQ(S_OK, answer.status);
            EXPECT_EQ(CFieldInfo(1, 2, 2, 0), answer.frame->GetFieldInfo());
            const auto ours = FramePixels(*answer.frame.Get());
            // Picture n fills the bytes from n * 6144 up to (n + 1) * 6144: for n = 4 that is
            // 24576 to 30720.
            const std::vector<uint8_t> expected(all.begin() + long(n * frameBytes), all.begin() + long((n + 1) * frameBytes));
            ASSERT_EQ(expected.size(), ours.size());
            if (std::string(name) == "jpeg.mov") {
                // Another JPEG decoder: close, not equal.
                size_t distant = 0;
                for (size_t i = 0; i < ours.size(); ++i)
                    distant += std::abs(int(ours[i]) - int(expected[i])) > 8;
                // Of the 48 * 32 * 4 = 6144 bytes, fewer than 6144 / 50 = 122 may differ by more
                // than 8. A shifted or swapped picture would go far beyond that, rounding in the
                // decoder does not.
                EXPECT_LT(distant, ours.size() / 50);
            } else {
                EXPECT_TRUE(ours == expected);
            }
        }
    }
}

// Raw BGRA pictures go from the file straight into top-down frames; when the
// engine forces bottom-up rows, they are drawn into the movie's world and copied.
TEST_F(QuickTimeReader, RawPicturesAreThoseFfmpegDecodesInEitherRowOrder)
{
    const auto all = Ffmpeg("raw.mov", { "-pix_fmt", "bgra", "-f", "rawvideo" });
    const size_t frameBytes = 48 * 32 * 4;
    ASSERT_EQ(Frames * frameBytes, all.size());
    for (OriginType forced : { OriginType_Any, OriginType_BottomUp }) {
        SCOPED_TRACE(int(forced));
        ReaderMine mine;
        // Forced before the first request, so that no frame is handed out in another layout.
        mine.Allocator().ForceFormat(CSize(-1, -1), forced, -1);
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(Name("raw.mov"), info));
        ASSERT_TRUE(info);
        CVideoStreamInfo video = *info->GetVideoStream(0)->GetVideoFormat(0);
        video.SetFrameRate(10.0);
        for (int n : { 3, 0, 5 }) {
            SCOPED_TRACE(n);
            VideoAnswer answer = mine.Video(Path("raw.mov"), video, n);
            ASSERT_EQ(S_OK, answer.status);
            // Checks both ways at once: bottom-up if it was forced, top-down if the reader was
            // free to choose. Without this the pixel check could pass with both rounds taking the
            // same path.
            EXPECT_EQ(forced == OriginType_BottomUp, answer.frame->GetBitmap()->IsBottomUp());
            const std::vector<uint8_t> expected(all.begin() + long(n * frameBytes),
                                                all.begin() + long((n + 1) * frameBytes));
            // FramePixels fetches each row by its y, from the top down, so the same expected bytes
            // hold for both row orders in memory.
            EXPECT_TRUE(FramePixels(*answer.frame.Get()) == expected);
        }
    }
}

TEST_F(QuickTimeReader, PicturesDecodedOutOfOrderAreThoseFfmpegDecodesWhateverTheOrderAsked)
{
    if (!std::filesystem::exists(Path("h264.mov")))
        GTEST_SKIP() << "ffmpeg cannot write H.264";
    // 2 s at 25 pictures a second.
    constexpr int count = 50;
    const size_t frameBytes = 64 * 48 * 4;
    // The picture track is mapped explicitly, since this movie has sound as well and only pictures
    // may enter the raw stream.
    const auto all = Ffmpeg("h264.mov", { "-map", "0:v", "-pix_fmt", "bgra", "-f", "rawvideo" });
    ASSERT_EQ(count * frameBytes, all.size());
    std::vector<int> forwards(count), backwards(count);
    for (int n = 0; n < count; ++n) {
        forwards[size_t(n)] = n;
        // For 50 pictures this runs 49, 48, ... 0, so each request lies before the one just
        // answered.
        backwards[size_t(n)] = count - 1 - n;
    }
    // Alone, each in a fresh reader: the pictures before a key frame and
    // those at the end only come out once later samples went in or the
    // decoder was drained.
    const struct {
        const char* name;
        std::vector<int> frames;
        bool fresh;
    } orders[] = { { "alone", forwards, true }, { "in order", forwards, false }, { "backwards", backwards, false },
                   { "the last", { count - 1 }, false }, { "jumps", { 5, 30, 29, 48, 12, 11, 49, 0 }, false } };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        // Held by pointer so that it can be replaced between two pictures. The description is
        // fetched once and goes on being used with the later readers.
        auto mine = std::make_unique<ReaderMine>();
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine->Formats(Name("h264.mov"), info));
        CVideoStreamInfo video = *info->GetVideoStream(0)->GetVideoFormat(0);
        video.SetFrameRate(25.0);
        for (int n : order.frames) {
            SCOPED_TRACE(n);
            // A new reader has no decoder state from earlier pictures, so each answer must come
            // from this one request.
            if (order.fresh)
                mine = std::make_unique<ReaderMine>();
            VideoAnswer answer = mine->Video(Path("h264.mov"), video, n);
            ASSERT_EQ(S_OK, answer.status);
            const auto ours = FramePixels(*answer.frame.Get());
            // Both ends of both ranges are given, so a frame of the wrong size compares unequal
            // instead of being read past its end.
            ASSERT_TRUE(std::equal(ours.begin(), ours.end(), all.begin() + long(size_t(n) * frameBytes),
                                   all.begin() + long(size_t(n + 1) * frameBytes)) && ours.size() == frameBytes);
        }
    }
}

// The asked size changes the frame, not the scale: the picture stays at the top left at its own
// size. In 20x10 only its corner is left; in 60x40 the columns from 48 and the rows from 32 have
// to be zero in all four bytes, alpha included.
TEST_F(QuickTimeReader, FramesOfAnotherSizeAreClippedOrCleared)
{
    ReaderMine mine;
    Kernel::CPtr<CMediaFileStreamsInfo> info;
    ASSERT_EQ(S_OK, mine.Formats(Name("qtrle.mov"), info));
    const auto first = Ffmpeg("qtrle.mov", { "-frames:v", "1", "-pix_fmt", "bgra", "-f", "rawvideo" });
    for (CSize size : { CSize(20, 10), CSize(60, 40) }) {
        SCOPED_TRACE(size.cx);
        CVideoStreamInfo video = *info->GetVideoStream(0)->GetVideoFormat(0);
        video.SetFrameRate(10.0);
        video.GetDIBFormat().SetFrameSize(size);
        VideoAnswer answer = mine.Video(Path("qtrle.mov"), video, 0);
        ASSERT_EQ(S_OK, answer.status);
        const auto ours = FramePixels(*answer.frame.Get());
        // The valid area has to cover the whole asked size, 800 or 9600 bytes, also where the
        // movie has no picture.
        ASSERT_EQ(size_t(size.cx * size.cy * 4), ours.size());
        for (LONG y = 0; y < size.cy; ++y)
            for (LONG x = 0; x < size.cx; ++x) {
                // The two buffers have different row lengths: ours advances by the asked width,
                // ffmpeg's picture by 48.
                const uint8_t* p = &ours[size_t(y * size.cx + x) * 4];
                if (x < 48 && y < 32)
                    ASSERT_TRUE(std::equal(p, p + 4, &first[size_t(y * 48 + x) * 4])) << x << "," << y;
                else
                    ASSERT_EQ(0, p[0] | p[1] | p[2] | p[3]) << x << "," << y;
            }
    }
}

TEST_F(QuickTimeReader, SoundIsReadAsFfmpegDecodesIt)
{
    // IMA 4:1 blocks each start from their own header, where ffmpeg carries
    // its state over from the block before: near, not equal.
    const struct {
        const char* name;
        LONG channels;
        // Largest difference allowed for a 16-bit sample; 0 demands equality.
        int slack;
    } cases[] = { { "qtrle.mov", 2, 0 }, { "png.mov", 1, 128 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderMine mine;
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(Name(c.name), info));
        const CAudioStreamInfo audio = *info->GetAudioStream(1)->GetAudioFormat(0);
        const auto expected = Ffmpeg(c.name, { "-map", "0:a", "-f", "s16le" });
        const size_t frame = size_t(2 * c.channels);
        const LONGLONG total = LONGLONG(expected.size() / frame);
        // Keeps the fixed ranges below, which reach up to 2600, and the last 300 samples inside
        // the sound.
        ASSERT_GT(total, 2700);
        auto slice = [&](LONGLONG from, LONGLONG to) {
            return std::vector<uint8_t>(expected.begin() + long(from * LONGLONG(frame)),
                                        expected.begin() + long(to * LONGLONG(frame)));
        };
        // In order, continuing one conversion; then before what was decoded, which
        // restarts it; then the end of the sound.
        const std::pair<LONGLONG, LONGLONG> ranges[] = { { 0, 1000 }, { 1000, 2000 }, { 2100, 2600 }, { 200, 700 },
                                                         { total - 300, total } };
        for (const auto& [from, to] : ranges) {
            SCOPED_TRACE(from);
            std::vector<uint8_t> ours;
            ASSERT_EQ(S_OK, mine.Audio(Name(c.name), audio, from, to, ours, 1));
            const auto expected = slice(from, to);
            ASSERT_EQ(expected.size(), ours.size());
            // Samples are put together from two bytes, low byte first, and compared as signed
            // numbers: comparing the bytes singly would make a difference of 1 look large where it
            // carries into the high byte.
            for (size_t i = 0; i + 1 < ours.size(); i += 2)
                ASSERT_LE(std::abs(int16_t(ours[i] | (ours[i + 1] << 8)) - int16_t(expected[i] | (expected[i + 1] << 8))),
                          c.slack)
                    << i / 2;
        }
    }
}

TEST_F(QuickTimeReader, CompressedSoundIsReadWithTheCountOfItsTrack)
{
    // AAC begins with samples the encoder put before the sound, which the
    // track's edit leaves out; ALAC has none.
    const struct {
        const char* name;
        LONG channels;
    } cases[] = { { "h264.mov", 1 }, { "alac.mov", 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A movie whose encoder ffmpeg lacks is passed over, and the other one is still tested.
        if (!std::filesystem::exists(Path(c.name)))
            continue;
        std::string probed;
        ASSERT_TRUE(RunTool({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=duration_ts",
                              "-of", "csv=p=0", Path(c.name) },
                            &probed));
        // The track's length in units of its own time base, which for these sound tracks is one
        // sample, so it can be compared with the sample count directly.
        const LONGLONG count = std::stoll(probed);
        ReaderMine mine;
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(Name(c.name), info));
        const CAudioStreamInfo audio = *info->GetAudioStream(1)->GetAudioFormat(0);
        EXPECT_EQ(c.channels, audio.GetPCMFormat().GetChannelCount());
        EXPECT_EQ(count, audio.GetSampleCount());
        const auto decoded = Ffmpeg(c.name, { "-map", "0:a", "-f", "s16le" });
        const size_t frame = size_t(2 * c.channels);
        // ffmpeg may decode more than the track's length, for instance the rest of a last packet.
        // Only the first count samples are compared below.
        ASSERT_GE(LONGLONG(decoded.size() / frame), count);
        // The whole sound, then a stretch from its middle and its end, each
        // as ffmpeg decodes it; going on from the middle to the end crosses
        // many packets in one request.
        const std::pair<LONGLONG, LONGLONG> ranges[] = { { 0, count }, { count / 2 + 77, count / 2 + 1500 },
                                                         { count - 500, count } };
        for (const auto& [from, to] : ranges) {
            SCOPED_TRACE(from);
            std::vector<uint8_t> ours;
            ASSERT_EQ(S_OK, mine.Audio(Name(c.name), audio, from, to, ours, 1));
            ASSERT_EQ(size_t(to - from) * frame, ours.size());
            EXPECT_TRUE(std::equal(ours.begin(), ours.end(), decoded.begin() + long(size_t(from) * frame)));
        }
    }
}

// The sound is decoded once as a whole, then in stretches by fresh readers, and each stretch must
// equal its part of the whole exactly. Comparing with ffmpeg alone could not show this, because
// there a difference of up to 128 is allowed.
TEST_F(QuickTimeReader, Ima4SamplesDecodeTheSameWhereverReadingBegins)
{
    ASSERT_TRUE(std::filesystem::exists(Path("ima4.mov")));
    LONGLONG total = 0;
    CAudioStreamInfo audio;
    std::vector<uint8_t> whole;
    {
        ReaderMine mine;
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(Name("ima4.mov"), info));
        ASSERT_EQ(1, info->GetFileStreamCount());
        audio = *info->GetAudioStream(0)->GetAudioFormat(0);
        ASSERT_EQ(2, audio.GetPCMFormat().GetChannelCount());
        total = audio.GetSampleCount();
        // 1.5 s at 44100 are about 66150 samples, enough for the fixed starting points below.
        ASSERT_GT(total, 60000);
        ASSERT_EQ(S_OK, mine.Audio(Name("ima4.mov"), audio, 0, total, whole, 0));
    }
    // Each block starts from its own header: ffmpeg carries its state over
    // from block to block, so it is near, not equal.
    const auto decoded = Ffmpeg("ima4.mov", { "-f", "s16le" });
    ASSERT_EQ(whole.size(), decoded.size());
    // The index counts single values, with left and right in turn, not stereo pairs. Low byte
    // first: 0x34, 0x12 gives 0x1234.
    auto sample = [](const std::vector<uint8_t>& bytes, size_t i) { return int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    for (size_t i = 0; i < whole.size() / 2; ++i)
        ASSERT_LE(std::abs(sample(whole, i) - sample(decoded, i)), 128) << i;
    // A block holds 64 samples. 22080 = 64 * 345 starts exactly on one, 43160 lies 24 samples into
    // its block and 64 * 500 + 17 lies 17 into it, so the reader must decode from the block's
    // header and drop what comes before.
    for (LONGLONG from : { LONGLONG(22080), LONGLONG(43160), LONGLONG(64 * 500 + 17), total - 100 }) {
        SCOPED_TRACE(from);
        ReaderMine mine;
        std::vector<uint8_t> ours;
        // Shortens the last stretch, which has only 100 samples left before the end.
        const LONGLONG to = std::min(total, from + 3000);
        ASSERT_EQ(S_OK, mine.Audio(Name("ima4.mov"), audio, from, to, ours, 0));
        // Two channels of two bytes make 4 bytes a sample: 32017 starts at byte 128068.
        EXPECT_TRUE(std::equal(ours.begin(), ours.end(), whole.begin() + long(from * 4), whole.begin() + long(to * 4)));
    }
}

TEST_F(QuickTimeReader, CutMoviesAreAnsweredWithoutReadingPastTheirEnd)
{
    // Cut inside the sample data and inside the movie's header: whatever is
    // described is answered, with frames or with a failure.
    const auto whole = ReadBytes(Path("qtrle.mov"));
    ReaderMine mine;
    // The same reader takes all three cuts in turn, so it must still answer after a movie it
    // failed on. The last cut keeps only the first 60 bytes.
    for (size_t keep : { whole.size() / 2, whole.size() - 40, size_t(60) }) {
        SCOPED_TRACE(keep);
        const std::string name = "cut" + std::to_string(keep) + ".mov";
        WriteBytes(Path(name), std::vector<uint8_t>(whole.begin(), whole.begin() + long(keep)));
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        const LONG status = mine.Formats(Name(name), info);
        // Refusing the file is allowed, but only as E_FAIL; a wait that ran out gives 1 and fails
        // the test.
        if (status != S_OK) {
            EXPECT_EQ(LONG(E_FAIL), status);
            continue;
        }
        // A cut movie may be described with only some of its tracks, so each stream is looked up
        // and tested only if it is there.
        if (const CVideoStreamInfoArray* video = info->GetVideoStream(0)) {
            CVideoStreamInfo v = *video->GetVideoFormat(0);
            v.SetFrameRate(10.0);
            for (int n = 0; n < Frames; ++n) {
                const LONG frame = mine.Video(Path(name), v, n).status;
                EXPECT_TRUE(frame == S_OK || frame == LONG(E_FAIL)) << frame;
            }
        }
        if (const CAudioStreamInfoArray* audio = info->GetAudioStream(1)) {
            std::vector<uint8_t> samples;
            const LONG sound = mine.Audio(Name(name), *audio->GetAudioFormat(0), 0, 4000, samples, 1);
            // Audio returns 1 if no answer came and 2 if the blocks could not be fetched; both
            // fail here, so a reader that hangs is noticed.
            EXPECT_TRUE(sound == S_OK || sound == LONG(E_FAIL)) << sound;
        }
    }
}

// The description is made by hand, since the reader describes no sound for this movie. The request
// names stream 1, which jpeg.mov does not have, and has to be answered with E_FAIL rather than
// with silence or no answer.
TEST_F(QuickTimeReader, SoundRequestOfAMovieWithoutSoundFails)
{
    ReaderMine mine;
    CAudioStreamInfo audio;
    audio.SetMinerType(Miner_QuickTime);
    CPCMFormat pcm;
    pcm.SetSampleRate(Rate);
    pcm.SetBitsPerSample(16);
    pcm.SetChannelCount(1);
    audio.SetPCMFormat(pcm);
    FILETIME created {}, accessed {}, written {};
    ASSERT_TRUE(QCFileName::GetFileTime(Name("jpeg.mov"), &created, &accessed, &written));
    // The file's real write time, so that a description out of date cannot be the reason for the
    // failure.
    audio.SetModifiedTime(written);
    std::vector<uint8_t> samples;
    EXPECT_EQ(LONG(E_FAIL), mine.Audio(Name("jpeg.mov"), audio, 0, 100, samples, 1));
}

} // namespace
