// Writing files: 250 frames of 720 x 576 (ten rounds of 25 distinct 24-bit
// pictures) exported from a video warehouse to an MPEG-2 stream for DVD
// (6 Mbit/s average, 9.8 Mbit/s at most, 12 pictures a group, two B
// pictures) and to DV in AVI (type 2); beside each, in the same run, the ffmpeg
// program encoding the same pictures, read raw from a file, with the same
// codec and settings. The process, and ffmpeg with it, keeps to one core
// (ffmpeg also with one thread); both figures are wall time per export.
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/frames/VideoFrame.h"
#include "export/CreateExporter.h"
#include "export/ExportConfig.h"
#include "export/ExportObserver.h"
#include "export/Exporter.h"
#include "export/options/GraphOptionIds.h"

#include <BenchPairs.h>
#include <OneCore.h>

#include <benchmark/benchmark.h>
#include <objbase.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Exports the same generated pictures with the engine and with ffmpeg, and times both. Shared()
// builds the bitmaps and the raw file on first use; ExportOnce queues the bitmaps in a warehouse
// and waits for an exporter to drain it, while RunFfmpeg starts ffmpeg on the raw file. Ours and
// Anchor hold the timed loops, and the dv flag picks format, settings and label for both sides.
extern char** environ;

using namespace QuarnAV;
namespace fs = std::filesystem;

namespace {

constexpr LONG kWidth = 720, kHeight = 576;
// kFrames has to be a multiple of kDistinct: the raw file is written in whole rounds, 250 / 25 =
// 10, and a remainder would leave it shorter than our export.
constexpr int kDistinct = 25, kFrames = 250;

struct Observer : CExportObserver
{
    std::atomic<int> done { 0 };
    std::atomic<long> result { 1 };
    void OnExportDone(long r) override
    {
        // The result is stored before done is raised, so a thread that sees done change also reads
        // the final result. The starting value of 1 differs from S_OK and cannot pass for success.
        result = r;
        ++done;
    }
    void OnExportProgress(const CTPos&) override {}
};

struct Pictures
{
    std::vector<Kernel::CPtr<CBitmap>> bitmaps;
    // The process id keeps two runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("vn-file-export-bench-" + std::to_string(::getpid()));
    fs::path raw = dir / "frames.bgr";

