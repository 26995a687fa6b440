// Trapping a letter-sized plate at 150 dots an inch (1275 x 1650 pixels)
// covered by 2,000 rectangles of random lightness and ink, at trap widths of
// 2, 6 and 20 pixels; beside it one plain pass over the same pixels (what
// mapping a plate costs) and drawing the same rectangles into a bitmap
// context of that size (what drawing the plate costs before any mapping).
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/Trapping.h>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1275, kHeight = 1650;

struct Scene {
    std::vector<BYTE> lightness, inks;
    std::vector<std::pair<CRect, BYTE>> rects;
    Scene() : lightness(size_t(kWidth) * kHeight, 255), inks(size_t(kWidth) * kHeight, 0)
    {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), size(10, 200), level(0, 255);
        for (int n = 0; n < 2000; ++n) {
            const int left = x(random), top = y(random), right = std::min(kWidth, left + size(random)),
                      bottom = std::min(kHeight, top + size(random));
            const BYTE l = BYTE(level(random)), ink = BYTE(level(random));
            rects.emplace_back(CRect(left, top, right, bottom), l);
            for (int py = top; py < bottom; ++py)
                for (int px = left; px < right; ++px) {
                    lightness[size_t(py) * kWidth + px] = l;
                    inks[size_t(py) * kWidth + px] = ink;
                }
        }
    }
};

const Scene &TheScene()
{
    static const Scene scene;
    return scene;
}

void BM_TrapPlate(benchmark::State &state)
{
    const Scene &scene = TheScene();
    const int width = int(state.range(0));
    for (auto _ : state) {
        std::vector<BYTE> inks = scene.inks;
        QuarnGDI::TrapPlate(kWidth, kHeight, scene.lightness.data(), nullptr, inks.data(), width, 1, 80);
        benchmark::DoNotOptimize(inks.data());
    }
}
BENCHMARK(BM_TrapPlate)->Arg(2)->Arg(6)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_OnePassOverThePlate(benchmark::State &state)
{
    const Scene &scene = TheScene();
    for (auto _ : state) {
        std::vector<BYTE> inks = scene.inks;
        for (size_t i = 0; i < inks.size(); ++i) inks[i] = BYTE(255 - ((scene.lightness[i] * 77 + inks[i] * 179) >> 8));
        benchmark::DoNotOptimize(inks.data());
    }
}
BENCHMARK(BM_OnePassOverThePlate)->Unit(benchmark::kMillisecond);

void BM_DrawThePlate(benchmark::State &state)
{
    const Scene &scene = TheScene();
    std::vector<QuarnGDI::CFillSolid> fills;
    for (const auto &rect : scene.rects) fills.emplace_back(RGB(rect.second, rect.second, rect.second));
    for (auto _ : state) {
        QuarnGDI::CBitmapRC plate;
        plate.Create(kWidth, kHeight);
        QuarnGDI::CRenderContextStack stack(&plate);
        for (size_t n = 0; n < scene.rects.size(); ++n) {
            QuarnGDI::CBrushSession brush(&stack, &fills[n], nullptr);
            stack.DrawRectangle(scene.rects[n].first);
        }
        benchmark::DoNotOptimize(plate.GetBitmap());
    }
}
BENCHMARK(BM_DrawThePlate)->Unit(benchmark::kMillisecond);

}  // namespace
