// Effects on a 1920 x 1080 32-bit frame, each beside a straightforward loop
// doing the same work (a separable double-precision Gaussian; a per-pixel HSL
// round trip in doubles) and ffmpeg's nearest filter on 100 such frames
// (gblur, hue, colorchannelmixer, negate, eq; colorkey, pixelize, an emboss
// convolution, drawbox) timed per frame.
#include "effects/EffectOp.h"
#include "effects/adjustments/BrightnessContrastParams.h"
#include "effects/adjustments/InvertParams.h"
#include "effects/blur/GaussianBlurParams.h"
#include "effects/blur/UnsharpMaskParams.h"
#include "effects/channels/ChannelMixerParams.h"
#include "effects/channels/HSLParams.h"
#include "effects/areas/FrameParams.h"
#include "effects/areas/LayerEffectsParams.h"
#include "effects/areas/MosaicParams.h"
#include "effects/keys/ChromaKeyParams.h"
#include "effects/keys/MaskParams.h"
#include "effects/stylize/DiffuseGlowParams.h"
#include "effects/stylize/EmbossParams.h"
#include "engine/formats/DIBFormat.h"

#include <Kernel/HSL.h>
#include <Raster/DropShadowEffect.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::Effects;

namespace {

constexpr LONG W = 1920, H = 1080;

Kernel::CPtr<CVideoFrame> Frame()
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(W, H, Kernel::PixelFormat_32, false, true);
    for (LONG y = 0; y < H; ++y) {
        BYTE* p = bitmap->GetBits(CPoint(0, y));
        for (LONG x = 0; x < W * 4; ++x)
            p[x] = BYTE(x * 7 + y * 3 + (x * y) / 97);
    }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap);
    frame->SetValidRect(CRect(0, 0, W, H));
    frame->SetLogicalRect(CRect(0, 0, W, H));
    return frame;
}

