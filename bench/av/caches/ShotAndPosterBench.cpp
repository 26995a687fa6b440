// Scene detection and posters of a 1,000-frame clip (640 x 360 Motion JPEG in
// AVI, made by ffmpeg), beside ffmpeg doing the same work on one thread: its
// scdet filter over every frame, and every frame scaled into the posters' box.
// Ours runs in this process; each anchor is a process of its own, start-up
// included.
#include "caches/ShotDetector.h"
#include "caches/posters/PosterServer.h"
#include "engine/RenderEngine.h"
#include "records/Rec/AV/Video/RecTree.h"

#include <BenchPairs.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <vnpath.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Times shot detection and poster making on one generated clip, each paired with an ffmpeg run
// over the same file. TheClip has ffmpeg make the clip on first use, and each benchmark gives up
// with an error if that failed. Detection reports through an observer, so the benchmark thread
// blocks in Finished::Wait until the callback arrives; posters are ordered one frame at a time and
// come back from the call itself.
constexpr int kFrames = 1000;
const std::string kShots = "scene detection of a 1,000-frame 640x360 MJPEG clip";
const std::string kPosters = "posters of a 1,000-frame 640x360 MJPEG clip in a 100x100 box";

struct Clip {
    TestSupport::TempFolder folder;
    std::string path = folder.Native("clip.avi");
    bool made = false;

    Clip()
    {
        // 25 frames a second for 40 seconds gives the 1,000 frames of kFrames, so the rate, the
        // duration and that constant must change together.
        made = TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                         "testsrc2=s=640x360:r=25:d=40", "-c:v", "mjpeg", "-q:v", "5", path })
               == 0;
    }
};

Clip& TheClip()
{
    // Built on the first call, which each benchmark makes before its loop, so making the clip is
    // not timed.
    static Clip clip;
    return clip;
}

// Hands the result of a detection from the callback to the waiting benchmark thread. m_lock guards
// both m_done and m_result, and Wait clears m_done so that the same object serves the next pass.
class Finished : public QuarnAV::CShotDetectorObserver
{
public:
    void OnDetectionFinished(const CString&, long, long result) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_result = result;
        m_done = true;
        m_changed.notify_all();
    }
    void OnDetectionProgress(const CString&, long, long) override {}
    long Wait()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate covers a detection that finishes before Wait is entered: m_done is already
        // true, so the notification is not missed.
        m_changed.wait(lock, [&] { return m_done; });
        m_done = false;
        return m_result;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done { false };
    long m_result { 0 };
};

void BM_ShotsOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kShots);
    Clip& clip = TheClip();
    if (!clip.made)
        return state.SkipWithError("ffmpeg could not make the clip");
    QuarnAV::CShotDetector detector;
    Finished finished;
    detector.Register(&finished);
    detector.Initialise(CString(VnFromNativePath(clip.folder.Native("shots")).c_str()), 0);
    const CString path(VnFromNativePath(clip.path).c_str());
    std::vector<QuarnAV::CTPos> shots;
    for (auto _ : state) {
        // The outcome is read from the observer, not from this call, so a pass lasts until the
        // detection has reported its end.
        detector.GetShots(path, 0, shots, 0.5, QuarnAV::CTDur(0), true);
        if (finished.Wait() != S_OK)
            return state.SkipWithError("the detection failed");
    }
    detector.ShutDown();
    detector.Unregister(&finished);
}

void BM_ShotsScdet(benchmark::State& state)
{
    vn::bench::Anchor(state, kShots, "ffmpeg -vf scdet");
    Clip& clip = TheClip();
    if (!clip.made)
        return state.SkipWithError("no clip");
    for (auto _ : state)
        if (TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-threads", "1", "-i", clip.path, "-vf", "scdet",
                                      "-f", "null", "-" })
            != 0)
            return state.SkipWithError("ffmpeg failed");
}

void BM_PostersOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kPosters);
    Clip& clip = TheClip();
    if (!clip.made)
        return state.SkipWithError("no clip");
    std::unique_ptr<QuarnAV::CRenderEngine> engine(new QuarnAV::CRenderEngine);
    engine->CreateDefaultObjects();
    engine->Connect();
    engine->StartMine();
    QuarnAV::CPosterServer* server = engine->GetPosterServer();
    QuarnAV::CVideoStreamInfo stream;
    // The stream is described by hand, so rate, frame count and size have to match what ffmpeg was
    // told to make.
    stream.SetFrameRate(25.0);
    stream.SetSampleCount(kFrames);
    QuarnAV::CDIBFormat format(CSize(640, 360));
    format.SetPixelFormat(Kernel::PixelFormat_32Opaque);
    stream.SetDIBFormat(format);
    QuarnAV::CVideoRenderUser* user = server->GetVideoRenderUser();
    const std::wstring path = VnFromNativePath(clip.path);
    // Pushed for the Compose call alone, whose range is given in frame numbers, 0 to 1,000, and
    // popped straight after.
    user->PushTimelineTransform(stream.GetScaleMedia2Std());
    user->Compose(path.c_str(), 0, QuarnAV::CTPos(0), QuarnAV::CTPos(kFrames), false, nullptr);
    user->PopTimelineTransform();
    for (auto _ : state)
        for (int k = 0; k < kFrames; ++k) {
            QuarnAV::CVideoFrame* frame = nullptr;
            // Only an exact poster counts; any other answer, or a null frame, ends the benchmark,
            // so the time never includes a substitute.
            if (server->OrderNow(&frame, user, stream, CSize(100, 100), QuarnAV::CTPos(k), false)
                    != QuarnAV::CPosterServer::Order_Exact
                || !frame) {
                server->ReleaseVideoRenderUser(user);
                return state.SkipWithError("a poster failed");
            }
            frame->Release();
        }
    server->ReleaseVideoRenderUser(user);
}

void BM_PostersFfmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, kPosters, "ffmpeg scale");
    Clip& clip = TheClip();
    if (!clip.made)
        return state.SkipWithError("no clip");
    // Fitting 640 x 360 into a box 100 wide gives a height of 100 * 360 / 640 = 56.25, hence
    // 100:56.
    for (auto _ : state)
        if (TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-threads", "1", "-i", clip.path, "-vf",
                                      "scale=100:56:flags=bilinear", "-pix_fmt", "bgra", "-f", "null", "-" })
            != 0)
            return state.SkipWithError("ffmpeg failed");
}

} // namespace

// Real time is needed because ffmpeg works in a child process, whose CPU time the benchmark thread
// would not show. One iteration is the whole clip.
BENCHMARK(BM_ShotsOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ShotsScdet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PostersOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PostersFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
