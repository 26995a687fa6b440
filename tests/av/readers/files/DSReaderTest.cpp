// The DirectShow readers: files the engine's own parsers do not read go
// through a reading graph to the readers' renderer; frames are those ffmpeg
// decodes, after every seek too, and sound comes in blocks of the mine's
// block size, the last one short. The run planning is checked case by case.
#include "ReaderMine.h"

#include "readers/MinerTypes.h"
#include "readers/dshow/DSMiners.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <Common/FileName.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <mutex>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

using Bytes = std::vector<uint8_t>;
// These restate what the ffmpeg command below asks for: 64x48 pictures, and 12 seconds at 10
// frames a second, which gives 120 frames. They have to change together with that command.
constexpr int Width = 64, Height = 48, Frames = 120;

// The input files are made once for the suite and shared by its tests, so a test must not change
// them. Each test has its own mine, and with it a fresh reader.
class DSReader : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Created before the ffmpeg check, because SetUp asks the folder for a path even when
        // nothing was written into it.
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        // Both lavfi sources are endless, so -t 12 is what ends the file.
        RunTool({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10", "-f", "lavfi", "-i",
                  "sine=r=8000", "-t", "12", "-c:v", "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le", Path("mjpeg.avi") });
        // The two channels carry different tones, so swapped or mixed channels would fail the byte
        // comparison. At 44,100 Hz, 1.5 seconds make 66,150 sample frames.
        RunTool({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                  "aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*1234*t):s=44100:d=1.5", "-c:a", "pcm_s16le",
                  Path("sound.wav") });
        // One repeated byte gives the file an AVI name but no RIFF header.
        WriteBytes(Path("garbage.avi"), Bytes(5000, 0x5A));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // This is the second file ffmpeg writes, so its absence covers both a missing program and
        // a failed run.
        if (!std::filesystem::exists(Path("sound.wav")))
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    static std::string Path(const std::string& name) { return folder->Native(name); }
    static CString Name(const std::string& name) { return CString(Path(name).c_str()); }
    // The final "-" sends ffmpeg's output to stdout, and the string only carries the raw bytes. A
    // failed run is recorded without ending the test, so callers compare the size before they
    // index into the result.
    static Bytes Ffmpeg(const std::string& name, const std::vector<std::string>& output)
    {
        std::vector<std::string> args { "ffmpeg", "-v", "error", "-i", Path(name) };
        args.insert(args.end(), output.begin(), output.end());
        args.push_back("-");
        std::string raw;
        EXPECT_TRUE(RunTool(args, &raw));
        return Bytes(raw.begin(), raw.end());
    }

    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* DSReader::folder = nullptr;

TEST_F(DSReader, FramesAreThoseFfmpegDecodesInAnyOrder)
{
    ReaderMine mine;
    Kernel::CPtr<CMediaFileStreamsInfo> info;
    ASSERT_EQ(S_OK, mine.Formats(Name("mjpeg.avi"), info));
    // This reference points into info, which therefore has to stay alive for the whole test.
    const CVideoStreamInfo& video = *info->GetVideoStream(0)->GetVideoFormat(0);
    ASSERT_EQ(Miner_DirectShow, video.GetMinerType());
    const Bytes all = Ffmpeg("mjpeg.avi", { "-pix_fmt", "bgra", "-f", "rawvideo" });
    const size_t frameBytes = size_t(Width) * Height * 4;
    // Guards the iterator arithmetic in theirs, which would run past the end if ffmpeg had written
    // fewer frames.
    ASSERT_EQ(Frames * frameBytes, all.size());
    auto theirs = [&](int n) { return Bytes(all.begin() + long(n * frameBytes), all.begin() + long((n + 1) * frameBytes)); };
    double worst = 1000;
    // In order, a jump ahead, back by one, far back, and back a little from far on.
    for (int n : { 0, 1, 2, 12, 11, 3, 100, 95, 119, 40 }) {
        SCOPED_TRACE(n);
        VideoAnswer answer = mine.Video(Path("mjpeg.avi"), video, n);
        // Fatal rather than EXPECT, because the next line dereferences the frame.
        ASSERT_EQ(S_OK, answer.status);
        const Bytes ours = FramePixels(*answer.frame.Get());
        const double psnr = PsnrBGR(ours, theirs(n));
        worst = std::min(worst, psnr);
        EXPECT_GE(psnr, 45.0);
        // A neighbouring frame of this source can look much alike, so a high PSNR alone would not
        // rule out being off by one. The answer must also match its own frame better than either
        // neighbour. Frame 0 has no frame before it, and frame 119 has none after it.
        if (n > 0) {
            EXPECT_GT(psnr, PsnrBGR(ours, theirs(n - 1)));
        }
        if (n + 1 < Frames) {
            EXPECT_GT(psnr, PsnrBGR(ours, theirs(n + 1)));
        }
    }
    RecordProperty("worst_psnr", std::to_string(worst));
}

