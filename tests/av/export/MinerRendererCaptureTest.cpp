// The engine's renderer as capture and shot detection use it: what each mode
// takes, what the consumer hears of the connection, and samples without
// times handed on at the segment's start.
#include "ExportTestSupport.h"
#include "engine/dshow/MinerRenderer.h"
#include "export/push/AVPushSource.h"

#include <gtest/gtest.h>
#include <atlbase.h>
#include <dshow.h>
#include <mmreg.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace MinerRendererCaptureTests {

// Connects a push source directly to the miner renderer and checks which types each mode accepts
// and what reaches the consumer. Filler hands out samples without times; they pass through the
// source to the renderer, which calls Consumer with a start and a stop. The mode and the callback
// are set before the connection, since the connection is judged by the one and reported to the
// other. Consumer collects while the graph streams, so the test reads its times under the mutex.
CMediaType Pcm(WORD channels, WORD bits)
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    // The block size and byte rate follow from the arguments: six channels of 24 bits give 18
    // bytes a frame and 864000 bytes a second.
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    *wfx = WAVEFORMATEX { WAVE_FORMAT_PCM, channels, 48000, 48000u * channels * bits / 8, WORD(channels * bits / 8),
                          bits, 0 };
    return mt;
}

CMediaType Picture(const GUID& subtype, WORD bits, LONG width, LONG height)
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Video);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    // The compression is BI_RGB for RGB565 as well, so the subtype alone tells how the 16 bits are
    // split between the colours.
    vih->bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), width, height, 1, bits, BI_RGB };
    vih->bmiHeader.biSizeImage = VnDibImageSize(vih->bmiHeader);
    mt.SetSampleSize(vih->bmiHeader.biSizeImage);
    return mt;
}

// Fills samples of 1600 bytes, with times or without.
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
    // Graph owns the filler as a member, so the counts are fixed and nothing deletes it through
    // Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE FillBuffer(IMediaSample* sample) override
    {
        // Null pointers clear both times, so that a reused sample does not keep any from before.
        sample->SetTime(nullptr, nullptr);
        sample->SetActualDataLength(1600);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSuppliedAllocatorInUse(bool) override { return S_OK; }
};

class Consumer : public IMinerRendererCallback
{
public:
    HRESULT ReceiveSample(IMediaSample*, REFERENCE_TIME start, REFERENCE_TIME stop) override
    {
        std::lock_guard lock(mutex);
        times.emplace_back(start, stop);
        return S_OK;
    }
    HRESULT OnAllocatorChanged(IMemAllocator* allocator) override
    {
        // Notes just whether an allocator came and keeps no reference to it.
        allocatorTold = allocator != nullptr;
        return S_OK;
    }
    HRESULT OnMediaTypeChanged(const CMediaType& type) override
    {
        typeTold = type.majortype;
        return S_OK;
    }
    std::mutex mutex;
    std::vector<std::pair<REFERENCE_TIME, REFERENCE_TIME>> times;
    bool allocatorTold = false;
    GUID typeTold = GUID_NULL;
};

struct Graph
{
    CComPtr<IGraphBuilder> graph;
    CComPtr<IBaseFilter> source, renderer;
    CComPtr<IAVPushSource> push;
    CComPtr<IMinerRenderer> miner;
    Filler filler;

    Graph()
    {
        exporttest::EnsureCom();
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&graph));
        HRESULT hr = S_OK;
        (new CAVPushSource(nullptr, &hr))->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&source));
        source->QueryInterface(IID_IAVPushSource, reinterpret_cast<void**>(&push));
        (new CMinerRenderer(nullptr, nullptr, &hr))
            ->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&renderer));
        renderer->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&miner));
        graph->AddFilter(source, L"Source");
        graph->AddFilter(renderer, L"Miner Renderer");
        push->SetCallback(&filler);
        push->SetBufferSize(1 << 20);
    }
    ~Graph()
    {
        CComPtr<IMediaControl> control;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        // The filler is the last member and so the first destroyed; stopping here ends the
        // source's calls into it before that.
        control->Stop();
    }
    static CComPtr<IPin> Pin(IBaseFilter* filter)
    {
        CComPtr<IEnumPins> pins;
        filter->EnumPins(&pins);
        CComPtr<IPin> pin;
        pins->Next(1, &pin, nullptr);
        return pin;
    }
    HRESULT Connect(const CMediaType& type)
    {
        // ConnectDirect gets no type, so the pins settle on one themselves; what the source offers
        // must be set first.
        push->SetMediaType(&type);
        return graph->ConnectDirect(Pin(source), Pin(renderer), nullptr);
    }
};

TEST(MinerRendererModes, CaptureTakesAnyTypeAndShotDetectionAnyRgbPicture)
{
    struct Case
    {
        const char* name;
        int mode; // 0 capture, 1 shot detection
        CMediaType type;
        bool connects;
    };
    const Case cases[] = {
        { "capture, six channels", 0, Pcm(6, 24), true },
        { "capture, a picture", 0, Picture(MEDIASUBTYPE_RGB565, 16, 720, 576), true },
        { "shots, RGB565", 1, Picture(MEDIASUBTYPE_RGB565, 16, 123, 45), true },
        { "shots, RGB32", 1, Picture(MEDIASUBTYPE_RGB32, 32, 640, 480), true },
        { "shots, sound", 1, Pcm(2, 16), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new graph for each case, so that neither mode nor connection carries over.
        Graph g;
        ASSERT_EQ(c.mode == 0 ? g.miner->ConfigureForCapture() : g.miner->ConfigureForShotDetection(), S_OK);
        EXPECT_EQ(SUCCEEDED(g.Connect(c.type)), c.connects);
    }
    // Configured for video afterwards, capture's freedom is gone.
    Graph g;
    g.miner->ConfigureForCapture();
    g.miner->ConfigureForVideo(BI_RGB, 32, 720, 576, 1.0, 0, 25.0);
    EXPECT_FALSE(SUCCEEDED(g.Connect(Pcm(2, 16))));
    ALLOCATOR_PROPERTIES props {};
    // The refused connection left no allocator to describe.
    EXPECT_EQ(g.miner->GetAllocatorProps(&props), VFW_E_NOT_CONNECTED);
}

TEST(MinerRendererModes, ConsumerHearsTheConnectionAndSamplesWithoutTimesAreAtTheSegmentStart)
{
    Graph g;
    Consumer consumer;
    g.miner->SetCallback(&consumer);
    g.miner->ConfigureForCapture();
    ASSERT_EQ(g.Connect(Pcm(2, 16)), S_OK);
    EXPECT_TRUE(consumer.allocatorTold);
    EXPECT_EQ(consumer.typeTold, MEDIATYPE_Audio);
    ALLOCATOR_PROPERTIES props {};
    ASSERT_EQ(g.miner->GetAllocatorProps(&props), S_OK);
    EXPECT_GE(props.cbBuffer, 1600);

    // The segment starts at 3 s in units of 100 ns and has the largest possible end. It is set
    // before the graph runs, so that the first sample already falls in it.
    Graph::Pin(g.renderer)->NewSegment(30000000, 0x7FFFFFFFFFFFFFFFLL, 1.0);
    g.miner->NotifyMinerReady(true);
    CComPtr<IMediaControl> control;
    g.graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    // Waits at most 200 times 10 ms, or 2 s, for two samples. The lock ends before the sleep, or
    // ReceiveSample could not add any meanwhile.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(consumer.mutex);
            if (consumer.times.size() >= 2)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Stop comes before the lock: it waits for the streaming thread, which may itself be waiting
    // for the mutex in ReceiveSample. The consumer is also destroyed before the graph, so the
    // calls must have ended by then.
    control->Stop();
    std::lock_guard lock(consumer.mutex);
    ASSERT_GE(consumer.times.size(), 2u);
    for (const auto& [start, stop] : consumer.times) {
        // Without times there is no duration either, so start and stop are both the segment's
        // 30000000.
        EXPECT_EQ(start, 30000000);
        EXPECT_EQ(stop, 30000000);
    }
}

} // namespace MinerRendererCaptureTests
