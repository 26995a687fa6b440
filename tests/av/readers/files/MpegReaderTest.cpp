// The MPEG readers through the mine: pictures equal ffmpeg's BGRA frames of
// the same file whether reached by decoding on or by a seek, a repeated
// request gives the same frame object, audio blocks equal ffmpeg's samples,
// and a stream whose time codes jump ahead holds the last frame across the
// jump and records the gap.
#include "ReaderMine.h"

#include "caches/MpegCache.h"
#include "caches/mpeg/MpegGapRegistry.h"
#include "readers/MinerTypes.h"
#include "readers/mine/MineOptions.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <mvp5mi.h>

#include <TestSupport/CrossProcessLock.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

using Bytes = std::vector<uint8_t>;

struct Streams {
    Kernel::CPtr<CMediaFileStreamsInfo> info;
    const CVideoStreamInfo* video {};
    const CAudioStreamInfo* audio {};
    LONG videoStream { -1 }, audioStream { -1 };
};

Streams Describe(ReaderMine& mine, const std::string& path)
{
    Streams s;
    EXPECT_EQ(S_OK, mine.Formats(CString(path.c_str()), s.info));
    for (LONG i = 0; s.info && i < s.info->GetFileStreamCount(); ++i) {
        if (s.info->GetVideoStream(i))
            s.video = s.info->GetVideoStream(i)->GetVideoFormat(0), s.videoStream = i;
        if (s.info->GetAudioStream(i))
            s.audio = s.info->GetAudioStream(i)->GetAudioFormat(0), s.audioStream = i;
    }
    return s;
}

Bytes Ffmpeg(const std::string& path, std::vector<std::string> output, const std::string& folder)
{
    const std::string out = folder + "/decoded.raw";
    std::vector<std::string> args { "ffmpeg", "-v", "error", "-y", "-i", path };
    args.insert(args.end(), output.begin(), output.end());
    args.push_back(out);
    EXPECT_TRUE(RunTool(args));
    return ReadBytes(out);
}

constexpr size_t FrameBytes = 64 * 48 * 4;

