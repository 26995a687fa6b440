// Pictures pushed through a graph into the windowless renderer land in its
// clipping window, at the renderer's position, with its border around them.
#include "DShowTestSupport.h"
#include <gtest/gtest.h>
#include <filesystem>

using namespace dshowtest;

namespace {

// A graph holding a pattern source and a renderer, added but not connected; the tests connect the
// pins themselves because how they connect is part of what is checked. Failures while building it
// are recorded but do not stop the test.
struct Graph {
    IGraphBuilder *graph = nullptr;
    IMediaControl *control = nullptr;
    IBaseFilter *source = nullptr;
    IBaseFilter *renderer = nullptr;
    IVMRWindowlessControl9 *windowless = nullptr;
    // Holds no reference of its own; it is usable as long as source is held.
    PatternSource *pattern = nullptr;

    Graph(int width, int height, int bits, int frames, DWORD mode = VMR9Mode_Windowless)
    {
        EnsureCom();
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void **>(&graph)),
                  S_OK);
        control = Query<IMediaControl>(graph, IID_IMediaControl);
        HRESULT hr = S_OK;
        pattern = new PatternSource(width, height, bits, frames, &hr);
        // This query takes the reference that the destructor gives back through source.
        source = Query<IBaseFilter>(static_cast<IBaseFilter *>(pattern), IID_IBaseFilter);
        EXPECT_EQ(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void **>(&renderer)),
                  S_OK);
        EXPECT_EQ(graph->AddFilter(source, L"Source"), S_OK);
        EXPECT_EQ(graph->AddFilter(renderer, L"Renderer"), S_OK);
        IVMRFilterConfig9 *config = Query<IVMRFilterConfig9>(renderer, IID_IVMRFilterConfig9);
        // The mode has to be chosen before the renderer is connected. Windowed is the renderer's
        // default, so for it nothing is set and the check below confirms the default.
        if (mode == VMR9Mode_Windowless) { EXPECT_EQ(config->SetRenderingMode(VMR9Mode_Windowless), S_OK); }
        DWORD actual = 0;
        EXPECT_EQ(config->GetRenderingMode(&actual), S_OK);
        EXPECT_EQ(actual, mode);
        config->Release();
        windowless = Query<IVMRWindowlessControl9>(renderer, IID_IVMRWindowlessControl9);
    }
    ~Graph()
    {
        // Streaming stops first, so no frame is on its way to the renderer while the references
        // are dropped.
        control->Stop();
        windowless->Release();
        renderer->Release();
        source->Release();
        control->Release();
        graph->Release();
    }
    // The pin comes with a reference the caller releases; it stays null if the id is not found.
    IPin *Pin(IBaseFilter *filter, LPCWSTR id)
    {
        IPin *pin = nullptr;
        filter->FindPin(id, &pin);
        return pin;
    }
    int FramesDrawn()
    {
        IQualProp *qual = Query<IQualProp>(renderer, IID_IQualProp);
        // Stays at -1 if the call fails, which equals none of the frame counts waited for.
        int drawn = -1;
        qual->get_FramesDrawn(&drawn);
        qual->Release();
        return drawn;
    }
};

