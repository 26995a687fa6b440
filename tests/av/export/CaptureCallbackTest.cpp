// The capture renderer callback in a running graph: samples dropped until
// recording is enabled, then copied into the warehouse timed from the first
// recorded sample (the first carrying the stream's type), the end marker
// after recording stops, and a sample too large for its buffers dropped and
// counted.
#include "ExportTestSupport.h"
#include "Cmd/warehouses/DXWarehouse.h"
#include "engine/dshow/DXMediaFrame.h"
#include "engine/dshow/MinerRenderer.h"
#include "export/capture/CaptureRendererCallback.h"
#include "export/push/AVPushSource.h"

#include <gtest/gtest.h>
#include <atlbase.h>
#include <dshow.h>
#include <mmreg.h>

#include <atomic>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DX;

namespace CaptureCallbackTests {

// Sound at 8000 mono 16-bit samples a second is 16000 bytes a second, so the 1600 bytes that
// Numbered fills per sample last exactly 100 ms. Changing the rate here means changing the buffer
// size and the times as well.
CMediaType Pcm()
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    *wfx = WAVEFORMATEX { WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0 };
    mt.SetSampleSize(2);
    return mt;
}

// 100 ms samples from 5 s on, each filled with its number.
class Numbered : public IAVPushSourceCallback
{
public:
    // The pointer goes out without a count because the object lives on the test's stack and its
    // lifetime does not depend on references.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IAVPushSourceCallback) {
            *ppv = static_cast<IAVPushSourceCallback*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Constant counts: Release never reaches zero and nothing is deleted, so the test has to
    // detach this object from the source before its stack frame ends.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Stamps sample n with 5 s + n * 100 ms in 100 ns units: sample 3 runs from 53,000,000 to
    // 54,000,000. The late start makes the rebasing visible, since a recording that kept the
    // source's times could not begin at 0. It returns S_OK each time, so the stream has no end of
    // its own and lasts until the graph stops.
    HRESULT STDMETHODCALLTYPE FillBuffer(IMediaSample* sample) override
    {
        // Paces the source at one sample per 5 ms or slower, which leaves time to enable and
        // disable recording between samples.
        Sleep(5);
        const LONGLONG n = m_next++;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        std::memset(data, int(n & 0xFF), 1600);
        REFERENCE_TIME start = 50000000 + n * 1000000, stop = start + 1000000;
        sample->SetTime(&start, &stop);
        sample->SetActualDataLength(1600);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSuppliedAllocatorInUse(bool) override { return S_OK; }
    std::atomic<LONGLONG> m_next { 0 };
};

TEST(CaptureCallback, RecordsFromTheFirstSampleEnabledAndEndsWithAMarker)
{
    exporttest::EnsureCom();
    CComPtr<IGraphBuilder> graph;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
    HRESULT hr = S_OK;
    CComPtr<IBaseFilter> source, renderer;
    (new CAVPushSource(nullptr, &hr))->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&source));
    (new CMinerRenderer(nullptr, nullptr, &hr))->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&renderer));
    CComPtr<IAVPushSource> push;
    source->QueryInterface(IID_IAVPushSource, reinterpret_cast<void**>(&push));
    CComPtr<IMinerRenderer> miner;
    renderer->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&miner));
    Numbered numbered;
    CMediaType type = Pcm();
    // Type, buffer size and callback are all in place before ConnectDirect, which is given no
    // media type and leaves the pins to agree on one.
    push->SetMediaType(&type);
    push->SetBufferSize(1600);
    push->SetCallback(&numbered);
    graph->AddFilter(source, L"Source");
    graph->AddFilter(renderer, L"Miner Renderer");

    auto* callback = new CCaptureRendererCallback;
    // Takes the test's own reference, given back by NonDelegatingRelease on the last line, so the
    // callback can still be called directly after the graph has stopped.
    callback->NonDelegatingAddRef();
    Kernel::CPtr<CDXWarehouse> warehouse(new CDXWarehouse);
    warehouse->SetCapacity(100);
    warehouse->Pause();
    callback->SetWarehouse(warehouse);
    miner->ConfigureForCapture();
    miner->SetCallback(callback);
    CComPtr<IEnumPins> outs, ins;
    source->EnumPins(&outs);
    renderer->EnumPins(&ins);
    CComPtr<IPin> out, in;
    outs->Next(1, &out, nullptr);
    ins->Next(1, &in, nullptr);
    ASSERT_EQ(graph->ConnectDirect(out, in, nullptr), S_OK);
    ASSERT_TRUE(callback->AttachRenderer(miner));
    miner->NotifyMinerReady(true);

    CComPtr<IMediaControl> control;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    // Several samples pass in these 60 ms. None may reach the warehouse, as recording is not
    // enabled yet.
    Sleep(60);
    EXPECT_EQ(warehouse->GetCount(), 0);
    callback->Enable(true, true);
    // Polls for four items for about 2 s at the least (200 waits of 10 ms). A timeout is not
    // reported here but by the ASSERT_GE on the ranges.
    for (int i = 0; i < 200 && warehouse->GetCount() < 4; ++i)
        Sleep(10);
    callback->Enable(false, false);
    // The source goes on delivering for a moment after recording is switched off, so the end
    // marker can be stored before the graph stops.
    Sleep(50);
    control->Stop();

    // The first frame starts at 0 with the stream's type; the rest follow
    // 100 ms (882,000,000 ticks) apart; the last item is the end marker.
    std::vector<CTRange> ranges;
    bool first = true, ended = false;
    Kernel::CPtr<CDXMediaFrame> frame;
    CTRange range;
    // GetFrame hands out a frame and Remove takes it away after the checks. A null frame is the
    // end marker; the loop leaves without removing it.
    while (warehouse->GetFrame(frame, &range)) {
        if (!frame) {
            ended = true;
            break;
        }
        CComPtr<IMediaSample> sample;
        frame->GetIMediaSample(&sample);
        AM_MEDIA_TYPE* carried = nullptr;
        // GetMediaType answers S_OK with a type only on a sample that carries one, so the
        // condition must be true on the first pass and false afterwards. The type is the caller's
        // to free.
        EXPECT_EQ(sample->GetMediaType(&carried) == S_OK && carried, first);
        if (carried)
            DeleteMediaType(carried);
        EXPECT_EQ(sample->GetActualDataLength(), 1600);
        first = false;
        ranges.push_back(range);
        warehouse->Remove(frame);
    }
    ASSERT_GE(ranges.size(), 4u);
    EXPECT_TRUE(ended);
    EXPECT_EQ(ranges[0].GetLeft().Ticks(), 0);
    // Samples are 1,000,000 units of 100 ns apart, and 1,000,000 * 882 = 882,000,000 ticks. If
    // sample 12 (6.2 s) is the first one recorded, it lies at 0 and sample 13 at 882,000,000.
    for (size_t i = 1; i < ranges.size(); ++i)
        EXPECT_EQ(ranges[i].GetLeft().Ticks() - ranges[i - 1].GetLeft().Ticks(), 882000000LL);

    // A sample larger than the buffers is dropped and counted.
    callback->Enable(true, true);
    CComPtr<IMemAllocator> big;
    CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator, reinterpret_cast<void**>(&big));
    // One buffer of 1,048,576 bytes, against the 1600 bytes the stream was set up with.
    ALLOCATOR_PROPERTIES want { 1, 1 << 20, 1, 0 }, got {};
    big->SetProperties(&want, &got);
    big->Commit();
    CComPtr<IMediaSample> huge;
    big->GetBuffer(&huge, nullptr, nullptr, 0);
    huge->SetActualDataLength(1 << 20);
    // The count is taken first since the marker, at least, may still be in the warehouse; zero
    // would be the wrong thing to compare with.
    const int before = warehouse->GetCount();
    // Called straight from the test's thread: the graph is stopped, so no streaming thread
    // delivers samples at the same time.
    callback->ReceiveSample(huge, 0, 1);
    EXPECT_EQ(callback->GetOversizedCount(), 1);
    EXPECT_EQ(warehouse->GetCount(), before);
    // The sample returns to its allocator before Decommit, which can free the memory only when no
    // buffer is out.
    huge.Release();
    big->Decommit();

    miner->SetCallback(nullptr);
    // The source outlives the numbering callback on this stack.
    push->SetCallback(nullptr);
    callback->Enable(false, true);
    graph->RemoveFilter(renderer);
    graph->RemoveFilter(source);
    warehouse->Stop();
    callback->NonDelegatingRelease();
}

} // namespace CaptureCallbackTests
