// Thirty seconds of the cross-fade timeline (its clips, then blank frames and
// silence) played by the render engine into the real-time null sound device and
// a windowless video output: underruns of the sound device, how late frames were
// shown against the clock (median, 99th percentile, maximum), the share of
// frames made rather than skipped, and the CPU used per second played. Also at
// play rate 2, and after a seek into the timeline.
#include "ClipReaders.h"
#include "Timelines.h"

#include "engine/RenderEngine.h"

#include "pipeline/AudioManufactureThread.h"
#include "pipeline/VideoManufactureThread.h"
#include "engine/dispatch/AudioDispatchThread.h"
#include "engine/dispatch/VideoDispatchThread.h"
#include "engine/preview/AVPreview.h"

#include <benchmark/benchmark.h>
#include <vnsound.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

using namespace QuarnAV;
using namespace ClipTest;

namespace {

// Plays the timeline once per iteration on the engine's own threads while the benchmark thread
// sleeps, then turns what the dispatch threads gathered into counters. This struct is the meeting
// point: Observe raises the count under the lock and wakes Playback, which waits for it to leave
// zero. Playback sets formats, play trees, end time, rate and position before it starts the clocks
// and calls Play. The figures are read before the engine is shut down, and the percentiles are
// worked out afterwards.
struct Ends
{
    std::mutex lock;
    std::condition_variable changed;
    int count { 0 };
};

// The cookie is the address of the Ends that Playback registered, so that object must stay alive
// until the observer is removed.
void Observe(CPlayable*, NotifyMsg msg, LONGLONG, DWORD_PTR cookie)
{
    auto* ends = reinterpret_cast<Ends*>(cookie);
    if (msg != Notify_StreamsEnded)
        return;
    std::lock_guard guard(ends->lock);
    ++ends->count;
    ends->changed.notify_all();
}

CTPos Seconds(double s)
{
    return CTPos(s);
}

// Covers user and system time of all the process's threads, so the engine's work is counted
// although the caller only waits.
double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Arg 0: rate 1 from the start; 1: rate 2; 2: from a seek to 10 s.
void Playback(benchmark::State& state)
{
    setenv("VN_MEDIA_DEVICES", "synthetic", 1);
    VnSoundUseSteppedClock(FALSE);
    ClipLibrary clips;
    const std::wstring a = clips.Add("A.clip", 1, 75), b = clips.Add("B.clip", 2, 100);
    const std::wstring sa = clips.AddAudio("A.sound", kAL, kAR, LONG(kALength));
    const std::wstring sb = clips.AddAudio("B.sound", kBL, kBR, LONG(kBLength));
    const int mode = int(state.range(0));
    const double rate = mode == 1 ? 2.0 : 1.0;
    const double from = mode == 2 ? 10.0 : 0.0;
    const double played = 30.0;

    for (auto _ : state) {
        Kernel::CPtr<CRenderEngine> engine(new CRenderEngine);
        Ends ends;
        engine->AddObserver(&Observe, reinterpret_cast<DWORD_PTR>(&ends));
        engine->Init(true);
        CAudioStreamInfo audio;
        audio.GetPCMFormat() = CPCMFormat(44100, 16, 2);
        CVideoStreamInfo video = ClipFormat(0);
        video.SetFrameRate(25.0);
        engine->SetFormats(&audio, &video);
        engine->GetVideoThread()->SetPlayTree(RecordCrossFade(a, b).Get());
        engine->GetAudioThread()->SetPlayTree(RecordTwoClips(sa, sb).Get());
        // The end is set so that each mode plays for 30 seconds of real time: to 30 at rate 1, to
        // 60 at rate 2, and to 40 after the seek to 10.
        engine->SetEndTime(Seconds(from + played * rate));
        CVideoDispatchThread* shown = engine->GetPreview()->GetVideoThread();
        CAudioDispatchThread* sound = engine->GetPreview()->GetAudioThread();
        if (rate != 1.0)
            engine->SetPlayRate(rate);
        if (mode == 2) {
            engine->Pause();
            engine->Seek(Seconds(from));
        }
        shown->KeepLateness(true);
        const double cpu = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        engine->Play();
        {
            std::unique_lock lock(ends.lock);
            // The predicate also catches an end announced before the wait began. The limit is 30 +
            // 60 = 90 seconds.
            ends.changed.wait_for(lock, std::chrono::seconds(int(played) + 60), [&] { return ends.count > 0; });
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double used = CpuSeconds() - cpu;
        // These come through plain pointers obtained from the engine's preview, so they are read
        // before Exit and before the engine is released.
        std::vector<LONGLONG> late = shown->GetLateness();
        const double made = engine->GetVideoManufactureRate();
        const LONG framesShown = shown->GetShownCount();
        const LONG underruns = sound->GetUnderruns();
        engine->Exit(30000);
        engine->RemoveObserver(&Observe, reinterpret_cast<DWORD_PTR>(&ends));
        // Ends is declared after the engine and would be destroyed first, so the engine is let go
        // here while it still exists.
        engine = nullptr;

        std::sort(late.begin(), late.end());
        auto ms = [](LONGLONG ticks) { return double(ticks) / 8820000.0; };
        // Takes the sorted entry at the rounded-down position: with 750 entries the median is
        // index 374 and the 99th percentile index 741. The empty test comes first because size() -
        // 1 would wrap round.
        auto at = [&](double q) { return late.empty() ? 0.0 : ms(late[size_t(q * double(late.size() - 1))]); };
        state.counters["wall_s"] = wall;
        state.counters["underruns"] = underruns;
        state.counters["late_median_ms"] = at(0.5);
        state.counters["late_p99_ms"] = at(0.99);
        state.counters["late_max_ms"] = late.empty() ? 0.0 : ms(late.back());
        state.counters["frames_shown"] = framesShown;
        state.counters["made_share"] = made;
        state.counters["cpu_per_s"] = used / wall;
    }
}

BENCHMARK(Playback)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
