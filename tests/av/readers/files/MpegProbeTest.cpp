// The MPEG probe: MPEG program streams made by ffmpeg are described through
// the MPEG parser library (MinerType 7), audio the library does not decode
// through the reading graphs, and the pixel aspect by the MPEG-1 and MPEG-2
// rules.
#include "ReaderMine.h"

#include "readers/MinerTypes.h"
#include "readers/probe/StreamInfoMiner.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

class MpegProbe : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        // Puts the shared options before the arguments; -y lets ffmpeg overwrite without asking,
        // since nobody could answer.
        auto make = [](const std::vector<std::string>& args) {
            std::vector<std::string> all { "ffmpeg", "-v", "error", "-y" };
            all.insert(all.end(), args.begin(), args.end());
            RunTool(all);
        };
        const std::vector<std::string> in { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25", "-f", "lavfi", "-i",
                                            "sine=r=22050:d=1" };
        // Adds the output options after the two generated inputs, a picture and a mono tone,
        // because ffmpeg applies options to the file that follows them.
        auto with = [&](std::vector<std::string> tail) {
            std::vector<std::string> args = in;
            args.insert(args.end(), tail.begin(), tail.end());
            make(args);
        };
        with({ "-frames:v", "7", "-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg", Path("clip.mpg") });
        // Interlaced coding with the top field first, which the probe must report as
        // Interlace_Field0First.
        with({ "-frames:v", "7", "-s", "720x576", "-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1", "-c:a",
               "mp2", "-f", "vob", Path("clip.vob") });
        // AC-3 sound beside an MPEG picture: the case in which one file is described by two
        // different miners.
        with({ "-frames:v", "7", "-c:v", "mpeg2video", "-c:a", "ac3", "-ar", "48000", "-f", "vob", Path("ac3.vob") });
        // Calls make directly, because this file must have no picture stream.
        make({ "-f", "lavfi", "-i", "sine=r=44100:d=1", "-c:a", "mp2", "-f", "mpeg", Path("sound.mpg") });
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        if (!std::filesystem::exists(Path("clip.mpg")))
            GTEST_SKIP() << "ffmpeg is not installed";
    }
    static std::string Path(const std::string& name) { return folder->Native(name); }
    // Uses a new mine for each call, so no description is carried over from another test. A
    // failure here does not end the test, so callers assert the result before using it.
    static Kernel::CPtr<CMediaFileStreamsInfo> Describe(const std::string& path)
    {
        ReaderMine mine;
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        EXPECT_EQ(S_OK, mine.Formats(CString(path.c_str()), info)) << path;
        return info;
    }
    // Lets ffprobe decode the stream and count the frames, which gives a number independent of the
    // parser. The csv form with p=0 prints the bare number that stol expects.
    static LONG FfprobeFrames(const std::string& path)
    {
        std::string out;
        RunTool({ "ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                  "stream=nb_read_frames", "-of", "csv=p=0", path },
                &out);
        return std::stol(out);
    }
    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* MpegProbe::folder = nullptr;

TEST_F(MpegProbe, DescribesPictureAndSoundThroughTheParser)
{
    const struct {
        const char* file;
        LONG width, height;
        InterlaceType interlacing;
    } cases[] = {
        { "clip.mpg", 64, 48, Interlace_Progressive },
        { "clip.vob", 720, 576, Interlace_Field0First },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto info = Describe(Path(c.file));
        ASSERT_TRUE(info);
        // The picture is stream 0 and the sound stream 1; the lookups below depend on that order.
        ASSERT_EQ(2, info->GetFileStreamCount());
        const CVideoStreamInfo& video = *info->GetVideoStream(0)->GetVideoFormat(0);
        EXPECT_EQ(Miner_Mpeg, video.GetMinerType());
        EXPECT_EQ(CSize(c.width, c.height), video.GetDIBFormat().GetFrameSize());
        EXPECT_EQ(Kernel::PixelFormat(4), video.GetDIBFormat().GetPixelFormat());
        EXPECT_NEAR(25.0, video.GetFrameRate(), 1e-9);
        EXPECT_EQ(FfprobeFrames(Path(c.file)), video.GetSampleCount());
        EXPECT_EQ(c.interlacing, video.GetInterlacingType());
        const CAudioStreamInfo& audio = *info->GetAudioStream(1)->GetAudioFormat(0);
        EXPECT_EQ(Miner_Mpeg, audio.GetMinerType());
        EXPECT_EQ(22050, audio.GetPCMFormat().GetSampleRate());
        EXPECT_EQ(1, audio.GetPCMFormat().GetChannelCount());
        EXPECT_EQ(16, audio.GetPCMFormat().GetBitsPerSample());
        EXPECT_EQ(0, audio.GetSampleCount() % 1152);  // whole MPEG audio frames
        // Needed beside the check above, which a count of 0 would also pass. One second at 22050
        // is not a multiple of 1152, so the count is that of the coded frames and not of the
        // tone's exact length.
        EXPECT_GT(audio.GetSampleCount(), 0);
    }
}

TEST_F(MpegProbe, SoundAloneIsStreamZero)
{
    auto info = Describe(Path("sound.mpg"));
    ASSERT_TRUE(info);
    // With no picture in the file the sound moves up from index 1 to index 0.
    ASSERT_EQ(1, info->GetFileStreamCount());
    ASSERT_TRUE(info->GetAudioStream(0));
    const CAudioStreamInfo& audio = *info->GetAudioStream(0)->GetAudioFormat(0);
    EXPECT_EQ(Miner_Mpeg, audio.GetMinerType());
    EXPECT_EQ(44100, audio.GetPCMFormat().GetSampleRate());
}

TEST_F(MpegProbe, SoundTheParserDoesNotDecodeComesFromTheReadingGraphs)
{
    auto info = Describe(Path("ac3.vob"));
    ASSERT_TRUE(info);
    ASSERT_EQ(2, info->GetFileStreamCount());
    // The picture stays with the parser although the sound does not: the choice is made for each
    // stream, not for the file.
    EXPECT_EQ(Miner_Mpeg, info->GetVideoStream(0)->GetVideoFormat(0)->GetMinerType());
    ASSERT_TRUE(info->GetAudioStream(1));
    // One format is expected, so the parser must not leave a second description of the same sound.
    ASSERT_EQ(1, info->GetAudioStream(1)->GetFormatCount());
    const CAudioStreamInfo& audio = *info->GetAudioStream(1)->GetAudioFormat(0);
    EXPECT_EQ(Miner_DirectShow, audio.GetMinerType());
    EXPECT_EQ(48000, audio.GetPCMFormat().GetSampleRate());
}

TEST_F(MpegProbe, AspectCodeOfThePatchedSequenceHeader)
{
    std::vector<uint8_t> bytes = ReadBytes(Path("clip.mpg"));
    size_t patched = 0;
    // The bound keeps i + 7 inside the file. The bytes 00 00 01 B3 start a sequence header; as it
    // can be repeated within a stream, every occurrence is patched, so that no header contradicts
    // another.
    for (size_t i = 0; i + 8 <= bytes.size(); ++i)
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB3) {
            // The upper four bits hold the aspect code and the lower four the frame rate code,
            // which must survive. A byte of 13 hex becomes 43: aspect 4, same rate.
            bytes[i + 7] = uint8_t((bytes[i + 7] & 0x0F) | 0x40);
            ++patched;
        }
    // Without a patched header the test would examine an unchanged file.
    ASSERT_GE(patched, 1u);
    WriteBytes(Path("aspect4.mpg"), bytes);
    auto info = Describe(Path("aspect4.mpg"));
    ASSERT_TRUE(info);
    // The same value that the table test below expects for MPEG-1 code 4.
    EXPECT_DOUBLE_EQ(0.7615, info->GetVideoStream(0)->GetVideoFormat(0)->GetDIBFormat().GetPixelAspectRatio());
}

