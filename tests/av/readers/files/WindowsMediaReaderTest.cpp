// The Windows Media readers: pictures and sound of ASF files made by ffmpeg,
// read through the synchronous reader as ffmpeg decodes them, the best
// overlapping cached frame chosen case by case, and sound past the end of
// the stream not claimed.
#include "ReaderMine.h"

#include "readers/MinerTypes.h"
#include "readers/wm/WmvMiner.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"
#include "engine/frames/VideoFrame.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

using Bytes = std::vector<uint8_t>;

// Options apply to the output that follows them, so the "-" for standard output goes last. A
// failed run is recorded but still returns whatever was captured, so callers should check the size
// before indexing.
Bytes Ffmpeg(const std::string& path, const std::vector<std::string>& output)
{
    std::vector<std::string> args { "ffmpeg", "-v", "error", "-i", path };
    args.insert(args.end(), output.begin(), output.end());
    args.push_back("-");
    std::string raw;
    EXPECT_TRUE(RunTool(args, &raw));
    return Bytes(raw.begin(), raw.end());
}

TEST(WindowsMediaReader, PicturesAndSoundAreThoseFfmpegDecodes)
{
    if (!TestSupport::HasProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    TestSupport::TempFolder folder;
    const std::string wmv = folder.Native("clip.wmv");
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25", "-f", "lavfi", "-i",
                          "sine=r=44100", "-t", "2", "-c:v", "wmv2", "-q:v", "2", "-c:a", "wmav2", "-f", "asf", wmv }));
    ReaderMine mine;
    Kernel::CPtr<CMediaFileStreamsInfo> info;
    ASSERT_EQ(S_OK, mine.Formats(CString(wmv.c_str()), info));
    const CVideoStreamInfo* video = nullptr;
    const CAudioStreamInfo* audio = nullptr;
    // The stream numbers are looked up because the later requests need them and the order within
    // the file is not assumed.
    LONG videoStream = -1, audioStream = -1;
    for (LONG s = 0; s < info->GetFileStreamCount(); ++s) {
        if (info->GetVideoStream(s))
            video = info->GetVideoStream(s)->GetVideoFormat(0), videoStream = s;
        if (info->GetAudioStream(s))
            audio = info->GetAudioStream(s)->GetAudioFormat(0), audioStream = s;
    }
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(Miner_WindowsMedia, video->GetMinerType());
    EXPECT_DOUBLE_EQ(25.0, video->GetFrameRate());

    // Passthrough keeps ffmpeg from repeating or dropping pictures to hold a constant rate, so the
    // picture at index n is the nth one decoded.
    const Bytes all = Ffmpeg(wmv, { "-map", "0:v", "-fps_mode", "passthrough", "-pix_fmt", "bgra", "-f", "rawvideo" });
    // Four bytes per BGRA pixel give 12288 bytes a picture; picture 2 thus starts at byte 24576.
    const size_t frameBytes = 64 * 48 * 4;
    const int frames = int(all.size() / frameBytes);
    // The highest index requested below is 44, so 45 pictures must exist before theirs may slice
    // the buffer.
    ASSERT_GE(frames, 45);
    auto theirs = [&](int n) { return Bytes(all.begin() + long(n * frameBytes), all.begin() + long((n + 1) * frameBytes)); };
    double worst = 1000;
    // The order mixes single steps, a jump ahead, a jump back and another ahead, so the reader
    // can't pass by reading straight through.
    for (int n : { 0, 1, 2, 20, 5, 44 }) {
        SCOPED_TRACE(n);
        VideoAnswer answer = mine.Video(wmv, *video, n, videoStream);
        ASSERT_EQ(S_OK, answer.status);
        const Bytes ours = FramePixels(*answer.frame.Get());
        const double psnr = PsnrBGR(ours, theirs(n));
        worst = std::min(worst, psnr);
        EXPECT_GE(psnr, 45.0);
        // Adjacent test pictures are much alike, so a good score alone might hide an error of one
        // frame. The answer must also be closer to its own picture than to either neighbour;
        // identical neighbours are left out, since they would score the same.
        for (int m : { n - 1, n + 1 })
            if (m >= 0 && m < frames && theirs(m) != theirs(n)) {
                EXPECT_GT(psnr, PsnrBGR(ours, theirs(m))) << m;
            }
    }
    RecordProperty("wmv_worst_psnr", std::to_string(worst));

    const Bytes sound = Ffmpeg(wmv, { "-map", "0:a", "-f", "s16le" });
    const LONGLONG total = LONGLONG(sound.size() / 2);  // mono
    // Half-open ranges in samples: the second continues where the first ends, the third skips
    // ahead and the last goes back.
    for (const auto& [start, end] : std::vector<std::pair<LONGLONG, LONGLONG>> {
             { 0, 4410 }, { 4410, 8820 }, { 40000, 50000 }, { 1000, 2000 } }) {
        SCOPED_TRACE(start);
        Bytes ours;
        ASSERT_EQ(S_OK, mine.Audio(CString(wmv.c_str()), *audio, start, end, ours, audioStream));
        ASSERT_EQ(size_t(end - start) * 2, ours.size());
        size_t off = 0;
        for (size_t i = 0; i + 1 < ours.size(); i += 2) {
            // The low byte comes first, and the cast to int16_t restores the sign: FF FF becomes
            // -1, not 65535.
            const int a = int16_t(ours[i] | ours[i + 1] << 8);
            const int b = int16_t(sound[size_t(start) * 2 + i] | sound[size_t(start) * 2 + i + 1] << 8);
            // Differences of one step are allowed as rounding. Larger ones are counted, so a bad
            // range gives one failure with a total instead of one per sample.
            off += std::abs(a - b) > 1;
        }
        EXPECT_EQ(0u, off);
    }
    // Past the end: only the samples decoded are claimed.
    Bytes tail;
    // 5100 samples are requested but only 100 exist. The status is still S_OK, so the short buffer
    // of 200 bytes is what tells the caller.
    ASSERT_EQ(S_OK, mine.Audio(CString(wmv.c_str()), *audio, total - 100, total + 5000, tail, audioStream));
    EXPECT_EQ(size_t(100 * 2), tail.size());
}

