// The DV archive over the synthetic camcorder: a file written to the deck
// while it records arrives frame for frame on its tape; the deck's own
// picture is previewed in a window; the graph's completion, errors and the
// device's loss reach the archive's window as posted messages; and the
// preview builders attach renderers to a capture source as its pins allow.
#include "ExportTestSupport.h"
#include "AVPreview/NotifyWindows.h"
#include "engine/requests/VideoSurface.h"
#include "export/dv/DVArchive.h"
#include "export/graph/DXPreviewBuilders.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>
#include <vnsound.h>
#include <vnsysdevices.h>
#include <algorithm>
#include <cstdio>

#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DX;

namespace DVArchiveTests {

namespace fs = std::filesystem;

struct Posted {
    UINT message;
    LONG wParam;
};

struct Listener : CNotifyWnd::CMsgHandler {
    std::vector<Posted> posted;
    LRESULT OnMsg(UINT message, WPARAM wParam, LPARAM) override
    {
        posted.push_back({ message, LONG(wParam) });
        return 0;
    }
};

struct Controller : CExtDeviceController {
    std::vector<QuarnExtDeviceTransport> states;
    void NotifyStateChanged(QuarnExtDeviceTransport state) override { states.push_back(state); }
};

// The checksums of a file's DV frames, as they are stored.
std::vector<std::string> FrameSums(const fs::path& file)
{
    const std::string text = exporttest::RunProgram(
        { "ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:v", "-c", "copy", "-f", "framemd5", "-" });
    std::vector<std::string> sums;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            sums.push_back(line.substr(line.rfind(',') + 2));
    return sums;
}

class DVArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("vn-dv-archive-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // A second of PAL DV with its sound: what the camcorder plays, and
        // what is written to it.
        exporttest::RunProgram({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 "testsrc=size=720x576:rate=25:duration=1", "-f", "lavfi", "-i",
                                 "sine=f=440:sample_rate=48000:duration=1", "-ac", "2", "-pix_fmt", "yuv420p", "-c:v",
                                 "dvvideo", "-c:a", "pcm_s16le", "-f", "dv", Source().string() });
        m_env.Set("VN_MEDIA_CAPTURE_DEVICES", "synthetic");
        m_env.Set("VN_MEDIA_CAMCORDER_FILE", Source().string());
        m_env.Set("VN_MEDIA_CAMCORDER_TAPE", Tape().string());
        exporttest::EnsureCom();
        InstallNotifyWindows();
    }
    void TearDown() override
    {
        VnPlugSyntheticDevice(L"Synthetic Camcorder", TRUE);
        VnSoundRecordNullOutput(FALSE);
        fs::remove_all(m_dir);
    }
    fs::path Source() const { return m_dir / "source.dv"; }
    fs::path Tape() const { return m_dir / "tape.dv"; }
    CString SourceText() const { return CString(Source().wstring().c_str()); }

    fs::path m_dir;
    // The settings come back as they were when the fixture goes.
    exporttest::ScopedEnvironment m_env;
};

TEST_F(DVArchiveTest, WithoutAGraphEveryOperationFails)
{
    Kernel::CPtr<CDVArchive> archive(new CDVArchive);
    EXPECT_FALSE(archive->IsInitialised());
    EXPECT_EQ(archive->GetState(), QuarnGraphState(-2));
    EXPECT_EQ(archive->GetOptions(), nullptr);
    for (HRESULT hr : { archive->Ready(), archive->Pause(), archive->Run(), archive->Stop(), archive->SeekToStart() })
        EXPECT_EQ(hr, E_FAIL);
    // The file is measured; a file that is not there measures nothing.
    EXPECT_TRUE(archive->SetPath(SourceText()));
    EXPECT_NEAR(archive->GetDuration().GetSeconds(), 1.0, 0.05);
    EXPECT_FALSE(archive->SetPath(CString((m_dir / "none.dv").wstring().c_str())));
    EXPECT_EQ(archive->GetDuration().Ticks(), 0);
}

