// DV capture through the capture manager from a deck on the IEEE 1394 bus
// (a scripted bus): the deck is chosen from the manager's device list, where
// the bus's decks come first; the type-1 AVI file holds exactly the whole
// frames the bus delivered (from a deck of either system), the dropped count
// is the frames it delivered broken; the deck controls drive the deck in AV/C;
// a bus that fails while recording is told and the file keeps what came before.
#include "ExportTestSupport.h"
#include "ScriptedDV1394Bus.h"
#include "AVPreview/NotifyWindows.h"
#include "export/capture/CaptureManager.h"
#include "export/capture/ExtDeviceObserver.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace DV1394CaptureTests {

namespace fs = std::filesystem;
using Frame = std::vector<unsigned char>;

using exporttest::Posted;

// The user interface's deck controls.
struct Controller : CExtDeviceController {
    std::vector<QuarnExtDeviceTransport> states;
    void NotifyStateChanged(QuarnExtDeviceTransport state) override { states.push_back(state); }
};

void WriteFrames(const fs::path& file, const std::vector<Frame>& frames)
{
    std::ofstream out(file, std::ios::binary);
    for (const Frame& frame : frames)
        out.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
}

// The control commands (not the status queries) the bus was sent.
std::vector<uint32_t> ControlCommands(dv1394test::FakeBus& bus)
{
    std::vector<uint32_t> control;
    for (const uint32_t command : bus.Commands())
        if ((command & 0x0F000000) == 0)
            control.push_back(command);
    return control;
}

class DV1394Capture : public ::testing::Test
{
protected:
    // Forty frames of a test card with a tone, as a deck of the system plays them.
    static const std::vector<Frame>& Tape(bool is625)
    {
        static std::map<bool, std::vector<Frame>> tapes;
        std::vector<Frame>& tape = tapes[is625];
        if (!tape.empty())
            return tape;
        const fs::path file =
            fs::temp_directory_path() / ("vn-1394-tape-" + std::to_string(::GetCurrentProcessId()) + ".dv");
        exporttest::RunProgram({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 is625 ? "testsrc=size=720x576:rate=25:duration=1.7"
                                       : "testsrc=size=720x480:rate=30000/1001:duration=1.7",
                                 "-f", "lavfi", "-i", "sine=f=440:sample_rate=48000:duration=3", "-ac", "2",
                                 "-pix_fmt", is625 ? "yuv420p" : "yuv411p", "-c:v", "dvvideo", "-c:a", "pcm_s16le",
                                 "-shortest", "-f", "dv", file.string() });
        std::ifstream in(file, std::ios::binary);
        const Frame bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        const size_t frameBytes = is625 ? dv1394test::kPal : dv1394test::kNtsc;
        for (size_t at = 0; at + frameBytes <= bytes.size() && tape.size() < 40; at += frameBytes)
            tape.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + frameBytes));
        fs::remove(file);
        return tape;
    }

    void SetUp() override
    {
        ASSERT_EQ(Tape(true).size(), 40u);
        dir = fs::temp_directory_path() / ("vn-1394-capture-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The synthetic camcorder is there too; the bus's deck is listed first.
        WriteFrames(dir / "camcorder.dv", Tape(true));
        setenv("VN_MEDIA_CAPTURE_DEVICES", "synthetic", 1);
        setenv("VN_MEDIA_CAMCORDER_FILE", (dir / "camcorder.dv").c_str(), 1);
        vn::devices::SetDV1394Calls(bus.Calls());
        exporttest::EnsureCom();
        InstallNotifyWindows();
        manager = new CCaptureManager;
        for (UINT message : { kCaptureDoneMessage, kDeviceLostMessage, kPreviewAbortMessage })
            manager->GetNotifyWnd()->AddHandler(message, &listener);
        manager->SetExtDeviceController(&controller);
    }
    void TearDown() override
    {
        for (UINT message : { kCaptureDoneMessage, kDeviceLostMessage, kPreviewAbortMessage })
            manager->GetNotifyWnd()->RemoveMsgHandler(message);
        manager = nullptr;
        vn::devices::SetDV1394Calls(vn::devices::SystemDV1394Calls());
        unsetenv("VN_MEDIA_CAMCORDER_FILE");
        unsetenv("VN_MEDIA_CAPTURE_DEVICES");
        fs::remove_all(dir);
    }

    // Chooses the first device the manager lists and starts its preview.
    void Preview(const fs::path& target)
    {
        CStringList devices;
        manager->GetVideoCaptureDevices(devices);
        ASSERT_FALSE(devices.IsEmpty());
        EXPECT_EQ(devices.GetHead(), CString(L"DV Camcorder (0:1)"));
        EXPECT_TRUE(devices.Find(L"Synthetic Camcorder"));
        manager->CreateDVCapturer();
        ASSERT_TRUE(manager->IsCapturingDV());
        options = manager->GetCaptureOptions();
        ASSERT_NE(options, nullptr);
        options->Set(GO_VideoDevice, devices.GetHead());
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_FileName, CString(target.wstring().c_str()));
        ASSERT_EQ(manager->InitialiseCapturer(), S_OK);
        ASSERT_EQ(manager->StartPreview(), S_OK);
        EXPECT_EQ(bus.connects, 1);
    }
    long Counted(const GUID& id)
    {
        long value = -1;
        return SUCCEEDED(options->Get(id, value)) ? value : -1;
    }
    // The bus hands the deck one event, and the capture takes it (passed on
    // or dropped) before the next comes, so the deck's queue never overflows.
    void Deliver(dv1394test::StreamEvent event)
    {
        const long before = Counted(GO_FramesDropped) + Counted(GO_FramesNotDropped);
        bus.Send(std::move(event));
        ASSERT_TRUE(exporttest::PumpUntil(
            [&] { return Counted(GO_FramesDropped) + Counted(GO_FramesNotDropped) == before + 1; }, 5000));
    }
    bool WaitForDone()
    {
        return exporttest::PumpUntil([&] { return !listener.Of(kCaptureDoneMessage).empty(); }, 20000);
    }

    dv1394test::FakeBus bus;
    fs::path dir;
    Kernel::CPtr<CCaptureManager> manager;
    CExportOptions* options = nullptr;
    exporttest::MessageListener listener;
    Controller controller;
};

