// The push source fed by a source callback into the windowless renderer, as
// the DirectShow preview builds it: frames reach the window, 24-bit frames
// through the colour space converter; the pin looks like a capture pin.
#include "ExportTestSupport.h"
#include "engine/dshow/PinSearch.h"
#include "export/dx/DXPinVisitor.h"
#include <gtest/gtest.h>
#include <filesystem>

using namespace exporttest;

namespace {

// A complete preview graph for one test. The constructor sets up everything but the window and the
// connection; a test then calls ShowIn, ConnectDirectly and Run, and the destructor takes the
// graph apart again.
struct Preview {
    IFilterGraph2 *graph = nullptr;
    IMediaControl *control = nullptr;
    IBaseFilter *source = nullptr;
    IAVPushSource *push = nullptr;
    IBaseFilter *renderer = nullptr;
    IVMRWindowlessControl9 *windowless = nullptr;
    // Kept with a reference of its own beside the one the push source takes, so a test can still
    // ask for its fill count after the source has let go of it.
    FramesCallback *callback = nullptr;
    HWND hwnd = nullptr;

    Preview(int width, int height, int bits, int frames)
    {
        EnsureCom();
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph2, reinterpret_cast<void **>(&graph));
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&control));
        HRESULT hr = E_FAIL;
        auto *filter = new CAVPushSource(nullptr, &hr);
        EXPECT_EQ(hr, S_OK);
        // The new filter starts with a count of zero, so this query takes the first reference, and
        // the release of source together with that of push ends its life.
        filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void **>(&source));
        source->QueryInterface(IID_IAVPushSource, reinterpret_cast<void **>(&push));
        CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                         reinterpret_cast<void **>(&renderer));
        graph->AddFilter(source, L"Source");
        graph->AddFilter(renderer, L"Renderer");
        IVMRFilterConfig9 *config = nullptr;
        renderer->QueryInterface(IID_IVMRFilterConfig9, reinterpret_cast<void **>(&config));
        // The mode must be set before the renderer is connected and before the windowless
        // interface is asked for, which the renderer offers in this mode only.
        config->SetRenderingMode(VMR9Mode_Windowless);
        config->Release();
        renderer->QueryInterface(IID_IVMRWindowlessControl9, reinterpret_cast<void **>(&windowless));
        // The renderer paints this colour around the picture; the first test reads it back from
        // the bands.
        windowless->SetBorderColor(GetSysColor(COLOR_BTNFACE));

        std::vector<std::string> data;
        for (int i = 0; i < frames; ++i) data.push_back(PatternFrame(i, width, height, bits));
        callback = new FramesCallback(std::move(data));
        callback->NonDelegatingAddRef();
        const CMediaType mt = VideoType(width, height, bits);
        EXPECT_EQ(push->SetCallback(callback), S_OK);
        // The buffer must hold one whole frame, so its size comes from the media type: 320 x 240
        // at 32 bits is 307,200 bytes.
        EXPECT_EQ(push->SetBufferSize(static_cast<long>(mt.GetSampleSize())), S_OK);
        EXPECT_EQ(push->SetMediaType(&mt), S_OK);
    }
    ~Preview()
    {
        // Stopping first ends the streaming, so no fill is under way while the parts are released.
        // The window goes next, because its paint handler calls the windowless interface.
        control->Stop();
        if (hwnd) DestroyWindow(hwnd);
        windowless->Release();
        renderer->Release();
        push->SetCallback(nullptr);
        push->Release();
        source->Release();
        control->Release();
        graph->Release();
        callback->NonDelegatingRelease();
    }
    // The preview's connection: directly, else through the converter.
    bool ConnectDirectly()
    {
        // The result tells which way the connection was made: true for direct, false for the way
        // through the converter.
        IPin *out = nullptr, *in = nullptr;
        // The third argument picks the direction: false finds an output pin, true an input pin.
        QuarnAV::DShow::FindPin(source, &out, false, 0);
        QuarnAV::DShow::FindPin(renderer, &in, true, 0);
        // ConnectDirect inserts no filters by itself, so a format the renderer refuses shows up
        // here as a failure.
        const HRESULT hr = graph->ConnectDirect(out, in, nullptr);
        if (FAILED(hr)) {
            IBaseFilter *colour = nullptr;
            CoCreateInstance(CLSID_Colour, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void **>(&colour));
            // The name is what the 24-bit test searches the graph for.
            graph->AddFilter(colour, L"Colour");
            IPin *cin = nullptr, *cout = nullptr;
            QuarnAV::DShow::FindPin(colour, &cin, true, 0);
            QuarnAV::DShow::FindPin(colour, &cout, false, 0);
            EXPECT_EQ(graph->ConnectDirect(out, cin, nullptr), S_OK);
            EXPECT_EQ(graph->ConnectDirect(cout, in, nullptr), S_OK);
            cin->Release();
            cout->Release();
            colour->Release();
        }
        out->Release();
        in->Release();
        // hr still holds the first attempt, even when the converter has connected since.
        return SUCCEEDED(hr);
    }
    void ShowIn(int width, int height)
    {
        // The handler captures this object, so the window must not outlive it. It repaints the
        // last frame whenever Windows asks for a paint.
        hwnd = MakeVideoWindow(width, height, [this](HWND w, HDC hdc) { windowless->RepaintVideo(w, hdc); });
        windowless->SetVideoClippingWindow(hwnd);
    }
    // Asks the renderer for its own count, which shows that frames arrived at the far end and were
    // not merely filled at the source.
    int FramesDrawn()
    {
        IQualProp *qual = nullptr;
        renderer->QueryInterface(IID_IQualProp, reinterpret_cast<void **>(&qual));
        int drawn = 0;
        qual->get_FramesDrawn(&drawn);
        qual->Release();
        return drawn;
    }
};

