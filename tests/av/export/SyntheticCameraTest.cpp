// The toolkit on the synthetic camera: found among the video input devices,
// its formats listed and chosen through its capabilities, its decoder's
// standards through the capture options, and a recording through the
// engine's renderer and the capture callback whose frames are the camera's
// test cards in order, starting at 0, with the dropped count matching the
// missing numbers.
#include "ExportTestSupport.h"
#include "TestCaptureGraphs.h"
#include "AVPreview/NotifyWindows.h"
#include "Cmd/warehouses/DXWarehouse.h"
#include "engine/dshow/DXMediaFrame.h"
#include "export/capture/CaptureRendererCallback.h"
#include "export/capture/DXDeviceSelector.h"
#include "export/capture/DXStreamConfigVisitor.h"
#include "export/exporters/AviExporter.h"
#include "export/graph/DXCreateCaptureFilter.h"
#include "export/graph/DXFilterGraph.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>
#include <atlbase.h>
#include <dshow.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DX;

namespace SyntheticCameraTests {

// Packs four characters with the first in the lowest byte, the FOURCC order: "YUY2" gives
// 0x32595559. The array size of 5 counts the terminating null, so text of another length does not
// compile. The BYTE casts keep a negative char from spreading its sign into the higher bytes.
constexpr DWORD Code(const char (&text)[5])
{
    return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16 | DWORD(BYTE(text[3])) << 24;
}

using CaptureGraph = CaptureTest::TestCaptureGraph<CAviCaptureOptions>;

// Selects the synthetic device through the environment before COM is set up or a test looks for a
// camera, so that the tests need no hardware.
struct SyntheticCamera : testing::Test
{
    void SetUp() override
    {
        env.Set("VN_MEDIA_CAPTURE_DEVICES", "synthetic");
        exporttest::EnsureCom();
        InstallNotifyWindows();
    }
    exporttest::ScopedEnvironment env;
};

// Goes from the device down to its formats: the selector must know the camera, the graph's options
// must reach its decoder and picture controls, and the pin's stream configuration must answer the
// format visitors. The camera has to be in the graph before the options are asked about it.
TEST_F(SyntheticCamera, ListsAndChoosesItsFormatsAndStandards)
{
    // Both start as true so that the checks below pass only if the call really writes false.
    bool hasAudio = true, isDV = true;
    ASSERT_TRUE(CDXDeviceSelector::IsVideoFilterValid(L"Synthetic Camera", hasAudio, isDV));
    EXPECT_FALSE(hasAudio);
    EXPECT_FALSE(isDV);

    CDXFilterGraphNotifyHandler handler;
    Kernel::CPtr<CaptureGraph> graph(new CaptureGraph(&handler));
    ASSERT_EQ(graph->Init(L"camera"), S_OK);
    ASSERT_EQ(graph->BuildGraph(), S_OK);
    Kernel::CPtr<CDXCreateVideoCaptureFilter> camera(new CDXCreateVideoCaptureFilter(L"Synthetic Camera", nullptr));
    ASSERT_EQ(camera->Create(), S_OK);
    ASSERT_EQ(graph->AddToGraph(camera), S_OK);
    CGraphOptions* options = graph->GetOptions();

    CList<long, long> standards;
    ASSERT_EQ(options->GetList(GO_VideoStandard, standards), S_OK);
    ASSERT_EQ(standards.GetCount(), 2);
    EXPECT_EQ(standards.GetHead(), 16);
    EXPECT_EQ(standards.GetTail(), 1);
    // The value is read back through the options rather than assumed from the S_OK of Set; 200
    // lies below the range's upper end of 255.
    long brightness = 0, low = 0, high = 0, step = 0, fallback = 0;
    ASSERT_EQ(options->Set(GO_Brightness, 200L), S_OK);
    options->Get(GO_Brightness, brightness);
    EXPECT_EQ(brightness, 200);
    ASSERT_EQ(options->GetRange(GO_Brightness, low, high, step, fallback), S_OK);
    EXPECT_EQ(high, 255);

    CComPtr<IPin> pin;
    ASSERT_TRUE(SUCCEEDED(camera->GetOutputPin(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, &pin)));
    ASSERT_TRUE(pin);
    CComPtr<IAMStreamConfig> config;
    ASSERT_EQ(pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)), S_OK);

    // A full PAL frame is too large for I420: YUY2 is preferred to RGB24.
    CFourCC preferred;
    ASSERT_EQ(CDXStreamConfigVisitorGetPreferredFourCC().Get(config, AnalogVideo_PAL_B, SIZE { 720, 576 }, preferred),
              S_OK);
    EXPECT_EQ(preferred, CFourCC(Code("YUY2"), 16));
    // The list is both input and output: three candidate sizes go in, and 350x288 is struck out,
    // leaving 352x288 in front and 720x576 behind it.
    std::list<SIZE> sizes { { 352, 288 }, { 350, 288 }, { 720, 576 } };
    ASSERT_EQ(CDXStreamConfigVisitorGetFrameSizeList::StaticGet(config, CFourCC(Code("YUY2"), 16), AnalogVideo_PAL_B,
                                                                 sizes),
              S_OK);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes.front().cx, 352);
    // NTSC: frames of 29.97 a second, 333,667 units apart.
    ASSERT_EQ(options->Set(GO_VideoStandard, 1L), S_OK);
    // A zero code with 24 bits stands for uncompressed RGB24, unlike the YUY2 code with its 16
    // bits above.
    ASSERT_EQ(CDXStreamConfigVisitorSetVideoFormat().Set(config, CFourCC(0, 24), AnalogVideoStandard_NTSC,
                                                         SIZE { 352, 240 }),
              S_OK);
    // GetFormat hands over an allocated media type that the caller must free. The header pointer
    // leads into its format block, so every check on it comes before DeleteMediaType.
    AM_MEDIA_TYPE* format = nullptr;
    ASSERT_EQ(config->GetFormat(&format), S_OK);
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(format->pbFormat);
    // The interval is in 100 ns units: 10,000,000 * 1001 / 30000 is 333,666.67, rounded up to
    // 333,667.
    EXPECT_EQ(vih->AvgTimePerFrame, 333667);
    EXPECT_EQ(vih->bmiHeader.biWidth, 352);
    EXPECT_EQ(vih->bmiHeader.biBitCount, 24);
    DeleteMediaType(format);
    graph->Terminate();
}

