// Streams whose own readers are still to come are read through the reading
// graphs: MPEG-1 program streams' pictures and MP3 sound, against ffmpeg.
#include "ReaderMine.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"
#include "engine/module/MediaSwitches.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

using Bytes = std::vector<uint8_t>;

// Both sides decode the same compressed files, so what the encoders lost does not count as a
// difference. The pictures come first, then the sound, through one ReaderMine.
TEST(GraphReaders, MpegPicturesAndMp3SoundAreThoseFfmpegDecodes)
{
    if (!TestSupport::HasProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    TestSupport::TempFolder folder;
    const std::string mpg = folder.Native("clip.mpg"), mp3 = folder.Native("sound.mp3");
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25", "-f", "lavfi", "-i",
                          "sine=r=44100", "-t", "2", "-c:v", "mpeg1video", "-q:v", "2", "-c:a", "mp2", "-f", "mpeg",
                          mpg }));
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=r=44100:d=2", "-c:a", "libmp3lame", mp3 }));
    // Decodes a file with ffmpeg and returns what it writes to its standard output, which the
    // closing "-" names. A failed run is an EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    auto ffmpeg = [](const std::string& path, const std::vector<std::string>& output) {
        std::vector<std::string> args { "ffmpeg", "-v", "error", "-i", path };
        args.insert(args.end(), output.begin(), output.end());
        args.push_back("-");
        std::string raw;
        EXPECT_TRUE(RunTool(args, &raw));
        return Bytes(raw.begin(), raw.end());
    };

    ReaderMine mine;
    Kernel::CPtr<CMediaFileStreamsInfo> info;
    ASSERT_EQ(S_OK, mine.Formats(CString(mpg.c_str()), info));
    const CVideoStreamInfo& video = *info->GetVideoStream(0)->GetVideoFormat(0);
    // Passthrough neither repeats nor drops pictures, so frame n starts at n * frameBytes in the
    // raw output.
    const Bytes all = ffmpeg(mpg, { "-map", "0:v", "-fps_mode", "passthrough", "-pix_fmt", "bgra", "-f", "rawvideo" });
    const size_t frameBytes = 64 * 48 * 4;
    const int frames = int(all.size() / frameBytes);
    // Frame 30 is also compared with its neighbour 31, so theirs() must have at least 32 frames to
    // cut from.
    ASSERT_GE(frames, 40);
    auto theirs = [&](int n) { return Bytes(all.begin() + long(n * frameBytes), all.begin() + long((n + 1) * frameBytes)); };
    // Going from 30 back to 12 makes the reader seek backwards after it has moved forwards.
    for (int n : { 0, 1, 7, 30, 12 }) {
        SCOPED_TRACE(n);
        VideoAnswer answer = mine.Video(mpg, video, n);
        ASSERT_EQ(S_OK, answer.status);
        const Bytes ours = FramePixels(*answer.frame.Get());
        const double psnr = PsnrBGR(ours, theirs(n));
        EXPECT_GE(psnr, 45.0);
        // Nearer frame n than its neighbours, where they differ from it.
        for (int m : { n - 1, n + 1 })
            if (m >= 0 && theirs(m) != theirs(n)) {
                EXPECT_GT(psnr, PsnrBGR(ours, theirs(m))) << m;
            }
    }

    // Must be on before the file is described: without it the graph finds no decoder for MP3 and
    // the file shows no streams.
    EnableMP3(true);
    ASSERT_EQ(S_OK, mine.Formats(CString(mp3.c_str()), info));
    const CAudioStreamInfo& audio = *info->GetAudioStream(0)->GetAudioFormat(0);
    const Bytes sound = ffmpeg(mp3, { "-f", "s16le" });
    Bytes ours;
    ASSERT_EQ(S_OK, mine.Audio(CString(mp3.c_str()), audio, 0, 44100, ours));
    // One second of mono 16-bit sound: 44100 samples of 2 bytes, 88200 bytes.
    ASSERT_EQ(size_t(44100 * 2), ours.size());
    // Within 1 of ffmpeg's 16-bit samples.
    size_t off = 0;
    for (size_t i = 0; i + 1 < ours.size(); i += 2) {
        // The low byte comes first, and the cast brings the sign back: FF FF is 65535 as an int
        // and -1 as a sample.
        const int a = int16_t(ours[i] | ours[i + 1] << 8), b = int16_t(sound[i] | sound[i + 1] << 8);
        off += std::abs(a - b) > 1;
    }
    EXPECT_EQ(0u, off);
    EnableMP3(false);
}

} // namespace