// The pattern's colours are 0xRRGGBB while a COLORREF keeps red in the low byte, so 0x102030
// becomes 0x302010.
COLORREF Rgb(unsigned c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

TEST(PushSourceTest, CallbackFramesAreShownInTheRenderersWindow)
{
    const int frames = 12;
    Preview p(320, 240, 32, frames);
    p.ShowIn(480, 300);
    // Across, 320 columns stretch to 480; down, the 240 lines keep their height and leave 30 lines
    // free above and below in the 300-line window.
    RECT dst { 0, 30, 480, 270 };  // 1.5 x, centred with bands above and below
    ASSERT_EQ(p.windowless->SetVideoPosition(nullptr, &dst), S_OK);
    ASSERT_TRUE(p.ConnectDirectly());
    ASSERT_EQ(p.control->Run(), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return p.FramesDrawn() == frames; }));
    EXPECT_EQ(p.callback->Filled(), frames);
    EXPECT_EQ(p.push->IsUsingSuppliedAllocator(), S_FALSE);
    // Forces a paint after the last frame, so the pixels below also pass through the repaint path.
    InvalidateRect(p.hwnd, nullptr, TRUE);
    Pump();
    std::filesystem::create_directories(VN_PICTURES);
    EXPECT_TRUE(VnSaveWindowImage(p.hwnd, (std::filesystem::path(VN_PICTURES) / "push_source_preview.png").wstring().c_str()));
    EXPECT_EQ(VnGetWindowPixel(p.hwnd, 200, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(VnGetWindowPixel(p.hwnd, 200, 290), GetSysColor(COLOR_BTNFACE));
    const int last = frames - 1;
    // Window column 30 is source column 30 / 1.5 = 20, and 450 is source column 300.
    EXPECT_EQ(VnGetWindowPixel(p.hwnd, 30, 150), Rgb(PatternColour(last, 20, 320)));
    EXPECT_EQ(VnGetWindowPixel(p.hwnd, 450, 150), Rgb(PatternColour(last, 300, 320)));
    // The bar moves eight columns a frame: frame 11 has it at 88, and four columns into it, 92,
    // lands at window column 138.
    const int bar = (last * 8) % 320;
    EXPECT_EQ(VnGetWindowPixel(p.hwnd, (bar + 4) * 3 / 2, 150), RGB(0, 0xFF, 0));
}

TEST(PushSourceTest, TwentyFourBitFramesConnectThroughTheColourConverter)
{
    Preview p(96, 64, 24, 4);
    p.ShowIn(96, 64);
    EXPECT_FALSE(p.ConnectDirectly());
    IBaseFilter *colour = nullptr;
    // Finding the filter by name proves that the fallback put it into the graph.
    ASSERT_EQ(p.graph->FindFilterByName(L"Colour", &colour), S_OK);
    colour->Release();
    ASSERT_EQ(p.control->Run(), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return p.FramesDrawn() == 4; }));
    InvalidateRect(p.hwnd, nullptr, TRUE);
    Pump();
    // The window has the picture's size, so window columns are source columns; frame 3 is the last
    // of the four.
    EXPECT_EQ(VnGetWindowPixel(p.hwnd, 40, 30), Rgb(PatternColour(3, 40, 96)));
    EXPECT_EQ(VnGetWindowPixel(p.hwnd, 90, 30), Rgb(PatternColour(3, 90, 96)));
}