// The deck records while its transport says so: Ready cues the file (the
// graph paused), Run plays it out, the end of the file is the render's
// completion, and the tape then holds the file's frames exactly.
TEST_F(DVArchiveTest, AFileWrittenToTheRecordingDeckArrivesFrameForFrame)
{
    Listener listener;
    Controller controller;
    {
        Kernel::CPtr<CDVArchive> archive(new CDVArchive);
        archive->GetNotifyWnd()->AddHandler(kDVArchiveDoneMessage, &listener);
        archive->GetNotifyWnd()->AddHandler(kDVArchiveDeviceLostMessage, &listener);
        // The last state at once: no device yet.
        archive->SetExtDeviceController(&controller);
        EXPECT_EQ(controller.states, std::vector<QuarnExtDeviceTransport> { QuarnExtDevice_Unavailable });

        ASSERT_EQ(archive->CreateFileToDVGraph(), S_OK);
        CGraphOptions* options = archive->GetOptions();
        ASSERT_NE(options, nullptr);
        bool preview = true;
        EXPECT_EQ(options->Get(GO_PreviewVideo, preview), S_OK);
        EXPECT_FALSE(preview);
        ASSERT_EQ(options->Set(GO_SourceFileName, SourceText()), S_OK);
        ASSERT_EQ(archive->Initialise(), S_OK);
        EXPECT_TRUE(archive->IsInitialised());
        EXPECT_EQ(controller.states.back(), QuarnExtDevice_Available);
        ASSERT_TRUE(exporttest::PumpUntil([&] { return controller.states.back() == QuarnExtDevice_Play; }, 3000));

        ASSERT_EQ(options->Set(GO_TransportState, long(QuarnExtDevice_Record)), S_OK);
        ASSERT_TRUE(exporttest::PumpUntil([&] { return controller.states.back() == QuarnExtDevice_Record; }, 3000));
        ASSERT_EQ(archive->Ready(), S_OK);
        ASSERT_TRUE(exporttest::PumpUntil([&] { return archive->GetState() == QuarnGraphState_Paused; }, 3000));
        // Cued, nothing is recorded yet.
        exporttest::PumpUntil([] { return false; }, 300);
        EXPECT_TRUE(listener.posted.empty());
        ASSERT_EQ(archive->Run(), S_OK);
        ASSERT_TRUE(exporttest::PumpUntil([&] { return !listener.posted.empty(); }, 10000));
        EXPECT_EQ(listener.posted[0].message, kDVArchiveDoneMessage);
        EXPECT_EQ(listener.posted[0].wParam, S_OK);
        EXPECT_EQ(archive->Stop(), S_OK);
        EXPECT_EQ(archive->SeekToStart(), S_OK);

        // Uninitialised without terminating, the same graph builds again.
        EXPECT_EQ(archive->Uninitialise(false), S_OK);
        EXPECT_TRUE(archive->IsInitialised());
        EXPECT_EQ(archive->Initialise(), S_OK);
        EXPECT_EQ(archive->Uninitialise(true), S_OK);
        EXPECT_FALSE(archive->IsInitialised());
        archive->GetNotifyWnd()->RemoveMsgHandler(kDVArchiveDeviceLostMessage);
        archive->GetNotifyWnd()->RemoveMsgHandler(kDVArchiveDoneMessage);
    }
    const std::vector<std::string> source = FrameSums(Source());
    ASSERT_EQ(source.size(), 25u);
    EXPECT_EQ(FrameSums(Tape()), source);
}

// Not recording, the deck shows what it is sent and its tape stays empty.
TEST_F(DVArchiveTest, ADeckThatDoesNotRecordKeepsNothing)
{
    Listener listener;
    Kernel::CPtr<CDVArchive> archive(new CDVArchive);
    archive->GetNotifyWnd()->AddHandler(kDVArchiveDoneMessage, &listener);
    ASSERT_EQ(archive->CreateFileToDVGraph(), S_OK);
    archive->GetOptions()->Set(GO_SourceFileName, SourceText());
    ASSERT_EQ(archive->Initialise(), S_OK);
    ASSERT_EQ(archive->Run(), S_OK);
    ASSERT_TRUE(exporttest::PumpUntil([&] { return !listener.posted.empty(); }, 10000));
    EXPECT_EQ(archive->Uninitialise(true), S_OK);
    archive->GetNotifyWnd()->RemoveMsgHandler(kDVArchiveDoneMessage);
    EXPECT_EQ(fs::file_size(Tape()), 0u);
}