TEST_F(DSReader, SoundComesInWholeBlocksAndTheLastOneShort)
{
    ReaderMine mine;
    Kernel::CPtr<CMediaFileStreamsInfo> info;
    ASSERT_EQ(S_OK, mine.Formats(Name("sound.wav"), info));
    const CAudioStreamInfo& audio = *info->GetAudioStream(0)->GetAudioFormat(0);
    ASSERT_EQ(Miner_DirectShow, audio.GetMinerType());
    const Bytes all = Ffmpeg("sound.wav", { "-f", "s16le" });
    // A sample frame is two channels of 16 bits, 4 bytes in all.
    const LONGLONG total = LONGLONG(all.size() / 4);
    ASSERT_EQ(66150, total);
    // Ranges are half open and counted in sample frames, so 1000 to 20000 must give 76,000 bytes.
    // The second range follows on from the first, the fourth goes back after the end was reached,
    // and the last reads the whole file again.
    for (const auto& [start, end] : std::vector<std::pair<LONGLONG, LONGLONG>> {
             { 0, 1000 }, { 1000, 20000 }, { 60000, total }, { 30000, 31000 }, { 0, total } }) {
        SCOPED_TRACE(start);
        Bytes ours;
        ASSERT_EQ(S_OK, mine.Audio(Name("sound.wav"), audio, start, end, ours));
        const Bytes expected(all.begin() + long(start * 4), all.begin() + long(end * 4));
        EXPECT_TRUE(ours == expected) << ours.size() << " bytes, " << expected.size() << " expected";
    }
}

TEST_F(DSReader, AFileWithoutAGraphFailsEveryRequestAndTriesAgain)
{
    // The video description is filled in by hand, so that requests reach the DirectShow reader for
    // a file that has no readable format.
    CVideoStreamInfo video;
    video.SetMinerType(Miner_DirectShow);
    CDIBFormat format(CSize(Width, Height));
    format.SetPixelFormat(Kernel::PixelFormat(4));
    video.SetDIBFormat(format);
    video.SetFrameRate(10);
    FILETIME created {}, accessed {}, written {};
    // The description carries the file's real write time, so a differing time cannot be what makes
    // the requests fail.
    ASSERT_TRUE(QCFileName::GetFileTime(Name("garbage.avi"), &created, &accessed, &written));
    video.SetModifiedTime(written);
    ReaderMine mine;
    // The cast gives the constant the sign of an HRESULT, as a hexadecimal literal this large is
    // unsigned. The second request asks for another frame and must fail with the same status.
    EXPECT_EQ(LONG(0x80040002), mine.Video(Path("garbage.avi"), video, 0).status);
    EXPECT_EQ(LONG(0x80040002), mine.Video(Path("garbage.avi"), video, 1).status);
}

// The run planning, with the reader's position and run end set by hand.
class PlanningVideoMiner : public CDSVideoMiner
{
public:
    // The reader is never started, and only PlanRun is called on it, so it gets by without its two
    // collaborators.
    PlanningVideoMiner() : CDSVideoMiner(nullptr, nullptr) {}
    bool Plan(LONGLONG p, LONGLONG e, bool mediaTime, LONG frame, LONGLONG& seek, LONGLONG& start, LONGLONG& end,
              LONGLONG& newEnd)
    {
        // PlanRun reads its state from these members, so they are set before the call.
        m_current = p;
        m_runEnd = e;
        m_mediaTime = mediaTime;
        CVideoStreamInfo info;
        info.SetFrameRate(25.0);
        const CMineRequest request(CVideoRequestTarget(_T("x.avi"), 0, info, frame), true);
        const bool seeks = PlanRun(request, seek, start, end);
        // Read after the call, because a request that joins the run moves the run's end.
        newEnd = m_runEnd;
        return seeks;
    }
};

