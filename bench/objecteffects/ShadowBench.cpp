// A drop shadow (blur 8 pixels, offset (20, 20)) from the alpha of a 2000 x
// 2000 picture of a soft-edged disc, drawn alone (the object left out) as
// ImageMagick's -shadow draws it. ImageMagick runs as a program on the same
// picture in raw RGBA, one thread; its time is that of the run with -shadow
// less that of the same run without it, so reading and writing the picture
// and starting the program do not count.
#include "BenchPairs.h"

#include <Kernel/Ptr.h>
#include <Q2DLtTranslate.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <Raster/DropShadowEffect.h>
#include <Raster/LayerEffects.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kSide = 2000;
constexpr double kBlur = 8.0;
constexpr int kOffset = 20;

// The object: a disc with a one-pixel soft edge, straight alpha.
Kernel::CPtr<QuarnGDI::CLtBitmap> Disc()
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap(new QuarnGDI::CLtBitmap(kSide, kSide, 32));
    bitmap->SetTransparent(true);
    for (LONG y = 0; y < kSide; ++y) {
        BYTE* p = bitmap->GetBits(CPoint(0, y));
        for (LONG x = 0; x < kSide; ++x, p += 4) {
            const double d = 900.0 - std::hypot(x + 0.5 - 1000.0, y + 0.5 - 1000.0);
            p[0] = 40;
            p[1] = 90;
            p[2] = 200;
            p[3] = BYTE(std::lround(std::fmin(1.0, std::fmax(0.0, d + 0.5)) * 255));
        }
    }
    return bitmap;
}

void Ours(benchmark::State& state)
{
    const Kernel::CPtr<QuarnGDI::CLtBitmap> object = Disc();
    Raster::CLayerEffects effects;
    Raster::CDropShadowEffect shadow;
    shadow.SetEnabled(true);
    shadow.SetBlur(kBlur);
    shadow.SetOffset(kOffset, kOffset);
    shadow.SetOpacity(153);
    effects.SetEffect(shadow);
    effects.SetDrawNoObject(true);
    const CRect out = effects.GetOutputRect(CRect(0, 0, kSide, kSide), nullptr, 1.0);
    Kernel::CPtr<QuarnGDI::CLtBitmap> target(new QuarnGDI::CLtBitmap(out.Width(), out.Height(), 32));
    target->SetTransparent(true);
    for (auto _ : state) {
        effects.Open(object, CRect(0, 0, kSide, kSide), CPoint(0, 0));
        effects.Draw(target, Q2DLtTranslate(out.left, out.top), 255, 0, false, nullptr);
        effects.Close();
        benchmark::DoNotOptimize(target->GetBits());
    }
    vn::bench::Ours(state, "drop shadow of a 2000 x 2000 picture, blur 8, one core");
}
BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

// The seconds a command takes.
double Run(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ImageMagick(benchmark::State& state)
{
    if (std::system("command -v convert > /dev/null 2>&1") != 0) {
        state.SkipWithError("convert is not installed");
        return;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vn_bench_shadow";
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "disc.rgba").string(), out = (folder / "out.rgba").string();
    {
        const Kernel::CPtr<QuarnGDI::CLtBitmap> disc = Disc();
        std::ofstream file(in, std::ios::binary);
        for (LONG y = 0; y < kSide; ++y) {
            const BYTE* p = disc->GetBits(CPoint(0, y));
            for (LONG x = 0; x < kSide; ++x, p += 4) {
                const char rgba[4] = { char(p[2]), char(p[1]), char(p[0]), char(p[3]) };
                file.write(rgba, 4);
            }
        }
    }
    const std::string head = "convert -limit thread 1 -size 2000x2000 -depth 8 rgba:" + in;
    const std::string shadow = head + " -background black -shadow 60x8+20+20 rgba:" + out;
    const std::string plain = head + " rgba:" + out;
    for (auto _ : state) {
        const double with = Run(shadow), without = Run(plain);
        if (with < 0 || without < 0) {
            state.SkipWithError("convert failed");
            break;
        }
        state.SetIterationTime(std::fmax(with - without, 1e-6));
    }
    std::filesystem::remove_all(folder);
    vn::bench::Anchor(state, "drop shadow of a 2000 x 2000 picture, blur 8, one core", "ImageMagick -shadow");
}
BENCHMARK(ImageMagick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
