// Video capture through the kernel's video devices, over a scripted device
// that answers the backend's ioctl and mmap calls: what it lists, the format
// it sets, frames streamed from mapped buffers, and the kernel's answers the
// backend must not trust (a short buffer, impossible sizes and counts, a
// device that will not stream).
#include "DShowTestSupport.h"
#include "V4L2Fake.h"
#include <gtest/gtest.h>
#include <captureif.h>
#include <vnv4l2.h>
#include <dshow.h>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

using vn::devices::V4L2Calls;
using vn::dshow::CaptureFormat;
using vn::dshow::CaptureFrame;

namespace v4l2test {

// Runs the V4L2 backend, and then the DirectShow capture filter built on it, against FakeDevice
// and compares what comes out with what was scripted. The backend tests call the device directly
// and gather frames through Received, whose callback fills its lists under a mutex while the test
// waits. The filter tests use Graph, which connects the capture filter to FrameSink, a small
// filter that records each sample its pin accepts. In both, the script is set before streaming
// starts, and the recorded lists are read after Stop.
struct Received {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::pair<LONGLONG, uint32_t>> frames;  // number, the number in the data
    std::vector<LONGLONG> times;
    std::vector<size_t> sizes;

    // The returned callback points at this object, so streaming must have stopped before the
    // object goes away.
    std::function<void(const CaptureFrame &)> Consumer()
    {
        return [this](const CaptureFrame &frame) {
            uint32_t written = 0;
            // Copied rather than cast because the data is plain bytes with no promised alignment.
            // The frame must hold at least four.
            std::memcpy(&written, frame.data, sizeof(written));
            std::lock_guard<std::mutex> guard(lock);
            frames.push_back({ frame.number, written });
            times.push_back(frame.time);
            sizes.push_back(frame.bytes);
            arrived.notify_all();
        };
    }
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        // The condition is checked before and after each wake, so frames that came early count and
        // a stray wake does not end the wait. False means five seconds passed.
        return arrived.wait_for(guard, std::chrono::seconds(5), [&] { return frames.size() >= count; });
    }
};

