// The Windows Media probe: ASF and MP3 files made by ffmpeg are described
// through the synchronous reader (MinerType 9), the picture's rate estimated
// from its first samples' times, MP3 sound only while MP3 decoding is on.
#include "ReaderMine.h"

#include "engine/module/MediaSwitches.h"
#include "readers/MinerTypes.h"
#include "readers/probe/StreamInfoMiner.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

// The media files are made once for the suite and shared through the static folder; the tests only
// read them. Expected values below, such as 64x48, 25 and 22050, come from the ffmpeg arguments in
// SetUpTestSuite, so the two must change together.
class WindowsMediaProbe : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Created even when ffmpeg is absent, because SetUp calls Path, which dereferences folder,
        // before it can decide to skip.
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        // The result of RunTool is not looked at here; SetUp decides whether to run a test by
        // whether clip.wmv exists.
        auto make = [](const std::vector<std::string>& args) {
            std::vector<std::string> all { "ffmpeg", "-v", "error", "-y" };
            all.insert(all.end(), args.begin(), args.end());
            RunTool(all);
        };
        // 50 frames at 25 per second match the 2 seconds of sound, so both streams are about
        // equally long.
        make({ "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25", "-f", "lavfi", "-i", "sine=r=22050:d=2", "-frames:v", "50",
               "-c:v", "wmv2", "-c:a", "wmav2", "-f", "asf", Path("clip.wmv") });
        make({ "-f", "lavfi", "-i", "sine=r=44100:d=1", "-c:a", "wmav2", "-f", "asf", Path("tone.wma") });
        // MP3 sound inside an ASF container, next to the bare MP3 file below: the switch has to
        // act on the codec, not on the kind of file.
        make({ "-f", "lavfi", "-i", "sine=r=44100:d=1", "-c:a", "libmp3lame", "-f", "asf", Path("mp3.asf") });
        make({ "-f", "lavfi", "-i", "sine=r=44100:d=1", "-c:a", "libmp3lame", Path("tone.mp3") });
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        if (!std::filesystem::exists(Path("clip.wmv")))
            GTEST_SKIP() << "ffmpeg is not installed";
    }
    static std::string Path(const std::string& name) { return folder->Native(name); }
    // The length is measured because an encoded file need not last exactly as long as its source.
    // The option p=0 drops the section name, leaving a bare number for stod, which would throw on
    // empty output.
    static double Seconds(const std::string& path)
    {
        std::string out;
        RunTool({ "ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path }, &out);
        return std::stod(out);
    }
    // EXPECT is used because ASSERT can't return from a function with a result, so callers must
    // check the pointer themselves. The description is still used after the ReaderMine that
    // produced it is gone.
    static Kernel::CPtr<CMediaFileStreamsInfo> Describe(const std::string& path)
    {
        ReaderMine mine;
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        EXPECT_EQ(S_OK, mine.Formats(CString(path.c_str()), info)) << path;
        return info;
    }
    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* WindowsMediaProbe::folder = nullptr;

TEST_F(WindowsMediaProbe, DescribesPictureAndSoundOfAnAsfFile)
{
    auto info = Describe(Path("clip.wmv"));
    ASSERT_TRUE(info);
    ASSERT_EQ(2, info->GetFileStreamCount());
    const double seconds = Seconds(Path("clip.wmv"));
    for (int s = 0; s < 2; ++s) {
        // The order of the streams is not assumed: a null video entry sends the stream to the
        // sound branch, where the audio entry must then exist.
        if (const CVideoStreamInfoArray* video = info->GetVideoStream(s)) {
            ASSERT_EQ(1, video->GetFormatCount());
            const CVideoStreamInfo& v = *video->GetVideoFormat(0);
            EXPECT_EQ(Miner_WindowsMedia, v.GetMinerType());
            EXPECT_EQ(CSize(64, 48), v.GetDIBFormat().GetFrameSize());
            EXPECT_EQ(Kernel::PixelFormat(4), v.GetDIBFormat().GetPixelFormat());
            // An exact comparison of doubles works because the estimate is rounded to half frames,
            // and halves have exact binary values.
            EXPECT_EQ(25.0, v.GetFrameRate());
            // The rule's count: the file's length at the estimated rate, rounded up.
            EXPECT_NEAR(std::ceil(seconds * 25.0), v.GetSampleCount(), 1);
        } else {
            const CAudioStreamInfoArray* audio = info->GetAudioStream(s);
            ASSERT_TRUE(audio);
            ASSERT_EQ(1, audio->GetFormatCount());
            const CAudioStreamInfo& a = *audio->GetAudioFormat(0);
            EXPECT_EQ(Miner_WindowsMedia, a.GetMinerType());
            EXPECT_EQ(22050, a.GetPCMFormat().GetSampleRate());
            EXPECT_EQ(16, a.GetPCMFormat().GetBitsPerSample());
            EXPECT_EQ(1, a.GetPCMFormat().GetChannelCount());
            // The tolerance is 2 ms of sound, about 44 samples: for a length of 2 s, counts from
            // 44056 to 44144 pass.
            EXPECT_NEAR(22050 * seconds, a.GetSampleCount(), 22050 * 0.002);
        }
    }
}

TEST_F(WindowsMediaProbe, Mp3SoundIsDescribedOnlyWhileItsDecodingIsOn)
{
    // The WMA row shows that switching MP3 off leaves other sound alone. The rate is compared only
    // when a reader is expected, so the zeros in the other rows are never checked.
    const struct {
        const char* file;
        bool mp3On;
        MinerType reader;  // Miner_None: no stream described
        LONG rate;
    } cases[] = {
        { "tone.wma", false, Miner_WindowsMedia, 44100 },
        { "tone.mp3", false, Miner_None, 0 },
        { "tone.mp3", true, Miner_WindowsMedia, 44100 },
        { "mp3.asf", false, Miner_None, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.mp3On ? " on" : " off"));
        EnableMP3(c.mp3On);
        auto info = Describe(Path(c.file));
        // Switched off again before the first ASSERT, which could leave the test early and carry
        // the setting into later tests.
        EnableMP3(false);
        // A file without a described stream still gives S_OK and a description object; only the
        // null primary audio tells the difference.
        ASSERT_TRUE(info);
        const CAudioStreamInfo* audio = info->GetPrimaryAudio();
        if (c.reader == Miner_None) {
            // Left to the media detector, which reads no MP3 either.
            EXPECT_EQ(nullptr, audio);
            continue;
        }
        ASSERT_TRUE(audio);
        EXPECT_EQ(c.reader, audio->GetMinerType());
        EXPECT_EQ(c.rate, audio->GetPCMFormat().GetSampleRate());
    }
}

TEST(WindowsMediaFrameRate, NearestHalfFrameFromTheSampleTimes)
{
    // Times are in units of 100 ns, so an interval of 400000 means 10000000 / 400000 = 25 frames a
    // second. With jitterEvery at 0 the && stops before the modulo, which would otherwise divide
    // by zero.
    auto times = [](int count, double interval, int jitterEvery = 0) {
        std::vector<LONGLONG> t;
        // Each time is rounded from i * interval instead of adding up rounded intervals, so
        // fractions such as 333666.67 don't drift.
        for (int i = 0; i < count; ++i)
            t.push_back(LONGLONG(std::llround(i * interval)) + (jitterEvery && i % jitterEvery == 0 ? 7000 : 0));
        return t;
    };
    std::vector<LONGLONG> withGap = times(31, 400000);
    // The interval from sample 19 to 20 becomes 4400000. A plain average would be 16000000 / 30,
    // or about 18.75 frames a second, so the expected 25 proves that the gap is left out.
    for (size_t i = 20; i < withGap.size(); ++i)
        withGap[i] += 4000000;  // a dropped stretch: one long interval, left out
    // 29.97 lies nearer to 30 than to 29.5, and 12.5 shows that halves survive the rounding. A
    // rate of 0 means no estimate: too few times, none, or 31 equal ones whose intervals are all
    // zero.
    const struct {
        const char* name;
        std::vector<LONGLONG> times;
        double rate;
    } cases[] = {
        { "25", times(31, 400000), 25.0 },
        { "29.97", times(31, 333666.67), 30.0 },
        { "23.976", times(31, 417083.33), 24.0 },
        { "12.5", times(31, 800000), 12.5 },
        { "jittered", times(31, 400000, 5), 25.0 },
        { "with a gap", withGap, 25.0 },
        { "too few", times(10, 400000), 0.0 },
        { "none", {}, 0.0 },
        { "all at once", std::vector<LONGLONG>(31, 5), 0.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rate, CStreamInfoMiner::EstimateFrameRate(c.times));
    }
}

} // namespace