// Turns 0xRRGGBB into a COLORREF, which holds red in the low byte: 0xFF8000 becomes 0x0080FF.
COLORREF Rgb(unsigned c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Streams ten frames through a direct connection, then compares single window pixels with the
// pattern computed for the last frame.
TEST(RendererTest, WindowlessRendererDrawsEveryFrameIntoTheWindowAtItsPosition)
{
    const int frames = 10;
    Graph g(160, 120, 32, frames);
    HWND hwnd = MakeVideoWindow(400, 300);
    ASSERT_TRUE(hwnd);
    // The lambda refers to the graph and the window handle by reference, so the window is
    // destroyed at the end of the test while both still exist.
    SetRepaint(hwnd, [&](HDC hdc) { g.windowless->RepaintVideo(hwnd, hdc); });
    ASSERT_EQ(g.windowless->SetVideoClippingWindow(hwnd), S_OK);
    // 320 by 240, twice the video in both directions. In the 400 by 300 window that leaves a
    // border 40 wide at the sides and 30 high above and below.
    RECT dst { 40, 30, 360, 270 };
    ASSERT_EQ(g.windowless->SetVideoPosition(nullptr, &dst), S_OK);
    ASSERT_EQ(g.windowless->SetBorderColor(RGB(0x20, 0x40, 0x60)), S_OK);

    IPin *out = g.Pin(g.source, L"Out");
    IPin *in = g.Pin(g.renderer, L"VMR Input0");
    ASSERT_EQ(g.graph->ConnectDirect(out, in, nullptr), S_OK);
    out->Release();
    in->Release();

    ASSERT_EQ(g.control->Run(), S_OK);
    // Messages are pumped while waiting, so the window keeps being served as frames arrive.
    ASSERT_TRUE(PumpUntil([&] { return g.FramesDrawn() == frames; }));
    EXPECT_EQ(g.pattern->Delivered(), frames);
    // Ten frames at 25 per second take most of 400 ms: the renderer waited
    // for each one's time (drawn at once, the rate would be far higher).
    IQualProp *qual = Query<IQualProp>(g.renderer, IID_IQualProp);
    int rate = 0;
    qual->get_AvgFrameRate(&rate);
    qual->Release();
    EXPECT_GT(rate, 0);
    // The rate is in hundredths of a frame per second: 25 per second reads as about 2500, and the
    // limit of 3000 is 30 per second.
    EXPECT_LT(rate, 3000);

    // Forces a repaint after the last frame, so the pixels below also show that the renderer can
    // draw that frame again on request.
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    std::filesystem::create_directories(VN_PICTURES);
    EXPECT_TRUE(VnSaveWindowImage(hwnd, (std::filesystem::path(VN_PICTURES) / "dshow_windowless_renderer.png").wstring().c_str()));

    // The last frame, scaled 2x into the destination; the border around it.
    const int last = frames - 1;
    // Both border points lie outside the destination: 10 is left of 40 and above 30, while 380 and
    // 290 are past 360 and 270.
    EXPECT_EQ(VnGetWindowPixel(hwnd, 10, 10), RGB(0x20, 0x40, 0x60));
    EXPECT_EQ(VnGetWindowPixel(hwnd, 380, 290), RGB(0x20, 0x40, 0x60));
    // Video pixel (x, y) starts at window pixel (40 + 2x, 30 + 2y), so (2, 60) is read at (44,
    // 150).
    EXPECT_EQ(VnGetWindowPixel(hwnd, 40 + 2 * 2, 30 + 2 * 60), Rgb(PatternColour(last, 2, 60, 160)));
    EXPECT_EQ(VnGetWindowPixel(hwnd, 40 + 2 * 150, 30 + 2 * 100), Rgb(PatternColour(last, 150, 100, 160)));
    // The bar moves eight pixels a frame and wraps at the width. For frame 9 it starts at 72, and
    // the sample four pixels in is video column 76, window column 192.
    const int bar = (last * 8) % 160;
    EXPECT_EQ(VnGetWindowPixel(hwnd, 40 + 2 * (bar + 4), 30 + 2 * 10), RGB(0, 0xFF, 0));
    DestroyWindow(hwnd);
}

// Within a few levels per channel: YUV holds colours only that closely.
bool Near(COLORREF got, unsigned want)
{
    const COLORREF w = Rgb(want);
    return std::abs(int(GetRValue(got)) - int(GetRValue(w))) <= 3 && std::abs(int(GetGValue(got)) - int(GetGValue(w))) <= 3
           && std::abs(int(GetBValue(got)) - int(GetBValue(w))) <= 3;
}

TEST(RendererTest, RgbAndYuvVideoReachTheRendererThroughTheColourConverterTheRightWayUp)
{
    // The depth selects the source's format. Only the 24-bit pass can ask for exact colours, as
    // the others go through YUV and are compared with a tolerance.
    for (int bits : { 24, 16, 12 }) {
        SCOPED_TRACE(bits);
        Graph g(64, 48, bits, 3);
        HWND hwnd = MakeVideoWindow(64, 48);
        SetRepaint(hwnd, [&](HDC hdc) { g.windowless->RepaintVideo(hwnd, hdc); });
        ASSERT_EQ(g.windowless->SetVideoClippingWindow(hwnd), S_OK);
        IPin *out = g.Pin(g.source, L"Out");
        IPin *in = g.Pin(g.renderer, L"VMR Input0");
        // The renderer takes 32-bit RGB only.
        EXPECT_EQ(g.graph->ConnectDirect(out, in, nullptr), VFW_E_NO_ACCEPTABLE_TYPES);
        // Unlike ConnectDirect, Connect may put filters in between. Finding the converter by name
        // afterwards shows that this is how the connection came about.
        ASSERT_EQ(g.graph->Connect(out, in), S_OK);
        IBaseFilter *converter = nullptr;
        ASSERT_EQ(g.graph->FindFilterByName(L"Colour Space Converter", &converter), S_OK);
        converter->Release();
        out->Release();
        in->Release();

        ASSERT_EQ(g.control->Run(), S_OK);
        // Frames count from 0, so after three drawn the picture on show is frame 2.
        ASSERT_TRUE(PumpUntil([&] { return g.FramesDrawn() == 3; }));
        InvalidateRect(hwnd, nullptr, TRUE);
        Pump();
        // White on top, red left, blue right, the green bar of frame 2 at x 16 to 23 on every row.
        for (POINT p : { POINT { 3, 2 }, POINT { 60, 1 }, POINT { 3, 45 }, POINT { 60, 45 }, POINT { 18, 1 }, POINT { 20, 46 },
                         POINT { 40, 24 } })
            if (bits == 24)
                EXPECT_EQ(VnGetWindowPixel(hwnd, p.x, p.y), Rgb(PatternColour(2, p.x, p.y, 64))) << p.x << "," << p.y;
            else
                EXPECT_TRUE(Near(VnGetWindowPixel(hwnd, p.x, p.y), PatternColour(2, p.x, p.y, 64))) << p.x << "," << p.y;
        if (bits == 16) {
            std::filesystem::create_directories(VN_PICTURES);
            EXPECT_TRUE(VnSaveWindowImage(hwnd, (std::filesystem::path(VN_PICTURES) / "dshow_yuy2_renderer.png").wstring().c_str()));
        }
        DestroyWindow(hwnd);
    }
}

// Checks the window's whole life: absent before running, as large as the video while running,
// scaled when enlarged, and gone with the graph.
TEST(RendererTest, WindowedRendererShowsTheFramesInAWindowOfItsOwn)
{
    const int frames = 6;
    // Declared outside the block so that the handle can still be tested once the graph has been
    // destroyed.
    HWND window = nullptr;
    {
        Graph g(160, 120, 32, frames, VMR9Mode_Windowed);
        IPin *out = g.Pin(g.source, L"Out");
        IPin *in = g.Pin(g.renderer, L"VMR Input0");
        ASSERT_EQ(g.graph->ConnectDirect(out, in, nullptr), S_OK);
        out->Release();
        in->Release();
        // No window before the renderer first pauses.
        EXPECT_EQ(FindWindowW(nullptr, L"Video Renderer"), nullptr);
        // The windowless calls are not for this mode.
        EXPECT_EQ(g.windowless->SetVideoClippingWindow(nullptr), VFW_E_WRONG_STATE);

        ASSERT_EQ(g.control->Run(), S_OK);
        ASSERT_TRUE(PumpUntil([&] { return g.FramesDrawn() == frames; }));
        // The renderer made this window itself, so its title is the only way to it here.
        window = FindWindowW(nullptr, L"Video Renderer");
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsWindowVisible(window));
        RECT client {};
        GetClientRect(window, &client);
        // The client area and not the outer size has to match the video, or the pixels below would
        // be scaled.
        EXPECT_EQ(client.right, 160);
        EXPECT_EQ(client.bottom, 120);

        // Repainted from the last frame, at its own size.
        InvalidateRect(window, nullptr, TRUE);
        Pump();
        std::filesystem::create_directories(VN_PICTURES);
        EXPECT_TRUE(VnSaveWindowImage(window, (std::filesystem::path(VN_PICTURES) / "dshow_windowed_renderer.png").wstring().c_str()));
        const int last = frames - 1;
        for (const POINT p : { POINT { 3, 20 }, POINT { 150, 100 }, POINT { 80, 60 } })
            EXPECT_EQ(VnGetWindowPixel(window, p.x, p.y), Rgb(PatternColour(last, p.x, p.y, 160))) << p.x << "," << p.y;
        // For frame 5 the bar starts at 40, and the sample is taken at column 44.
        const int bar = (last * 8) % 160;
        EXPECT_EQ(VnGetWindowPixel(window, bar + 4, 10), RGB(0, 0xFF, 0));

        // A larger window shows the video over all of it.
        RECT frame { 0, 0, 320, 240 };
        // Grows the wanted client area by the caption and borders. The left and top edges become
        // negative, so the outer size is taken from the differences.
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
        InvalidateRect(window, nullptr, TRUE);
        Pump();
        GetClientRect(window, &client);
        // Fatal, because the next pixel is at (300, 200), twice (150, 100), and only means that if
        // the client area really doubled.
        ASSERT_EQ(client.right, 320);
        EXPECT_EQ(VnGetWindowPixel(window, 2 * 150, 2 * 100), Rgb(PatternColour(last, 150, 100, 160)));
        EXPECT_TRUE(VnSaveWindowImage(window, (std::filesystem::path(VN_PICTURES) / "dshow_windowed_renderer_2x.png").wstring().c_str()));
    }
    // The window goes with the renderer.
    EXPECT_FALSE(IsWindow(window));
}

