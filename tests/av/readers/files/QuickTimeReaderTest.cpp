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

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

constexpr int Frames = 6;
constexpr int Rate = 8000;

class QuickTimeReader : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        const struct {
            const char* name;
            std::vector<std::string> codecs;
        } movies[] = {
            { "qtrle.mov", { "-c:v", "qtrle", "-c:a", "pcm_s16le", "-ac", "2" } },
            { "png.mov", { "-c:v", "png", "-c:a", "adpcm_ima_qt", "-ac", "1" } },
            { "jpeg.mov", { "-c:v", "mjpeg", "-q:v", "2", "-an" } },
        };
        for (const auto& m : movies) {
            // Sources of their own length: the muxer cuts no track short.
            std::vector<std::string> args { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc2=s=48x32:r=10:d=0.6", "-f", "lavfi", "-i",
                                            "sine=f=440:d=0.6:r=" + std::to_string(Rate) };
            args.insert(args.end(), m.codecs.begin(), m.codecs.end());
            args.push_back(Path(m.name));
            RunTool(args);
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        if (!std::filesystem::exists(Path("jpeg.mov")))
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    static std::string Path(const std::string& name) { return folder->Native(name); }
    static CString Name(const std::string& name) { return CString(Path(name).c_str()); }

    static std::vector<uint8_t> Ffmpeg(const std::string& name, const std::vector<std::string>& output)
    {
        std::vector<std::string> args { "ffmpeg", "-v", "error", "-i", Path(name) };
        args.insert(args.end(), output.begin(), output.end());
        args.push_back("-");
        std::string raw;
        EXPECT_TRUE(RunTool(args, &raw));
        return std::vector<uint8_t>(raw.begin(), raw.end());
    }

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
        ASSERT_EQ(c.streams, info.GetFileStreamCount());
        const CVideoStreamInfo& video = *info.GetVideoStream(0)->GetVideoFormat(0);
        EXPECT_EQ(Miner_QuickTime, video.GetMinerType());
        EXPECT_EQ(-1.0, video.GetFrameRate());
        EXPECT_EQ(CSize(48, 32), video.GetDIBFormat().GetFrameSize());
        EXPECT_EQ(Kernel::PixelFormat(3), video.GetDIBFormat().GetPixelFormat());
        EXPECT_NEAR(0.6, video.GetDuration().GetSeconds(), 0.001);
        if (c.channels) {
            const CAudioStreamInfo& audio = *info.GetAudioStream(1)->GetAudioFormat(0);
            EXPECT_EQ(Miner_QuickTime, audio.GetMinerType());
            EXPECT_EQ(Rate, audio.GetPCMFormat().GetSampleRate());
            EXPECT_EQ(16, audio.GetPCMFormat().GetBitsPerSample());
            EXPECT_EQ(c.channels, audio.GetPCMFormat().GetChannelCount());
            // As many samples as ffmpeg decodes from the track.
            const auto decoded = Ffmpeg(c.name, { "-map", "0:a", "-f", "s16le" });
            EXPECT_EQ(LONG(decoded.size() / size_t(2 * c.channels)), audio.GetSampleCount());
        }
    }
    // Pictures and lists are no movies, whatever their names.
    std::filesystem::copy_file(Path("jpeg.mov"), Path("copy.mov"));
    WriteBytes(Path("text.mov"), std::vector<uint8_t>(100, 'x'));
    CMediaFileStreamsInfo none;
    EXPECT_FALSE(GetQuickTimeStreams(Name("text.mov"), none));
    EXPECT_FALSE(GetQuickTimeStreams(Name("missing.mov"), none));
    EXPECT_TRUE(GetQuickTimeStreams(Name("copy.mov"), none));
}

TEST_F(QuickTimeReader, FramesAreThoseFfmpegDecodes)
{
    ReaderMine mine;
    for (const char* name : { "qtrle.mov", "png.mov", "jpeg.mov" }) {
        SCOPED_TRACE(name);
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(Name(name), info));
        ASSERT_TRUE(info);
        // Asked by frame number at the movie's rate.
        CVideoStreamInfo video = *info->GetVideoStream(0)->GetVideoFormat(0);
        video.SetFrameRate(10.0);
        const auto all = Ffmpeg(name, { "-pix_fmt", "bgra", "-f", "rawvideo" });
        const size_t frameBytes = 48 * 32 * 4;
        ASSERT_EQ(Frames * frameBytes, all.size());
        for (int n : { 4, 0, 5, 2 }) {
            SCOPED_TRACE(n);
            VideoAnswer answer = mine.Video(Path(name), video, n);
            ASSERT_EQ(S_OK, answer.status);
            EXPECT_EQ(CFieldInfo(1, 2, 2, 0), answer.frame->GetFieldInfo());
            const auto ours = FramePixels(*answer.frame.Get());
            const std::vector<uint8_t> expected(all.begin() + long(n * frameBytes), all.begin() + long((n + 1) * frameBytes));
            ASSERT_EQ(expected.size(), ours.size());
            if (std::string(name) == "jpeg.mov") {
                // Another JPEG decoder: close, not equal.
                size_t distant = 0;
                for (size_t i = 0; i < ours.size(); ++i)
                    distant += std::abs(int(ours[i]) - int(expected[i])) > 8;
                EXPECT_LT(distant, ours.size() / 50);
            } else {
                EXPECT_TRUE(ours == expected);
            }
        }
    }
}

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
        ASSERT_EQ(size_t(size.cx * size.cy * 4), ours.size());
        for (LONG y = 0; y < size.cy; ++y)
            for (LONG x = 0; x < size.cx; ++x) {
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
    const struct {
        const char* name;
        LONG channels;
    } cases[] = { { "qtrle.mov", 2 }, { "png.mov", 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderMine mine;
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(Name(c.name), info));
        const CAudioStreamInfo audio = *info->GetAudioStream(1)->GetAudioFormat(0);
        const auto expected = Ffmpeg(c.name, { "-map", "0:a", "-f", "s16le" });
        const size_t frame = size_t(2 * c.channels);
        const LONGLONG total = LONGLONG(expected.size() / frame);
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
            EXPECT_TRUE(ours == slice(from, to));
        }
    }
}

TEST_F(QuickTimeReader, CutMoviesAreAnsweredWithoutReadingPastTheirEnd)
{
    // Cut inside the sample data and inside the movie's header: whatever is
    // described is answered, with frames or with a failure.
    const auto whole = ReadBytes(Path("qtrle.mov"));
    ReaderMine mine;
    for (size_t keep : { whole.size() / 2, whole.size() - 40, size_t(60) }) {
        SCOPED_TRACE(keep);
        const std::string name = "cut" + std::to_string(keep) + ".mov";
        WriteBytes(Path(name), std::vector<uint8_t>(whole.begin(), whole.begin() + long(keep)));
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        const LONG status = mine.Formats(Name(name), info);
        if (status != S_OK) {
            EXPECT_EQ(LONG(E_FAIL), status);
            continue;
        }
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
            EXPECT_TRUE(sound == S_OK || sound == LONG(E_FAIL)) << sound;
        }
    }
}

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
    audio.SetModifiedTime(written);
    std::vector<uint8_t> samples;
    EXPECT_EQ(LONG(E_FAIL), mine.Audio(Name("jpeg.mov"), audio, 0, 100, samples, 1));
}

} // namespace