class PlanningAudioMiner : public CDSAudioMiner
{
public:
    PlanningAudioMiner() : CDSAudioMiner(nullptr) {}
    // The range rs to re is in sample frames at 44,100 Hz, which fixes the media times that the
    // cases expect.
    bool Plan(LONGLONG p, LONGLONG e, bool mediaTime, LONGLONG rs, LONGLONG re, LONGLONG& seek, LONGLONG& start,
              LONGLONG& end, LONGLONG& newEnd)
    {
        m_current = p;
        m_runEnd = e;
        m_mediaTime = mediaTime;
        CAudioStreamInfo info;
        info.SetPCMFormat(CPCMFormat(44100, 16, 2));
        const CMineRequest request(CAudioRequestTarget(_T("x.wav"), 0, info, CTRange(CTPos(rs), CTPos(re))), true);
        const bool seeks = PlanRun(request, seek, start, end);
        newEnd = m_runEnd;
        return seeks;
    }
};

// A joining request moves the run end to its frame plus one; a seeking one leaves it alone and
// returns its own start and end. The look-ahead is ten frames past the run end: with the end at 1,
// frame 11 joins and frame 12 seeks. In media time only the seek value changes unit: frame 50 at
// 25 frames a second is 2 seconds, or 20,000,000 units of 100 ns.
TEST(DSRunPlanning, VideoRequestsJoinTheRunOrSeek)
{
    const struct {
        const char* what;
        LONGLONG p, e;
        bool mediaTime;
        LONG frame;
        bool seeks;
        LONGLONG seek, start, end, newEnd;
    } cases[] = {
        { "frame 0 at the start joins", 0, 0, false, 0, false, 0, 0, 0, 1 },
        { "the next frame extends the run", 1, 1, false, 1, false, 0, 0, 0, 2 },
        { "within the look-ahead", 2, 2, false, 12, false, 0, 0, 0, 13 },
        { "frame 12 while the run ends at 1 seeks", 1, 1, false, 12, true, 12, 12, 13, 1 },
        { "frame 11 while the run ends at 1 extends it", 1, 1, false, 11, false, 0, 0, 0, 12 },
        { "frame 95 at position 100 starts at 90", 100, 100, false, 95, true, 90, 90, 96, 100 },
        { "near the start the run starts at 0", 5, 5, false, 2, true, 0, 0, 3, 5 },
        { "far back seeks to the frame", 100, 100, false, 40, true, 40, 40, 41, 100 },
        { "in media time", 0, 0, true, 50, true, 20000000, 50, 51, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlanningVideoMiner miner;
        LONGLONG seek = 0, start = 0, end = 0, newEnd = 0;
        EXPECT_EQ(c.seeks, miner.Plan(c.p, c.e, c.mediaTime, c.frame, seek, start, end, newEnd));
        EXPECT_EQ(c.newEnd, newEnd);
        // For joining cases the seek, start and end columns are fillers and are not compared.
        if (c.seeks) {
            EXPECT_EQ(c.seek, seek);
            EXPECT_EQ(c.start, start);
            EXPECT_EQ(c.end, end);
        }
    }
}

// From a run end of 8192, a request at 40960 lies 32,768 samples ahead and joins, while one at
// 81920 lies 73,728 ahead and seeks. In media time 88200 is 2 seconds, and the end goes from 96392
// to 96892.
TEST(DSRunPlanning, AudioRequestsJoinTheRunOrSeek)
{
    const struct {
        const char* what;
        LONGLONG p, e;
        bool mediaTime;
        LONGLONG rs, re;
        bool seeks;
        LONGLONG seek, start, end, newEnd;
    } cases[] = {
        { "the start joins", 0, 0, false, 0, 8192, false, 0, 0, 0, 8192 },
        { "the next block extends the run", 8192, 8192, false, 8192, 16384, false, 0, 0, 0, 16384 },
        { "within 65,536 samples", 8192, 8192, false, 40960, 49152, false, 0, 0, 0, 49152 },
        { "beyond seeks", 8192, 8192, false, 81920, 90112, true, 81920, 81920, 90112, 8192 },
        { "back seeks", 81920, 81920, false, 0, 8192, true, 0, 0, 8192, 81920 },
        { "in media time the run ends 500 later", 0, 0, true, 88200, 96392, true, 20000000, 88200, 96892, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlanningAudioMiner miner;
        LONGLONG seek = 0, start = 0, end = 0, newEnd = 0;
        EXPECT_EQ(c.seeks, miner.Plan(c.p, c.e, c.mediaTime, c.rs, c.re, seek, start, end, newEnd));
        EXPECT_EQ(c.newEnd, newEnd);
        if (c.seeks) {
            EXPECT_EQ(c.seek, seek);
            EXPECT_EQ(c.start, start);
            EXPECT_EQ(c.end, end);
        }
    }
}

// Eleven outstanding frame requests: ten are taken from the queue and served;
// the eleventh waits in the queue until one of the ten is answered and the
// reader wakes again. The serving is recorded here instead of run.
class CountingVideoMiner : public CDSVideoMiner
{
public:
    CountingVideoMiner() : CDSVideoMiner(nullptr, nullptr) {}
    // The reader's thread calls the Serve below and fills m_served, so it must have stopped before
    // this class's members are destroyed.
    ~CountingVideoMiner() override { StopAndWait(); }

    std::vector<LONG> Served()
    {
        // Returns a copy made under the lock, since the reader's thread may be appending while the
        // test polls.
        std::lock_guard lock(m_servedLock);
        return m_served;
    }
    // Answers the queued request of that frame and wakes the reader, as a
    // run that reached its end does.
    void Answer(LONG frame)
    {
        DeliverForTarget(Target(frame), nullptr, CTRange());
        // The delivery by itself does not wake a reader that is waiting on its event.
        SetEvent(GetRequestEvent());
    }
    // Requests and answers both build their target here, so an answer describes its frame exactly
    // as the request did.
    static CVideoRequestTarget Target(LONG frame)
    {
        CVideoStreamInfo info;
        info.SetFrameRate(25.0);
        return CVideoRequestTarget(_T("x.avi"), 0, info, frame);
    }

protected:
    // Runs on the reader's thread and owns the request. Deleting it does not count as an answer:
    // the ten served stay outstanding until Answer delivers for one of them.
    void Serve(CMineRequest* request) override
    {
        {
            std::lock_guard lock(m_servedLock);
            m_served.push_back(static_cast<const CVideoRequestTarget&>(request->GetTarget()).GetFrame());
        }
        delete request;
    }

private:
    std::mutex m_servedLock;
    std::vector<LONG> m_served;
};

TEST(DSRequestLimit, TheEleventhOutstandingRequestWaitsForAnAnswer)
{
    CountingVideoMiner miner;
    ASSERT_TRUE(miner.Start());
    for (LONG frame = 0; frame < 11; ++frame) {
        auto* request = new CMineRequest(CountingVideoMiner::Target(frame * 10), true);
        request->AddRequester(frame + 1, true, nullptr, 0, 1);
        miner.AddRequest(request, 1);
    }
    // Polls for up to 500 times 10 ms, about 5 seconds, and returns the count reached, so a
    // timeout shows up as a wrong number instead of a hang.
    auto waitFor = [&](size_t count) {
        for (int i = 0; i < 500 && miner.Served().size() < count; ++i)
            ::Sleep(10);
        return miner.Served().size();
    };
    ASSERT_EQ(waitFor(10), 10u);
    ::Sleep(200);
    // The pause before this gives an eleventh request time to be taken wrongly; without it the
    // check could pass too early.
    const std::vector<LONG> first = miner.Served();
    ASSERT_EQ(first.size(), 10u) << "the eleventh was taken before an answer";
    LONG waiting = -1;
    // Finds the frame that was not served by elimination, so the test does not depend on the order
    // in which the reader takes its queue.
    for (LONG frame = 0; frame <= 100; frame += 10)
        if (std::count(first.begin(), first.end(), frame) == 0)
            waiting = frame;
    ASSERT_GE(waiting, 0);
    miner.Answer(first.front());
    ASSERT_EQ(waitFor(11), 11u);
    EXPECT_EQ(miner.Served().back(), waiting);
}

} // namespace
