// The levels sampler in a running graph: a meter put in front of the first
// sound renderer only, reading full and half scale in decibels, starting
// disabled, and nothing put in a graph without a sound renderer.
#include "ExportTestSupport.h"
#include "TestCaptureGraphs.h"
#include "AVPreview/NotifyWindows.h"
#include "export/graph/DXFilterGraph.h"
#include "export/graph/DXLevelsSampler.h"
#include "export/options/ExportOptions.h"
#include "export/push/AVPushSource.h"

#include <gtest/gtest.h>
#include <atlbase.h>
#include <dshow.h>
#include <mmreg.h>
#include <streams.h>

#include <atomic>
#include <cmath>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DX;

namespace LevelsSamplerTests {

// Runs the visitor that inserts a level meter against a graph of push sources wired straight to
// speakers that drop their input. Tone fills the samples, Rig builds one chain for each speaker,
// and the tests then read the peaks back through the graph's levels sampler. The sampler is there
// only after the visitor has found a sound renderer, and it must be enabled before it measures.
// The sources call into the rig's Tone while they stream, so the graph has to stop before the
// rig's members go.
CMediaType Pcm()
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    *wfx = WAVEFORMATEX { WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0 };
    mt.SetSampleSize(4);
    return mt;
}

// 100 ms of stereo at one value, numbered by time.
class Tone : public IAVPushSourceCallback
{
public:
    explicit Tone(int16_t value) : m_value(value) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IAVPushSourceCallback) {
            *ppv = static_cast<IAVPushSourceCallback*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the rig owns the object as a plain member; no Release may
    // delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE FillBuffer(IMediaSample* sample) override
    {
        // Paced a little, so that the stream stays near the clock.
        Sleep(20);
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        auto* values = reinterpret_cast<int16_t*>(data);
        // 100 ms at 48 kHz is 4800 frames, so 9600 values or 19200 bytes. Even positions are the
        // left channel and odd ones the right at half the value: -32768 gives -16384.
        for (int i = 0; i < 9600; ++i)
            values[i] = (i % 2 == 0) ? m_value : int16_t(m_value / 2);
        // Times are in units of 100 ns: with m_next at 3 the sample runs from 3000000 to 4000000,
        // or 0.3 s to 0.4 s.
        REFERENCE_TIME start = m_next * 1000000, stop = start + 1000000;
        ++m_next;
        sample->SetTime(&start, &stop);
        sample->SetActualDataLength(19200);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSuppliedAllocatorInUse(bool) override { return S_OK; }

private:
    int16_t m_value;
    std::atomic<LONGLONG> m_next { 0 };
};

class SoundIn : public CBaseInputPin
{
public:
    SoundIn(CBaseFilter* filter, CCritSec* lock) : CBaseInputPin(L"in", filter, lock, &m_hr, L"Audio Input") {}
    // S_FALSE counts as a refusal in the base classes, so only sound connects.
    HRESULT CheckMediaType(const CMediaType* type) override { return type->majortype == MEDIATYPE_Audio ? S_OK : S_FALSE; }
    HRESULT m_hr = S_OK;
};

DEFINE_GUID(CLSID_TestSpeaker, 0x1f2e3d4c, 0x5b6a, 0x4978, 0x86, 0x95, 0xa4, 0xb3, 0xc2, 0xd1, 0xe0, 0xf1);

// A sound renderer that drops what it gets.
class Speaker : public CBaseFilter, public IAMAudioRendererStats
{
public:
    Speaker() : CBaseFilter(L"speaker", nullptr, &m_lock, CLSID_TestSpeaker), m_in(this, &m_lock) {}
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // Sound renderers expose this interface; the filter offers it with no device behind it,
        // and GetStatParam reports no figures.
        if (riid == IID_IAMAudioRendererStats)
            return GetInterface(static_cast<IAMAudioRendererStats*>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE GetStatParam(DWORD, DWORD*, DWORD*) override { return E_NOTIMPL; }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &m_in : nullptr; }
    CCritSec m_lock;
    SoundIn m_in;
};

// Devices made in it get no options of the graph's.
class TestGraph : public CaptureTest::TestCaptureGraph<CWavCaptureOptions>
{
public:
    explicit TestGraph(CDXFilterGraphNotifyHandler* handler) : TestCaptureGraph(handler, false) {}
};

struct Rig
{
    CDXFilterGraphNotifyHandler handler;
    Kernel::CPtr<TestGraph> graph { new TestGraph(&handler) };
    CComPtr<IGraphBuilder> manager;
    Tone tone;
    std::vector<Speaker*> speakers;

    Rig(int16_t value, int speakerCount) : tone(value)
    {
        exporttest::EnsureCom();
        InstallNotifyWindows();
        graph->Init(L"levels");
        graph->BuildGraph();
        graph->GetIGraphBuilder(&manager);
        // With a count of zero the loop adds nothing, so the graph has neither source nor
        // renderer.
        for (int i = 0; i < speakerCount; ++i) {
            HRESULT hr = S_OK;
            CComPtr<IBaseFilter> source;
            (new CAVPushSource(nullptr, &hr))->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&source));
            CComPtr<IAVPushSource> push;
            source->QueryInterface(IID_IAVPushSource, reinterpret_cast<void**>(&push));
            CMediaType type = Pcm();
            // Type, size and callback are set before the connection, where the pins settle the
            // format and the buffers. The size must hold the 19200 bytes FillBuffer writes each
            // time.
            push->SetMediaType(&type);
            push->SetBufferSize(19200);
            push->SetCallback(&tone);
            auto* speaker = new Speaker;
            CComPtr<IBaseFilter> speakerFilter;
            speaker->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&speakerFilter));
            manager->AddFilter(source, i == 0 ? L"Source" : L"Source 2");
            manager->AddFilter(speakerFilter, i == 0 ? L"Speaker" : L"Speaker 2");
            CComPtr<IEnumPins> pins;
            source->EnumPins(&pins);
            CComPtr<IPin> out;
            pins->Next(1, &out, nullptr);
            manager->ConnectDirect(out, &speaker->m_in, nullptr);
            speakers.push_back(speaker);
        }
    }
    ~Rig()
    {
        graph->SetState(QuarnGraphState_Stopped);
        graph->Terminate();
    }
    // Speakers fed through a meter: their input's peer is a level meter.
    int MeteredSpeakers()
    {
        int metered = 0;
        for (Speaker* speaker : speakers) {
            CComPtr<IPin> peer;
            if (FAILED(speaker->m_in.ConnectedTo(&peer)) || !peer)
                continue;
            PIN_INFO info {};
            // QueryPinInfo returns the filter with a reference added, which is released below
            // whether or not it is a meter.
            peer->QueryPinInfo(&info);
            CComPtr<ILevelMeter> meter;
            if (info.pFilter && SUCCEEDED(info.pFilter->QueryInterface(IID_ILevelMeter, reinterpret_cast<void**>(&meter))))
                ++metered;
            if (info.pFilter)
                info.pFilter->Release();
        }
        return metered;
    }
};

