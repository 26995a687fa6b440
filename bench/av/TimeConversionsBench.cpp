// The conversions the manufacture threads make for every frame and audio block.
#include "engine/time/Double128.h"
#include "engine/time/TimeScale.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TPos.h"
#include "engine/time/TRange.h"

#include <benchmark/benchmark.h>

using namespace QuarnAV;

// Times the conversions between ticks, samples and frames one at a time. Each benchmark feeds its
// conversion an input that changes on every pass, so no pass can reuse the last result, and hands
// the outcome to DoNotOptimize, which stops the compiler from dropping the work as unused.
static void FramesFromTicksAtStandardRate(benchmark::State& state)
{
    LONGLONG ticks = 123456789012345LL;
    for (auto _ : state) {
        CTPos pos(ticks++);
        benchmark::DoNotOptimize(pos.GetSamplesAtRate(29.97));
    }
}
BENCHMARK(FramesFromTicksAtStandardRate);

static void TicksFromSamplesAtStandardRate(benchmark::State& state)
{
    LONGLONG samples = 1234567;
    for (auto _ : state) {
        CTDur d;
        d.SetSamplesAtRate(samples++, 48000.0);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(TicksFromSamplesAtStandardRate);

static void TicksFromCountAtOtherRate(benchmark::State& state)
{
    LONGLONG count = 1234567;
    for (auto _ : state) {
        CTDur d(count++);
        d.SetToStandardRate(12.5);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(TicksFromCountAtOtherRate);

static void QuantizeToFrameStart(benchmark::State& state)
{
    const double rate = state.range(0) ? 29.97 : 12.5;
    LONGLONG ticks = 123456789012345LL;
    for (auto _ : state) {
        // A step of 7,919 ticks is tiny beside a frame: at 29.97 a frame lasts about 294 million
        // ticks, so some 37,000 passes in a row fall within the same one.
        CTPos pos(ticks += 7919);
        QuantizeToFrames(pos, rate, Quantize_Floor);
        benchmark::DoNotOptimize(pos);
    }
}
BENCHMARK(QuantizeToFrameStart)->Arg(1)->Arg(0);

static void MapRangeThroughTransform(benchmark::State& state)
{
    CTimeXForm x(CTRange(CTPos(8820000000000LL), CTPos(8820352800000LL)), CTRange(CTPos(0), CTPos(1)));
    LONGLONG frame = 0;
    for (auto _ : state) {
        CTRange r(CTPos(frame), CTPos(frame + 1));
        ++frame;
        x.ApplyMax(r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(MapRangeThroughTransform);

static void ExtendedProduct(benchmark::State& state)
{
    CDouble128 a(123456789LL, 0.25), b(0.75);
    for (auto _ : state) {
        // The result feeds the next pass yet stays bounded: it settles towards 4,938,268, the
        // value for which a * 0.75 + 1234567 gives a again.
        a = a * b + CDouble128(1234567LL);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(ExtendedProduct);
