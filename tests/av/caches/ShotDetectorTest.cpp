// The shot detector on clips made by ffmpeg with hard cuts at known frames:
// the pending answer, progress and one finish, then the cut frames from the
// shot file; the frame-by-frame DV way; a run started once for a file asked
// twice; cancelling keeps the earlier file; a changed or different file is a
// miss.
#include "caches/ShotDetector.h"

#include "ShotPositions.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <vnpath.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace {

// Collects the detector's reports, which arrive while the test thread is waiting; the lock covers
// both lists and the condition wakes the waiter. Tests read the lists directly, without the lock,
// once the run they wait for has reported.
class CRecordingObserver : public CShotDetectorObserver
{
public:
    void OnDetectionFinished(const CString& path, long stream, long result) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        finished.push_back({ path, stream, result });
        m_changed.notify_all();
    }
    void OnDetectionProgress(const CString&, long, long percent) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        progress.push_back(percent);
    }
    // The count is the total since the fixture was built, not since this call, so a caller asks
    // for the earlier number plus one. A finish that came before the call is seen at once, because
    // the condition is tested before sleeping. Returns false after 60 seconds.
    bool WaitForFinished(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return finished.size() >= count; });
    }

    struct Finish
    {
        CString path;
        long stream;
        long result;
    };
    std::vector<Finish> finished;
    std::vector<long> progress;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
};

// Three seconds of one colour each, 25 frames a second: cuts at frames 25 and 50.
bool MakeCutClip(const std::filesystem::path& file, const std::vector<std::string>& codec, const std::string& size)
{
    // Each colour is an input of its own lasting one second, and the concat filter joins them:
    // frames 0 to 24 are red, 25 to 49 blue and 50 to 74 green. A cut's position is thus the first
    // frame of the new colour.
    std::vector<std::string> args = { "ffmpeg", "-v", "error", "-y" };
    for (const char* colour : { "red", "blue", "green" })
        for (const std::string& a : { std::string("-f"), std::string("lavfi"), std::string("-i"),
                                      "color=c=" + std::string(colour) + ":s=" + size + ":r=25:d=1" })
            args.push_back(a);
    for (const std::string& a : { "-filter_complex", "[0:v][1:v][2:v]concat=n=3:v=1[v]", "-map", "[v]" })
        args.push_back(a);
    // The codec options must come after the inputs and before the output name, since ffmpeg
    // applies options to the next file on its command line.
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(file.string());
    return TestSupport::RunProgram(args) == 0 && std::filesystem::exists(file);
}

// Holds a detector with a registered observer and a temporary folder for clips and shot files. The
// detector is left uninitialised, so each test calls Initialise itself before expecting any shots.
// The folder is declared first and so is destroyed last, after the detector.
class ShotDetectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::HasProgram("ffmpeg"))
            GTEST_SKIP() << "ffmpeg makes the clips";
        m_folder = VnFromNativePath(m_temp.Native("shots")).c_str();
        m_detector.Register(&m_observer);
    }
    // The observer is declared after the detector and would be destroyed before it, so runs are
    // ended and the observer is taken off here, while both still exist. This also runs when SetUp
    // skips, in which case the observer was not registered.
    void TearDown() override
    {
        m_detector.ShutDown();
        m_detector.Unregister(&m_observer);
    }
    CString Clip(const char* name) { return CString(VnFromNativePath(m_temp.Native(name)).c_str()); }

    // Runs the detection to its end and reads the shots back.
    long Detect(const CString& path, std::vector<CTPos>& shots)
    {
        // Counted before the run starts, so that even a very quick finish is not missed. It is
        // also the index of this run's result, which holds as long as no other run is going.
        const size_t before = m_observer.finished.size();
        // With true as the last argument a run is started and the answer is E_PENDING; with false,
        // as in the last call here, stored shots are read and nothing is started.
        EXPECT_EQ(m_detector.GetShots(path, 0, shots, 0.5, CTDur(0), true), E_PENDING);
        EXPECT_TRUE(m_observer.WaitForFinished(before + 1));
        // After a timeout there is no entry at this index, so the function leaves before reading
        // it.
        if (m_observer.finished.size() <= before)
            return E_FAIL;
        const long result = m_observer.finished[before].result;
        if (FAILED(result))
            return result;
        return m_detector.GetShots(path, 0, shots, 0.5, CTDur(0), false);
    }

    TestSupport::TempFolder m_temp;
    CString m_folder;
    CShotDetector m_detector;
    CRecordingObserver m_observer;
};

} // namespace