// A deck of either system: the bus's signal mode says which.
class DV1394CaptureSystems : public DV1394Capture, public ::testing::WithParamInterface<bool>
{
};

// The deck's frames, some broken on the bus, recorded through the manager's
// states; the deck controls move the deck meanwhile.
TEST_P(DV1394CaptureSystems, TheFileHoldsTheWholeFramesTheBusDeliveredAndTheBrokenOnesAreCountedDropped)
{
    const bool is625 = GetParam();
    const std::vector<Frame>& tape = Tape(is625);
    ASSERT_EQ(tape.size(), 40u);
    bus.signalMode = is625 ? 0x80 : 0x00;
    const fs::path target = dir / "capture.avi";
    ASSERT_NO_FATAL_FAILURE(Preview(target));

    // The deck's transport reaches the controls (the deck says it is stopped),
    // and the controls' commands reach the deck in AV/C.
    EXPECT_EQ(controller.states.front(), QuarnExtDevice_Unavailable);
    EXPECT_TRUE(std::count(controller.states.begin(), controller.states.end(), QuarnExtDevice_Available));
    ASSERT_TRUE(exporttest::PumpUntil([&] { return controller.states.back() == QuarnExtDevice_Stop; }, 3000));
    bus.Commands();
    const struct {
        QuarnExtDeviceTransport state;
        uint32_t command;
    } moves[] = { { QuarnExtDevice_Play, 0x0020C375 },
                  { QuarnExtDevice_Freeze, 0x0020C37D },
                  { QuarnExtDevice_Play, 0x0020C375 } };
    for (const auto& move : moves) {
        ASSERT_EQ(options->Set(GO_TransportState, long(move.state)), S_OK);
        EXPECT_EQ(ControlCommands(bus), std::vector<uint32_t> { move.command }) << move.state;
        ASSERT_TRUE(exporttest::PumpUntil([&] { return controller.states.back() == move.state; }, 3000)) << move.state;
    }

    manager->GetReady();
    manager->Record();
    ASSERT_EQ(manager->GetState(), CCaptureManager::Recording);
    const long droppedBefore = Counted(GO_FramesDropped);
    EXPECT_EQ(droppedBefore, 0);
    // Frame 9 is torn (a sequence without its header), 17 comes cut short, 30
    // is of the other system's length.
    std::vector<Frame> whole;
    for (size_t n = 0; n < tape.size(); ++n) {
        Frame frame = tape[n];
        bool complete = true;
        if (n == 9)
            frame[4 * 12000] = 0x9F;
        else if (n == 17)
            complete = false;
        else if (n == 30)
            frame.resize(is625 ? dv1394test::kNtsc : dv1394test::kPal);
        else
            whole.push_back(frame);
        ASSERT_NO_FATAL_FAILURE(Deliver({ frame, complete })) << n;
    }
    EXPECT_EQ(Counted(GO_FramesDropped) - droppedBefore, 3);
    EXPECT_EQ(Counted(GO_FramesNotDropped), long(whole.size()));
    // What the capture pin passed on reaches the writer before the stop.
    exporttest::PumpUntil([] { return false; }, 300);
    manager->Stop(true);
    ASSERT_TRUE(WaitForDone());
    const Posted done = listener.Of(kCaptureDoneMessage).front();
    EXPECT_EQ(done.wParam, S_OK);
    EXPECT_EQ(done.lParam, 0);
    EXPECT_EQ(manager->GetState(), CCaptureManager::Idle);
    EXPECT_TRUE(listener.Of(kDeviceLostMessage).empty());
    manager->StopPreview();
    manager->ReleaseCapturer();
    EXPECT_EQ(bus.disconnects, 1);
    EXPECT_EQ(bus.receiverCloses, 1);

    // One interleaved DV stream: the sound is the frames' own.
    EXPECT_EQ(exporttest::RunProgram({ "ffprobe", "-v", "error", "-show_entries",
                                       "stream=codec_name,width,height,r_frame_rate", "-of", "csv=p=0",
                                       target.string() }),
              is625 ? "dvvideo,720,576,25/1\npcm_s16le,0/0\n" : "dvvideo,720,480,30000/1001\npcm_s16le,0/0\n");
    WriteFrames(dir / "delivered.dv", whole);
    const std::vector<std::string> delivered = exporttest::DVFrameSums((dir / "delivered.dv").string());
    ASSERT_EQ(delivered.size(), whole.size());
    EXPECT_EQ(exporttest::DVFrameSums(target.string()), delivered);
}

