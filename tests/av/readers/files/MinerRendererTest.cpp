// The readers' renderer: the type it takes, the allocator it offers upstream,
// and samples handed to the reader only once it is ready, with their times
// offset by the segment's start; a stop lets a waiting sample go.
#include "engine/dshow/MinerRenderer.h"
#include "export/push/AVPushSource.h"

#include <gtest/gtest.h>

#include <atlbase.h>
#include <mmreg.h>
#include <objbase.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Sixteen-bit mono makes a block of 2 bytes, so the byte rate is twice the sample rate: 8000 Hz
// gives 16000 bytes a second.
CMediaType PCMType(DWORD rate)
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    wfx->wFormatTag = 1;
    wfx->nChannels = 1;
    wfx->nSamplesPerSec = rate;
    wfx->wBitsPerSample = 16;
    wfx->nBlockAlign = 2;
    wfx->nAvgBytesPerSec = rate * 2;
    return mt;
}

// Fills samples of 100 ms each, numbered by their times.
class Filler : public IAVPushSourceCallback
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IAVPushSourceCallback) {
            *ppv = static_cast<IAVPushSourceCallback*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The object is a plain member of Graph, so the counts are fixed and no Release may delete it.
    // That is also why QueryInterface can hand out the pointer without AddRef.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE FillBuffer(IMediaSample* sample) override
    {
        // Times are in units of 100 ns, so 1000000 is 100 ms and sample 3 runs from 3000000 to
        // 4000000. The 1600 bytes set below last just as long at 8000 Hz.
        REFERENCE_TIME start = m_next * 1000000, stop = start + 1000000;
        ++m_next;
        sample->SetTime(&start, &stop);
        sample->SetActualDataLength(1600);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSuppliedAllocatorInUse(bool) override { return S_OK; }

private:
    // Nothing resets this between runs, so a second run goes on counting where the first one
    // stopped.
    std::atomic<LONGLONG> m_next { 0 };
};

class Reader : public IMinerRendererCallback
{
public:
    HRESULT ReceiveSample(IMediaSample*, REFERENCE_TIME start, REFERENCE_TIME stop) override
    {
        // Samples arrive on the streaming thread while the test polls Times, which therefore locks
        // too and returns a copy.
        std::lock_guard lock(m_mutex);
        m_times.emplace_back(start, stop);
        return S_OK;
    }
    std::vector<std::pair<REFERENCE_TIME, REFERENCE_TIME>> Times()
    {
        std::lock_guard lock(m_mutex);
        return m_times;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<REFERENCE_TIME, REFERENCE_TIME>> m_times;
};

struct Graph {
    CComPtr<IGraphBuilder> graph;
    CComPtr<IBaseFilter> source;
    CComPtr<IAVPushSource> push;
    CComPtr<IBaseFilter> renderer;
    CComPtr<IMinerRenderer> miner;
    Filler filler;

    Graph()
    {
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&graph));
        HRESULT hr = S_OK;
        auto* push = new CAVPushSource(nullptr, &hr);
        // A new filter starts with a count of zero; this query takes the first reference, which
        // the member then owns.
        push->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&source));
        source->QueryInterface(IID_IAVPushSource, reinterpret_cast<void**>(&this->push));
        auto* mine = new CMinerRenderer(nullptr, nullptr, &hr);
        mine->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&renderer));
        renderer->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&miner));
        graph->AddFilter(source, L"Source");
        graph->AddFilter(renderer, L"Quarn AV Renderer");
        this->push->SetCallback(&filler);
        this->push->SetBufferSize(1600);
    }
    // The body runs before the members are destroyed, so the graph has been told to stop before
    // filler goes.
    ~Graph()
    {
        CComPtr<IMediaControl> control;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        control->Stop();
    }
    CComPtr<IPin> Pin(IBaseFilter* filter)
    {
        CComPtr<IEnumPins> pins;
        filter->EnumPins(&pins);
        CComPtr<IPin> pin;
        pins->Next(1, &pin, nullptr);
        return pin;
    }
    HRESULT Connect(const CMediaType& type)
    {
        // ConnectDirect is given no type of its own, so the source must know its type first; that
        // is what the renderer gets offered.
        push->SetMediaType(&type);
        return graph->ConnectDirect(Pin(source), Pin(renderer), nullptr);
    }
    HRESULT Control(HRESULT (STDMETHODCALLTYPE IMediaControl::*call)())
    {
        CComPtr<IMediaControl> control;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        // The arrow operator of CComPtr does not cover pointers to members, so the call goes
        // through the bare pointer.
        return (control.p->*call)();
    }
};