TEST(MpegPixelAspect, ByTheRulesOfBothStandards)
{
    // An MPEG-1 code stands for a pixel aspect directly, an MPEG-2 code from 2 up for the shape of
    // the whole picture, hence the height over width. Code 2 at 720x576 gives 576 * 1.36574 / 720
    // = 1.09259, the same as MPEG-1 code 8. At 640x360 plain 4:3 applies and gives 0.75. Codes 0
    // and 15 yield 0.0.
    const struct {
        bool mpeg2;
        int code, width, height;
        double aspect;
    } cases[] = {
        { false, 1, 352, 288, 1.0 },
        { false, 3, 352, 288, 1.4567901234567902 },
        { false, 6, 352, 240, 1.2121212121212122 },
        { false, 8, 352, 288, 1.0925925925925926 },
        { false, 12, 352, 240, 0.9090909090909091 },
        { false, 4, 352, 288, 0.7615 },
        { false, 0, 352, 288, 0.0 },
        { false, 15, 352, 288, 0.0 },
        { true, 1, 720, 576, 1.0 },
        { true, 2, 720, 576, 576 * 1.3657407407407407 / 720 },
        { true, 3, 720, 480, 480 * 1.8181818181818183 / 720 },
        { true, 2, 640, 360, 4.0 / 3.0 * 360 / 640 },
        { true, 3, 1920, 1080, 16.0 / 9.0 * 1080 / 1920 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.mpeg2 ? " mpeg-2 " : " mpeg-1 ") + std::to_string(c.height));
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so the expected values are
        // written with all their digits.
        EXPECT_DOUBLE_EQ(c.aspect, CStreamInfoMiner::MpegPixelAspect(c.mpeg2, c.code, c.width, c.height));
    }
}

} // namespace
