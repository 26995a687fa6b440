// Sound blocks of the two-clip timeline (gains, inversion, a pan, a volume
// envelope and a metered composite) through the audio pipeline, 8192 samples
// a block at 44100 Hz: blocks made per second, and how many times faster than
// playback that is.
#include "ClipReaders.h"
#include "Timelines.h"

#include "pipeline/AudioPipeline.h"
#include "engine/frames/AudioFrame.h"

#include <benchmark/benchmark.h>

#include <windows.h>

#include <chrono>

using namespace QuarnAV;
using namespace ClipTest;

namespace {

constexpr LONGLONG kBlock = 8192;

void AudioMix(benchmark::State& state)
{
    ClipLibrary clips;
    TestEngine engine;
    // The material repeats every 30000 samples; blocks run past it into silence
    // only at the very end.
    const std::wstring a = clips.AddAudio("A.sound", kAL, kAR, LONG(kALength));
    const std::wstring b = clips.AddAudio("B.sound", kBL, kBR, LONG(kBLength));
    Kernel::CPtr<Rec::CRecList> timeline = RecordTwoClips(a, b);
    const CAudioStreamInfo output(CPCMFormat(44100, 16, 2));
    const CAudioQuality quality;
    const int blocks = int(state.range(0));
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < blocks; ++k) {
            // Blocks cycle over the material so that every one mixes both clips
            // or A alone, never only silence.
            const LONGLONG first = (k % 3) * kBlock;
            Kernel::CPtr<CAudioPipeline> pipeline(new CAudioPipeline(&engine.Get()));
            pipeline->Prepare(CTRange(CTPos(first), CTPos(first + kBlock), true, false), ClipAt(0),
                              timeline.Get(), 44100.0, output, quality);
            pipeline->Build(true, false);
            pipeline->Start(event, false, 2, 0);
            int readiness = pipeline->Poll();
            while (readiness == 1 && ::WaitForSingleObject(event, 10000) == WAIT_OBJECT_0)
                readiness = pipeline->Poll();
            CAudioFrame* frame = pipeline->GetOutputBlock();
            if (!frame)
                state.SkipWithError("no block");
            else
                frame->Release();
            pipeline->Finish();
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count());
    }
    ::CloseHandle(event);
    state.counters["blocks/s"] = benchmark::Counter(double(blocks), benchmark::Counter::kIsIterationInvariantRate);
    // Seconds of sound made per second spent.
    state.counters["x realtime"] = benchmark::Counter(double(blocks) * double(kBlock) / 44100.0,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(AudioMix)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
