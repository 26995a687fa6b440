// The level meter: which sound formats it takes, the peaks it keeps per
// 40 ms of stream time and what it answers while running, paused and
// bypassed; and the pass-through of its reconnecting base between two pins.
#include "ExportTestSupport.h"
#include "export/graph/LevelMeterFilter.h"

#include <gtest/gtest.h>
#include <atlbase.h>
#include <dshow.h>
#include <streams.h>

#include <cstring>
#include <vector>

namespace LevelMeterTests {

CMediaType Pcm(WORD channels, DWORD rate, WORD bits, const GUID& subtype = MEDIASUBTYPE_PCM)
{
    CMediaType type;
    type.SetType(&MEDIATYPE_Audio);
    type.SetSubtype(&subtype);
    type.SetFormatType(&FORMAT_WaveFormatEx);
    auto* wave = reinterpret_cast<WAVEFORMATEX*>(type.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    const WORD align = WORD(channels * (bits / 8));
    *wave = WAVEFORMATEX { WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0 };
    return type;
}

// A clock that stands at a time the test sets.
class StillClock : public CBaseReferenceClock
{
public:
    StillClock() : CBaseReferenceClock(L"still", nullptr, nullptr) {}
    ~StillClock() override { StopAdvising(); }
    REFERENCE_TIME GetPrivateTime() override { return m_now; }
    REFERENCE_TIME m_now = 0;
};

struct Meter
{
    Meter()
    {
        HRESULT hr = E_FAIL;
        CUnknown* made = CLevelMeterFilter::CreateInstance(nullptr, &hr);
        made->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
        filter->QueryInterface(IID_ILevelMeter, reinterpret_cast<void**>(&meter));
        object = static_cast<CLevelMeterFilter*>(made);
        HRESULT ahr = S_OK;
        auto* memory = new ::CMemAllocator(L"samples", nullptr, &ahr);
        memory->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&allocator));
        ALLOCATOR_PROPERTIES want { 2, 1 << 20, 1, 0 }, got {};
        allocator->SetProperties(&want, &got);
        allocator->Commit();
    }
    ~Meter()
    {
        filter->Stop();
        allocator->Decommit();
    }
    void SetFormat(const CMediaType& type) { object->OnInputTypeChanged(&type); }
    // Runs on a clock standing at now (stream time = now).
    void RunAt(REFERENCE_TIME now)
    {
        clock = new StillClock;
        clock->m_now = now;
        CComPtr<IReferenceClock> held;
        clock->NonDelegatingQueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&held));
        filter->SetSyncSource(held);
        filter->Run(0);
    }
    // A sample of the bytes with the given times (none when stamped is false).
    HRESULT Measure(const std::vector<BYTE>& bytes, REFERENCE_TIME start, REFERENCE_TIME stop, bool stamped = true)
    {
        CComPtr<IMediaSample> sample;
        allocator->GetBuffer(&sample, nullptr, nullptr, 0);
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        std::memcpy(data, bytes.data(), bytes.size());
        sample->SetActualDataLength(LONG(bytes.size()));
        if (stamped)
            sample->SetTime(&start, &stop);
        return object->Transform(sample.p);
    }
    int Level(WORD channel, REFERENCE_TIME window, HRESULT* result = nullptr)
    {
        int level = -1;
        HRESULT hr = meter->GetLevel(channel, &level, &window);
        if (result)
            *result = hr;
        return level;
    }

    CComPtr<IBaseFilter> filter;
    CComPtr<ILevelMeter> meter;
    CLevelMeterFilter* object = nullptr;
    CComPtr<IMemAllocator> allocator;
    StillClock* clock = nullptr;
};

// 16-bit frames of the given channels, each value from the function.
template <typename F> std::vector<BYTE> Frames16(int frames, int channels, F value)
{
    std::vector<BYTE> bytes(size_t(frames) * channels * 2);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            int16_t v = int16_t(value(f, c));
            std::memcpy(&bytes[(size_t(f) * channels + c) * 2], &v, 2);
        }
    return bytes;
}