// The graph is connected but never run: the connection alone tells the renderer the video size
// against which positions are judged.
TEST(RendererTest, PositionsOutsideTheFrameAreRefused)
{
    Graph g(64, 48, 32, 1);
    IPin *out = g.Pin(g.source, L"Out");
    IPin *in = g.Pin(g.renderer, L"VMR Input0");
    ASSERT_EQ(g.graph->ConnectDirect(out, in, nullptr), S_OK);
    out->Release();
    in->Release();
    LONG width = 0, height = 0;
    ASSERT_EQ(g.windowless->GetNativeVideoSize(&width, &height, nullptr, nullptr), S_OK);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    RECT src {}, dst {};
    ASSERT_EQ(g.windowless->GetVideoPosition(&src, &dst), S_OK);
    // Before a position is set, the source rectangle is the whole frame.
    EXPECT_EQ(src.right, 64);
    EXPECT_EQ(src.bottom, 48);
    // One column too wide for a 64-pixel frame, starting left of it, and with no width at all as
    // left and right are both 10.
    for (RECT bad : { RECT { 0, 0, 65, 48 }, RECT { -1, 0, 10, 10 }, RECT { 10, 10, 10, 20 } }) {
        EXPECT_EQ(g.windowless->SetVideoPosition(&bad, nullptr), E_INVALIDARG);
    }
    RECT part { 8, 8, 32, 24 };
    EXPECT_EQ(g.windowless->SetVideoPosition(&part, nullptr), S_OK);
    // Reads back the accepted part; with a null destination only the source rectangle is asked
    // for.
    ASSERT_EQ(g.windowless->GetVideoPosition(&src, nullptr), S_OK);
    EXPECT_EQ(src.left, 8);
    EXPECT_EQ(src.bottom, 24);
}

} // namespace
