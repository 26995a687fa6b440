// Export mode's throughput: four seconds of the cross-fade timeline (100 frames
// at 720 x 576 and the two-clip sound) made by the render engine's manufacture
// threads into its warehouses and taken by the export driver into an exporter
// that keeps nothing; beside it, in the same run, the same frames (as the file
// takes them, and as 32-bit pictures) and sound blocks made one after another
// by bare video and audio pipelines. Each
// iteration starts from a fresh engine, so neither side finds results cached
// by the one before. The process keeps to one core, so that neither side gains
// from other cores or waits for them on a busy machine; both figures are wall
// time (the export from Play to its end, the pipelines over their loop), ten
// runs each, and the process's CPU time over the same span is a counter. scripts/bench sets the export beside
// the bare pipelines as ours and anchor.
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
#include <OneCore.h>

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
using vn::bench::KeepToOneCore;
using vn::bench::ProcessSeconds;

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

void Counters(benchmark::State& state, double cpuSeconds)
{
    state.counters["CPU ms"] = benchmark::Counter(1000.0 * cpuSeconds, benchmark::Counter::kAvgIterations);
    state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["x realtime"] = benchmark::Counter(4.0, benchmark::Counter::kIsIterationInvariantRate);
}

void ExportThroughEngine(benchmark::State& state)
{
    vn::bench::Ours(state, kWork);
    KeepToOneCore();
    setenv("VN_MEDIA_DEVICES", "synthetic", 1);
    VnSoundUseSteppedClock(FALSE);
    MemoryExporter::Install();
    ClipLibrary clips;
    const std::wstring a = clips.Add("A.clip", 1, 75), b = clips.Add("B.clip", 2, 100);
    const std::wstring sa = clips.AddAudio("A.sound", kAL, kAR, LONG(kALength));
    const std::wstring sb = clips.AddAudio("B.sound", kBL, kBR, LONG(kBLength));
    double cpu = 0;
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
        const double cpuStart = ProcessSeconds();
        engine->Play();
        {
            std::unique_lock lock(done.lock);
            if (!done.changed.wait_for(lock, std::chrono::minutes(5), [&] { return done.exported; }))
                state.SkipWithError("the export did not end");
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += ProcessSeconds() - cpuStart;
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
    Counters(state, cpu);
}

// The pipelines make either the frames the export hands its file (the
// exporter's 24-bit bottom-up pictures, one output format, as the export's
// video thread asks for them) or their own 32-bit ones in either row order.
void BarePipelines(benchmark::State& state, bool fileFrames)
{
    vn::bench::Anchor(state, kWork,
                      fileFrames ? "bare pipelines, the file's 24-bit frames" : "bare pipelines, 32-bit frames");
    KeepToOneCore();
    ClipLibrary clips;
    const std::wstring a = clips.Add("A.clip", 1, 75), b = clips.Add("B.clip", 2, 100);
    const std::wstring sa = clips.AddAudio("A.sound", kAL, kAR, LONG(kALength));
    const std::wstring sb = clips.AddAudio("B.sound", kBL, kBR, LONG(kBLength));
    const CTimeXForm frameToTicks { double(FrameTicks()), CDouble128() };
    CVideoStreamInfo output = ClipFormat(0);
    output.SetFrameRate(25.0);
    if (fileFrames)
        output.SetDIBFormat(CDIBFormat(CSize(kWidth, kHeight)));
    const unsigned flags = fileFrames ? VideoOutput_Single | VideoOutput_BottomUp
                                      : VideoOutput_Plain | VideoOutput_TopDown | VideoOutput_BottomUp;
    const CAudioStreamInfo sound(CPCMFormat(44100, 16, 2));
    CVideoRenderOptions options;
    CVideoQuality quality;
    const CAudioQuality audioQuality;
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    double cpu = 0;
    for (auto _ : state) {
        TestEngine engine;
        Kernel::CPtr<Rec::CRecList> timeline = RecordCrossFade(a, b);
        Kernel::CPtr<Rec::CRecList> mix = RecordTwoClips(sa, sb);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessSeconds();
        for (LONG k = 0; k < kFrames; ++k) {
            Kernel::CPtr<CVideoPipeline> pipeline(new CVideoPipeline(&engine.Get(), engine.Get().GetDataCache()));
            pipeline->Prepare(CTPos(k), timeline.Get(), frameToTicks, output, options, quality, flags, Q2DLtGeneral(),
                              CRect(0, 0, kWidth, kHeight));
            pipeline->Build(true, false);
            pipeline->Start(event, false, 1, 0);
            int readiness = pipeline->Poll();
            while (readiness == 1 && ::WaitForSingleObject(event, 10000) == WAIT_OBJECT_0)
                readiness = pipeline->Poll();
            if (CVideoFrame* frame = pipeline->GetOutputFrame()) {
                const CBitmap* bitmap = frame->GetBitmap();
                if (fileFrames && (!bitmap || bitmap->GetBitsPerPixel() != 24 || !bitmap->IsBottomUp()))
                    state.SkipWithError("not the file's frames");
                frame->Release();
            } else {
                state.SkipWithError("no frame");
            }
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
        cpu += ProcessSeconds() - cpuStart;
    }
    ::CloseHandle(event);
    Counters(state, cpu);
}

} // namespace

BENCHMARK(ExportThroughEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BarePipelines, FileFrames, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BarePipelines, OwnFrames, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