TEST(MpegReader, PicturesAndSoundAreThoseFfmpegDecodes)
{
    if (!TestSupport::HasProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    TestSupport::TempFolder folder;
    const std::string path = folder.Native("clip.mpg");
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25", "-f", "lavfi", "-i",
                          "sine=r=44100:d=3", "-frames:v", "50", "-c:v", "mpeg1video", "-g", "12", "-bf", "2",
                          "-c:a", "mp2", "-ac", "2", "-f", "mpeg", path }));
    ReaderMine mine;
    const Streams s = Describe(mine, path);
    ASSERT_TRUE(s.video && s.audio);
    ASSERT_EQ(Miner_Mpeg, s.video->GetMinerType());
    const Bytes all = Ffmpeg(path, { "-map", "0:v", "-fps_mode", "passthrough", "-pix_fmt", "bgra", "-f", "rawvideo" },
                             folder.Native(""));
    ASSERT_EQ(50 * FrameBytes, all.size());
    auto theirs = [&](int n) { return Bytes(all.begin() + long(n * FrameBytes), all.begin() + long((n + 1) * FrameBytes)); };
    auto counts = reinterpret_cast<MpegParserCallCounts>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(MVP5MI_LIBRARY), "VnMpegParserCallCounts")));
    ASSERT_TRUE(counts);
    // On in order, a seek ahead, on by two, back, far back, the last: the
    // seeks and the pictures decoded on that each frame costs (the first
    // request also seeks to frame 0 for the stream).
    struct Step {
        int frame;
        long seeks, pictures;
    };
    for (Step step : { Step { 10, 2, 0 }, Step { 11, 0, 1 }, Step { 12, 0, 1 }, Step { 20, 1, 0 }, Step { 22, 0, 2 },
                       Step { 14, 1, 0 }, Step { 16, 0, 2 }, Step { 0, 1, 0 }, Step { 1, 0, 1 }, Step { 49, 1, 0 },
                       Step { 37, 1, 0 }, Step { 36, 1, 0 } }) {
        SCOPED_TRACE(step.frame);
        long seeks0 = 0, pictures0 = 0, seeks1 = 0, pictures1 = 0;
        counts(&seeks0, &pictures0);
        VideoAnswer answer = mine.Video(path, *s.video, step.frame, s.videoStream);
        counts(&seeks1, &pictures1);
        ASSERT_EQ(S_OK, answer.status);
        EXPECT_TRUE(FramePixels(*answer.frame.Get()) == theirs(step.frame));
        EXPECT_EQ(step.seeks, seeks1 - seeks0);
        EXPECT_EQ(step.pictures, pictures1 - pictures0);
    }
    VideoAnswer first = mine.Video(path, *s.video, 30, s.videoStream);
    VideoAnswer again = mine.Video(path, *s.video, 30, s.videoStream);
    ASSERT_EQ(S_OK, again.status);
    EXPECT_EQ(first.frame.Get(), again.frame.Get()) << "a repeated frame is decoded once";
    EXPECT_NE(S_OK, mine.Video(path, *s.video, 50, s.videoStream).status);

    const Bytes sound = Ffmpeg(path, { "-map", "0:a", "-f", "s16le" }, folder.Native(""));
    const LONGLONG total = LONGLONG(sound.size() / 4);
    // Blocks in order, a jump ahead, one back, the end.
    for (auto [start, end] : std::vector<std::pair<LONGLONG, LONGLONG>> {
             { 0, 8192 }, { 8192, 16384 }, { 16384, 20000 }, { 60000, 61000 }, { 3000, 9000 } }) {
        SCOPED_TRACE(start);
        Bytes ours;
        ASSERT_EQ(S_OK, mine.Audio(CString(path.c_str()), *s.audio, start, end, ours, s.audioStream));
        ASSERT_EQ(size_t(end - start) * 4, ours.size());
        int worst = 0;
        for (size_t i = 0; i < ours.size() / 2; ++i) {
            int16_t a, b;
            std::memcpy(&a, ours.data() + 2 * i, 2);
            std::memcpy(&b, sound.data() + size_t(start) * 4 + 2 * i, 2);
            worst = std::max(worst, std::abs(a - b));
        }
        EXPECT_LE(worst, 1);
    }
    Bytes tail;
    EXPECT_NEAR(double(total), double(s.audio->GetSampleCount()), 1152);
    // The last samples; a block starting past the end fails.
    EXPECT_EQ(S_OK, mine.Audio(CString(path.c_str()), *s.audio, total - 100, total, tail, s.audioStream));
    EXPECT_NE(S_OK, mine.Audio(CString(path.c_str()), *s.audio, total + 9000, total + 9100, tail, s.audioStream));
}