// Frames travel from the camera through the miner renderer to the callback, which puts them into
// the warehouse while it is enabled. The test polls until enough have arrived, stops the
// recording, and then compares the numbers and times of the queued frames with the drop counters.
TEST_F(SyntheticCamera, ARecordingHoldsTheTestCardsInOrderAndCountsTheDroppedOnes)
{
    CDXFilterGraphNotifyHandler handler;
    Kernel::CPtr<CaptureGraph> graph(new CaptureGraph(&handler));
    ASSERT_EQ(graph->Init(L"camera"), S_OK);
    ASSERT_EQ(graph->BuildGraph(), S_OK);
    Kernel::CPtr<CDXCreateVideoCaptureFilter> camera(new CDXCreateVideoCaptureFilter(L"Synthetic Camera", nullptr));
    Kernel::CPtr<CDXCreateMinerRendererFilter> renderer(new CDXCreateMinerRendererFilter);
    CDXFilter rendererFilter, cameraFilter;
    ASSERT_EQ(renderer->GetFilter(rendererFilter), S_OK);
    CComPtr<IMinerRenderer> miner;
    rendererFilter->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&miner));
    miner->ConfigureForCapture();
    auto* callback = new CCaptureRendererCallback;
    // The callback is held by a raw pointer, so this reference is taken by hand and given back by
    // NonDelegatingRelease at the end of the test.
    callback->NonDelegatingAddRef();
    Kernel::CPtr<CDXWarehouse> warehouse(new CDXWarehouse);
    // The capacity is well above the 12 frames waited for, so the queue has room while nothing
    // takes frames out.
    warehouse->SetCapacity(100);
    warehouse->Pause();
    callback->SetWarehouse(warehouse);
    miner->SetCallback(callback);
    ASSERT_EQ(graph->Connect(camera, renderer.Get(), &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video), S_OK);
    ASSERT_TRUE(callback->AttachRenderer(miner));
    miner->NotifyMinerReady(true);
    // What the graph tells its creators once it is built.
    ASSERT_EQ(camera->OnGraphConnected(), S_OK);
    camera->GetFilter(cameraFilter);
    CComPtr<ISyntheticCamera> control;
    ASSERT_EQ(cameraFilter->QueryInterface(IID_ISyntheticCamera, reinterpret_cast<void**>(&control)), S_OK);
    // Set before the graph runs, so the dropping pattern holds from frame 0 on.
    control->SetDropEvery(4);

    callback->Enable(true, true);
    ASSERT_TRUE(SUCCEEDED(graph->SetState(QuarnGraphState_Running)));
    // Waits at most about 3 seconds (300 times 10 ms) and ends early once 12 frames are queued.
    for (int i = 0; i < 300 && warehouse->GetCount() < 12; ++i)
        Sleep(10);
    callback->Enable(false, false);
    // Gives a frame still on its way time to settle before the counters are read, which happens
    // while the graph is still running.
    Sleep(50);
    // Starting from -1 makes an unanswered Get fail the comparisons below, since the number of
    // missing frames cannot be negative.
    long dropped = -1, delivered = -1;
    graph->GetOptions()->Get(GO_FramesDropped, dropped);
    graph->GetOptions()->Get(GO_FramesNotDropped, delivered);
    graph->SetState(QuarnGraphState_Stopped);

    std::vector<uint32_t> numbers;
    std::vector<LONGLONG> starts;
    Kernel::CPtr<CDXMediaFrame> frame;
    CTRange range;
    while (warehouse->GetFrame(frame, &range) && frame) {
        CComPtr<IMediaSample> sample;
        frame->GetIMediaSample(&sample);
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        uint32_t number = 0;
        // The camera writes the frame number into the first four bytes of the picture; memcpy
        // reads it without relying on the buffer's alignment.
        std::memcpy(&number, data, sizeof(number));
        numbers.push_back(number);
        starts.push_back(range.GetLeft().Ticks());
        warehouse->Remove(frame);
    }
    ASSERT_GE(numbers.size(), 9u);
    EXPECT_EQ(numbers[0], 0u);
    EXPECT_EQ(starts[0], 0);
    // Every fourth frame (3, 7, 11, ...) is missing, the rest in order, each
    // at its number's time.
    long missing = 0;
    for (size_t i = 1; i < numbers.size(); ++i) {
        // The cast comes first so that the product is made in 64 bits: one frame is 352,800,000
        // ticks, and frame 8 at 2,822,400,000 would already overflow a signed 32-bit value.
        EXPECT_EQ(starts[i], LONGLONG(numbers[i]) * 400000 * 882);
        // Counts the numbers skipped between neighbours: 2 followed by 4 adds 1, while 4 followed
        // by 5 adds 0.
        missing += long(numbers[i] - numbers[i - 1] - 1);
        EXPECT_NE(numbers[i] % 4, 3u);
    }
    // A drop after the last recorded frame leaves no gap to count. If the recording ends at 6 and
    // frame 7 is then dropped, the gaps show 1 (frame 3) but the counter says 2.
    EXPECT_GE(dropped, missing);
    EXPECT_LE(dropped, missing + 1);
    EXPECT_GE(delivered, long(numbers.size()));

    // The renderer lets go of the callback first and the graph is terminated before the test gives
    // up its own reference, so the callback outlives its users here.
    miner->SetCallback(nullptr);
    warehouse->Stop();
    graph->Terminate();
    callback->NonDelegatingRelease();
}

