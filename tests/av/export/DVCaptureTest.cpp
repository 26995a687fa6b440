// DV capture through the capture manager from the synthetic camcorder: a tape
// of two recordings is split where the second begins, each part a type-1 AVI
// file whose frames are the tape's, with none lost or repeated at the seam,
// and each part's shot file is found by the shot detector.
#include "ExportTestSupport.h"
#include "AVPreview/NotifyWindows.h"
#include "caches/ShotDetector.h"
#include "export/capture/CaptureManager.h"
#include "export/capture/Capturer.h"
#include "export/capture/DXCaptureOptions.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace DVCaptureTests {

namespace fs = std::filesystem;

struct Done {
    long wParam;
    long lParam;
};

struct Listener : CNotifyWnd::CMsgHandler {
    std::vector<Done> done;
    LRESULT OnMsg(UINT, WPARAM wParam, LPARAM lParam) override
    {
        done.push_back({ LONG(wParam), long(lParam) });
        return 0;
    }
};

// One recording on the tape: its pictures, its tone and when it was made,
// which the recording-time packs of its frames carry.
void Record(const fs::path& file, const char* pictures, const char* tone, const char* seconds, const char* when)
{
    exporttest::RunProgram({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                             std::string(pictures) + "=size=720x576:rate=25:duration=" + seconds, "-f", "lavfi", "-i",
                             std::string("sine=f=") + tone + ":sample_rate=48000:duration=" + seconds, "-ac", "2",
                             "-pix_fmt", "yuv420p", "-c:v", "dvvideo", "-c:a", "pcm_s16le", "-metadata",
                             std::string("creation_time=") + when, "-f", "dv", file.string() });
}

TEST(DVCapture, ATapeOfTwoRecordingsSplitsWhereTheSecondBeginsWithNoFrameLostOrRepeated)
{
    const fs::path dir = fs::temp_directory_path() / ("vn-dv-capture-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    const fs::path tape = dir / "tape.dv", first = dir / "first.avi", second = dir / "second.avi";
    // 40 frames recorded at ten, then 30 at half past eleven: a hard cut at frame 40.
    Record(dir / "a.dv", "testsrc", "440", "1.6", "2026-05-01T10:00:00");
    Record(dir / "b.dv", "smptebars", "660", "1.2", "2026-05-01T11:30:00");
    {
        std::ofstream out(tape, std::ios::binary);
        for (const char* part : { "a.dv", "b.dv" })
            out << std::ifstream(dir / part, std::ios::binary).rdbuf();
    }
    const std::vector<std::string> tapeSums = exporttest::DVFrameSums(tape.string());
    ASSERT_EQ(tapeSums.size(), 70u);

    exporttest::ScopedEnvironment env;
    env.Set("VN_MEDIA_CAPTURE_DEVICES", "synthetic");
    env.Set("VN_MEDIA_CAMCORDER_FILE", tape.string());
    exporttest::EnsureCom();
    InstallNotifyWindows();
    CShotDetector::Instance()->Initialise(CString((dir / "shots").wstring().c_str()), 0);
    Listener listener;
    {
        Kernel::CPtr<CCaptureManager> manager(new CCaptureManager);
        manager->GetNotifyWnd()->AddHandler(kCaptureDoneMessage, &listener);
        CStringList devices;
        manager->GetVideoCaptureDevices(devices);
        EXPECT_TRUE(devices.Find(L"Synthetic Camcorder"));
        manager->CreateDVCapturer();
        EXPECT_TRUE(manager->IsCapturingDV());
        EXPECT_TRUE(manager->GetSplitByShot());
        CExportOptions* options = manager->GetCaptureOptions();
        ASSERT_NE(options, nullptr);
        options->Set(GO_VideoDevice, L"Synthetic Camcorder");
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_FileName, CString(first.wstring().c_str()));
        ASSERT_EQ(manager->InitialiseCapturer(), S_OK);
        ASSERT_EQ(manager->StartPreview(), S_OK);
        manager->GetReady();
        manager->Record();
        // The cut ends the first file; recording goes on into the next.
        ASSERT_TRUE(exporttest::PumpUntil([&] { return !listener.done.empty(); }, 10000));
        EXPECT_EQ(listener.done[0].wParam, S_OK);
        EXPECT_EQ(listener.done[0].lParam, 1);
        EXPECT_EQ(manager->GetState(), CCaptureManager::Recording);
        options->Set(GO_FileName, CString(second.wstring().c_str()));
        manager->GetReady();
        // The tape plays to its end (2.8 s from the start), then the capture stops.
        exporttest::PumpUntil([] { return false; }, 2500);
        manager->Stop(true);
        ASSERT_TRUE(exporttest::PumpUntil([&] { return listener.done.size() == 2; }, 10000));
        EXPECT_EQ(listener.done[1].wParam, S_OK);
        EXPECT_EQ(listener.done[1].lParam, 0);
        EXPECT_EQ(manager->GetState(), CCaptureManager::Idle);
        manager->StopPreview();
        manager->GetNotifyWnd()->RemoveMsgHandler(kCaptureDoneMessage);
        manager->ReleaseCapturer();
    }

    // Each part is one interleaved DV stream of the tape's frames: the first
    // up to the cut, the second from it to the tape's end.
    EXPECT_EQ(exporttest::RunProgram({ "ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height",
                                       "-of", "csv=p=0", first.string() }),
              "dvvideo,720,576\npcm_s16le\n");
    const std::vector<std::string> firstSums = exporttest::DVFrameSums(first.string()),
                                   secondSums = exporttest::DVFrameSums(second.string());
    ASSERT_GE(firstSums.size(), 10u);
    ASSERT_LE(firstSums.size(), 40u);
    EXPECT_EQ(firstSums, std::vector<std::string>(tapeSums.end() - 30 - long(firstSums.size()), tapeSums.end() - 30));
    EXPECT_EQ(secondSums, std::vector<std::string>(tapeSums.begin() + 40, tapeSums.end()));

    // The shot detector finds each part's shot file (no cut inside either).
    for (const fs::path& part : { first, second }) {
        std::vector<CTPos> shots { CTPos(1) };
        EXPECT_EQ(CShotDetector::Instance()->GetShots(CString(part.wstring().c_str()), 0, shots, 0.3, CTDur(1), false),
                  S_OK)
            << part;
        EXPECT_TRUE(shots.empty());
    }
    CShotDetector::Instance()->ShutDown();
    fs::remove_all(dir);
}