// Waits until the scripted frames are all taken (delivered or not).
void Drain(FakeDevice &device)
{
    // Gives up silently after about a second. An empty script only means the frames were dequeued;
    // the last one may still be on its way to the consumer.
    for (int i = 0; i < 500; ++i) {
        {
            // The lock is dropped before the sleep below, otherwise the backend could not dequeue
            // in the meantime.
            std::lock_guard<std::mutex> guard(device.lock);
            if (device.frames.empty()) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}


// Mixes usable and impossible entries in each list and expects the usable ones to remain in the
// device's order.
TEST(V4L2Capture, ListsWhatTheDeviceOffersAndSkipsWhatCannotBe)
{
    FakeDevice fake;
    // The second and third are impossible, so 160 x 120 at index 3 must come out as the second
    // size. A backend that stopped at the first bad entry would miss it.
    fake.frameSizes = { Discrete(320, 240), Discrete(0, 240), Discrete(640, 100000), Discrete(160, 120) };
    fake.inputs = { Input("Television", V4L2_INPUT_TYPE_TUNER), Input("Composite1", V4L2_INPUT_TYPE_CAMERA),
                    Input("S-Video", V4L2_INPUT_TYPE_CAMERA), Input("Camera 1", V4L2_INPUT_TYPE_CAMERA) };
    fake.standards = { Standard(V4L2_STD_PAL_B | V4L2_STD_PAL_G, 1, 25), Standard(V4L2_STD_NTSC_M, 1001, 30000),
                       Standard(V4L2_STD_SECAM_L, 1, 0), Standard(0, 1, 25) };
    auto device = vn::devices::OpenV4L2Device("/dev/video0", fake.Calls());
    ASSERT_TRUE(device);

    // Motion JPEG is not one of ours; YUY2 and 24-bit RGB are.
    const auto formats = device->Formats();
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].fourcc, kYUY2);
    EXPECT_EQ(formats[0].bits, 16);
    EXPECT_EQ(formats[1].fourcc, DWORD(BI_RGB));
    EXPECT_EQ(formats[1].bits, 24);

    // Sizes of 0 or beyond any picture are left out.
    const auto sizes = device->FrameSizes(formats[0]);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].minWidth, 320);
    EXPECT_EQ(sizes[0].maxHeight, 240);
    EXPECT_EQ(sizes[1].maxWidth, 160);

    // Inputs as crossbar connectors; the unnamed camera of a USB device is one.
    const auto inputs = device->Inputs();
    ASSERT_EQ(inputs.size(), 4u);
    // Three of the inputs share the kernel type CAMERA, so type alone cannot tell them apart.
    // Names separate composite from S-Video, and the fake's bus_info is what marks the device as
    // USB.
    const LONG types[] = { PhysConn_Video_Tuner, PhysConn_Video_Composite, PhysConn_Video_SVideo, PhysConn_Video_USB };
    for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(inputs[i].physicalType, types[i]) << i;
    EXPECT_EQ(inputs[2].name, L"S-Video");

    // Standards with no frame period or no known bits are left out.
    const auto standards = device->Standards();
    ASSERT_EQ(standards.size(), 2u);
    EXPECT_EQ(standards[0].standards, AnalogVideo_PAL_B | AnalogVideo_PAL_G);
    // Intervals are in units of 100 ns: 1 / 25 s is 400000.
    EXPECT_EQ(standards[0].frameInterval, 400000);
    EXPECT_EQ(standards[1].standards, AnalogVideo_NTSC_M);
    // 1001 / 30000 s is 333666.67 units, so the expected value is rounded, not cut off.
    EXPECT_EQ(standards[1].frameInterval, 333667);

    // Only brightness is usable: contrast is disabled, hue's range is upside down.
    const auto controls = device->Controls();
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].property, VideoProcAmp_Brightness);
    EXPECT_EQ(controls[0].step, 1);
    EXPECT_TRUE(device->SetControl(VideoProcAmp_Brightness, 200));
    LONG value = 0;
    EXPECT_TRUE(device->GetControl(VideoProcAmp_Brightness, &value));
    EXPECT_EQ(value, 200);
    // One above the maximum of 255. The fake would store it, so the backend has to refuse it, and
    // the brightness check below proves that nothing got through.
    EXPECT_FALSE(device->SetControl(VideoProcAmp_Brightness, 256));
    EXPECT_FALSE(device->SetControl(VideoProcAmp_Contrast, 10));
    EXPECT_EQ(fake.brightness, 200);

    // Destroying the device must close its descriptor. The fake is still alive here to count it.
    device.reset();
    EXPECT_EQ(fake.closes, 1);
}

// Follows frame numbers, times and loss counts through one whole run, then checks that each buffer
// mapped was given back.
TEST(V4L2Capture, StreamsNumberedFramesAndCountsWhatWasLost)
{
    FakeDevice fake;
    auto device = vn::devices::OpenV4L2Device("/dev/video0", fake.Calls());
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->SetFormat({ kYUY2, 16 }, 320, 240));
    const auto format = device->Format();
    EXPECT_EQ(format.width, 320);
    EXPECT_EQ(format.height, 240);
    EXPECT_EQ(format.imageBytes, 320u * 240 * 2);

    // Frames 5 to 12 of the device's count; 8 never comes, 10 comes short.
    const __u32 whole = 320 * 240 * 2;
    for (__u32 sequence : { 5u, 6u, 7u, 9u, 10u, 11u, 12u })
        fake.frames.push_back({ sequence, sequence == 10 ? whole - 1 : whole });
    Received received;
    // The format has to be set before this, since it decides how many bytes make a whole frame.
    ASSERT_TRUE(device->Start(received.Consumer()));
    // Waits for five of the six good frames; Drain then lets the rest of the script be taken
    // before the stop.
    ASSERT_TRUE(received.WaitFor(5));
    Drain(fake);
    device->Stop();

    // Numbers count from the first frame seen, so device frame 5 is 0 and frame 9 is 4. The gaps
    // at 3 and 5 are the lost frame 8 and the short frame 10.
    const std::vector<std::pair<LONGLONG, uint32_t>> expected { { 0, 5 }, { 1, 6 }, { 2, 7 }, { 4, 9 }, { 6, 11 }, { 7, 12 } };
    EXPECT_EQ(received.frames, expected);
    EXPECT_EQ(received.times[0], 0);
    // Times are relative too: sequence 5 is stamped 100.20 s and sequence 6 100.24 s, 40 ms or
    // 400000 units apart.
    EXPECT_EQ(received.times[1], 400000);
    for (size_t bytes : received.sizes) EXPECT_EQ(bytes, whole);
    // Delivered and dropped together make 8, the span from 5 to 12.
    EXPECT_EQ(device->Delivered(), 6);
    EXPECT_EQ(device->Dropped(), 2);  // 8 lost, 10 short

    EXPECT_EQ(fake.streamOns, 1);
    EXPECT_EQ(fake.streamOffs, 1);
    EXPECT_EQ(fake.maps, 4);
    EXPECT_EQ(fake.unmaps, 4);
    EXPECT_EQ(fake.releasedBuffers, 1u);
}

