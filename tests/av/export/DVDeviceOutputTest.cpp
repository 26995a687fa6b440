// The DV device search and DV output through the push source: no device
// without one, the synthetic device when the settings enable it, and DV
// frames pushed into it make a file that ffprobe reads as PAL DV.
#include "ExportTestSupport.h"
#include "engine/dshow/PinSearch.h"
#include "export/dx/DXFindDVDevice.h"
#include <TestSupport/Files.h>
#include <TestSupport/Sandbox.h>
#include <gtest/gtest.h>
#include <filesystem>

using namespace exporttest;
using QuarnAV::DX::CDXFilter;
using QuarnAV::DX::CDXFindDVDevice;

namespace {

// Each test starts with no device configured, so a test that wants one calls EnableSynthetic
// before it searches. The device's output then goes to a file inside the test's own sandbox.
class DVDeviceOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCom();
        // A value inherited from the machine's environment would let the search succeed where a
        // test expects it to fail.
        m_env.Unset("VN_MEDIA_DV_DEVICE");
        m_env.Unset("VN_MEDIA_DV_FILE");
    }
    void EnableSynthetic()
    {
        m_env.Set("VN_MEDIA_DV_DEVICE", "synthetic");
        m_env.Set("VN_MEDIA_DV_FILE", m_output.string());
    }
    // This must stay above m_output, whose initialiser calls m_sandbox.Root(): members are built
    // in the order they are declared.
    TestSupport::Sandbox m_sandbox;
    std::filesystem::path m_output { m_sandbox.Root() / "device.dv" };
    // The settings come back as they were when the fixture goes.
    ScopedEnvironment m_env;
};

TEST_F(DVDeviceOutputTest, FindFailsWithoutADevice)
{
    CDXFilter filter;
    // A missing device is a failure code, not S_OK with an empty filter, and the filter must be
    // left empty as well.
    EXPECT_EQ(CDXFindDVDevice::StaticFind(filter), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_FALSE(filter);
}

TEST_F(DVDeviceOutputTest, FindsTheSyntheticDeviceByItsDVOutput)
{
    EnableSynthetic();
    CDXFilter filter;
    ASSERT_EQ(CDXFindDVDevice::StaticFind(filter), S_OK);
    ASSERT_TRUE(filter);
    CString name;
    EXPECT_EQ(filter.GetFriendlyName(name), S_OK);
    EXPECT_STREQ(name.GetString(), L"Synthetic DV Device");
    GUID clsid {};
    EXPECT_EQ(filter.GetCLSID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_DVDeviceOutput);
}

TEST_F(DVDeviceOutputTest, PushedDVFramesMakeAFileOfPalDV)
{
    const std::filesystem::path made = m_sandbox.Root() / "made.dv";
    RunProgram({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-frames:v", "10", "-c:v",
                 "dvvideo", "-pix_fmt", "yuv420p", "-f", "dv", made.string() });
    const std::string bytes = TestSupport::ReadFileBytes(made);
    // Raw DV has no file header, so ten PAL frames are exactly 1,440,000 bytes and frame i starts
    // at i * 144000; frame 3 starts at 432000.
    ASSERT_EQ(bytes.size(), 10u * 144000u) << "ffmpeg made no DV frames";
    std::vector<std::string> frames;
    for (size_t i = 0; i < 10; ++i) frames.push_back(bytes.substr(i * 144000, 144000));

    EnableSynthetic();
    CDXFilter device;
    ASSERT_EQ(CDXFindDVDevice::StaticFind(device), S_OK);
    IFilterGraph2 *graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph2,
                               reinterpret_cast<void **>(&graph)),
              S_OK);
    HRESULT hr = E_FAIL;
    auto *filter = new CAVPushSource(nullptr, &hr);
    IBaseFilter *source = nullptr;
    // This query takes the test's reference to the new source, which source->Release() gives back
    // at the end.
    filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void **>(&source));
    IAVPushSource *push = nullptr;
    source->QueryInterface(IID_IAVPushSource, reinterpret_cast<void **>(&push));
    auto *callback = new FramesCallback(frames);
    // The test holds its own reference so that the callback outlives the graph; it is dropped only
    // after the graph is released.
    callback->NonDelegatingAddRef();
    CMediaType mt(&MEDIATYPE_Interleaved);
    mt.SetSubtype(&MEDIASUBTYPE_dvsd);
    mt.SetFormatType(&FORMAT_DvInfo);
    mt.AllocFormatBuffer(sizeof(DVINFO));
    // The callback, the one-frame buffer size and the type are all set before the pins connect,
    // since connecting settles the type and the buffers.
    push->SetCallback(callback);
    push->SetBufferSize(144000);
    ASSERT_EQ(push->SetMediaType(&mt), S_OK);
    graph->AddFilter(source, L"Source");
    graph->AddFilter(device, L"DV Device");
    IPin *out = nullptr, *in = nullptr;
    QuarnAV::DShow::FindPin(source, &out, false, 0);
    QuarnAV::DShow::FindPin(device, &in, true, 0);
    // ConnectDirect puts no converter between the pins, so the device itself must accept the
    // source's DV type.
    ASSERT_EQ(graph->ConnectDirect(out, in, nullptr), S_OK);
    out->Release();
    in->Release();
    IMediaControl *control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&control));
    ASSERT_EQ(control->Run(), S_OK);
    // Run returns while frames are still flowing, so the test waits for the file to reach ten
    // whole frames. EXPECT rather than ASSERT lets the releases below run even on a timeout.
    EXPECT_TRUE(PumpUntil([&] {
        return std::filesystem::exists(m_output) && std::filesystem::file_size(m_output) == 10u * 144000u;
    }));
    // Streaming stops before the callback is detached, so no frame is being asked for when it
    // goes.
    control->Stop();
    control->Release();
    push->SetCallback(nullptr);
    push->Release();
    source->Release();
    graph->Release();
    callback->NonDelegatingRelease();
    device.Release();

    const std::string probe = RunProgram({ "ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                           "stream=codec_name,width,height,r_frame_rate,nb_read_frames", "-of",
                                           "default=nw=1", m_output.string() });
    EXPECT_NE(probe.find("codec_name=dvvideo"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=720"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=576"), std::string::npos) << probe;
    EXPECT_NE(probe.find("r_frame_rate=25/1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=10"), std::string::npos) << probe;
    // Equal bytes show that the frames arrived in order and were not encoded again on the way.
    EXPECT_EQ(TestSupport::ReadFileBytes(m_output), bytes);
}

} // namespace
