// DV capture: ten seconds of PAL DV (250 frames) played by the synthetic
// camcorder without waiting for its frame rate, captured through the capture
// manager into a type-1 AVI file; beside it, in the same run, the ffmpeg
// program copying the same .dv file into AVI (-c copy, one thread).
//
// How each figure is made: the process, and ffmpeg with it, keeps to one core,
// and each figure is processor time (user and system, every thread), which
// holds on a machine busy with other work. Ours is the process's from the
// deck's Play (the graph built, previewing and recording with the tape stopped
// at its start) until the file holds every frame, then through Stop until the
// capture reports it is done (the file closed); the wall time of the same span
// is a counter. ffmpeg's is the program's for the copy less that of the same
// copy of the tape's first frame alone in the same iteration (its start-up,
// probing and file set-up); their wall times are counters.
#include "AVPreview/NotifyWindows.h"
#include "export/capture/CaptureManager.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <BenchPairs.h>
#include <OneCore.h>

#include <benchmark/benchmark.h>
#include <objbase.h>
#include <windows.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

using namespace QuarnAV;
namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 250;
constexpr std::uintmax_t kFrameBytes = 144000; // a PAL DV frame
const char* const kWork = "DV capture of 250 PAL frames into AVI";

// Runs a program to its end; its processor time (user and system) goes to cpu.
bool Run(const std::vector<std::string>& args, double* cpu = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (cpu)
        *cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Tape
{
    fs::path dir = fs::temp_directory_path() / ("vn-dv-capture-bench-" + std::to_string(::getpid()));
    fs::path file = dir / "tape.dv";
    fs::path first = dir / "first.dv";
    bool made { false };

    Tape()
    {
        fs::create_directories(dir);
        made = Run({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=10",
                     "-f", "lavfi", "-i", "sine=f=440:sample_rate=48000:duration=10", "-ac", "2", "-pix_fmt",
                     "yuv420p", "-c:v", "dvvideo", "-c:a", "pcm_s16le", "-f", "dv", file.string() });
        // The first frame alone: a DV stream is whole frames.
        std::vector<char> frame(kFrameBytes);
        std::ifstream in(file, std::ios::binary);
        made = made && in.read(frame.data(), std::streamsize(frame.size()));
        std::ofstream(first, std::ios::binary).write(frame.data(), std::streamsize(frame.size()));
        made = made && fs::file_size(file) == kFrames * kFrameBytes;
    }
    ~Tape()
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

Tape& Shared()
{
    static Tape tape;
    return tape;
}

struct DoneListener : CNotifyWnd::CMsgHandler
{
    int done { 0 };
    long result { S_OK };
    LRESULT OnMsg(UINT, WPARAM wParam, LPARAM) override
    {
        ++done;
        result = long(wParam);
        return 0;
    }
};

bool PumpUntil(const std::function<bool()>& ready, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

std::uintmax_t SizeOf(const fs::path& file)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

// One capture; the processor seconds from Play to the file closed (wall
// seconds to wall), or a negative number.
double CaptureOnce(const fs::path& target, double& wall)
{
    DoneListener listener;
    Kernel::CPtr<CCaptureManager> manager(new CCaptureManager);
    manager->GetNotifyWnd()->AddHandler(kCaptureDoneMessage, &listener);
    manager->CreateDVCapturer();
    manager->SetSplitByShot(false);
    CExportOptions* options = manager->GetCaptureOptions();
    double seconds = -1;
    if (options) {
        options->Set(GO_VideoDevice, L"Synthetic Camcorder");
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_FileName, CString(target.wstring().c_str()));
        if (manager->InitialiseCapturer() == S_OK &&
            options->Set(GO_TransportState, long(QuarnExtDevice_Stop)) == S_OK && manager->StartPreview() == S_OK) {
            manager->GetReady();
            manager->Record();
            PumpUntil([] { return false; }, 0.2);
            const double cpuBefore = vn::bench::ProcessSeconds();
            const auto start = std::chrono::steady_clock::now();
            options->Set(GO_TransportState, long(QuarnExtDevice_Play));
            const bool all = PumpUntil([&] { return SizeOf(target) >= kFrames * kFrameBytes; }, 60);
            manager->Stop(true);
            const bool closed = PumpUntil([&] { return listener.done > 0; }, 30);
            if (all && closed && listener.result == S_OK) {
                wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                seconds = vn::bench::ProcessSeconds() - cpuBefore;
            }
            manager->StopPreview();
        }
    }
    manager->GetNotifyWnd()->RemoveMsgHandler(kCaptureDoneMessage);
    manager->ReleaseCapturer();
    return seconds;
}

void BM_DVCaptureOurs(benchmark::State& state)
{
    vn::bench::KeepToOneCore();
    if (!Shared().made) {
        state.SkipWithError("ffmpeg could not make the tape");
        return;
    }
    setenv("VN_MEDIA_CAPTURE_DEVICES", "synthetic", 1);
    setenv("VN_MEDIA_CAMCORDER_FILE", Shared().file.c_str(), 1);
    setenv("VN_MEDIA_CAMCORDER_PACE", "unpaced", 1);
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    InstallNotifyWindows();
    const fs::path target = Shared().dir / "ours.avi";
    double wall = 0;
    for (auto _ : state) {
        fs::remove(target);
        const double seconds = CaptureOnce(target, wall);
        if (seconds < 0) {
            state.SkipWithError("the capture did not complete");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["wall_s"] = wall;
    state.counters["bytes"] = double(SizeOf(target));
    vn::bench::Ours(state, kWork);
}

void BM_DVCaptureFfmpeg(benchmark::State& state)
{
    vn::bench::KeepToOneCore();
    if (!Shared().made) {
        state.SkipWithError("ffmpeg could not make the tape");
        return;
    }
    const fs::path target = Shared().dir / "ffmpeg.avi";
    const auto copy = [&](const fs::path& from, double& cpu) {
        return Run({ "ffmpeg", "-v", "error", "-y", "-threads", "1", "-i", from.string(), "-c", "copy", "-f", "avi",
                     target.string() },
                   &cpu);
    };
    double startup = 0, startupWall = 0, wall = 0;
    for (auto _ : state) {
        double whole = 0;
        const auto a = std::chrono::steady_clock::now();
        const bool once = copy(Shared().first, startup);
        const auto b = std::chrono::steady_clock::now();
        const bool all = copy(Shared().file, whole);
        const auto c = std::chrono::steady_clock::now();
        if (!once || !all) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        startupWall = std::chrono::duration<double>(b - a).count();
        wall = std::chrono::duration<double>(c - b).count();
        state.SetIterationTime(std::max(whole - startup, 0.0));
    }
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["startup_s"] = startup;
    state.counters["startup_wall_s"] = startupWall;
    state.counters["wall_s"] = wall;
    state.counters["bytes"] = double(SizeOf(target));
    vn::bench::Anchor(state, kWork, "ffmpeg -c copy");
}

BENCHMARK(BM_DVCaptureOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_DVCaptureFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace
