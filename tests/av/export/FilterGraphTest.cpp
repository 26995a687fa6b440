// The engine's filter graph over test filters: its life from Init to
// Terminate, connections made directly or through a colour space converter,
// the device options that live as long as the built graph, the graph's
// events on the notification window, waits that keep messages going, and
// creators that leave the graph's list.
#include "ExportTestSupport.h"
#include "AVPreview/NotifyWindows.h"
#include "engine/dshow/MinerRenderer.h"
#include "export/graph/DXFilterGraph.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"
#include "export/push/AVPushSource.h"

#include <gtest/gtest.h>
#include <atlbase.h>
#include <dshow.h>
#include <mmreg.h>
#include <windows.h>

#include <functional>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DX;

namespace FilterGraphTests {

// Runs the engine's filter graph over push sources and the engine's own renderer. Creators make
// these filters on demand, and TestGraph gives the graph its builder, option set and notification
// window; its builder passes BuildGraph on to a function the test may set. Handler records the
// graph's events, which arrive as posted messages, so a test has to pump before it reads them.
// Each graph goes through Init and BuildGraph before it is used and ends with Terminate.
CMediaType Pcm()
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    *wfx = WAVEFORMATEX { WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0 };
    return mt;
}

CMediaType Rgb(const GUID& subtype, WORD bits)
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Video);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    // In units of 100 ns: 400000 is 40 ms, or 25 pictures per second.
    vih->AvgTimePerFrame = 400000;
    vih->bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), 64, 48, 1, bits, BI_RGB };
    // Worked out from the header, so the header is filled first. At 24 bits a row takes 64 * 3 =
    // 192 bytes, already a multiple of four, and 48 rows make 9216.
    vih->bmiHeader.biSizeImage = VnDibImageSize(vih->bmiHeader);
    mt.SetSampleSize(vih->bmiHeader.biSizeImage);
    return mt;
}

// A push source of one media type.
class SourceCreator : public CDXCreateFilter
{
public:
    explicit SourceCreator(const CMediaType& type) : m_type(type) {}

protected:
    HRESULT DoCreate() override
    {
        HRESULT hr = S_OK;
        auto* source = new CAVPushSource(nullptr, &hr);
        CComPtr<IBaseFilter> filter;
        // The new source has a count of zero until this query takes the first reference for the
        // smart pointer.
        source->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
        CComPtr<IAVPushSource> push;
        filter->QueryInterface(IID_IAVPushSource, reinterpret_cast<void**>(&push));
        push->SetMediaType(&m_type);
        // For pictures the buffer holds exactly one of them. A type without a fixed sample size
        // reports 0 and gets 4096 bytes.
        push->SetBufferSize(m_type.GetSampleSize() ? LONG(m_type.GetSampleSize()) : 4096);
        m_filter = CDXFilter(filter, L"Source");
        return S_OK;
    }

private:
    CMediaType m_type;
};

// The engine's renderer, configured by the test before it connects.
class RendererCreator : public CDXCreateMinerRendererFilter
{
public:
    CComPtr<IMinerRenderer> Miner()
    {
        // Makes the filter ahead of the graph, so the test can configure it before connecting.
        // Later calls must reach the same filter, as the test asks it for its connected type
        // afterwards.
        Create();
        CComPtr<IMinerRenderer> miner;
        m_filter->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&miner));
        return miner;
    }
};

class Handler : public CDXFilterGraphNotifyHandler
{
public:
    void NotifyRenderComplete(long) override { seen.push_back(EC_COMPLETE); }
    void NotifyErrorAbort(long hr) override
    {
        seen.push_back(EC_ERRORABORT);
        abortCode = hr;
    }
    // Loss and return of a device come under one event code. The sign keeps them apart in the
    // record: positive for lost, negative for available again.
    void NotifyDeviceLost(int available) override { seen.push_back(available ? -EC_DEVICE_LOST : EC_DEVICE_LOST); }
    std::vector<long> seen;
    long abortCode = 0;
};

class Builder : public CDXStandardGraphBuilder
{
public:
    using CDXStandardGraphBuilder::CDXStandardGraphBuilder;
    std::function<HRESULT(CDXFilterGraph&)> build;
    // Without a function the build succeeds and leaves the graph empty, ready for the test to
    // connect filters itself.
    HRESULT BuildGraph() override { return build ? build(*m_graph) : S_OK; }
    HRESULT RenderOutputPins() override { return S_OK; }
    HRESULT EnableGraphSeek() override { return S_OK; }
    HRESULT DisableGraphSeek() override { return S_OK; }
    HRESULT DestroyGraph() override { return m_graph->RemoveAllFilters(); }
};

class TestGraph : public CDXFilterGraph
{
public:
    explicit TestGraph(Handler* handler) : CDXFilterGraph(handler)
    {
        m_passOptions = true;
        // Made with the graph and owned by it, so the window is there for as long as the graph may
        // ask for it.
        m_window.Create();
    }
    CNotifyWnd* GetNotifyWnd() override { return &m_window; }
    std::function<HRESULT(CDXFilterGraph&)> build;
    // Asks the graph manager and not the list of creators, so a filter the engine put in between
    // is counted as well.
    size_t FilterCount()
    {
        CComPtr<IEnumFilters> filters;
        m_graph->EnumFilters(&filters);
        size_t count = 0;
        CComPtr<IBaseFilter> filter;
        while (filters->Next(1, &filter, nullptr) == S_OK) {
            ++count;
            // The pointer must be empty before the next round passes its address again.
            filter.Release();
        }
        return count;
    }
    using CDXFilterGraph::Creators;

protected:
    HRESULT CreateGraphBuilder(CDXGraphBuilder** builder) override
    {
        auto* made = new Builder(this);
        // Looks the function up when the graph is built and does not copy it, so a test may set it
        // after the builder has been made.
        made->build = [this](CDXFilterGraph& graph) { return build ? build(graph) : S_OK; };
        *builder = made;
        return S_OK;
    }
    HRESULT CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options) override
    {
        options = new CAviCaptureOptions;
        return S_OK;
    }

private:
    CNotifyWnd m_window;
};

// Dispatches for the whole time given and does not stop early. Posted messages reach the window's
// handlers only while its thread does this, so a check that nothing arrived needs it too.
void Pump(int ms)
{
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
}

struct Fixture : testing::Test
{
    void SetUp() override
    {
        exporttest::EnsureCom();
        InstallNotifyWindows();
    }
};

using FilterGraph = Fixture;

TEST_F(FilterGraph, LivesFromInitToTerminateAndKeepsDeviceOptionsWithTheBuiltGraph)
{
    Handler handler;
    Kernel::CPtr<TestGraph> graph(new TestGraph(&handler));
    EXPECT_EQ(graph->BuildGraph(), E_UNEXPECTED);
    ASSERT_EQ(graph->Init(L"test"), S_OK);
    // Held beyond Terminate, where the graph itself gives up its options, so the emptied set can
    // still be asked.
    Kernel::CPtr<CGraphOptions> options(graph->GetOptions());
    graph->build = [&](CDXFilterGraph& g) {
        CGraphOption* brightness = new CGraphOptionLong;
        // Registered during the build as a device's option would be, so it has to go again with
        // the built graph.
        return g.GetOptions()->RegisterOption(GO_Brightness, true, &brightness);
    };
    ASSERT_EQ(graph->BuildGraph(), S_OK);
    EXPECT_TRUE(handler.IsActive());
    // A graph that is already built refuses to be built again; DestroyGraph has to come first.
    EXPECT_EQ(graph->BuildGraph(), E_UNEXPECTED);
    long value = 0;
    EXPECT_EQ(options->Get(GO_Brightness, value), S_OK);

    // Any value but pause and run stops.
    ASSERT_TRUE(SUCCEEDED(graph->SetState(QuarnGraphState_Running)));
    ASSERT_TRUE(SUCCEEDED(graph->SetState(QuarnGraphState(7))));
    QuarnGraphState state = QuarnGraphState_Running;
    ASSERT_EQ(graph->GetState(state, 0, nullptr), S_OK);
    EXPECT_EQ(state, QuarnGraphState_Stopped);

    // Set running again so that DestroyGraph is tried on a graph that has not been stopped.
    ASSERT_TRUE(SUCCEEDED(graph->SetState(QuarnGraphState_Running)));
    ASSERT_TRUE(SUCCEEDED(graph->DestroyGraph()));
    EXPECT_FALSE(handler.IsActive());
    EXPECT_EQ(options->Get(GO_Brightness, value), E_NOTIMPL);
    CString name;
    // The file name belongs to the option set and not to a device, so it outlives the built graph
    // and goes only with Terminate.
    EXPECT_EQ(options->Get(GO_FileName, name), S_OK);
    EXPECT_EQ(graph->GetState(state, 0, nullptr), E_UNEXPECTED);

    // Built again, then terminated: every option of the set goes.
    ASSERT_EQ(graph->BuildGraph(), S_OK);
    ASSERT_TRUE(SUCCEEDED(graph->Terminate()));
    EXPECT_EQ(options->Get(GO_FileName, name), E_NOTIMPL);
    EXPECT_EQ(graph->GetOptions(), nullptr);
}

