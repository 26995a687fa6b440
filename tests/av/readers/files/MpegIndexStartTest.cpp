// The engine reads MPEG files with index files: its mine's option is on when
// the indexer lies beside the engine library, the first MPEG read starts the
// index cache with the index files in the user's cache folder, the indexer
// program indexes the file there, later reads go through the index and still
// deliver ffmpeg's pictures, and the cache stops with the last engine.
#include "ReaderMine.h"

#include "caches/MpegCache.h"
#include "engine/RenderEngine.h"
#include "readers/mine/MineOptions.h"

#include "engine/formats/VideoStreamInfoArray.h"

#include <TestSupport/CrossProcessLock.h>
#include <TestSupport/Programs.h>
#include <TestSupport/Sandbox.h>

#include <vnpath.h>
#include <vnsound.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t FrameBytes = 64 * 48 * 4;

TEST(MpegIndexStart, TheEngineIndexesMpegFilesInTheUsersCacheFolder)
{
    const TestSupport::CrossProcessLock only(TestSupport::kMpegCacheEventLock);
    if (!TestSupport::HasProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    TestSupport::Sandbox sandbox;
    setenv("VN_MEDIA_DEVICES", "synthetic", 1);
    const std::string path = (sandbox.Root() / "clip.mpg").string();
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25", "-frames:v", "40",
                          "-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-f", "mpeg", path }));
    const std::string raw = (sandbox.Root() / "clip.raw").string();
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-y", "-i", path, "-fps_mode", "passthrough", "-pix_fmt", "bgra",
                          "-f", "rawvideo", raw }));
    const Bytes all = ReadBytes(raw);
    ASSERT_EQ(40 * FrameBytes, all.size());
    auto theirs = [&](int n) { return Bytes(all.begin() + long(n * FrameBytes), all.begin() + long((n + 1) * FrameBytes)); };

    VnSoundUseSteppedClock(TRUE);
    Kernel::CPtr<CRenderEngine> engine = new CRenderEngine;
    CMineOptions options;
    engine->GetMineOptions(options);
    EXPECT_TRUE(options.useMpegIndexCache);
    CMpegCache& cache = CMpegCache::Instance();
    // Nothing runs before an MPEG file is read.
    EXPECT_FALSE(cache.IsExecuting());
    const size_t launches = cache.GetLaunchCount();
    ASSERT_TRUE(engine->Init(true));
    const std::filesystem::path folder = sandbox.CacheHome() / "QuarnAV" / "MpegIndex";

    {
        ReaderMine mine(engine->GetMine());
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(CString(path.c_str()), info));
        ASSERT_TRUE(info && info->GetFileStreamCount() >= 1 && info->GetVideoStream(0));
        const CVideoStreamInfo& video = *info->GetVideoStream(0)->GetVideoFormat(0);

        // The first read starts the cache in the user's cache folder, and the
        // indexer, once.
        VideoAnswer answer = mine.Video(path, video, 3);
        ASSERT_EQ(S_OK, answer.status);
        EXPECT_TRUE(FramePixels(*answer.frame.Get()) == theirs(3));
        ASSERT_TRUE(cache.IsInitialised());
        EXPECT_TRUE(cache.IsExecuting());
        EXPECT_EQ((folder / "MpegIndex.map").string(), VnToNativePath(LPCWSTR(cache.GetMapFilePath())));
        struct stat st {};
        ASSERT_EQ(0, stat((sandbox.CacheHome() / "QuarnAV").c_str(), &st));
        EXPECT_EQ(0700u, st.st_mode & 0777);
        EXPECT_EQ(launches + 1, cache.GetLaunchCount());

        CString index;
        for (int i = 0; i < 1000 && !cache.GetIndex(CString(path.c_str()), true, index, false); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(index.IsEmpty());
        const std::filesystem::path indexFile = VnToNativePath(LPCWSTR(index));
        EXPECT_EQ(folder, indexFile.parent_path());
        EXPECT_GT(std::filesystem::file_size(indexFile), 0u);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "MpegIndex.map"));

        // Seeks back and forth now go through the index.
        for (int n : { 33, 4, 20, 39, 0 }) {
            answer = mine.Video(path, video, n);
            ASSERT_EQ(S_OK, answer.status) << n;
            EXPECT_TRUE(FramePixels(*answer.frame.Get()) == theirs(n)) << n;
        }
        EXPECT_EQ(launches + 1, cache.GetLaunchCount());
    }
    EXPECT_TRUE(engine->Exit(30000));
    engine = nullptr;
    EXPECT_FALSE(cache.IsExecuting());
    VnSoundUseSteppedClock(FALSE);
}

} // namespace
