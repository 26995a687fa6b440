// The level meter measuring an hour of 48 kHz 16-bit stereo held in memory:
// one second of sound handed to it 3,600 times with advancing times, the
// filter running on a clock that follows the sound, so its history is
// trimmed to five seconds as in a capture.
#include "export/graph/LevelMeterFilter.h"

#include <benchmark/benchmark.h>

#include <atlbase.h>
#include <cmath>
#include <cstring>
#include <dshow.h>
#include <mmreg.h>
#include <streams.h>

namespace {

class FollowingClock : public CBaseReferenceClock
{
public:
    FollowingClock() : CBaseReferenceClock(L"following", nullptr, nullptr) {}
    ~FollowingClock() override { StopAdvising(); }
    REFERENCE_TIME GetPrivateTime() override { return now; }
    REFERENCE_TIME now = 0;
};

void BM_LevelMeterHourOfStereo(benchmark::State& state)
{
    HRESULT hr = S_OK;
    auto* meter = static_cast<CLevelMeterFilter*>(CLevelMeterFilter::CreateInstance(nullptr, &hr));
    CComPtr<IBaseFilter> filter;
    meter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    meter->GetPin(0);
    CMediaType type;
    type.SetType(&MEDIATYPE_Audio);
    type.SetSubtype(&MEDIASUBTYPE_PCM);
    type.SetFormatType(&FORMAT_WaveFormatEx);
    *reinterpret_cast<WAVEFORMATEX*>(type.AllocFormatBuffer(sizeof(WAVEFORMATEX))) =
        WAVEFORMATEX { WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0 };
    meter->OnInputTypeChanged(&type);
    auto* clock = new FollowingClock;
    CComPtr<IReferenceClock> held;
    clock->NonDelegatingQueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&held));
    filter->SetSyncSource(held);
    filter->Run(0);

    CComPtr<IMemAllocator> allocator;
    auto* memory = new ::CMemAllocator(L"bench", nullptr, &hr);
    memory->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&allocator));
    ALLOCATOR_PROPERTIES want { 1, 192000, 1, 0 }, got {};
    allocator->SetProperties(&want, &got);
    allocator->Commit();
    CComPtr<IMediaSample> sample;
    allocator->GetBuffer(&sample, nullptr, nullptr, 0);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    auto* values = reinterpret_cast<int16_t*>(data);
    for (int i = 0; i < 96000; ++i)
        values[i] = int16_t(std::lround(20000.0 * std::sin(i * 0.0577)));
    sample->SetActualDataLength(192000);

    // The clock never runs backwards: each hour follows the last.
    REFERENCE_TIME hour = 0;
    for (auto _ : state) {
        for (int second = 0; second < 3600; ++second) {
            REFERENCE_TIME start = hour + REFERENCE_TIME(second) * 10000000, stop = start + 10000000;
            sample->SetTime(&start, &stop);
            clock->now = stop;
            meter->Transform(sample.p);
        }
        hour += 3600LL * 10000000;
        int level = 0;
        REFERENCE_TIME window = 10000000;
        meter->GetLevel(0, &level, &window);
        benchmark::DoNotOptimize(level);
    }
    state.SetBytesProcessed(state.iterations() * 3600LL * 192000);
    filter->Stop();
    sample.Release();
    allocator->Decommit();
}

} // namespace

BENCHMARK(BM_LevelMeterHourOfStereo)->Unit(benchmark::kMillisecond);
