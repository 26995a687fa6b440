// 250 frames of the cross-fade timeline at 720 x 576 through the video pipeline
// (optimised, with the result cache), and in the same run melt's dissolve and
// ffmpeg's xfade of two generated clips of that size and rate, output discarded.
// Our clips come from synthetic readers as 32-bit frames through the mine; the two
// tools use their own generators and pixel formats.
#include "ClipReaders.h"
#include "Timelines.h"

#include "pipeline/VideoPipeline.h"
#include "engine/frames/VideoFrame.h"

#include <TestSupport/Programs.h>

#include <benchmark/benchmark.h>

#include <windows.h>

#include <chrono>

using namespace QuarnAV;
using namespace ClipTest;

namespace {

constexpr int kFrames = 250;

void SetRate(benchmark::State& state, double seconds)
{
    state.SetIterationTime(seconds);
    state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}

void EngineCrossFade(benchmark::State& state)
{
    ClipLibrary clips;
    TestEngine engine;
    const std::wstring a = clips.Add("A.clip", 40, 75), b = clips.Add("B.clip", 220, 200);
    Kernel::CPtr<Rec::CRecList> timeline = RecordCrossFade(a, b);
    const CTimeXForm frameToTicks { double(FrameTicks()), CDouble128() };
    const CVideoStreamInfo output = ClipFormat(0);
    CVideoRenderOptions options;
    CVideoQuality quality;
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (LONG k = 0; k < kFrames; ++k) {
            Kernel::CPtr<CVideoPipeline> pipeline(
                new CVideoPipeline(&engine.Get(), engine.Get().GetDataCache()));
            pipeline->Prepare(CTPos(k), timeline.Get(), frameToTicks, output, options, quality,
                              VideoOutput_Plain | VideoOutput_TopDown | VideoOutput_BottomUp, Q2DLtGeneral(),
                              CRect(0, 0, kWidth, kHeight));
            pipeline->Build(true, false);
            pipeline->Start(event, false, 1, 0);
            int readiness = pipeline->Poll();
            while (readiness == 1 && ::WaitForSingleObject(event, 10000) == WAIT_OBJECT_0)
                readiness = pipeline->Poll();
            CVideoFrame* frame = pipeline->GetOutputFrame();
            if (!frame)
                state.SkipWithError("no frame");
            else
                frame->Release();
            pipeline->Finish();
        }
        SetRate(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    ::CloseHandle(event);
}

void RunTool(benchmark::State& state, const std::vector<std::string>& args)
{
    if (!TestSupport::HasProgram(args[0])) {
        state.SkipWithError("not installed");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (TestSupport::RunProgram(args) != 0)
            state.SkipWithError("failed");
        SetRate(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void MeltDissolve(benchmark::State& state)
{
    // Clip A on frames 0 to 74, B from 50, mixed over 25 frames: 250 frames.
    RunTool(state, { "melt", "-silent", "-profile", "dv_pal", "colour:red", "out=74", "colour:blue", "out=199",
                     "-mix", "25", "-mixer", "luma", "-consumer", "null", "real_time=0", "terminate_on_pause=1" });
}

void FfmpegXfade(benchmark::State& state)
{
    RunTool(state, { "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi", "-i",
                     "testsrc2=size=720x576:rate=25:duration=10", "-f", "lavfi", "-i",
                     "testsrc=size=720x576:rate=25:duration=10", "-filter_complex",
                     "[0][1]xfade=transition=fade:duration=1:offset=2", "-frames:v", "250", "-f", "null", "-" });
}

} // namespace

BENCHMARK(EngineCrossFade)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MeltDissolve)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FfmpegXfade)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
