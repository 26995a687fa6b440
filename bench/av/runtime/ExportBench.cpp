// Export mode's throughput: four seconds of the cross-fade timeline (100 frames
// at 720 x 576 and the two-clip sound) made by the render engine's manufacture
// threads into its warehouses and taken by the export driver into an exporter
// that keeps nothing; beside it, in the same run, the same frames and sound
// blocks made one after another by bare video and audio pipelines. Each
// iteration starts from a fresh engine, so neither side finds results cached
// by the one before. Both figures are wall time (the export from Play to its
// end, the pipelines over their loop); scripts/bench sets the export beside the
// bare pipelines as ours and anchor.
#include "ClipReaders.h"
#include "TestExporter.h"
#include "Timelines.h"

#include "engine/RenderEngine.h"

#include "pipeline/AudioManufactureThread.h"
#include "pipeline/AudioPipeline.h"
#include "pipeline/VideoManufactureThread.h"
#include "pipeline/VideoPipeline.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "export/AVExport.h"
#include "export/ExportConfig.h"

#include <BenchPairs.h>

#include <benchmark/benchmark.h>
#include <vnsound.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

using namespace QuarnAV;
using namespace ClipTest;
using namespace ExportTest;

namespace {

constexpr LONG kFrames = 100;
constexpr LONGLONG kSamples = 4 * 44100;
constexpr LONGLONG kBlock = 8192;
const std::string kWork = "export 100 frames 720x576 and their sound";

struct Done
{
    std::mutex lock;
    std::condition_variable changed;
    bool exported { false };
    bool stopped { false };
};

void Observe(CPlayable*, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie)
{
    auto* done = reinterpret_cast<Done*>(cookie);
    std::lock_guard guard(done->lock);
    if (msg == Notify_ExportDone)
        done->exported = true;
    if (msg == Notify_StateReached)
        done->stopped = parameter == PlayState_Stop;
    done->changed.notify_all();
}

void Counters(benchmark::State& state)
{
    state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["x realtime"] = benchmark::Counter(4.0, benchmark::Counter::kIsIterationInvariantRate);
}

void ExportThroughEngine(benchmark::State& state)
{
    vn::bench::Ours(state, kWork);
    setenv("VN_MEDIA_DEVICES", "synthetic", 1);
    VnSoundUseSteppedClock(FALSE);
    MemoryExporter::Install();
    ClipLibrary clips;
    const std::wstring a = clips.Add("A.clip", 1, 75), b = clips.Add("B.clip", 2, 100);
    const std::wstring sa = clips.AddAudio("A.sound", kAL, kAR, LONG(kALength));
    const std::wstring sb = clips.AddAudio("B.sound", kBL, kBR, LONG(kBLength));
    for (auto _ : state) {
        Done done;
        Kernel::CPtr<CRenderEngine> engine(new CRenderEngine);
        engine->AddObserver(&Observe, reinterpret_cast<DWORD_PTR>(&done));
        engine->Init(true);
        CAudioStreamInfo audio;
        audio.GetPCMFormat() = CPCMFormat(44100, 16, 2);
        CVideoStreamInfo video = ClipFormat(0);
        video.SetFrameRate(25.0);
        engine->SetFormats(&audio, &video);
        engine->GetVideoThread()->SetPlayTree(RecordCrossFade(a, b).Get());
        engine->GetAudioThread()->SetPlayTree(RecordTwoClips(sa, sb).Get());
        CTPos end(kFrames);
        end.SetToStandardRate(25.0);
        engine->SetEndTime(end);
        Kernel::CPtr<CExportConfig> config(new CExportConfig);
        config->CreateExportOptions(MemoryExporter::kType);
        CExportOptions* options = config->GetExportOptions();
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_IncludeAudio, true);
        options->Set(GO_VideoSize, SIZE { kWidth, kHeight });
        options->Set(GO_FrameRate, 25.0);
        options->Set(GO_AudioSamplingRate, 44100L);
        engine->EnterExportMode();
        engine->ConfigureExport(config.Get(), options);
        auto* exporter = dynamic_cast<MemoryExporter*>(engine->GetExport()->GetExporter());
        exporter->KeepFrames(false);

        const auto start = std::chrono::steady_clock::now();
        engine->Play();
        {
            std::unique_lock lock(done.lock);
            if (!done.changed.wait_for(lock, std::chrono::minutes(5), [&] { return done.exported; }))
                state.SkipWithError("the export did not end");
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (exporter->VideoCount() != kFrames || exporter->SampleCount() != kSamples)
            state.SkipWithError("the exporter missed items");
        engine->Stop();
        {
            std::unique_lock lock(done.lock);
            done.changed.wait_for(lock, std::chrono::minutes(1), [&] { return done.stopped; });
        }
        engine->LeaveExportMode();
        engine->Exit(30000);
        engine->RemoveObserver(&Observe, reinterpret_cast<DWORD_PTR>(&done));
    }
    MemoryExporter::Uninstall();
    Counters(state);
}

void BarePipelines(benchmark::State& state)
{
    vn::bench::Anchor(state, kWork, "bare pipelines");
    ClipLibrary clips;
    const std::wstring a = clips.Add("A.clip", 1, 75), b = clips.Add("B.clip", 2, 100);
    const std::wstring sa = clips.AddAudio("A.sound", kAL, kAR, LONG(kALength));
    const std::wstring sb = clips.AddAudio("B.sound", kBL, kBR, LONG(kBLength));
    const CTimeXForm frameToTicks { double(FrameTicks()), CDouble128() };
    CVideoStreamInfo output = ClipFormat(0);
    output.SetFrameRate(25.0);
    const CAudioStreamInfo sound(CPCMFormat(44100, 16, 2));
    CVideoRenderOptions options;
    CVideoQuality quality;
    const CAudioQuality audioQuality;
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (auto _ : state) {
        TestEngine engine;
        Kernel::CPtr<Rec::CRecList> timeline = RecordCrossFade(a, b);
        Kernel::CPtr<Rec::CRecList> mix = RecordTwoClips(sa, sb);
        const auto start = std::chrono::steady_clock::now();
        for (LONG k = 0; k < kFrames; ++k) {
            Kernel::CPtr<CVideoPipeline> pipeline(new CVideoPipeline(&engine.Get(), engine.Get().GetDataCache()));
            pipeline->Prepare(CTPos(k), timeline.Get(), frameToTicks, output, options, quality,
                              VideoOutput_Plain | VideoOutput_TopDown | VideoOutput_BottomUp, Q2DLtGeneral(),
                              CRect(0, 0, kWidth, kHeight));
            pipeline->Build(true, false);
            pipeline->Start(event, false, 1, 0);
            int readiness = pipeline->Poll();
            while (readiness == 1 && ::WaitForSingleObject(event, 10000) == WAIT_OBJECT_0)
                readiness = pipeline->Poll();
            if (CVideoFrame* frame = pipeline->GetOutputFrame())
                frame->Release();
            else
                state.SkipWithError("no frame");
            pipeline->Finish();
        }
        for (LONGLONG first = 0; first < kSamples; first += kBlock) {
            const LONGLONG last = std::min(first + kBlock, kSamples);
            Kernel::CPtr<CAudioPipeline> pipeline(new CAudioPipeline(&engine.Get()));
            pipeline->Prepare(CTRange(CTPos(first), CTPos(last), true, false), ClipAt(0), mix.Get(), 44100.0, sound,
                              audioQuality);
            pipeline->Build(true, false);
            pipeline->Start(event, false, 2, 0);
            int readiness = pipeline->Poll();
            while (readiness == 1 && ::WaitForSingleObject(event, 10000) == WAIT_OBJECT_0)
                readiness = pipeline->Poll();
            if (CAudioFrame* block = pipeline->GetOutputBlock())
                block->Release();
            else
                state.SkipWithError("no block");
            pipeline->Finish();
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    ::CloseHandle(event);
    Counters(state);
}

} // namespace

BENCHMARK(ExportThroughEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BarePipelines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