// The graph's notifications become posted messages: a finished render with
// its code, an error or an abort with E_FAIL whatever the code, a lost device
// with its number.
TEST_F(DVArchiveTest, NotificationsArePostedToTheArchivesWindow)
{
    Listener listener;
    Kernel::CPtr<CDVArchive> archive(new CDVArchive);
    archive->GetNotifyWnd()->AddHandler(kDVArchiveDoneMessage, &listener);
    archive->GetNotifyWnd()->AddHandler(kDVArchiveDeviceLostMessage, &listener);
    archive->NotifyRenderComplete(S_OK);
    archive->NotifyRenderComplete(S_FALSE);
    archive->NotifyErrorAbort(HRESULT(0x80040218));
    archive->NotifyUserAbort();
    archive->NotifyDeviceLost(0);
    archive->NotifyDeviceLost(1);
    // Posted, not sent: nothing arrives before the messages are pumped.
    EXPECT_TRUE(listener.posted.empty());
    ASSERT_TRUE(exporttest::PumpUntil([&] { return listener.posted.size() == 6; }, 3000));
    const std::vector<std::pair<UINT, LONG>> expected { { kDVArchiveDoneMessage, S_OK },
                                                        { kDVArchiveDoneMessage, S_FALSE },
                                                        { kDVArchiveDoneMessage, E_FAIL },
                                                        { kDVArchiveDoneMessage, E_FAIL },
                                                        { kDVArchiveDeviceLostMessage, 0 },
                                                        { kDVArchiveDeviceLostMessage, 1 } };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listener.posted[i].message, expected[i].first) << i;
        EXPECT_EQ(listener.posted[i].wParam, expected[i].second) << i;
    }
    archive->GetNotifyWnd()->RemoveMsgHandler(kDVArchiveDeviceLostMessage);
    archive->GetNotifyWnd()->RemoveMsgHandler(kDVArchiveDoneMessage);
}

// Ready runs the preview; the deck's picture shows in a window of the test's,
// the camcorder unplugged is a lost device, and the archive let go while the
// graph runs stops it first.
// The preview shows the deck's picture and plays its sound (on the null
// sound device). The sound's branch puts a Smart Tee in front of the DV
// splitter that the picture's branch made, whose outputs must be connected
// again once it is fed from the tee.
TEST_F(DVArchiveTest, TheDecksPictureIsPreviewedAndItsLossReported)
{
    m_env.Set("VN_MEDIA_DEVICES", "synthetic");
    VnSoundRecordNullOutput(TRUE);
    Listener listener;
    HWND host = exporttest::MakeVideoWindow(360, 288, [](HWND, HDC) {});
    {
        Kernel::CPtr<CDVArchive> archive(new CDVArchive);
        archive->GetNotifyWnd()->AddHandler(kDVArchiveDeviceLostMessage, &listener);
        ASSERT_EQ(archive->CreateDVPreviewGraph(), S_OK);
        // Neither preview wanted: nothing to build.
        EXPECT_EQ(archive->Initialise(), E_FAIL);
        archive->GetOptions()->Set(GO_PreviewVideo, true);
        archive->GetOptions()->Set(GO_PreviewAudio, true);
        ASSERT_EQ(archive->Initialise(), S_OK);
        CVideoSurface* surface = archive->GetVideoSurface();
        ASSERT_NE(surface, nullptr);
        SIZE size {};
        ASSERT_EQ(surface->GetVideoSize(&size), S_OK);
        EXPECT_EQ(size.cx, 720);
        EXPECT_EQ(size.cy, 576);
        ASSERT_EQ(surface->SetOwner(host), S_OK);
        ASSERT_EQ(surface->SetSurfaceRect(0, 0, 360, 288), S_OK);
        ASSERT_EQ(surface->SetVisible(true), S_OK);
        ASSERT_EQ(archive->Ready(), S_OK);
        ASSERT_TRUE(exporttest::PumpUntil([&] { return archive->GetState() == QuarnGraphState_Running; }, 3000));
        HWND owner = nullptr;
        EXPECT_EQ(surface->GetOwner(&owner), S_OK);
        EXPECT_EQ(owner, host);
        RECT placed {};
        EXPECT_EQ(surface->GetSurfaceRect(&placed), S_OK);
        EXPECT_EQ(placed.right - placed.left, 360);
        // The test card's picture, not the window's empty face, once the
        // first frames are drawn.
        HWND video = GetWindow(host, GW_CHILD);
        ASSERT_NE(video, nullptr);
        std::set<COLORREF> colours;
        EXPECT_TRUE(exporttest::PumpUntil(
            [&] {
                colours.clear();
                for (int x = 20; x < 360; x += 40)
                    colours.insert(VnGetWindowPixel(video, x, 144));
                return colours.size() >= 4;
            },
            10000))
            << colours.size();
        fs::create_directories(VN_PICTURES);
        EXPECT_TRUE(VnSaveWindowImage(host, (fs::path(VN_PICTURES) / "dv_archive_preview.png").wstring().c_str()));
        // The deck's sound, from its first sample: the source's PCM.
        const fs::path pcm = m_dir / "source.pcm";
        exporttest::RunProgram({ "ffmpeg", "-v", "error", "-y", "-i", Source().string(), "-f", "s16le", "-ac", "2",
                                 "-ar", "48000", pcm.string() });
        std::vector<BYTE> expected(fs::file_size(pcm));
        FILE* file = fopen(pcm.c_str(), "rb");
        ASSERT_TRUE(file);
        EXPECT_EQ(fread(expected.data(), 1, expected.size(), file), expected.size());
        fclose(file);
        ASSERT_GT(expected.size(), 19200u);
        std::vector<BYTE> played;
        EXPECT_TRUE(exporttest::PumpUntil([&] { return VnSoundGetNullOutput(nullptr, 0) >= 19200; }, 10000));
        played.resize(VnSoundGetNullOutput(nullptr, 0));
        played.resize(VnSoundGetNullOutput(played.data(), played.size()));
        ASSERT_GE(played.size(), 19200u);
        const size_t compared = std::min(played.size(), expected.size());
        EXPECT_TRUE(std::equal(played.begin(), played.begin() + compared, expected.begin())) << compared;

        VnPlugSyntheticDevice(L"Synthetic Camcorder", FALSE);
        ASSERT_TRUE(exporttest::PumpUntil([&] { return !listener.posted.empty(); }, 10000));
        EXPECT_EQ(listener.posted[0].message, kDVArchiveDeviceLostMessage);
        EXPECT_EQ(listener.posted[0].wParam, 0);
        archive->GetNotifyWnd()->RemoveMsgHandler(kDVArchiveDeviceLostMessage);
    }
    DestroyWindow(host);
}