TEST_F(ShotDetectorTest, CutsAreFoundInMotionJpegAndDVClips)
{
    std::vector<CTPos> shots;
    const CString mjpeg = Clip("cuts.avi");
    ASSERT_TRUE(MakeCutClip(m_temp.Native("cuts.avi"), { "-c:v", "mjpeg", "-q:v", "3" }, "160x120"));
    // Even a request that may start a run fails until Initialise has been given the folder.
    EXPECT_EQ(m_detector.GetShots(mjpeg, 0, shots, 0.5, CTDur(0), true), E_FAIL) << "not initialised";

    m_detector.Initialise(m_folder, 0);
    EXPECT_EQ(m_detector.GetShots(mjpeg, 0, shots, 0.5, CTDur(0), false), E_FAIL) << "nothing analysed yet";
    ASSERT_EQ(Detect(mjpeg, shots), S_OK);
    // For an AVI clip the positions are frame numbers, so the two cuts read 25 and 50.
    EXPECT_EQ(ShotPositions(shots), (std::vector<LONGLONG> { 25, 50 }));
    ASSERT_EQ(m_observer.finished.size(), 1u);
    EXPECT_EQ(m_observer.finished[0].result, S_OK);

    const CString dv = Clip("cuts-dv.avi");
    // The DV encoder takes fixed picture formats only; 720 x 576 in yuv420p at 25 frames a second
    // is one of them, so this clip cannot use the small size of the others.
    ASSERT_TRUE(MakeCutClip(m_temp.Native("cuts-dv.avi"), { "-c:v", "dvvideo", "-pix_fmt", "yuv420p" }, "720x576"));
    ASSERT_EQ(Detect(dv, shots), S_OK);
    EXPECT_EQ(ShotPositions(shots), (std::vector<LONGLONG> { 25, 50 }));
}

TEST_F(ShotDetectorTest, CutsAreFoundInWindowsMediaAndQuickTimeClips)
{
    m_detector.Initialise(m_folder, 0);
    std::vector<CTPos> shots;
    const CString wmv = Clip("cuts.wmv");
    ASSERT_TRUE(MakeCutClip(m_temp.Native("cuts.wmv"), { "-c:v", "wmv2", "-b:v", "2M" }, "160x120"));
    ASSERT_EQ(Detect(wmv, shots), S_OK);
    EXPECT_EQ(ShotPositions(shots), (std::vector<LONGLONG> { 25, 50 }));

    // A movie's positions are its frames' times in engine ticks.
    const CString mov = Clip("cuts.mov");
    ASSERT_TRUE(MakeCutClip(m_temp.Native("cuts.mov"), { "-c:v", "mjpeg" }, "160x120"));
    ASSERT_EQ(Detect(mov, shots), S_OK);
    // One frame lasts 8820000000 / 25 = 352800000 ticks, so the cuts are expected at 8820000000
    // and 17640000000.
    constexpr LONGLONG kTicksPerFrame = 8820000000LL / 25;
    EXPECT_EQ(ShotPositions(shots), (std::vector<LONGLONG> { 25 * kTicksPerFrame, 50 * kTicksPerFrame }));
}

TEST_F(ShotDetectorTest, FilesWithTheSameHeaderGetShotFilesOfTheirOwn)
{
    m_detector.Initialise(m_folder, 0);
    // Two captures of one format: the same first bytes, different pictures.
    ASSERT_TRUE(MakeCutClip(m_temp.Native("one.avi"), { "-c:v", "mjpeg" }, "160x120"));
    std::filesystem::copy_file(m_temp.Native("one.avi"), m_temp.Native("two.avi"));
    {
        // Opened for both reading and writing, because opening for writing alone would empty the
        // file.
        std::fstream two(m_temp.Native("two.avi"), std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites 64 bytes starting 4096 before the end, so the length and the first bytes stay
        // equal to those of one.avi.
        two.seekp(-4096, std::ios::end);
        const std::string noise(64, '\x5a');
        two.write(noise.data(), std::streamsize(noise.size()));
    }
    std::vector<CTPos> shots;
    ASSERT_EQ(Detect(Clip("one.avi"), shots), S_OK);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_temp.Native("shots")))
        files += entry.path().extension() == ".sht" ? 1 : 0;
    EXPECT_EQ(files, 1u);
    // Asked without leave to start a run, so the failure shows that the one shot file in the
    // folder was not accepted for this clip.
    EXPECT_EQ(m_detector.GetShots(Clip("two.avi"), 0, shots, 0.5, CTDur(0), false), E_FAIL)
        << "the other file's shots are not this file's";
}