// Each case breaks one step of starting a stream and expects a clean retreat: whatever was mapped
// is unmapped and the buffers are released once.
TEST(V4L2Capture, RefusesToStreamOnAnswersItCannotTrust)
{
    struct Case {
        const char *what;
        std::function<void(FakeDevice &)> script;
        // How many mmap calls are expected. Only the STREAMON case gets as far as mapping; the
        // others must be refused from the counts and lengths alone.
        int maps;
    };
    const Case cases[] = {
        { "STREAMON fails", [](FakeDevice &f) { f.failStreamOn = true; }, 4 },
        { "no buffers", [](FakeDevice &f) { f.buffersGiven = 0; }, 0 },
        { "too many buffers", [](FakeDevice &f) { f.buffersGiven = 1000; }, 0 },
        { "buffers shorter than a frame", [](FakeDevice &f) { f.bufferLength = 320 * 240; }, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice fake;
        c.script(fake);
        auto device = vn::devices::OpenV4L2Device("/dev/video0", fake.Calls());
        ASSERT_TRUE(device);
        ASSERT_TRUE(device->SetFormat({ kYUY2, 16 }, 320, 240));
        Received received;
        EXPECT_FALSE(device->Start(received.Consumer()));
        EXPECT_EQ(fake.maps, c.maps);
        EXPECT_EQ(fake.unmaps, fake.maps);
        // Expected even when the device gave no buffers, so the release must not depend on having
        // mapped anything.
        EXPECT_EQ(fake.releasedBuffers, 1u);
        // The stream never started, so there is nothing to turn off.
        EXPECT_EQ(fake.streamOffs, 0);
    }
}

// The driver may change what was asked, so its answer is scripted here and the backend has to
// check that width, row length and image size agree.
TEST(V4L2Capture, RefusesFormatsWhoseSizesDoNotHoldTogether)
{
    struct Case {
        const char *what;
        v4l2_pix_format answer;
        bool taken;
    };
    // In the case with the huge height, 640 * 0x40000000 is a multiple of 2^32, so a 32-bit
    // product wraps to 0 and matches the image size of 0. Only a wider product or a limit on the
    // sides catches it.
    const Case cases[] = {
        { "as asked", Pix(320, 240, V4L2_PIX_FMT_YUYV, 640, 640 * 240), true },
        { "rows padded", Pix(320, 240, V4L2_PIX_FMT_YUYV, 704, 704 * 240), true },
        { "rows shorter than the pixels", Pix(320, 240, V4L2_PIX_FMT_YUYV, 600, 600 * 240), false },
        { "image shorter than its rows", Pix(320, 240, V4L2_PIX_FMT_YUYV, 640, 640 * 239), false },
        { "no width", Pix(0, 240, V4L2_PIX_FMT_YUYV, 640, 640 * 240), false },
        { "a side beyond any picture", Pix(320, 0x40000000, V4L2_PIX_FMT_YUYV, 640, 0), false },
        { "a format of someone else's", Pix(320, 240, V4L2_PIX_FMT_MJPEG, 0, 100000), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice fake;
        fake.setFormat = c.answer;
        auto device = vn::devices::OpenV4L2Device("/dev/video0", fake.Calls());
        ASSERT_TRUE(device);
        EXPECT_EQ(device->SetFormat({ kYUY2, 16 }, 320, 240), c.taken);
        // The size reported is the packed one: padded rows of 704 bytes still give 153600, not
        // 168960. After a refusal it must be 0.
        EXPECT_EQ(device->Format().imageBytes, c.taken ? 320u * 240 * 2 : 0u);
    }
}

// The device's rows are 704 bytes with 640 of pixels, and the consumer must see the pixels only.
TEST(V4L2Capture, PaddedRowsReachTheConsumerPacked)
{
    FakeDevice fake;
    fake.setFormat = Pix(320, 240, V4L2_PIX_FMT_YUYV, 704, 704 * 240);
    fake.bufferLength = 704 * 240;
    fake.padRows = true;
    auto device = vn::devices::OpenV4L2Device("/dev/video0", fake.Calls());
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->SetFormat({ kYUY2, 16 }, 320, 240));
    fake.frames.push_back({ 1, 704 * 240 });
    std::vector<BYTE> seen;
    std::mutex lock;
    // The callback uses seen and lock by reference, so the device is stopped before the test reads
    // the result.
    ASSERT_TRUE(device->Start([&](const CaptureFrame &frame) {
        std::lock_guard<std::mutex> guard(lock);
        // Takes a copy, so nothing depends on the frame's memory once the callback returns.
        seen.assign(frame.data, frame.data + frame.bytes);
    }));
    Drain(fake);
    // Drain returns once the frame is dequeued, which can be before it is delivered, so this waits
    // up to about another second.
    for (int i = 0; i < 500 && device->Delivered() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    device->Stop();
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(seen.size(), 320u * 240 * 2);
    // The fake's buffers start as zeros and the frame number 1 adds no such byte, so any 0xEE
    // could only have come from the padding.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), BYTE(0xEE)), 0);
}

// Uses a temporary folder of ordinary files in place of /dev; only their names matter, because
// opening goes through the fake.
TEST(V4L2Capture, ListsOnlyStreamingCaptureNodes)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("vn-v4l2-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    FakeDevice fake;
    // No video nodes: nothing, and nothing opened.
    EXPECT_TRUE(vn::devices::ListV4L2Devices(folder.string(), fake.Calls()).empty());
    EXPECT_TRUE(vn::devices::ListV4L2Devices((folder / "missing").string(), fake.Calls()).empty());
    EXPECT_EQ(fake.opens, 0);

    // Only video followed by a number is a video node, so two of the four names qualify.
    for (const char *name : { "video10", "video2", "videox", "vbi0" }) std::ofstream(folder / name).put('\n');
    auto devices = vn::devices::ListV4L2Devices(folder.string(), fake.Calls());
    ASSERT_EQ(devices.size(), 2u);
    // Nodes are ordered by number: video2 comes before video10, although text order would put
    // video10 first. The second card of the same name gets its node name added to tell them apart.
    EXPECT_EQ(devices[0].friendlyName, L"Test Card");
    EXPECT_EQ(devices[1].friendlyName, L"Test Card (video10)");
    EXPECT_EQ(devices[0].devicePath, (folder / "video2").wstring());
    EXPECT_TRUE(devices[0].open());
    // Two opens for the listing and one for the call above.
    EXPECT_EQ(fake.opens, 3);

    // An output-only device is no capture device.
    fake.capabilities = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING;
    EXPECT_TRUE(vn::devices::ListV4L2Devices(folder.string(), fake.Calls()).empty());
    // Both nodes are opened again to ask for their capabilities, which makes 5. An equal number of
    // closes shows that rejected nodes are not left open.
    EXPECT_EQ(fake.opens, 5);
    EXPECT_EQ(fake.closes, 5);
    fs::remove_all(folder);
}

// --- the media layer's capture filter over the backend -----------------------


class FrameSinkPin : public CBaseInputPin {
public:
    // Here lock means the filter's critical section passed in, not the member mutex of the same
    // name.
    FrameSinkPin(CBaseFilter *filter, CCritSec *lock, HRESULT *hr) : CBaseInputPin(L"sink", filter, lock, hr, L"in") {}
    HRESULT CheckMediaType(const CMediaType *pmt) override { return *pmt->Type() == MEDIATYPE_Video ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *sample) override
    {
        // The base class checks first whether the pin can take samples, and anything but S_OK,
        // such as during a flush, goes back unrecorded.
        HRESULT hr = CBaseInputPin::Receive(sample);
        if (hr != S_OK) return hr;
        BYTE *data = nullptr;
        sample->GetPointer(&data);
        uint32_t written = 0;
        std::memcpy(&written, data, sizeof(written));
        LONGLONG mediaStart = 0, mediaStop = 0;
        // The media time carries the frame number, while GetTime below gives the stream time in
        // 100 ns units.
        sample->GetMediaTime(&mediaStart, &mediaStop);
        REFERENCE_TIME start = 0, stop = 0;
        sample->GetTime(&start, &stop);
        std::lock_guard<std::mutex> guard(lock);
        frames.push_back({ mediaStart, written });
        starts.push_back(start);
        lengths.push_back(sample->GetActualDataLength());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EndOfStream() override { return S_OK; }
    // Locks because tests poll it while the streaming thread is still adding frames.
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return frames.size();
    }

    std::mutex lock;
    std::vector<std::pair<LONGLONG, uint32_t>> frames;  // media time, the number in the data
    std::vector<REFERENCE_TIME> starts;
    std::vector<LONG> lengths;
};

class FrameSink : public CBaseFilter {
public:
    explicit FrameSink(HRESULT *hr) : CBaseFilter(L"sink", nullptr, &m_lock, GUID_NULL, hr), pin(this, &m_lock, hr) {}
    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &pin : nullptr; }
    // Declared before pin, which is given its address, so it is built earlier and destroyed later.
    CCritSec m_lock;
    FrameSinkPin pin;
};

// Returns a reference the caller must release, or null when there is no pin.
IPin *FirstPin(IBaseFilter *filter)
{
    IEnumPins *pins = nullptr;
    IPin *pin = nullptr;
    if (SUCCEEDED(filter->EnumPins(&pins))) {
        pins->Next(1, &pin, nullptr);
        pins->Release();
    }
    return pin;
}

// A 320 x 240 YUY2 device with a tuner and two video inputs, PAL and NTSC.
void ScriptCard(FakeDevice &fake)
{
    // Two sizes with the two usable pixel formats make the four capabilities the filter test
    // counts.
    fake.frameSizes = { Discrete(160, 120), Discrete(320, 240) };
    fake.inputs = { Input("Television", V4L2_INPUT_TYPE_TUNER), Input("Composite1", V4L2_INPUT_TYPE_CAMERA),
                    Input("S-Video", V4L2_INPUT_TYPE_CAMERA) };
    fake.standards = { Standard(V4L2_STD_PAL_B, 1, 25), Standard(V4L2_STD_NTSC_M, 1001, 30000) };
}

// Holds one reference to each object it names. The fake passed in must outlive it, because the
// capture filter keeps the device that calls into it.
struct Graph {
    IGraphBuilder *graph = nullptr;
    IBaseFilter *capture = nullptr;
    FrameSink *sink = nullptr;
    IPin *out = nullptr;

    Graph(FakeDevice &fake)
    {
        dshowtest::EnsureCom();
        auto device = vn::devices::OpenV4L2Device("/dev/video0", fake.Calls());
        EXPECT_EQ(vn::dshow::CreateVideoCaptureFilter(std::move(device), L"Test Card", IID_IBaseFilter,
                                                     reinterpret_cast<void **>(&capture)),
                  S_OK);
        HRESULT hr = S_OK;
        sink = new FrameSink(&hr);
        // A base-class filter starts with a count of 0. This reference keeps the sink readable
        // whatever the graph releases.
        sink->AddRef();
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void **>(&graph)),
                  S_OK);
        if (capture) out = FirstPin(capture);
    }
    HRESULT Connect()
    {
        graph->AddFilter(capture, L"capture");
        graph->AddFilter(sink, L"sink");
        // Joins the two pins without any filter between them. The null type leaves the pins to
        // agree on one, so a format set on the output earlier can take effect.
        return graph->ConnectDirect(out, &sink->pin, nullptr);
    }
    ~Graph()
    {
        if (out) out->Release();
        if (graph) graph->Release();
        if (capture) capture->Release();
        sink->Release();
    }
};