TEST_F(DVArchiveTest, WithoutADeckNoGraphIsBuilt)
{
    m_env.Unset("VN_MEDIA_CAMCORDER_FILE");
    Kernel::CPtr<CDVArchive> archive(new CDVArchive);
    ASSERT_EQ(archive->CreateDVPreviewGraph(), S_OK);
    archive->GetOptions()->Set(GO_PreviewVideo, true);
    EXPECT_EQ(archive->Initialise(), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    ASSERT_EQ(archive->CreateFileToDVGraph(), S_OK);
    archive->GetOptions()->Set(GO_SourceFileName, SourceText());
    EXPECT_EQ(archive->Initialise(), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
}

// --- preview builders ----------------------------------------------------------

class Handler : public CDXFilterGraphNotifyHandler
{
};

class Builder : public CDXStandardGraphBuilder
{
public:
    using CDXStandardGraphBuilder::CDXStandardGraphBuilder;
    HRESULT BuildGraph() override { return S_OK; }
    HRESULT RenderOutputPins() override { return S_OK; }
    HRESULT EnableGraphSeek() override { return S_OK; }
    HRESULT DisableGraphSeek() override { return S_OK; }
    HRESULT DestroyGraph() override { return m_graph->RemoveAllFilters(); }
};

class PreviewGraph : public CDXFilterGraph
{
public:
    explicit PreviewGraph(Handler* handler) : CDXFilterGraph(handler)
    {
        m_passOptions = true;
        m_window.Create();
    }
    ~PreviewGraph() override { m_window.DestroyWindow(); }
    CNotifyWnd* GetNotifyWnd() override { return &m_window; }
    // The filter that the pin of this filter's output feeds, by name.
    CString Downstream(const wchar_t* name)
    {
        CComPtr<IBaseFilter> filter;
        CComPtr<IPin> out, peer;
        PIN_INFO info {};
        if (FAILED(m_graph->FindFilterByName(name, &filter)) ||
            FAILED(filter->FindPin(L"Capture", &out)) || FAILED(out->ConnectedTo(&peer)) ||
            FAILED(peer->QueryPinInfo(&info)))
            return L"";
        FILTER_INFO about {};
        info.pFilter->QueryFilterInfo(&about);
        info.pFilter->Release();
        if (about.pGraph)
            about.pGraph->Release();
        return about.achName;
    }
    size_t Count(const CLSID& clsid)
    {
        CComPtr<IEnumFilters> filters;
        m_graph->EnumFilters(&filters);
        size_t count = 0;
        for (CComPtr<IBaseFilter> filter; filters->Next(1, &filter, nullptr) == S_OK; filter.Release()) {
            CLSID found {};
            count += SUCCEEDED(filter->GetClassID(&found)) && found == clsid;
        }
        return count;
    }

protected:
    HRESULT CreateGraphBuilder(CDXGraphBuilder** builder) override
    {
        *builder = new Builder(this);
        return S_OK;
    }
    HRESULT CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options) override
    {
        options = new CGraphOptions;
        for (const GUID* id : { &GO_PreviewVideo, &GO_PreviewAudio, &GO_PreviewFromCapture }) {
            CGraphOption* option = new CGraphOptionBool;
            options->RegisterOption(*id, false, &option);
        }
        return S_OK;
    }

private:
    CNotifyWnd m_window;
};

// The camera's pictures in 24-bit RGB, which the colour space converter
// takes to the video renderer.
void UseRgb24(CDXCreateFilter* camera)
{
    CDXFilter filter;
    ASSERT_EQ(camera->GetFilter(filter), S_OK);
    CComPtr<IPin> pin;
    ASSERT_EQ(filter->FindPin(L"Capture", &pin), S_OK);
    CComQIPtr<IAMStreamConfig> config(pin);
    ASSERT_TRUE(config);
    int count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    std::vector<BYTE> caps(size_t(std::max(size, 1)));
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* type = nullptr;
        if (FAILED(config->GetStreamCaps(i, &type, caps.data())) || !type)
            continue;
        const bool rgb = type->subtype == MEDIASUBTYPE_RGB24;
        const HRESULT set = rgb ? config->SetFormat(type) : S_OK;
        DeleteMediaType(type);
        if (rgb) {
            EXPECT_EQ(set, S_OK);
            return;
        }
    }
    FAIL() << "no 24-bit format";
}

