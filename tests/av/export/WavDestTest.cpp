// The WAV multiplexer before a sink whose stream cannot take the header:
// the samples go to their byte positions behind the room kept for it, and
// when streaming stops the filter says the header did not go in (the
// exporter fails the export with an error abort on it).
#include "ExportTestSupport.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "engine/frames/AudioFrame.h"
#include "export/exporters/WavDestFilter.h"
#include "export/push/AVPushSource.h"
#include "export/push/AudioSourceCallback.h"

#include <gtest/gtest.h>
#include <objidl.h>
#include <readingif.h>

#include <vector>

using namespace QuarnAV;

namespace {

class FailingSink;

// The end of the chain: it notes where each sample is meant to go and offers an IStream that
// refuses writes. Both bases bring in IUnknown, so the three IUnknown methods are overridden here
// to serve both with one identity and one reference count.
class FailingSinkPin : public CBaseInputPin, public IStream
{
public:
    FailingSinkPin(CBaseFilter* filter, CCritSec* lock, HRESULT* hr) : CBaseInputPin(L"sink", filter, lock, hr, L"in") {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CBaseInputPin::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CBaseInputPin::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // IStream has to be answered here because the base pin does not know it. The cast picks
        // the IStream base, whose method table differs from that of the pin's other interfaces.
        if (riid == IID_IStream)
            return GetInterface(static_cast<IStream*>(this), ppv);
        return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
    }
    // Any subtype of a byte stream will do. The base classes take S_OK alone as acceptance, so
    // S_FALSE refuses the type although it is a success code.
    HRESULT CheckMediaType(const CMediaType* pmt) override { return *pmt->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override
    {
        // The base class checks the pin's state first and returns S_FALSE while flushing, so only
        // samples that were really accepted are noted.
        HRESULT hr = CBaseInputPin::Receive(sample);
        if (hr != S_OK)
            return hr;
        REFERENCE_TIME start = 0, stop = 0;
        // On a byte stream the sample times are byte positions in the file, not times.
        sample->GetTime(&start, &stop);
        starts.push_back(start);
        return S_OK;
    }
    // A renderer has to report completion itself. Without this event WaitForCompletion in the test
    // would run into its timeout.
    HRESULT STDMETHODCALLTYPE EndOfStream() override
    {
        IBaseFilter* self = m_pFilter;
        return m_pFilter->NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(self));
    }
    HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    // The one refusal that matters: Seek and Commit succeed, so an attempt to put in the header
    // gets as far as the write and fails there.
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_MEDIUMFULL; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

    // Filled while samples are delivered and read by the test after the graph has stopped, so it
    // has no lock.
    std::vector<REFERENCE_TIME> starts;
};

class FailingSink : public CBaseFilter
{
public:
    explicit FailingSink(HRESULT* hr) : CBaseFilter(L"sink", nullptr, &m_lock, GUID_NULL, hr), pin(this, &m_lock, hr) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &pin : nullptr; }
    CCritSec m_lock;
    // A member of the filter, so it lives exactly as long as the filter and must not be used after
    // the filter's last release.
    FailingSinkPin pin;
};

// Returns the first pin with the wanted direction, connected or not, or null when there is none.
// The caller owns the reference and has to release it.
IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION want)
{
    IEnumPins* pins = nullptr;
    filter->EnumPins(&pins);
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION dir {};
        pin->QueryDirection(&dir);
        if (dir == want)
            break;
        pin->Release();
        // Cleared so that running out of pins returns null and not the last pin, already released.
        pin = nullptr;
    }
    pins->Release();
    return pin;
}