// The bus fails while recording: the user interface hears that the device is
// lost, the recording goes on until stopped, and the file keeps its frames.
TEST_F(DV1394Capture, ABusThatFailsWhileRecordingIsToldAndTheFileIsKept)
{
    const fs::path target = dir / "lost.avi";
    ASSERT_NO_FATAL_FAILURE(Preview(target));
    manager->GetReady();
    manager->Record();
    const std::vector<Frame>& tape = Tape(true);
    const std::vector<Frame> before(tape.begin(), tape.begin() + 12);
    for (const Frame& frame : before)
        ASSERT_NO_FATAL_FAILURE(Deliver({ frame }));
    exporttest::PumpUntil([] { return false; }, 300);
    bus.Send({ {}, true, true });
    bus.Send({ tape[12] });  // never comes: the stream is gone
    ASSERT_TRUE(exporttest::PumpUntil([&] { return !listener.Of(kDeviceLostMessage).empty(); }, 5000));
    exporttest::PumpUntil([] { return false; }, 200);
    const std::vector<Posted> lost = listener.Of(kDeviceLostMessage);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].wParam, 0);
    EXPECT_EQ(lost[0].lParam, 0);  // recording: the user stops it
    EXPECT_EQ(manager->GetState(), CCaptureManager::Recording);
    EXPECT_TRUE(listener.Of(kCaptureDoneMessage).empty());
    manager->Stop(true);
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(listener.Of(kCaptureDoneMessage).front().wParam, S_OK);
    EXPECT_EQ(manager->GetState(), CCaptureManager::Idle);
    manager->StopPreview();
    manager->ReleaseCapturer();

    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(exporttest::RunProgram({ "ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                                       target.string() }),
              "dvvideo\npcm_s16le\n");
    WriteFrames(dir / "delivered.dv", before);
    EXPECT_EQ(exporttest::DVFrameSums(target.string()), exporttest::DVFrameSums((dir / "delivered.dv").string()));
}

INSTANTIATE_TEST_SUITE_P(Decks, DV1394CaptureSystems, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "625_50" : "525_60"; });

} // namespace DV1394CaptureTests