// Sets a format through the stream configuration, runs the graph, and checks that the device's
// numbering and losses survive to the sink.
TEST(V4L2CaptureFilter, DeliversTheDevicesNumberedFramesAndCountsTheLost)
{
    FakeDevice fake;
    ScriptCard(fake);
    fake.frameGapMs = 5;
    Graph g(fake);
    ASSERT_TRUE(g.out);

    auto *config = dshowtest::Query<IAMStreamConfig>(g.out, IID_IAMStreamConfig);
    ASSERT_TRUE(config);
    int count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    EXPECT_EQ(count, 4);  // YUY2 and RGB at two sizes each
    AM_MEDIA_TYPE *mt = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps {};
    // Sizes vary fastest within a format, so index 1 is YUY2 at 320 x 240, the second scripted
    // size.
    ASSERT_EQ(config->GetStreamCaps(1, &mt, reinterpret_cast<BYTE *>(&caps)), S_OK);
    EXPECT_EQ(caps.VideoStandard, ULONG(AnalogVideo_PAL_B | AnalogVideo_NTSC_M));
    EXPECT_EQ(caps.MaxOutputSize.cx, 320);
    // The PAL period, matching the standard the fake starts with, although NTSC's 333667 would be
    // shorter.
    EXPECT_EQ(caps.MinFrameInterval, 400000);
    ASSERT_EQ(config->SetFormat(mt), S_OK);
    // Frees the type so that the pointer can be used again for GetFormat.
    DeleteMediaType(mt);
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    const auto *vih = reinterpret_cast<const VIDEOINFOHEADER *>(mt->pbFormat);
    EXPECT_EQ(vih->bmiHeader.biCompression, kYUY2);
    EXPECT_EQ(vih->bmiHeader.biWidth, 320);
    EXPECT_EQ(vih->bmiHeader.biHeight, 240);
    DeleteMediaType(mt);

    // Frames 0 to 9 of the device's count: 4 never comes, 7 comes short.
    const __u32 whole = 320 * 240 * 2;
    // Nine frames go in and the half-length one is dropped, so the wait below looks for 8.
    for (__u32 n = 0; n < 10; ++n)
        if (n != 4) fake.frames.push_back({ n, n == 7 ? whole / 2 : whole });
    ASSERT_EQ(g.Connect(), S_OK);
    auto *control = dshowtest::Query<IMediaControl>(g.graph, IID_IMediaControl);
    ASSERT_TRUE(control);
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    for (int i = 0; i < 1000 && g.sink->pin.Count() < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    control->Stop();
    control->Release();

    // The first device frame is 0 here, so the numbers match the device's own.
    const std::vector<std::pair<LONGLONG, uint32_t>> expected { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 },
                                                                { 5, 5 }, { 6, 6 }, { 8, 8 }, { 9, 9 } };
    EXPECT_EQ(g.sink->pin.frames, expected);
    EXPECT_EQ(g.sink->pin.starts[1], 400000);
    for (LONG length : g.sink->pin.lengths) EXPECT_EQ(length, LONG(whole));
    auto *dropped = dshowtest::Query<IAMDroppedFrames>(g.out, IID_IAMDroppedFrames);
    ASSERT_TRUE(dropped);
    LONG lost = 0, passed = 0;
    dropped->GetNumDropped(&lost);
    dropped->GetNumNotDropped(&passed);
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(passed, 8);
    dropped->Release();
    config->Release();
    // The graph still exists, so stopping alone must turn the stream off and unmap the buffers.
    EXPECT_EQ(fake.streamOffs, 1);
    EXPECT_EQ(fake.unmaps, fake.maps);
}