TEST(WavDest, SamplesGoBehindTheHeaderAndAHeaderTheSinkCannotTakeIsReported)
{
    exporttest::EnsureCom();
    Kernel::CPtr<CAudioWarehouse> warehouse = new CAudioWarehouse;
    warehouse->SetCapacity(10);
    warehouse->Pause();
    // Three blocks' worth of 44100 Hz stereo, then the end.
    const LONG samples = 3 * 8192;
    Kernel::CPtr<CAudioBuffer> buffer = new CAudioBuffer(nullptr);
    // 24576 samples in two channels of 16 bits are 98304 bytes, which is three blocks of 32768.
    ASSERT_TRUE(buffer->Create(DWORD(samples), 2, AudioSample_Int16, AudioLayout_Interleaved, true));
    Kernel::CPtr<CAudioFrame> frame = new CAudioFrame;
    frame->SetBuffer(buffer.Get());
    frame->SetSampleRate(44100);
    frame->SetValidRange(Kernel::CInterval<LONG>(0, samples));
    CTDur length;
    // The length is derived from the sample count, so the range pushed with the frame matches the
    // sound in it.
    length.SetSamplesAtRate(samples, 44100);
    ASSERT_TRUE(warehouse->Push(frame.Get(), CTRange(CTPos(0), CTPos(0) + length)));
    ASSERT_TRUE(warehouse->Push(nullptr, CTRange()));

    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)), S_OK);
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    HRESULT hr = S_OK;
    auto* push = new CAVPushSource(nullptr, &hr);
    IBaseFilter* source = nullptr;
    IAVPushSource* setup = nullptr;
    // These two queries give the test its references to the source. It takes none through the raw
    // pointer, so releasing both interfaces at the end is enough.
    push->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&source));
    push->NonDelegatingQueryInterface(IID_IAVPushSource, reinterpret_cast<void**>(&setup));
    auto* callback = new CAudioSourceCallback(warehouse.Get(), nullptr);
    callback->NonDelegatingAddRef();
    CAudioStreamInfo format;
    format.GetPCMFormat() = CPCMFormat(44100, 16, 2);
    // The source gets its format before the pins are connected, and it is the form of the frame
    // pushed above: 44100 Hz, 16 bits, two channels.
    ASSERT_EQ(callback->SetupAudio(setup, format), S_OK);
    auto* dest = new CWavDestFilter(nullptr, &hr);
    // The test keeps its own references to the multiplexer and the sink because it reads results
    // from both objects directly, and it releases them after the graph.
    dest->NonDelegatingAddRef();
    auto* sink = new FailingSink(&hr);
    sink->NonDelegatingAddRef();
    graph->AddFilter(source, L"Audio Source");
    graph->AddFilter(dest, L"WAV Mux");
    graph->AddFilter(sink, L"Sink");
    IPin* out = PinOf(source, PINDIR_OUTPUT);
    IPin* in = PinOf(dest, PINDIR_INPUT);
    IPin* muxOut = PinOf(dest, PINDIR_OUTPUT);
    // ConnectDirect needs both filters in the graph already and puts no other filter between them,
    // so the sink sees exactly what the multiplexer sends.
    ASSERT_EQ(graph->ConnectDirect(out, in, nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(muxOut, &sink->pin, nullptr), S_OK);
    // Nothing written yet: F = 18, a header of 46 bytes.
    EXPECT_EQ(dest->Header().size(), 46u);

    ASSERT_EQ(control->Run(), S_OK);
    long code = 0;
    // The stream itself completes normally; the refused header does not keep the end from
    // arriving.
    EXPECT_EQ(events->WaitForCompletion(10000, &code), S_OK);
    // The header result is asked for after Stop, because the header is dealt with when streaming
    // stops.
    control->Stop();
    EXPECT_TRUE(FAILED(dest->GetHeaderResult()));
    // The last sample is the empty one that finds the end.
    EXPECT_EQ(sink->pin.starts, (std::vector<REFERENCE_TIME> { 46, 46 + 32768, 46 + 2 * 32768, 46 + 3 * 32768 }));
    // The empty fourth sample has a position but adds no bytes, so the size stays at 98304.
    EXPECT_EQ(dest->GetDataSize(), 3u * 32768);
    const std::vector<BYTE> header = dest->Header();
    // The RIFF size leaves out the first 8 bytes of the file: 98304 + 46 - 8 = 98342, stored
    // lowest byte first as 26 80 01 in hexadecimal. The fourth byte would be zero and is not read.
    EXPECT_EQ(header[4] | header[5] << 8 | header[6] << 16, 3 * 32768 + 38);

    // The source drops the callback before the test gives back its own reference.
    setup->SetCallback(nullptr);
    callback->NonDelegatingRelease();
    out->Release();
    in->Release();
    muxOut->Release();
    setup->Release();
    source->Release();
    events->Release();
    control->Release();
    graph->Release();
    sink->NonDelegatingRelease();
    dest->NonDelegatingRelease();
    warehouse->Stop();
}

} // namespace