TEST(LevelsSampler, MeasuresInDecibelsInFrontOfTheFirstSoundRenderer)
{
    Rig rig(-32768, 2);
    CDXAddLevelsMeterBeforeAudioRenderer visitor(rig.graph);
    // The walk ends at the first renderer, so of the two speakers just one is fed through a meter.
    EXPECT_EQ(visitor.Traverse(rig.manager), Visit_Stop);
    EXPECT_EQ(rig.MeteredSpeakers(), 1);
    CLevelsSampler* sampler = rig.graph->GetLevelsSampler();
    ASSERT_NE(sampler, nullptr);
    EXPECT_FALSE(sampler->IsEnabled());
    EXPECT_EQ(sampler->GetChannelCount(0), 2);
    sampler->Enable(true);
    EXPECT_TRUE(sampler->IsEnabled());

    ASSERT_TRUE(SUCCEEDED(rig.graph->SetState(QuarnGraphState_Running)));
    CTPos second(LONGLONG(8820000000));
    double left = -1000, right = -1000;
    // The first sample needs time to arrive, so poll up to 100 times 20 ms, or 2 s, until the left
    // level is finite and at least -100. The starting -1000 makes the loop run at least once.
    for (int i = 0; i < 100 && (std::isinf(left) || left < -100); ++i) {
        Sleep(20);
        left = sampler->GetLevel(0, 0, &second);
        right = sampler->GetLevel(0, 1, &second);
    }
    // A peak of 32768 is full scale, 20 * log10(1) = 0 dB; the right channel's 16384 is half, 20 *
    // log10(0.5) = -6.0206 dB.
    EXPECT_NEAR(left, 0.0, 1e-9);
    EXPECT_NEAR(right, -6.0206, 1e-3);
    // Disabled, the meter measures nothing.
    sampler->Enable(false);
    EXPECT_TRUE(std::isinf(sampler->GetLevel(0, 0, &second)));
    // isinf accepts either sign; this pins the level to minus infinity, the logarithm of zero.
    EXPECT_LT(sampler->GetLevel(0, 0, &second), 0);
}

TEST(LevelsSampler, AGraphWithoutASoundRendererGetsNoMeter)
{
    Rig rig(100, 0);
    CDXAddLevelsMeterBeforeAudioRenderer visitor(rig.graph);
    // Visit_Continue means no filter stopped the walk, and without a meter the graph has no
    // sampler to hand out.
    EXPECT_EQ(visitor.Traverse(rig.manager), Visit_Continue);
    EXPECT_EQ(rig.graph->GetLevelsSampler(), nullptr);
}

} // namespace LevelsSamplerTests