class MinerRendererTest : public testing::Test
{
protected:
    void SetUp() override { CoInitialize(nullptr); }
    // Each Graph is local to a test body, so its COM pointers are released before this runs.
    void TearDown() override { CoUninitialize(); }
};

TEST_F(MinerRendererTest, TakesTheConfiguredTypeOrAnyUncompressedOne)
{
    const struct {
        const char* name;
        DWORD configured;  // 0: not configured
        DWORD offered;
        bool connects;
    } cases[] = {
        { "unconfigured", 0, 8000, true },
        { "same", 8000, 8000, true },
        { "other rate", 22050, 8000, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Graph g;
        if (c.configured) {
            ASSERT_EQ(S_OK, g.miner->ConfigureForAudio(c.configured, 16, 1));
        }
        EXPECT_EQ(c.connects, SUCCEEDED(g.Connect(PCMType(c.offered))));
        CMediaType connected;
        // A refused offer must also leave the renderer unconnected, not merely make Connect fail.
        EXPECT_EQ(c.connects ? S_OK : VFW_E_NOT_CONNECTED, g.miner->GetConnectedMediaType(&connected));
    }
    Graph g;
    // Bad values are turned down by the configuring call itself, with no connection attempted: 12
    // bits a sample is one such value.
    EXPECT_EQ(E_INVALIDARG, g.miner->ConfigureForAudio(8000, 12, 1));
    EXPECT_EQ(E_INVALIDARG, g.miner->ConfigureForVideo(BI_RGB, 32, 0, 48, 1.0, 0, 25.0));
}

TEST_F(MinerRendererTest, OffersTheReadersAllocatorUpstream)
{
    Graph g;
    EXPECT_EQ(VFW_E_NOT_CONNECTED, g.miner->UsingMineAllocator());
    CComPtr<IMemAllocator> mine;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                     reinterpret_cast<void**>(&mine)));
    // The pins agree on an allocator while they connect, so it has to be set before Connect.
    g.miner->SetAllocator(mine);
    ASSERT_EQ(S_OK, g.Connect(PCMType(8000)));
    EXPECT_EQ(S_OK, g.miner->UsingMineAllocator());

    Graph other;
    ASSERT_EQ(S_OK, other.Connect(PCMType(8000)));
    // S_FALSE is a success code, so this answer must be compared with S_OK; SUCCEEDED would not
    // tell the two apart.
    EXPECT_EQ(S_FALSE, other.miner->UsingMineAllocator());
}

TEST_F(MinerRendererTest, SamplesWaitForTheReaderAndAStopLetsThemGo)
{
    Graph g;
    Reader reader;
    g.miner->SetCallback(&reader);
    ASSERT_EQ(S_OK, g.Connect(PCMType(8000)));
    CComPtr<IPin> input = g.Pin(g.renderer);
    // The segment starts at 5 s, and this start is added to the sample times: 3000000 reaches the
    // reader as 53000000.
    input->NewSegment(50000000, 0x7FFFFFFFFFFFFFFFLL, 1.0);

    // Run may answer S_FALSE while the graph is still getting ready, so S_OK is not demanded.
    ASSERT_TRUE(SUCCEEDED(g.Control(&IMediaControl::Run)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(reader.Times().empty());
    // Not ready: the stop must still end the wait of the sample held.
    ASSERT_EQ(S_OK, g.Control(&IMediaControl::Stop));
    // The held sample is given up by the stop, not delivered late.
    EXPECT_TRUE(reader.Times().empty());

    g.miner->NotifyMinerReady(true);
    ASSERT_TRUE(SUCCEEDED(g.Control(&IMediaControl::Run)));
    // Polling ends as soon as three samples are in, or after about 2 s, 200 waits of 10 ms.
    for (int i = 0; i < 200 && reader.Times().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(S_OK, g.Control(&IMediaControl::Stop));
    const auto times = reader.Times();
    ASSERT_GE(times.size(), 3u);
    // Each stop must equal the next start, so a sample lost or delivered twice shows up here.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_EQ(times[i - 1].second, times[i].first);
    EXPECT_GE(times[0].first, 50000000);
    // The first run may have used up some numbers, so the first start need not be 50000000 itself.
    // It must be a whole number of 100 ms samples later: 53000000 leaves 3000000, remainder 0.
    EXPECT_EQ(0, (times[0].first - 50000000) % 1000000);
}

} // namespace