// Records the category and type each output pin reports.
class TypeRecorder : public QuarnAV::DX::CDXVisitPinType {
public:
    using CDXVisitPinType::VisitOutput;
    // VisitPins hands the 2 back to its caller, which tells the test that an output pin was
    // visited. A null category means that the pin reports none, hence the separate flag.
    HRESULT VisitOutput(IPin *, const GUID *category, const GUID *type) override
    {
        hasCategory = category != nullptr;
        if (category) this->category = *category;
        if (type) this->type = *type;
        return 2;
    }
    bool hasCategory = false;
    GUID category = GUID_NULL, type = GUID_NULL;
};

TEST(PushSourceTest, OutputPinIsACapturePinOfItsMediaType)
{
    Preview p(16, 16, 32, 1);
    TypeRecorder recorder;
    EXPECT_EQ(recorder.VisitPins(p.source), 2);
    ASSERT_TRUE(recorder.hasCategory);
    EXPECT_EQ(recorder.category, PIN_CATEGORY_CAPTURE);
    EXPECT_EQ(recorder.type, MEDIATYPE_Video);
    IPin *out = nullptr;
    ASSERT_EQ(QuarnAV::DShow::FindPin(p.source, &out, false, 0), S_OK);
    IKsPropertySet *props = nullptr;
    ASSERT_EQ(out->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void **>(&props)), S_OK);
    GUID small[1];
    DWORD returned = 0;
    // A GUID takes 16 bytes, so a buffer of 15 is one short and must be refused.
    EXPECT_EQ(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, small, 15, &returned), E_POINTER);
    // The category is property 0 of this set; a different id is not implemented.
    EXPECT_EQ(props->Get(AMPROPSETID_Pin, 1, nullptr, 0, small, 16, &returned), E_NOTIMPL);
    EXPECT_EQ(props->Set(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, small, 16), E_NOTIMPL);
    DWORD support = 0;
    EXPECT_EQ(props->QuerySupported(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, &support), S_OK);
    // Reading is the one access offered, in line with the refused Set above.
    EXPECT_EQ(support, static_cast<DWORD>(KSPROPERTY_SUPPORT_GET));
    props->Release();
    out->Release();
}

TEST(PushSourceTest, SecondCallbackReplacesAndReleasesTheFirst)
{
    Preview p(16, 16, 32, 1);
    auto *second = new FramesCallback({});
    // Two references are taken, so the count reads 3 once the source adds its own. The release
    // below leaves 2, SetCallback(nullptr) leaves 1, and the last release reaches 0 and frees the
    // object.
    second->NonDelegatingAddRef();
    second->NonDelegatingAddRef();
    ASSERT_EQ(p.push->SetCallback(second), S_OK);
    // The first callback is down to its owner's reference again.
    EXPECT_EQ(p.callback->NonDelegatingAddRef(), 2u);
    // Gives back the reference taken just to read the count; the destructor of Preview still needs
    // the owner's one.
    p.callback->NonDelegatingRelease();
    EXPECT_EQ(second->NonDelegatingRelease(), 2u);
    ASSERT_EQ(p.push->SetCallback(nullptr), S_OK);
    EXPECT_EQ(second->NonDelegatingRelease(), 0u);
}

TEST(PushSourceTest, BufferSizesBeyondTheAllocatorsRangeAreRefused)
{
    Preview p(16, 16, 32, 1);
    const struct {
        // The last two values need a long of 64 bits, while the allocator keeps its buffer size in
        // 32.
        long bytes;
        HRESULT expected;
    } cases[] = {
        { -1, E_INVALIDARG },
        { 0x7FFFFFFFL, S_OK },
        { 0x80000000L, E_INVALIDARG },  // would wrap to a negative 32-bit size
        { 0x100000400L, E_INVALIDARG }, // would wrap to 1,024 bytes
    };
    for (const auto &c : cases) EXPECT_EQ(p.push->SetBufferSize(c.bytes), c.expected) << c.bytes;
}

TEST(PushSourceTest, WithoutACallbackNoFrameIsDrawn)
{
    Preview p(32, 32, 32, 3);
    // The connection must work without a callback, as the media type and the buffer size were set
    // on the source itself.
    p.push->SetCallback(nullptr);
    p.ShowIn(32, 32);
    ASSERT_TRUE(p.ConnectDirectly());
    ASSERT_EQ(p.control->Run(), S_OK);
    // Here the wait is expected to run out: 300 milliseconds without a drawn frame.
    EXPECT_FALSE(PumpUntil([&] { return p.FramesDrawn() > 0; }, 300));
    EXPECT_EQ(p.callback->Filled(), 0);
}

} // namespace