// The user interface's deck controls.
struct Controller : CExtDeviceController {
    std::vector<QuarnExtDeviceTransport> states;
    void NotifyStateChanged(QuarnExtDeviceTransport state) override { states.push_back(state); }
};

// The camcorder's transport reaches the deck controls through the manager:
// the last state at once when they come, the device's arrival when the graph
// is built, then each change of mode the window's timer finds, and setting
// the option moves the deck.
TEST(DVCapture, TheDecksTransportReachesTheControllerAndFollowsTheOption)
{
    const fs::path dir = fs::temp_directory_path() / ("vn-dv-transport-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Record(dir / "tape.dv", "testsrc", "440", "1", "2026-05-01T10:00:00");
    exporttest::ScopedEnvironment env;
    env.Set("VN_MEDIA_CAPTURE_DEVICES", "synthetic");
    env.Set("VN_MEDIA_CAMCORDER_FILE", (dir / "tape.dv").string());
    exporttest::EnsureCom();
    InstallNotifyWindows();
    {
        Kernel::CPtr<CCaptureManager> manager(new CCaptureManager);
        Controller controller;
        manager->SetExtDeviceController(&controller);
        EXPECT_EQ(controller.states, std::vector<QuarnExtDeviceTransport> { QuarnExtDevice_Unavailable });
        manager->CreateDVCapturer();
        CExportOptions* options = manager->GetCaptureOptions();
        options->Set(GO_VideoDevice, L"Synthetic Camcorder");
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_FileName, CString((dir / "capture.avi").wstring().c_str()));
        ASSERT_EQ(manager->InitialiseCapturer(), S_OK);
        EXPECT_EQ(controller.states.back(), QuarnExtDevice_Available);
        ASSERT_TRUE(exporttest::PumpUntil([&] { return controller.states.back() == QuarnExtDevice_Play; }, 3000));
        CList<long, long> offered;
        ASSERT_EQ(options->GetList(GO_TransportState, offered), S_OK);
        ASSERT_EQ(offered.GetCount(), 2);
        EXPECT_EQ(offered.GetHead(), 0);  // can record
        EXPECT_EQ(offered.GetTail(), 1);  // a VCR
        for (const QuarnExtDeviceTransport state : { QuarnExtDevice_Freeze, QuarnExtDevice_Stop, QuarnExtDevice_Play }) {
            ASSERT_EQ(options->Set(GO_TransportState, long(state)), S_OK);
            long now = 0;
            EXPECT_EQ(options->Get(GO_TransportState, now), S_OK);
            EXPECT_EQ(now, state);
            ASSERT_TRUE(exporttest::PumpUntil([&] { return controller.states.back() == state; }, 3000)) << state;
        }
        // A mode the deck does not have is refused and changes nothing.
        EXPECT_LT(options->Set(GO_TransportState, long(QuarnExtDevice_Shuttle)), 0);
        const size_t told = controller.states.size();
        exporttest::PumpUntil([] { return false; }, 500);
        // Each change once: the timer reports a state only when it differs.
        EXPECT_EQ(controller.states.size(), told);
        EXPECT_EQ(controller.states,
                  (std::vector<QuarnExtDeviceTransport> { QuarnExtDevice_Unavailable, QuarnExtDevice_Available,
                                                          QuarnExtDevice_Play, QuarnExtDevice_Freeze,
                                                          QuarnExtDevice_Stop, QuarnExtDevice_Play }));
        manager->ReleaseCapturer();
        EXPECT_EQ(controller.states.size(), told);
    }
    fs::remove_all(dir);
}

TEST(DVCapture, TransportModesAndStates)
{
    using Option = DX::CDXOptionExtTransportState;
    const std::pair<LONG, QuarnExtDeviceTransport> read[] = {
        { 4296, QuarnExtDevice_Play }, { 4297, QuarnExtDevice_Stop }, { 4298, QuarnExtDevice_Freeze },
        { 4304, QuarnExtDevice_StepForward }, { 5032, QuarnExtDevice_PlaySlowestReverse },
        { -1, QuarnExtDevice_None }, { 4309, QuarnExtDevice_None },
    };
    for (const auto& [mode, state] : read)
        EXPECT_EQ(Option::ModeToState(mode), state) << mode;
    const std::pair<QuarnExtDeviceTransport, LONG> written[] = {
        { QuarnExtDevice_Play, 4296 }, { QuarnExtDevice_StepForward, 4304 }, { QuarnExtDevice_StepReverse, 4304 },
        { QuarnExtDevice_Record, 4302 }, { QuarnExtDevice_Available, -1 }, { QuarnExtDevice_None, -1 },
    };
    for (const auto& [state, mode] : written)
        EXPECT_EQ(Option::StateToMode(state), mode) << state;
}

} // namespace DVCaptureTests