// The camera's RGB24 frames recorded into an AVI file by the exporter's
// capture set-up: the file holds the recorded test cards, in order from
// frame 0, with no frame repeated.
TEST_F(SyntheticCamera, ARecordingIntoAnAviFileReadsBackAsTheTestCards)
{
    namespace fs = std::filesystem;
    // The process id keeps runs side by side apart, and removing an old file of that name means
    // the one read later was written by this run.
    const fs::path target = fs::temp_directory_path() / ("vn-camera-" + std::to_string(::GetCurrentProcessId()) + ".avi");
    fs::remove(target);
    CDXFilterGraphNotifyHandler handler;
    Kernel::CPtr<CaptureGraph> graph(new CaptureGraph(&handler));
    ASSERT_EQ(graph->Init(L"camera"), S_OK);
    ASSERT_EQ(graph->BuildGraph(), S_OK);
    Kernel::CPtr<CDXCreateVideoCaptureFilter> camera(new CDXCreateVideoCaptureFilter(L"Synthetic Camera", nullptr));
    ASSERT_EQ(camera->Create(), S_OK);
    CComPtr<IPin> pin;
    ASSERT_TRUE(SUCCEEDED(camera->GetOutputPin(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, &pin)));
    CComPtr<IAMStreamConfig> config;
    pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config));
    // The small RGB24 format is chosen before the graph is connected, so that the connection is
    // made with it; the frame size computed further down depends on it.
    ASSERT_EQ(CDXStreamConfigVisitorSetVideoFormat().Set(config, CFourCC(0, 24), AnalogVideoStandard_PAL,
                                                         SIZE { 160, 120 }),
              S_OK);
    pin.Release();
    config.Release();

    Kernel::CPtr<CDXCreateMinerRendererFilter> renderer(new CDXCreateMinerRendererFilter);
    CDXFilter rendererFilter;
    renderer->GetFilter(rendererFilter);
    CComPtr<IMinerRenderer> miner;
    rendererFilter->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&miner));
    miner->ConfigureForCapture();
    auto* callback = new CCaptureRendererCallback;
    callback->NonDelegatingAddRef();
    Kernel::CPtr<CDXWarehouse> warehouse(new CDXWarehouse);
    warehouse->SetCapacity(100);
    warehouse->Pause();
    callback->SetWarehouse(warehouse);
    miner->SetCallback(callback);
    ASSERT_EQ(graph->Connect(camera, renderer.Get(), &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video), S_OK);
    ASSERT_TRUE(callback->AttachRenderer(miner));
    miner->NotifyMinerReady(true);

    CDXMediaType videoType;
    long bufferSize = 0;
    // Asked for after Connect, when the pins have agreed on a type, so the writer is set up for
    // the samples the callback will really deliver.
    callback->GetMediaType(videoType, &bufferSize);
    Kernel::CPtr<CExportOptions> options(new CAviCaptureOptions);
    options->Set(GO_FileName, CString(target.wstring().c_str()));
    options->Set(GO_IncludeVideo, true);
    options->Set(GO_IncludeAudio, false);
    exporttest::DoneObserver observer;
    Kernel::CPtr<DX::CAviExporter> writer(new DX::CAviExporter);
    // The null arguments are the sound side, in line with GO_IncludeAudio being false.
    writer->SetupFromWarehouses(options.Get(), warehouse.Get(), videoType, bufferSize, nullptr, nullptr, 0);
    writer->SetObserver(&observer);
    // The writer is started before the graph, so it is ready when the first frame reaches the
    // warehouse they share.
    ASSERT_TRUE(writer->Pause());

    ASSERT_TRUE(SUCCEEDED(graph->SetState(QuarnGraphState_Running)));
    // The graph runs for a while with the callback disabled, so the first recorded card need not
    // be number 0.
    Sleep(100);
    callback->Enable(true, true);
    Sleep(600);
    callback->Enable(false, false);
    // Disabling the callback is what ends the recording; the writer is left to finish the file and
    // report before Stop is called.
    ASSERT_TRUE(observer.WaitDone());
    EXPECT_EQ(observer.result.load(), S_OK);
    writer->Stop();
    graph->SetState(QuarnGraphState_Stopped);

    const std::string pictures = exporttest::RunProgram(
        { "ffmpeg", "-v", "error", "-i", target.string(), "-f", "rawvideo", "-pix_fmt", "bgr24", "-" });
    // A frame is 57600 bytes. Its rows of 480 bytes are a multiple of 4, so the DIB rows carry no
    // padding. The size must divide evenly, or the file held a partial picture.
    const size_t frameBytes = 160 * 120 * 3;
    ASSERT_GE(pictures.size(), frameBytes * 5);
    ASSERT_EQ(pictures.size() % frameBytes, 0u);
    std::vector<uint32_t> numbers;
    for (size_t at = 0; at < pictures.size(); at += frameBytes) {
        // The first bytes of the stored (bottom-up) picture: the last row.
        uint32_t number = 0;
        // ffmpeg writes the top row first, while the camera's number sits in the first stored row,
        // which is the bottom one: it starts 119 * 480 = 57120 bytes into the frame.
        std::memcpy(&number, pictures.data() + at + 119 * 160 * 3, sizeof(number));
        numbers.push_back(number);
    }
    // The recording starts with whatever frame came first after Enable; the
    // file's frames are consecutive test cards from there.
    for (size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[0] + i);

    miner->SetCallback(nullptr);
    warehouse->Stop();
    graph->Terminate();
    callback->NonDelegatingRelease();
    fs::remove(target);
}

} // namespace SyntheticCameraTests