    Pictures()
    {
        fs::create_directories(dir);
        // A local stream, so it is flushed and closed when the constructor ends, before ffmpeg can
        // be started on the file.
        std::ofstream out(raw, std::ios::binary);
        // 720 * 3 = 2,160 bytes, already a multiple of four, so rows need no padding to reach DIB
        // alignment. Another width could break the offsets here and in the raw file.
        const LONG stride = kWidth * 3;
        std::vector<char> row(size_t(stride));
        for (int f = 0; f < kDistinct; ++f) {
            Kernel::CPtr<CBitmap> bitmap(new CBitmap);
            bitmap->CreateEx(kWidth, kHeight, Kernel::PixelFormat_24, false, false);
            BYTE* bits = bitmap->GetBits();
            for (LONG y = 0; y < kHeight; ++y)
                for (LONG x = 0; x < kWidth; ++x) {
                    BYTE* p = bits + size_t(y) * stride + size_t(x) * 3;
                    // Bars are 16 pixels wide and move one place per picture. The width holds 45
                    // places, so picture 3 has bars at x = 48 to 63 and, 25 places on, at 448 to
                    // 463, while pictures 20 to 24 have only one.
                    const bool bar = (x / 16) % 25 == f;
                    // The largest value is 30 + 24 * 5 + 6 = 156, so the cast to BYTE loses
                    // nothing.
                    p[0] = bar ? 230 : BYTE(30 + f * 5 + (x * y) % 7);
                    p[1] = bar ? 230 : BYTE(60 + (y * 100) / kHeight);
                    p[2] = bar ? 40 : BYTE(90 + (x * 100) / kWidth);
                }
            bitmaps.push_back(bitmap);
        }
        // The raw file holds the pictures top row first, as ffmpeg reads them.
        for (int round = 0; round < kFrames / kDistinct; ++round)
            for (const auto& bitmap : bitmaps)
                for (LONG y = kHeight - 1; y >= 0; --y)
                    out.write(reinterpret_cast<const char*>(bitmap->GetBits()) + size_t(y) * stride, stride);
    }
    // Runs when the static object is destroyed at exit and takes the exported files along, since
    // both sides write into this folder.
    ~Pictures() { fs::remove_all(dir); }
};

Pictures& Shared()
{
    static Pictures pictures;
    return pictures;
}

// One export of the 250 frames; false when it failed.
bool ExportOnce(CExportOptions::FileType type, const std::wstring& target, bool dv)
{
    Kernel::CPtr<CVideoWarehouse> warehouse = new CVideoWarehouse;
    // Room for the 250 frames and the closing null entry, which are all pushed before there is an
    // exporter to take them out.
    warehouse->SetCapacity(kFrames + 1);
    warehouse->Pause();
    // One frame at 25 a second, so a second is 8,820,000,000 ticks and the last frame ends at
    // 88,200,000,000. The 64-bit type matters: f * ticks passes the 32-bit range from frame 7 on.
    const LONGLONG ticks = 352800000;
    for (int f = 0; f < kFrames; ++f) {
        Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
        // Frame 27 shows picture 2, the same order as the rounds in the raw file, so both encoders
        // get identical input.
        frame->SetBitmap(Shared().bitmaps[size_t(f % kDistinct)].Get());
        const CRect rect(0, 0, kWidth, kHeight);
        frame->SetLogicalRect(rect);
        frame->SetHighResRect(rect);
        frame->SetValidRect(rect);
        warehouse->Push(frame.Get(), CTRange(CTPos(f * ticks), CTPos((f + 1) * ticks)));
    }
    warehouse->Push(nullptr, CTRange());

    Kernel::CPtr<CExportConfig> config = new CExportConfig;
    config->CreateExportOptions(type);
    CExportOptions* options = config->GetExportOptions();
    options->Set(GO_FileName, CString(target.c_str()));
    options->Set(GO_IncludeVideo, true);
    options->Set(GO_IncludeAudio, false);
    options->Set(GO_VideoSize, SIZE { kWidth, kHeight });
    options->Set(GO_FrameRate, 25.0);
    if (dv) {
        options->Set(GO_VideoCompressor, CString(L"DV Video Encoder"));
        options->Set(GO_PixelAspectRatio, 59.0 / 54.0);
    } else {
        options->Set(GO_MpgVideoType, 4L);
        options->Set(GO_VideoStandard, 0L);
        options->Set(GO_VideoBitrateType, 1L);
        // Has to agree with the 6000k in FfmpegArgs for the comparison to hold.
        options->Set(GO_VideoBitrate, 6000000.0);
    }
    // Declared before the exporter pointer, so it is destroyed after that pointer has let go of
    // the exporter, which was given its address.
    Observer observer;
    CExporter* made = nullptr;
    if (!CreateExporter(options, &observer, made))
        return false;
    Kernel::CPtr<CExporter> exporter = made;
    exporter->SetOptions(options);
    exporter->SetVideoWarehouse(warehouse.Get());
    exporter->Pause();
    // Sleeping leaves the single core to the export's own threads, at the cost of about a
    // millisecond in the measured time.
    while (observer.done.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    exporter->Stop();
    warehouse->Stop();
    return observer.result.load() == S_OK;
}

// Runs ffmpeg and waits for it, so start-up is part of the time. False means it could not be
// started, was ended by a signal or returned a non-zero code.
bool RunFfmpeg(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the list by this null. The other pointers borrow from args,
    // which outlives the call.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> FfmpegArgs(bool dv, const fs::path& out)
{
    // Options before -i describe the input, which needs its format, size and rate spelled out
    // because raw video has no header. Those after it apply to the output, hence -threads twice,
    // once for decoding and once for encoding.
    std::vector<std::string> args { "ffmpeg", "-v", "error", "-y", "-threads", "1", "-f", "rawvideo", "-pix_fmt",
                                    "bgr24", "-s", "720x576", "-r", "25", "-i", Shared().raw.string(), "-threads",
                                    "1" };
    if (dv)
        args.insert(args.end(), { "-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-f", "avi" });
    else
        args.insert(args.end(), { "-c:v", "mpeg2video", "-pix_fmt", "yuv420p", "-b:v", "6000k", "-maxrate", "9800k",
                                  "-bufsize", "1835008", "-g", "12", "-bf", "2", "-f", "dvd" });
    args.push_back(out.string());
    return args;
}

const char* WorkOf(bool dv)
{
    return dv ? "export 250 frames 720x576 to DV in AVI" : "export 250 frames 720x576 to MPEG-2 for DVD";
}

void Ours(benchmark::State& state, bool dv)
{
    vn::bench::KeepToOneCore();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const fs::path target = Shared().dir / (dv ? "ours.avi" : "ours.mpg");
    for (auto _ : state)
        if (!ExportOnce(dv ? CExportOptions::FileType_Avi : CExportOptions::FileType_Mpeg, target.wstring(), dv))
            state.SkipWithError("the export failed");
    // The rate divides all frames by the elapsed time: three passes of 2 seconds each would give
    // 750 / 6 = 125.
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    vn::bench::Ours(state, WorkOf(dv));
}

void Anchor(benchmark::State& state, bool dv)
{
    vn::bench::KeepToOneCore();
    const fs::path target = Shared().dir / (dv ? "ffmpeg.avi" : "ffmpeg.mpg");
    // Built once, before the loop, so neither this nor the making of the pictures is timed.
    const std::vector<std::string> args = FfmpegArgs(dv, target);
    for (auto _ : state)
        if (!RunFfmpeg(args))
            state.SkipWithError("ffmpeg failed");
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    vn::bench::Anchor(state, WorkOf(dv), "ffmpeg");
}

void BM_MpegDvdOurs(benchmark::State& state) { Ours(state, false); }
void BM_MpegDvdFfmpeg(benchmark::State& state) { Anchor(state, false); }
void BM_DVAviOurs(benchmark::State& state) { Ours(state, true); }
void BM_DVAviFfmpeg(benchmark::State& state) { Anchor(state, true); }

BENCHMARK(BM_MpegDvdOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MpegDvdFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DVAviOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DVAviFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
