// Brightness and contrast over a 4000 x 3000 picture at 32 and 24 bits a
// pixel, as the adjustment threads apply it to their copy.
#include <Kernel/Ptr.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <Raster/BrightnessContrastParams.h>
#include <Raster/EffectFilter.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Measures a brightness and contrast filter on a synthetic picture. Picture() fills each row byte
// by byte with a pattern that wraps at 256 (x = 100, y = 10 gives 730, stored as 218), and the
// benchmark filters a new copy of it in each round.
Kernel::CPtr<QuarnGDI::CLtBitmap> Picture(LONG bpp)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap(4000, 3000, bpp);
    for (LONG y = 0; y < bitmap->Height(); ++y) {
        BYTE* p = bitmap->GetBits(CPoint(0, y));
        for (LONG x = 0; x < bitmap->Width() * (bpp / 8); ++x)
            p[x] = static_cast<BYTE>(x * 7 + y * 3);
    }
    return bitmap;
}

void BrightnessContrast(benchmark::State& state)
{
    const Kernel::CPtr<QuarnGDI::CLtBitmap> source = Picture(static_cast<LONG>(state.range(0)));
    const CBrightnessContrastParams params(25, 40);
    for (auto _ : state) {
        state.PauseTiming();
        // Copied with the clock stopped, so each round starts from the same pixels and the copying
        // is not counted.
        QuarnGDI::CLtBitmap copy(*source);
        state.ResumeTiming();
        // Creating the filter is timed along with applying it.
        std::unique_ptr<CEffectFilter> filter(params.CreateFilter());
        benchmark::DoNotOptimize(filter->Apply(copy));
    }
    state.SetItemsProcessed(state.iterations() * 4000LL * 3000LL);
}

}  // namespace

BENCHMARK(BrightnessContrast)->Arg(32)->Arg(24)->Unit(benchmark::kMillisecond);