TEST_F(FilterGraph, ConnectsDirectlyOrThroughAColourSpaceConverter)
{
    Handler handler;
    Kernel::CPtr<TestGraph> graph(new TestGraph(&handler));
    ASSERT_EQ(graph->Init(L"test"), S_OK);
    ASSERT_EQ(graph->BuildGraph(), S_OK);

    // Sound the renderer takes as it is: two filters, nothing between.
    Kernel::CPtr<CDXCreateFilter> sound(new SourceCreator(Pcm()));
    Kernel::CPtr<RendererCreator> speaker(new RendererCreator);
    // Configured before the connection, since the renderer's settings decide which type it
    // accepts.
    speaker->Miner()->ConfigureForAudio(48000, 16, 2);
    ASSERT_EQ(graph->Connect(sound, speaker.Get()), S_OK);
    EXPECT_EQ(graph->FilterCount(), 2u);
    EXPECT_EQ(graph->Creators().GetCount(), 2);

    // 24-bit pictures into a renderer that wants 32: a converter between.
    Kernel::CPtr<CDXCreateFilter> pictures(new SourceCreator(Rgb(MEDIASUBTYPE_RGB24, 24)));
    Kernel::CPtr<RendererCreator> screen(new RendererCreator);
    screen->Miner()->ConfigureForVideo(BI_RGB, 32, 64, 48, 1.0, 0, 25.0);
    ASSERT_EQ(graph->Connect(pictures, screen.Get()), S_OK);
    // The two sound filters from before, and three new ones: source, converter and renderer.
    EXPECT_EQ(graph->FilterCount(), 5u);
    ASSERT_EQ(graph->Creators().GetCount(), 5);
    bool converterListed = false;
    for (POSITION pos = graph->Creators().GetHeadPosition(); pos;)
        converterListed |= dynamic_cast<CDXCreateColourSpaceConverterFilter*>(graph->Creators().GetNext(pos).Get())
                           != nullptr;
    EXPECT_TRUE(converterListed);
    CMediaType connected;
    // Read at the renderer's end, behind the converter: the source delivers 24 bits, and what
    // arrives has 32.
    ASSERT_EQ(screen->Miner()->GetConnectedMediaType(&connected), S_OK);
    EXPECT_EQ(connected.subtype, MEDIASUBTYPE_RGB32);

    // Connecting again from the same source: its only output is taken and
    // nothing further down is free, so the capture graph builder is asked
    // and finds nothing either.
    Kernel::CPtr<RendererCreator> second(new RendererCreator);
    // Set up for the very format the source delivers, so the failure comes from the taken output
    // and not from the type.
    second->Miner()->ConfigureForAudio(48000, 16, 2);
    EXPECT_TRUE(FAILED(graph->Connect(sound, second.Get())));

    // A creator that was never added is not found; one that never joined
    // this graph still leaves the list.
    Kernel::CPtr<CDXCreateFilter> stranger(new SourceCreator(Pcm()));
    EXPECT_EQ(graph->RemoveFilter(stranger), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    // Only puts the creator on the list. RemoveAllFilters must cope with an entry that has no
    // filter in this graph.
    ASSERT_EQ(graph->AddCreateFilter(stranger), S_OK);
    ASSERT_EQ(graph->RemoveAllFilters(), S_OK);
    EXPECT_EQ(graph->Creators().GetCount(), 0);
    EXPECT_EQ(graph->FilterCount(), 0u);
    graph->Terminate();
}

TEST_F(FilterGraph, EventsReachTheHandlerOnlyAsTheGraphsOwnMessage)
{
    Handler handler;
    Kernel::CPtr<TestGraph> graph(new TestGraph(&handler));
    ASSERT_EQ(graph->Init(L"test"), S_OK);
    ASSERT_EQ(graph->BuildGraph(), S_OK);
    CComPtr<IGraphBuilder> manager;
    ASSERT_EQ(graph->GetIGraphBuilder(&manager), S_OK);
    CComPtr<IMediaEventSink> sink;
    manager->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink));

    // The events wait in the graph manager's queue, and the handler hears of them once the
    // window's message is dispatched.
    sink->Notify(EC_ERRORABORT, E_OUTOFMEMORY, 0);
    sink->Notify(EC_DEVICE_LOST, 0, 0);
    Pump(100);
    EXPECT_EQ(handler.seen, (std::vector<long> { EC_ERRORABORT, EC_DEVICE_LOST }));
    EXPECT_EQ(handler.abortCode, E_OUTOFMEMORY);

    // The message with another lParam drains nothing.
    handler.seen.clear();
    CComPtr<IMediaEventEx> events;
    graph->GetIMediaEventEx(&events);
    // Without a notification window the manager posts nothing itself, so the event stays queued
    // and the test alone decides which message arrives.
    events->SetNotifyWindow(0, 0, 0);
    sink->Notify(EC_ERRORABORT, E_FAIL, 0);
    PostMessageW(graph->GetNotifyWnd()->GetSafeHwnd(), kGraphEventMessage, 0, 1);
    Pump(50);
    EXPECT_TRUE(handler.seen.empty());
    // The event is still queued from before; the message with lParam 0 fetches it.
    PostMessageW(graph->GetNotifyWnd()->GetSafeHwnd(), kGraphEventMessage, 0, 0);
    Pump(50);
    EXPECT_EQ(handler.seen, (std::vector<long> { EC_ERRORABORT }));
    graph->Terminate();
}