TEST(MpegReader, FramesInsideATimeCodeJumpHoldTheLastFrame)
{
    if (!TestSupport::HasProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    TestSupport::TempFolder folder;
    // Two parts of 20 frames, the second's time code 10 frames further on
    // than where the first ends: one stream joined byte by byte.
    const std::string a = folder.Native("a.m2v"), b = folder.Native("b.m2v"), path = folder.Native("joined.mpg");
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25", "-frames:v", "20",
                          "-c:v", "mpeg2video", "-g", "10", "-bf", "0", "-timecode", "00:00:00:00", "-f", "mpeg2video", a }));
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25", "-ss", "1", "-frames:v",
                          "20", "-c:v", "mpeg2video", "-g", "10", "-bf", "0", "-timecode", "00:00:01:05", "-f", "mpeg2video", b }));
    Bytes joined = ReadBytes(a), second = ReadBytes(b);
    joined.insert(joined.end(), second.begin(), second.end());
    WriteBytes(path, joined);
    ReaderMine mine;
    const Streams s = Describe(mine, path);
    ASSERT_TRUE(s.video);
    ASSERT_EQ(Miner_Mpeg, s.video->GetMinerType());
    ASSERT_EQ(40, s.video->GetSampleCount());
    const Bytes all = Ffmpeg(path, { "-fps_mode", "passthrough", "-pix_fmt", "bgra", "-f", "rawvideo" }, folder.Native(""));
    ASSERT_EQ(40 * FrameBytes, all.size());
    auto theirs = [&](int n) { return Bytes(all.begin() + long(n * FrameBytes), all.begin() + long((n + 1) * FrameBytes)); };
    VideoAnswer last;
    for (int n = 17; n < 20; ++n) {
        last = mine.Video(path, *s.video, n, s.videoStream);
        ASSERT_EQ(S_OK, last.status);
        EXPECT_TRUE(FramePixels(*last.frame.Get()) == theirs(n)) << n;
    }
    // Frame 20 meets the jump: the gap [20, 30) is recorded and frame 19 held.
    for (int n : { 20, 25, 29 }) {
        VideoAnswer held = mine.Video(path, *s.video, n, s.videoStream);
        ASSERT_EQ(S_OK, held.status);
        EXPECT_EQ(last.frame.Get(), held.frame.Get()) << n;
    }
    CTPos end;
    end.SetSamplesAtRate(30, s.video->GetFrameRate());
    bool inside = true;
    const std::wstring wide(path.begin(), path.end());
    EXPECT_TRUE(CMpegGapRegistry::Instance().IsGapEnd(wide.c_str(), end, inside));
    // The frame at the gap's end is reached by a seek.
    VideoAnswer after = mine.Video(path, *s.video, 30, s.videoStream);
    ASSERT_EQ(S_OK, after.status);
    EXPECT_TRUE(FramePixels(*after.frame.Get()) == theirs(30));
}

} // namespace

namespace {

// The readers with the index cache: the first request starts the indexer
// once, its signal brings the index into the map, and later requests open
// the file with it and still deliver ffmpeg's pictures.
TEST(MpegReader, TheIndexerIsStartedOnceAndItsIndexIsUsed)
{
    const TestSupport::CrossProcessLock only(TestSupport::kMpegCacheEventLock);
    if (!TestSupport::HasProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    TestSupport::TempFolder folder;
    const std::string path = folder.Native("indexed.mpg");
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25", "-frames:v", "40",
                          "-c:v", "mpeg1video", "-g", "12", "-f", "mpeg", path }));
    const std::string indexer = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "MpegIndexer").string();
    ASSERT_TRUE(std::filesystem::exists(indexer));
    CMpegCache& cache = CMpegCache::Instance();
    cache.Initialise(CString(indexer.c_str()), CString(folder.Native("cache").c_str()), 0);
    ASSERT_TRUE(cache.IsInitialised());
    // Other tests of this process may have started it for their files.
    const size_t launches = cache.GetLaunchCount();
    ReaderMine mine;
    CMineOptions options;
    options.useMpegIndexCache = true;
    mine.SetOptions(options);
    const Streams s = Describe(mine, path);
    ASSERT_TRUE(s.video);
    const Bytes all = Ffmpeg(path, { "-fps_mode", "passthrough", "-pix_fmt", "bgra", "-f", "rawvideo" }, folder.Native(""));
    ASSERT_EQ(40 * FrameBytes, all.size());
    auto theirs = [&](int n) { return Bytes(all.begin() + long(n * FrameBytes), all.begin() + long((n + 1) * FrameBytes)); };
    VideoAnswer answer = mine.Video(path, *s.video, 3, s.videoStream);
    ASSERT_EQ(S_OK, answer.status);
    EXPECT_TRUE(FramePixels(*answer.frame.Get()) == theirs(3));
    EXPECT_EQ(launches + 1, cache.GetLaunchCount());
    CString index;
    for (int i = 0; i < 500 && !cache.GetIndex(CString(path.c_str()), true, index, false); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(index.IsEmpty());
    for (int n : { 33, 4, 20 }) {
        answer = mine.Video(path, *s.video, n, s.videoStream);
        ASSERT_EQ(S_OK, answer.status);
        EXPECT_TRUE(FramePixels(*answer.frame.Get()) == theirs(n)) << n;
    }
    EXPECT_EQ(launches + 1, cache.GetLaunchCount());
    cache.ShutDown();
}

} // namespace