TEST(WindowsMediaReader, TheCachedFrameThatOverlapsMostIsPicked)
{
    // An entry holds only a start time, so a frame's end has to come from the entry after it, and
    // the last one has no known end. The entries are in rising time order.
    std::list<CWmvMiner::Cached> cache;
    // Empty frames are enough because only their addresses are compared; the frame at index i has
    // time i * 100.
    std::vector<Kernel::CPtr<CVideoFrame>> frames;
    for (LONGLONG t : { 0, 100, 200, 300, 400 }) {
        frames.emplace_back(new CVideoFrame);
        cache.push_back({ frames.back(), t });
    }
    // Scores 50, 150, 250, 50 for [50, 350): the frame at 200.
    EXPECT_EQ(frames[2].Get(), CWmvMiner::Pick(cache, 50, 350, false));
    // An answer is possible without the final flag here because the last entry, at 400, is not
    // before the end, 200.
    EXPECT_EQ(frames[1].Get(), CWmvMiner::Pick(cache, 100, 200, false));
    // Not final: more frames are needed when the last lies before the end.
    EXPECT_EQ(nullptr, CWmvMiner::Pick(cache, 390, 490, false));
    // Final: the last entry is never scored, so the one before it wins with 10.
    EXPECT_EQ(frames[3].Get(), CWmvMiner::Pick(cache, 390, 490, true));
    // The range starts after the last entry's time, and the last frame is the answer.
    EXPECT_EQ(frames[4].Get(), CWmvMiner::Pick(cache, 410, 510, true));
    EXPECT_EQ(frames[0].Get(), CWmvMiner::Pick(cache, -50, 50, true));
    // An empty cache gives null even when final, so callers must handle a missing frame in both
    // modes.
    EXPECT_EQ(nullptr, CWmvMiner::Pick({}, 0, 100, true));
}

} // namespace