// Waits until a message posted before the wait has been handled.
class UntilHandled : public CWaitForEvent
{
public:
    bool* handled = nullptr;
    int checks = 0;
    // 0 ends the wait and 1 keeps it going. The pointer must be set before Wait, as each check
    // reads through it.
    HRESULT Check() override
    {
        ++checks;
        return *handled ? 0 : 1;
    }
};

class Flag : public CNotifyWnd::CMsgHandler
{
public:
    bool* handled = nullptr;
    LRESULT OnMsg(UINT, WPARAM, LPARAM) override
    {
        *handled = true;
        return 0;
    }
};

TEST_F(FilterGraph, WaitsKeepTheThreadsMessagesGoingAndTimeOut)
{
    CNotifyWnd window;
    ASSERT_EQ(window.Create(), S_OK);
    bool handled = false;
    Flag flag;
    flag.handled = &handled;
    window.AddHandler(0x8400, &flag);
    // Posted and not sent: the handler can run only if the wait itself dispatches messages, as
    // nothing else on this thread does so.
    PostMessageW(window.GetSafeHwnd(), 0x8400, 0, 0);
    UntilHandled wait;
    wait.handled = &handled;
    EXPECT_EQ(wait.Wait(5000), S_OK);
    EXPECT_TRUE(handled);

    // Nothing will come: a wait of 0 checks once and times out.
    handled = false;
    UntilHandled never;
    never.handled = &handled;
    EXPECT_EQ(never.Wait(0), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
    EXPECT_EQ(never.checks, 1);
    // The flag is declared after the window and so is destroyed before it; the window must not
    // keep its address.
    window.RemoveMsgHandler(0x8400);
}

} // namespace FilterGraphTests
