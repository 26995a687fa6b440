// The animation export: 250 frames of 720 x 576 (a grey ramp and a bar that
// moves, 80 ms each: 20 s at 12.5 frames per second) exported by
// CExportBitmapListToFile into an AVI file with the first AVI template's
// codec (MJPEG) and its silent sound track; that time includes writing the
// frames as PNG stills, the engine's start and end. Beside it, in the same
// run, ffmpeg reads the same stills (written beforehand, not timed) with
// "-framerate 12.5 -i %d.png" and encodes them as MJPEG into AVI on one
// thread. The process keeps to one core, and what it starts too.
#include "AVUI/ExportBitmapList.h"

#include <BenchPairs.h>
#include <OneCore.h>

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <TestSupport/Programs.h>
#include <TestSupport/Sandbox.h>
#include <TestSupport/TempFolder.h>
#include <benchmark/benchmark.h>
#include <vnimaging.h>
#include <vnpath.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace QuarnAV::UI;
namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 250;
constexpr int kWidth = 720;
constexpr int kHeight = 576;
const std::string kWork = "export 250 stills of 720x576 at 12.5 fps to MJPEG AVI";

struct Frames
{
    Frames()
    {
        ImgCreateBitmapList(&list);
        for (int f = 0; f < kFrames; ++f) {
            IMGBITMAPHANDLE bitmap {};
            bitmap.uStructSize = sizeof(bitmap);
            ImgCreateBitmap(&bitmap, kWidth, kHeight, 24);
            for (int y = 0; y < kHeight; ++y) {
                BYTE* row = bitmap.Data + y * bitmap.BytesPerLine;
                for (int x = 0; x < kWidth; ++x) {
                    const bool bar = (x - 2 * f + kWidth) % kWidth < 40;
                    row[3 * x] = bar ? 240 : BYTE(x / 3);
                    row[3 * x + 1] = bar ? 240 : BYTE(y / 3);
                    row[3 * x + 2] = BYTE(f);
                }
            }
            ImgInsertBitmapListItem(list, IMG_APPEND, &bitmap);
        }
        delays.assign(kFrames, 80);
    }
    ~Frames() { ImgDestroyBitmapList(list); }
    HIMGBITMAPLIST list {};
    std::vector<int> delays;
};

Frames& SharedFrames()
{
    static Frames frames;
    return frames;
}

void AnimationExport(benchmark::State& state)
{
    vn::bench::Ours(state, kWork);
    vn::bench::KeepToOneCore();
    setenv("VN_MEDIA_DEVICES", "synthetic", 1);
    TestSupport::Sandbox sandbox(TestSupport::Sandbox::MachineRegistry::Installed);
    QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0",
                                           L"Misc");
    const CString target =
        QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine).GetString(L"Install", L"Target");
    QCAppUserFile::Instance().InitInstance(target, L"Quarn\\Vectrine\\8.0");
    CString area;
    QCAppUserFile::Instance().GetUserFolder(area, TRUE);
    Frames& frames = SharedFrames();
    TestSupport::TempFolder out;
    for (auto _ : state) {
        CExportBitmapListToFile exporter(frames.list, frames.delays.data(), L"Export");
        exporter.SetForcedSize(CSize(kWidth, kHeight));
        const auto start = std::chrono::steady_clock::now();
        const bool done = exporter.Export(CString(VnFromNativePath((out.Root() / "clip.avi").string()).c_str()));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!done)
            state.SkipWithError("the export failed");
        fs::remove(out.Root() / "clip.avi");
    }
    state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}

void FfmpegStills(benchmark::State& state)
{
    vn::bench::Anchor(state, kWork, "ffmpeg -framerate 12.5 -i %d.png -c:v mjpeg");
    vn::bench::KeepToOneCore();
    if (!TestSupport::HasProgram("ffmpeg")) {
        state.SkipWithError("no ffmpeg");
        return;
    }
    Frames& frames = SharedFrames();
    TestSupport::TempFolder stills;
    for (UINT i = 0; i < kFrames; ++i) {
        IMGBITMAPHANDLE bitmap {};
        bitmap.uStructSize = sizeof(bitmap);
        ImgGetBitmapListItem(frames.list, i, &bitmap);
        const std::string name = (stills.Root() / (std::to_string(i) + ".png")).string();
        ImgSaveFile(CString(VnFromNativePath(name).c_str()), &bitmap, IMG_FILE_PNG, 0, 0);
    }
    const std::string output = (stills.Root() / "clip.avi").string();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-y", "-threads", "1", "-framerate",
                                                     "12.5", "-i", (stills.Root() / "%d.png").string(), "-c:v",
                                                     "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj422p", output });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != 0)
            state.SkipWithError("ffmpeg failed");
    }
    state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(AnimationExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FfmpegStills)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