TEST_F(ShotDetectorTest, OneRunForAFileAskedTwiceAndAChangedFileIsAMiss)
{
    m_detector.Initialise(m_folder, 0);
    const CString path = Clip("twice.avi");
    ASSERT_TRUE(MakeCutClip(m_temp.Native("twice.avi"), { "-c:v", "mjpeg" }, "160x120"));
    std::vector<CTPos> shots;
    EXPECT_EQ(m_detector.GetShots(path, 0, shots, 0.5, CTDur(0), true), E_PENDING);
    // The second request follows directly on the first and must join the run already going: it
    // gets the same pending answer, but just one finish may be reported.
    EXPECT_EQ(m_detector.GetShots(path, 0, shots, 0.5, CTDur(0), true), E_PENDING);
    ASSERT_TRUE(m_observer.WaitForFinished(1));
    // A moment for a second run to report, had one been started.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(m_observer.finished.size(), 1u);
    ASSERT_EQ(m_detector.GetShots(path, 0, shots, 0.5, CTDur(0), false), S_OK);

    // The same file written again (another time, same bytes) is no longer the
    // one analysed.
    std::filesystem::last_write_time(m_temp.Native("twice.avi"),
                                     std::filesystem::last_write_time(m_temp.Native("twice.avi")) +
                                         std::chrono::seconds(5));
    // Length and contents are unchanged, so the write time alone has to make this a miss.
    EXPECT_EQ(m_detector.GetShots(path, 0, shots, 0.5, CTDur(0), false), E_FAIL);

    // A file that cannot be read at all.
    EXPECT_EQ(m_detector.GetShots(Clip("missing.avi"), 0, shots, 0.5, CTDur(0), true), E_FAIL);
}

TEST_F(ShotDetectorTest, ACancelledRunKeepsTheEarlierFile)
{
    m_detector.Initialise(m_folder, 0);
    const CString path = Clip("cancel.avi");
    ASSERT_TRUE(MakeCutClip(m_temp.Native("cancel.avi"), { "-c:v", "mjpeg" }, "160x120"));
    std::vector<CTPos> shots;
    ASSERT_EQ(Detect(path, shots), S_OK);
    const std::vector<LONGLONG> first = ShotPositions(shots);

    // Shots for this clip are already stored, yet a request with true starts a new run and does
    // not answer from them.
    ASSERT_EQ(m_detector.GetShots(path, 0, shots, 0.5, CTDur(0), true), E_PENDING);
    m_detector.Cancel(path, 0);
    // The total of 2 includes the finish of the first run. A cancelled run must report a finish as
    // well, or this wait would time out.
    ASSERT_TRUE(m_observer.WaitForFinished(2));
    const long result = m_observer.finished[1].result;
    // The run may have ended before the cancel reached it.
    EXPECT_TRUE(result == E_ABORT || result == S_OK) << std::hex << result;
    // Emptied so that the comparison sees what the next call reads and not positions left from the
    // first run.
    shots.clear();
    ASSERT_EQ(m_detector.GetShots(path, 0, shots, 0.5, CTDur(0), false), S_OK);
    // Holds for either outcome above: a cancelled run leaves the earlier shots in place, and a
    // completed one finds the same cuts again.
    EXPECT_EQ(ShotPositions(shots), first);
    // No temporary is left beside the shot file.
    for (const auto& entry : std::filesystem::directory_iterator(m_temp.Native("shots")))
        EXPECT_EQ(entry.path().extension(), ".sht") << entry.path();
}