// Connecting must still work, since the fake only refuses at STREAMON. The failure has to surface
// from Run, with no sample sent and the buffers given back.
TEST(V4L2CaptureFilter, ADeviceThatWillNotStreamFailsTheRun)
{
    FakeDevice fake;
    ScriptCard(fake);
    fake.failStreamOn = true;
    Graph g(fake);
    ASSERT_TRUE(g.out);
    ASSERT_EQ(g.Connect(), S_OK);
    auto *control = dshowtest::Query<IMediaControl>(g.graph, IID_IMediaControl);
    ASSERT_TRUE(control);
    EXPECT_TRUE(FAILED(control->Run()));
    control->Stop();
    control->Release();
    EXPECT_EQ(g.sink->pin.Count(), 0u);
    EXPECT_EQ(fake.unmaps, fake.maps);
    EXPECT_EQ(fake.releasedBuffers, 1u);
}

// Checks that the DirectShow interfaces reach the device: routing sets the input, the decoder sets
// the standard, and the amplifier sets brightness.
TEST(V4L2CaptureFilter, InputsAreACrossbarAndStandardsTheDecoders)
{
    FakeDevice fake;
    ScriptCard(fake);
    Graph g(fake);
    ASSERT_TRUE(g.capture);
    auto *crossbar = dshowtest::Query<IAMCrossbar>(g.capture, IID_IAMCrossbar);
    ASSERT_TRUE(crossbar);
    LONG outputs = 0, inputs = 0;
    crossbar->get_PinCounts(&outputs, &inputs);
    EXPECT_EQ(outputs, 1);
    EXPECT_EQ(inputs, 3);
    const LONG types[] = { PhysConn_Video_Tuner, PhysConn_Video_Composite, PhysConn_Video_SVideo };
    for (LONG i = 0; i < 3; ++i) {
        LONG related = 0, type = 0;
        ASSERT_EQ(crossbar->get_CrossbarPinInfo(TRUE, i, &related, &type), S_OK);
        EXPECT_EQ(type, types[i]);
    }
    LONG related = 0, type = 0;
    // Index 3 is one past the last of the three inputs.
    EXPECT_EQ(crossbar->get_CrossbarPinInfo(TRUE, 3, &related, &type), E_INVALIDARG);
    ASSERT_EQ(crossbar->get_CrossbarPinInfo(FALSE, 0, &related, &type), S_OK);
    EXPECT_EQ(type, PhysConn_Video_VideoDecoder);
    // The output comes first, then the input, so this selects S-Video at index 2.
    EXPECT_EQ(crossbar->Route(0, 2), S_OK);
    EXPECT_EQ(fake.input, 2);
    LONG routed = -1;
    crossbar->get_IsRoutedTo(0, &routed);
    EXPECT_EQ(routed, 2);
    EXPECT_EQ(crossbar->Route(0, 3), E_INVALIDARG);
    crossbar->Release();

    auto *decoder = dshowtest::Query<IAMAnalogVideoDecoder>(g.capture, IID_IAMAnalogVideoDecoder);
    ASSERT_TRUE(decoder);
    LONG formats = 0, lines = 0;
    decoder->get_AvailableTVFormats(&formats);
    EXPECT_EQ(formats, AnalogVideo_PAL_B | AnalogVideo_NTSC_M);
    // The fake takes any standard, so this refusal must come from the filter or the backend.
    EXPECT_EQ(decoder->put_TVFormat(AnalogVideo_SECAM_L), E_INVALIDARG);
    ASSERT_EQ(decoder->put_TVFormat(AnalogVideo_NTSC_M), S_OK);
    EXPECT_EQ(fake.standard, V4L2_STD_NTSC_M);
    decoder->get_NumberOfLines(&lines);
    // The line count follows the standard just set: 525 for NTSC, where PAL has 625.
    EXPECT_EQ(lines, 525);
    decoder->Release();

    auto *amp = dshowtest::Query<IAMVideoProcAmp>(g.capture, IID_IAMVideoProcAmp);
    ASSERT_TRUE(amp);
    LONG low = 0, high = 0, step = 0, fallback = 0, flags = 0;
    ASSERT_EQ(amp->GetRange(VideoProcAmp_Brightness, &low, &high, &step, &fallback, &flags), S_OK);
    EXPECT_EQ(high, 255);
    EXPECT_EQ(amp->Set(VideoProcAmp_Brightness, 90, VideoProcAmp_Flags_Manual), S_OK);
    EXPECT_EQ(fake.brightness, 90);
    // The fake lists contrast as disabled, so it must be refused like a control that does not
    // exist.
    EXPECT_EQ(amp->Set(VideoProcAmp_Contrast, 90, VideoProcAmp_Flags_Manual), E_INVALIDARG);
    amp->Release();
}

} // namespace v4l2test