void RunSet(benchmark::State& state, CEffectParams& set)
{
    set.SetDIBFormat(CDIBFormat(CSize(W, H)));
    Kernel::CPtr<CVideoFrame> frame = Frame();
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    auto* op = dynamic_cast<CEffectOp*>(target.Get());
    set.SetIntoTarget(op);
    CBitmapAllocator allocator;
    for (auto _ : state) {
        Kernel::CPtr<CVideoFrame> out;
        benchmark::DoNotOptimize(op->ProcessFrame(out, frame, &allocator, CRect(0, 0, W, H)));
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

void GaussianBlur(benchmark::State& state)
{
    CGaussianBlurParams set;
    set.SetBlur(double(state.range(0)));
    RunSet(state, set);
}

// The same kernel in doubles, across then down, every channel on its own.
void GaussianBlurPlainLoop(benchmark::State& state)
{
    const double sigma = double(state.range(0));
    const int r = int(std::floor(3 * sigma));
    std::vector<double> w(size_t(r) + 1);
    double sum = 0;
    for (int i = 0; i <= r; ++i)
        sum += (i ? 2 : 1) * (w[size_t(i)] = std::exp(-i * i / (2 * sigma * sigma)));
    for (double& v : w)
        v /= sum;
    Kernel::CPtr<CVideoFrame> frame = Frame();
    CBitmap& b = *frame->GetBitmap();
    std::vector<double> across(size_t(W) * H * 4);
    for (auto _ : state) {
        for (LONG y = 0; y < H; ++y)
            for (LONG x = 0; x < W; ++x)
                for (int c = 0; c < 4; ++c) {
                    double s = 0, n = 0;
                    for (int d = -r; d <= r; ++d)
                        if (x + d >= 0 && x + d < W) {
                            s += w[size_t(std::abs(d))] * b.GetBits(CPoint(x + d, y))[c];
                            n += w[size_t(std::abs(d))];
                        }
                    across[(size_t(y) * W + size_t(x)) * 4 + size_t(c)] = s / n;
                }
        for (LONG y = 0; y < H; ++y)
            for (LONG x = 0; x < W; ++x)
                for (int c = 0; c < 4; ++c) {
                    double s = 0, n = 0;
                    for (int d = -r; d <= r; ++d)
                        if (y + d >= 0 && y + d < H) {
                            s += w[size_t(std::abs(d))] * across[(size_t(y + d) * W + size_t(x)) * 4 + size_t(c)];
                            n += w[size_t(std::abs(d))];
                        }
                    b.GetBits(CPoint(x, y))[c] = BYTE(std::floor(s / n + 0.5));
                }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

void HueSaturation(benchmark::State& state)
{
    CHSLParams set;
    set.SetHue(0.3);
    set.SetSaturation(0.2);
    RunSet(state, set);
}

// Each pixel through the kernel's conversions, with no reuse between pixels.
void HueSaturationPlainLoop(benchmark::State& state)
{
    Kernel::CPtr<CVideoFrame> frame = Frame();
    CBitmap& b = *frame->GetBitmap();
    for (auto _ : state) {
        for (LONG y = 0; y < H; ++y) {
            BYTE* p = b.GetBits(CPoint(0, y));
            for (LONG x = 0; x < W; ++x, p += 4) {
                int h, s, l;
                Kernel::RGBToHSL(RGB(p[2], p[1], p[0]), h, s, l);
                const COLORREF c = Kernel::HSLToRGB(h + 54, std::min(s + 51, 255), l);
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

void UnsharpMask(benchmark::State& state)
{
    CUnsharpMaskParams set;
    set.SetBlur(2.0);
    set.SetAmount(1.0);
    RunSet(state, set);
}

void ChannelMixer(benchmark::State& state)
{
    CChannelMixerParams set;
    set.SetPercentage(0, 2, 30);
    RunSet(state, set);
}

void Invert(benchmark::State& state)
{
    CInvertParams set;
    RunSet(state, set);
}

void BrightnessContrast(benchmark::State& state)
{
    CBrightnessContrastParams set;
    set.SetBrightness(0.1);
    set.SetContrast(0.3);
    RunSet(state, set);
}

void DiffuseGlow(benchmark::State& state)
{
    CDiffuseGlowParams set;
    set.SetBlur(double(state.range(0)));
    RunSet(state, set);
}

void Emboss(benchmark::State& state)
{
    CEmbossParams set;
    set.SetBlendSource(double(state.range(0)));
    RunSet(state, set);
}

void ChromaKey(benchmark::State& state)
{
    CChromaKeyParams set;
    set.SetHigh(0.3);
    set.SetFeather(double(state.range(0)) / 2);
    RunSet(state, set);
}

void Mask(benchmark::State& state)
{
    CMaskParams set;
    RunSet(state, set);
}

void Mosaic(benchmark::State& state)
{
    CMosaicParams set;
    set.SetXSize(double(state.range(0)));
    set.SetYSize(double(state.range(0)));
    RunSet(state, set);
}

void FrameBorder(benchmark::State& state)
{
    CFrameParams set;
    set.SetFrameRect(Q2DDblRect(0.1, 0.9, 0.1, 0.9));
    set.SetARGB(0xFF204060);
    RunSet(state, set);
}

void DropShadow(benchmark::State& state)
{
    Raster::CLayerEffects effects;
    Raster::CDropShadowEffect shadow;
    shadow.SetEnabled(true);
    shadow.SetBlur(double(state.range(0)));
    effects.SetEffect(shadow);
    CLayerEffectsParams set;
    set.SetLayerEffects(effects);
    RunSet(state, set);
}

// ffmpeg's filter on 100 raw frames; the time reported is per frame.
void Ffmpeg(benchmark::State& state, const char* filter)
{
    if (!TestSupport::HasProgram("ffmpeg")) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    TestSupport::TempFolder folder;
    const std::string raw = folder.Native("frames.raw");
    {
        Kernel::CPtr<CVideoFrame> frame = Frame();
        std::ofstream out(raw, std::ios::binary);
        for (int i = 0; i < 100; ++i)
            out.write(reinterpret_cast<const char*>(frame->GetBitmap()->GetBits()), std::streamsize(W) * H * 4);
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-threads", "1", "-filter_threads", "1", "-f", "rawvideo",
                                  "-pix_fmt", "bgra", "-s", "1920x1080", "-i", raw, "-vf", filter, "-f", "null", "-" });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() / 100.0);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

} // namespace

BENCHMARK(GaussianBlur)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(GaussianBlurPlainLoop)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(HueSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(HueSaturationPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(UnsharpMask)->Unit(benchmark::kMillisecond);
BENCHMARK(ChannelMixer)->Unit(benchmark::kMillisecond);
BENCHMARK(Invert)->Unit(benchmark::kMillisecond);
BENCHMARK(BrightnessContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(DiffuseGlow)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(Emboss)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(ChromaKey)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Mask)->Unit(benchmark::kMillisecond);
BENCHMARK(Mosaic)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameBorder)->Unit(benchmark::kMillisecond);
BENCHMARK(DropShadow)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ffmpeg, colorkey, "colorkey=0x1847F1:0.3:0")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ffmpeg, pixelize_10, "pixelize=w=10:h=10")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ffmpeg, emboss_convolution, "convolution=-2 -1 0 -1 1 1 0 1 2:-2 -1 0 -1 1 1 0 1 2:-2 -1 0 -1 1 1 0 1 2:-2 -1 0 -1 1 1 0 1 2")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ffmpeg, drawbox, "drawbox=x=0:y=0:w=1920:h=1080:color=red:t=108")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ffmpeg, gblur_sigma5, "gblur=sigma=5")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ffmpeg, hue, "hue=h=54:s=1.2")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ffmpeg, unsharp, "unsharp=5:5:1.0")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ffmpeg, colorchannelmixer, "colorchannelmixer=rb=0.3")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ffmpeg, negate, "negate")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ffmpeg, eq, "eq=brightness=0.1:contrast=1.3")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