TEST(LevelMeter, TakesPcmOfEightAndSixteenBitsWithAUsableFormat)
{
    Meter meter;
    CMediaType video;
    video.SetType(&MEDIATYPE_Video);
    CMediaType noChannels = Pcm(2, 44100, 16), noRate = Pcm(2, 44100, 16), noAlign = Pcm(2, 44100, 16);
    reinterpret_cast<WAVEFORMATEX*>(noChannels.Format())->nChannels = 0;
    reinterpret_cast<WAVEFORMATEX*>(noRate.Format())->nSamplesPerSec = 0;
    reinterpret_cast<WAVEFORMATEX*>(noAlign.Format())->nBlockAlign = 0;
    struct Case { const CMediaType* type; HRESULT expected; };
    const CMediaType s16 = Pcm(2, 44100, 16), u8 = Pcm(1, 22050, 8), s24 = Pcm(2, 48000, 24),
                     anySubtype = Pcm(2, 48000, 16, GUID_NULL), other = Pcm(2, 48000, 16, MEDIASUBTYPE_dvsd);
    const Case cases[] = { { &s16, S_OK },
                           { &u8, S_OK },
                           { &anySubtype, S_OK },
                           { &s24, VFW_E_INVALIDMEDIATYPE },
                           { &other, VFW_E_INVALIDMEDIATYPE },
                           { &video, VFW_E_INVALIDMEDIATYPE },
                           { &noChannels, VFW_E_INVALIDMEDIATYPE },
                           { &noRate, VFW_E_INVALIDMEDIATYPE },
                           { &noAlign, VFW_E_INVALIDMEDIATYPE },
                           { nullptr, E_INVALIDARG } };
    for (const Case& c : cases)
        EXPECT_EQ(meter.object->CheckInputType(c.type), c.expected) << (&c - cases);

    // No format yet: nothing to tell.
    WORD value = 0;
    meter.object->GetPin(0);
    EXPECT_EQ(meter.meter->GetChannelCount(&value), E_FAIL);
    meter.SetFormat(Pcm(6, 48000, 16));
    ASSERT_EQ(meter.meter->GetChannelCount(&value), S_OK);
    EXPECT_EQ(value, 2);
    ASSERT_EQ(meter.meter->GetBitsPerSample(&value), S_OK);
    EXPECT_EQ(value, 16);
    HRESULT hr = S_OK;
    meter.RunAt(10000000);
    meter.Level(2, 0, &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
}

TEST(LevelMeter, KeepsThePeakOfEachFortyMillisecondsPerChannel)
{
    Meter meter;
    meter.object->GetPin(0);
    meter.SetFormat(Pcm(2, 44100, 16));
    meter.RunAt(10000000); // 1 s

    HRESULT hr = S_OK;
    EXPECT_EQ(meter.Level(0, 0, &hr), -1);
    EXPECT_EQ(hr, E_FAIL); // running with an empty history

    // 10,000 bytes from 0.9 s: one entry of 7056 bytes (1764 frames) and one
    // of 2944. Channel 0 peaks at -32768 in the first, channel 1 at 1000 in
    // the second.
    auto bytes = Frames16(2500, 2, [](int f, int c) {
        if (c == 0)
            return f == 100 ? -32768 : 10;
        return f == 2000 ? 1000 : -5;
    });
    ASSERT_EQ(meter.Measure(bytes, 9000000, 9000000 + 566893), S_OK);
    const REFERENCE_TIME wide = 2000000;
    EXPECT_EQ(meter.Level(0, wide), 32768);
    EXPECT_EQ(meter.Level(1, wide), 1000);
    // Without a window: the last entry alone (it ends at 0.9567 s).
    EXPECT_EQ(meter.Level(0, 0), 10);
    EXPECT_EQ(meter.Level(1, 0), 1000);

    // A sample without times is placed to end now; older entries beyond five
    // seconds are dropped as the clock moves on.
    meter.clock->m_now = 70000000;
    auto quiet = Frames16(441, 2, [](int, int) { return 3; });
    ASSERT_EQ(meter.Measure(quiet, 0, 0, false), S_OK);
    EXPECT_EQ(meter.Level(0, wide), 3);
    EXPECT_EQ(meter.Level(1, wide), 3);

    // Bypassed: 0 and S_OK, and the history is gone.
    meter.meter->SetBypass(TRUE);
    EXPECT_EQ(meter.Level(0, wide, &hr), 0);
    EXPECT_EQ(hr, S_OK);
    meter.meter->SetBypass(FALSE);
    meter.Level(0, wide, &hr);
    EXPECT_EQ(hr, E_FAIL);

    // Paused: 0 and S_OK.
    meter.filter->Pause();
    EXPECT_EQ(meter.Level(0, wide, &hr), 0);
    EXPECT_EQ(hr, S_OK);
}

TEST(LevelMeter, EightBitPeaksAreDistancesFromTheMiddle)
{
    struct Case { BYTE value; int peak; };
    for (Case c : { Case { 128, 0 }, Case { 0, 128 }, Case { 255, 127 }, Case { 100, 28 } }) {
        Meter meter;
        meter.object->GetPin(0);
        meter.SetFormat(Pcm(1, 8000, 8));
        meter.RunAt(10000000);
        std::vector<BYTE> bytes(320, 128);
        bytes[17] = c.value;
        ASSERT_EQ(meter.Measure(bytes, 9800000, 10200000), S_OK);
        EXPECT_EQ(meter.Level(0, 5000000), c.peak) << int(c.value);
    }
}

// --- the reconnecting base between two pins -----------------------------------------

class SoundOut : public CBaseOutputPin
{
public:
    SoundOut(CBaseFilter* filter, CCritSec* lock) : CBaseOutputPin(L"out", filter, lock, &m_hr, L"Out") {}
    HRESULT CheckMediaType(const CMediaType* type) override { return *type == m_type ? S_OK : S_FALSE; }
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (position != 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = m_type;
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES*) override
    {
        ALLOCATOR_PROPERTIES want { 2, 8192, 1, 0 }, got {};
        return allocator->SetProperties(&want, &got);
    }
    using CBaseOutputPin::Deliver;
    CMediaType m_type = Pcm(2, 48000, 16);
    HRESULT m_hr = S_OK;
};

class SoundIn : public CBaseInputPin
{
public:
    SoundIn(CBaseFilter* filter, CCritSec* lock) : CBaseInputPin(L"in", filter, lock, &m_hr, L"In") {}
    HRESULT CheckMediaType(const CMediaType* type) override { return type->majortype == MEDIATYPE_Audio ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override
    {
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        received.assign(data, data + sample->GetActualDataLength());
        return S_OK;
    }
    std::vector<BYTE> received;
    HRESULT m_hr = S_OK;
};

DEFINE_GUID(CLSID_TestSoundEnds, 0x7a1d3e50, 0x33b1, 0x4c7e, 0x9d, 0x20, 0x5f, 0x61, 0x72, 0x83, 0x94, 0xa5);

// The source in front of the meter and the sink behind it in one filter.
// Each end keeps a lock of its own, as a separate source and sink would: with
// one lock the filter would stand both upstream and downstream of the meter,
// which takes filter locks in the order of the stream when it connects.
class Ends : public CBaseFilter
{
public:
    Ends()
        : CBaseFilter(L"ends", nullptr, &m_lock, CLSID_TestSoundEnds), out(this, &m_outLock), in(this, &m_inLock)
    {
    }
    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override { return n == 0 ? static_cast<CBasePin*>(&out) : n == 1 ? &in : nullptr; }
    CCritSec m_lock, m_outLock, m_inLock;
    SoundOut out;
    SoundIn in;
};

TEST(LevelMeter, PassesSamplesThroughBetweenTwoPinsAndOffersTheInputType)
{
    exporttest::EnsureCom();
    CComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    auto* ends = new Ends;
    CComPtr<IBaseFilter> endsFilter;
    ends->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&endsFilter));
    Meter meter;
    ASSERT_EQ(graph->AddFilter(endsFilter, L"ends"), S_OK);
    ASSERT_EQ(graph->AddFilter(meter.filter, L"Levels Meter"), S_OK);
    IPin* input = meter.object->GetPin(0);
    IPin* output = meter.object->GetPin(1);

    // Unconnected, the output offers nothing.
    CMediaType offered;
    EXPECT_EQ(meter.object->OutputPin()->GetMediaType(0, &offered), VFW_S_NO_MORE_ITEMS);
    ASSERT_EQ(graph->ConnectDirect(&ends->out, input, nullptr), S_OK);
    ASSERT_EQ(meter.object->OutputPin()->GetMediaType(0, &offered), S_OK);
    EXPECT_TRUE(offered == ends->out.m_type);
    EXPECT_EQ(meter.object->OutputPin()->GetMediaType(1, &offered), VFW_S_NO_MORE_ITEMS);
    ASSERT_EQ(graph->ConnectDirect(output, &ends->in, nullptr), S_OK);
    // Both sides share the upstream allocator: samples pass without a copy.
    EXPECT_FALSE(meter.object->IsCopying());
    WORD channels = 0;
    ASSERT_EQ(meter.meter->GetChannelCount(&channels), S_OK);
    EXPECT_EQ(channels, 2);

    ASSERT_EQ(endsFilter->Pause(), S_OK);
    ASSERT_EQ(meter.filter->Pause(), S_OK);
    CComPtr<IMediaSample> sample;
    ASSERT_EQ(ends->out.GetDeliveryBuffer(&sample, nullptr, nullptr, 0), S_OK);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    for (int i = 0; i < 64; ++i)
        data[i] = BYTE(i * 3);
    sample->SetActualDataLength(64);
    ASSERT_EQ(ends->out.Deliver(sample), S_OK);
    ASSERT_EQ(ends->in.received.size(), 64u);
    EXPECT_EQ(ends->in.received[21], 63);
    sample.Release();
    meter.filter->Stop();
    endsFilter->Stop();
    graph->RemoveFilter(meter.filter);
    graph->RemoveFilter(endsFilter);
}

} // namespace LevelMeterTests