// The camera's capture pin: free, feeding a Smart Tee, or feeding another
// filter (the engine's renderer), previewed with the renderer where its pins
// allow.
TEST_F(DVArchiveTest, PreviewBuildersAttachTheRendererAsTheCapturePinAllows)
{
    enum Feeding { Free, SmartTee, Other };
    for (Feeding feeding : { Free, SmartTee, Other }) {
        Handler handler;
        Kernel::CPtr<PreviewGraph> graph(new PreviewGraph(&handler));
        ASSERT_EQ(graph->Init(nullptr), S_OK);
        ASSERT_EQ(graph->BuildGraph(), S_OK);
        Kernel::CPtr<CDXCreateFilter> camera(new CDXCreateVideoCaptureFilter(L"Synthetic Camera", nullptr));
        ASSERT_EQ(camera->Create(), S_OK);
        UseRgb24(camera);
        if (feeding == SmartTee) {
            Kernel::CPtr<CDXCreateFilter> tee(new CDXCreateSmartTeeFilter);
            ASSERT_EQ(graph->Connect(camera, tee, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video), S_OK);
        } else if (feeding == Other) {
            Kernel::CPtr<CDXCreateMinerRendererFilter> miner(new CDXCreateMinerRendererFilter);
            ASSERT_EQ(graph->Connect(camera, miner, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video), S_OK);
        }
        CDXVideoPreviewBuilder video(graph);
        // Nothing without the preview asked for.
        EXPECT_EQ(video.BuildStream(camera), S_OK);
        EXPECT_EQ(video.GetDownstreamFilter(), nullptr);
        graph->GetOptions()->Set(GO_PreviewVideo, true);
        ASSERT_EQ(video.BuildStream(camera), S_OK) << feeding;
        ASSERT_NE(video.GetDownstreamFilter(), nullptr);
        EXPECT_TRUE(video.GetDownstreamFilter()->IsInGraph());
        EXPECT_EQ(graph->Count(CLSID_VideoRenderer), 1u) << feeding;
        // A tee is put in only where the pin fed another filter, which the
        // tee's capture output feeds again.
        EXPECT_EQ(graph->Count(CLSID_SmartTee), feeding == Free ? 0u : 1u) << feeding;
        if (feeding == Other) {
            EXPECT_EQ(graph->Downstream(L"Smart Tee"), L"Miner Renderer");
        }
        // The camera has no sound: the audio preview connects nothing and
        // answers S_OK all the same.
        CDXPreviewGraphHelper helper(graph);
        EXPECT_EQ(helper.RenderAudioPreview(camera), S_OK);
        EXPECT_EQ(helper.RenderVideoPreview(nullptr), E_INVALIDARG);
        EXPECT_EQ(graph->Terminate(), S_OK);
    }
}

} // namespace DVArchiveTests
