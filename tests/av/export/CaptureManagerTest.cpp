// The capture manager over the synthetic camera and microphone: its four
// states and the messages it posts, and captures through it into AVI and WAV
// files that ffprobe and ffmpeg read back.
#include "ExportTestSupport.h"
#include "AVPreview/NotifyWindows.h"
#include "Cmd/warehouses/DXWarehouse.h"
#include "engine/frames/MediaFrame.h"
#include "export/capture/CaptureManager.h"
#include "export/capture/Capturer.h"
#include "export/dx/FourCC.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>
#include <vnsysdevices.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace CaptureManagerTests {

namespace fs = std::filesystem;

using exporttest::Posted;
// What the user interface would receive on the manager's window.
using Listener = exporttest::MessageListener;

class CaptureManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.Set("VN_MEDIA_CAPTURE_DEVICES", "synthetic");
        exporttest::EnsureCom();
        InstallNotifyWindows();
        manager = new CCaptureManager;
        for (UINT message : { kCaptureDoneMessage, kPreviewAbortMessage, kDevicesChangedMessage })
            manager->GetNotifyWnd()->AddHandler(message, &listener);
    }
    void TearDown() override
    {
        for (UINT message : { kCaptureDoneMessage, kPreviewAbortMessage, kDevicesChangedMessage })
            manager->GetNotifyWnd()->RemoveMsgHandler(message);
        manager = nullptr;
        for (const fs::path& file : files)
            fs::remove(file);
        VnPlugSyntheticDevice(L"Synthetic Camera", TRUE);
    }
    fs::path File(const char* extension)
    {
        files.push_back(fs::temp_directory_path()
                        / ("vn-capture-" + std::to_string(::GetCurrentProcessId()) + "-"
                           + std::to_string(files.size()) + extension));
        fs::remove(files.back());
        return files.back();
    }
    // Handles the manager's messages until a capture finished (or the time ran out).
    bool WaitForDone(int ms = 20000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            exporttest::Pump();
            for (const Posted& p : listener.posted)
                if (p.message == kCaptureDoneMessage)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void PumpFor(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            exporttest::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void SetSoundOptions(const fs::path& target)
    {
        CExportOptions* options = manager->GetCaptureOptions();
        ASSERT_NE(options, nullptr);
        options->Set(GO_AudioDevice, L"Synthetic Microphone");
        options->Set(GO_IncludeAudio, true);
        options->Set(GO_AudioChannels, 2L);
        options->Set(GO_AudioBitdepth, 16L);
        options->Set(GO_AudioSamplingRate, 48000L);
        options->Set(GO_FileName, CString(target.wstring().c_str()));
    }

    // In a process of its own: exits 0 when the capture ended with the
    // writer's failure and the manager idle.
    void RecordUntilTheDiskIsFull(const fs::path& target)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 3000000, 3000000 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        manager->CreateAviCapturer();
        SetSoundOptions(target);
        CExportOptions* options = manager->GetCaptureOptions();
        options->Set(GO_VideoDevice, L"Synthetic Camera");
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_OutputStandard, long(AnalogVideoStandard_PAL));
        options->Set(GO_OutputMediaId, long(OutputMedia_VCD));
        options->Set(GO_VideoFourCC, long(QuarnFourCC_RGB24));
        manager->InitialiseCapturer();
        manager->StartPreview();
        manager->GetReady();
        manager->Record();
        // About 7.6 MB of pictures a second: the limit comes well before
        // the capture would end by itself.
        if (!WaitForDone(10000))
            std::_Exit(2);
        const Posted done = listener.posted.back();
        const CCaptureManager::State state = manager->GetState();
        manager->ReleaseCapturer();
        std::_Exit(done.wParam < 0 && done.lParam == 0 && state == CCaptureManager::Idle ? 0 : 3);
    }
    // The same name in the process that checks the file and the one that
    // records it (which runs this test again from its start).
    fs::path SharedFile(const char* extension)
    {
        if (const char* inherited = std::getenv("VN_CAPTURE_TEST_FILE"))
            return inherited;
        const fs::path file = File(extension);
        env.Set("VN_CAPTURE_TEST_FILE", file.string());
        return file;
    }

    // Declared first, so the settings come back last, after the manager.
    exporttest::ScopedEnvironment env;
    Kernel::CPtr<CCaptureManager> manager;
    Listener listener;
    std::vector<fs::path> files;
};

std::string Probe(const fs::path& file, const char* entries)
{
    return exporttest::RunProgram({ "ffprobe", "-v", "error", "-show_entries", entries, "-of", "csv=p=0", file.string() });
}

// The microphone's default line: a 440 Hz sine at half scale.
int16_t Sine(LONGLONG k, double hz)
{
    return int16_t(std::lround(0.5 * std::sin(2.0 * 3.14159265358979323846 * hz * double(k) / 48000.0) * 32767.0));
}

// Samples of both channels from where the recording began: the count of
// those that are not the sine.
size_t WrongSamples(const std::string& pcm, double hz)
{
    const size_t frames = pcm.size() / 4;
    std::vector<int16_t> samples(frames * 2);
    std::memcpy(samples.data(), pcm.data(), frames * 4);
    LONGLONG origin = -1;
    for (LONGLONG k = 0; k < 48000 && origin < 0; ++k) {
        bool same = true;
        for (LONGLONG i = 0; i < 64 && same; ++i)
            same = samples[size_t(i) * 2] == Sine(k + i, hz);
        if (same)
            origin = k;
    }
    if (origin < 0)
        return frames;
    size_t wrong = 0;
    for (size_t i = 0; i < frames; ++i)
        wrong += samples[i * 2] != Sine(origin + LONGLONG(i), hz) || samples[i * 2 + 1] != samples[i * 2];
    return wrong;
}

TEST_F(CaptureManager, StatesAndMessagesFollowTheTable)
{
    // Without a capturer nothing moves and the operations that answer fail.
    manager->GetReady();
    manager->Record();
    EXPECT_EQ(manager->GetState(), CCaptureManager::Idle);
    EXPECT_EQ(manager->InitialiseCapturer(), E_FAIL);
    EXPECT_EQ(manager->StartPreview(), E_FAIL);
    EXPECT_EQ(manager->GetLevelsSampler(), nullptr);

    manager->CreateWavCapturer();
    SetSoundOptions(File(".wav"));
    ASSERT_EQ(manager->InitialiseCapturer(), S_OK);
    ASSERT_EQ(manager->StartPreview(), S_OK);
    EXPECT_TRUE(manager->IsPreviewing());
    EXPECT_FALSE(manager->GetSplitByShot());

    struct Row {
        const char* steps; // G GetReady, R Record, S Stop(true), F a failing writer's end, A the
                           // graph's abort, D/d device changes
        CCaptureManager::State state;
        std::vector<Posted> posted;
    };
    const Row rows[] = {
        { "R", CCaptureManager::Idle, {} },
        { "S", CCaptureManager::Idle, {} },
        { "G", CCaptureManager::Ready, {} },
        { "GG", CCaptureManager::Ready, {} },
        { "GR", CCaptureManager::Recording, {} },
        { "GS", CCaptureManager::Idle, { { kCaptureDoneMessage, 0, 0 } } },
        // Ready: the stop already reports success, the failure is not reported.
        { "GF", CCaptureManager::Idle, { { kCaptureDoneMessage, 0, 0 } } },
        // Recording: the manager stops and reports the writer's failure.
        { "GRF", CCaptureManager::Idle, { { kCaptureDoneMessage, E_FAIL, 0 } } },
        // The graph aborts: idle says so with lParam 1; ready stops as well.
        { "A", CCaptureManager::Idle, { { kPreviewAbortMessage, E_FAIL, 1 } } },
        { "GA", CCaptureManager::Idle, { { kPreviewAbortMessage, E_FAIL, 0 }, { kCaptureDoneMessage, 0, 0 } } },
        { "D", CCaptureManager::Idle, { { kDevicesChangedMessage, 0, 0 } } },
        { "d", CCaptureManager::Idle, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        listener.posted.clear();
        for (const char* step = row.steps; *step; ++step) {
            switch (*step) {
            case 'G': manager->GetReady(); break;
            case 'R': manager->Record(); break;
            case 'S': manager->Stop(true); break;
            case 'F': manager->OnMsg(kWriterDoneMessage, WPARAM(E_FAIL), 0); break;
            case 'A': manager->NotifyPreviewAbort(E_FAIL); break;
            case 'D': manager->OnMsg(0x0219, 0x8004, 0); break;
            case 'd': manager->OnMsg(0x0219, 0x0007, 0); break;
            }
        }
        EXPECT_EQ(manager->GetState(), row.state);
        PumpFor(50);
        ASSERT_EQ(listener.posted.size(), row.posted.size());
        for (size_t i = 0; i < row.posted.size(); ++i) {
            EXPECT_EQ(listener.posted[i].message, row.posted[i].message);
            EXPECT_EQ(listener.posted[i].wParam, row.posted[i].wParam);
            EXPECT_EQ(listener.posted[i].lParam, row.posted[i].lParam);
        }
        EXPECT_EQ(manager->IsEnumDevicePending(), *row.steps == 'D');
        manager->EnumerateCaptureDevices();
        // Back to idle for the next row.
        if (manager->GetState() != CCaptureManager::Idle) {
            manager->Stop(true);
            ASSERT_TRUE(WaitForDone());
        }
        EXPECT_EQ(manager->GetState(), CCaptureManager::Idle);
        PumpFor(20);
    }
    EXPECT_EQ(manager->StopPreview(), S_OK);
    EXPECT_FALSE(manager->IsPreviewing());
    manager->ReleaseCapturer();
}

// Camera and microphone into one AVI file: ffprobe finds both streams, the
// pictures are consecutive test cards and the sound is the line's sine.
TEST_F(CaptureManager, RecordsTheCameraAndMicrophoneIntoAnAviFile)
{
    const fs::path target = File(".avi");
    manager->CreateAviCapturer();
    SetSoundOptions(target);
    CExportOptions* options = manager->GetCaptureOptions();
    options->Set(GO_VideoDevice, L"Synthetic Camera");
    options->Set(GO_IncludeVideo, true);
    options->Set(GO_OutputStandard, long(AnalogVideoStandard_PAL));
    options->Set(GO_OutputMediaId, long(OutputMedia_VCD));
    options->Set(GO_VideoFourCC, long(QuarnFourCC_RGB24));
    ASSERT_EQ(manager->InitialiseCapturer(), S_OK);
    ASSERT_EQ(manager->StartPreview(), S_OK);
    PumpFor(100);
    manager->GetReady();
    manager->Record();
    PumpFor(1200);
    manager->Stop(true);
    EXPECT_EQ(manager->GetState(), CCaptureManager::Stopping);
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(manager->GetState(), CCaptureManager::Idle);
    ASSERT_EQ(listener.posted.back().message, kCaptureDoneMessage);
    EXPECT_EQ(listener.posted.back().wParam, S_OK);
    EXPECT_EQ(listener.posted.back().lParam, 0);
    manager->StopPreview();
    manager->UninitialiseCapturer();

    EXPECT_EQ(Probe(target, "stream=codec_type"), "video\naudio\n");
    EXPECT_EQ(Probe(target, "stream=codec_name,width,height"), "rawvideo,352,288\npcm_s16le\n");
    const std::string pcm = exporttest::RunProgram(
        { "ffmpeg", "-v", "error", "-i", target.string(), "-map", "0:a", "-f", "s16le", "-" });
    EXPECT_GT(pcm.size(), 48000u * 4 / 2);
    EXPECT_EQ(WrongSamples(pcm, 440.0), 0u);

    // Each test card carries its number in the first bytes of the stored
    // (bottom-up) picture: the file's pictures are consecutive cards, none
    // lost or repeated between the callback and the writer.
    const std::string pictures = exporttest::RunProgram(
        { "ffmpeg", "-v", "error", "-i", target.string(), "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "bgr24", "-" });
    const size_t frameBytes = 352 * 288 * 3;
    ASSERT_GE(pictures.size(), frameBytes * 20);
    ASSERT_EQ(pictures.size() % frameBytes, 0u);
    std::vector<uint32_t> numbers;
    for (size_t at = 0; at < pictures.size(); at += frameBytes) {
        uint32_t number = 0;
        std::memcpy(&number, pictures.data() + at + 287 * 352 * 3, sizeof(number));
        numbers.push_back(number);
    }
    for (size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[0] + i);
}

TEST_F(CaptureManager, RecordsTheMicrophoneIntoAWavFileSampleForSample)
{
    const fs::path target = File(".wav");
    manager->CreateWavCapturer();
    SetSoundOptions(target);
    ASSERT_EQ(manager->InitialiseCapturer(), S_OK);
    ASSERT_EQ(manager->StartPreview(), S_OK);
    manager->GetReady();
    manager->Record();
    PumpFor(600);
    manager->Stop(true);
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(listener.posted.back().wParam, S_OK);
    manager->ReleaseCapturer();

    EXPECT_EQ(Probe(target, "stream=codec_name,sample_rate,channels"), "pcm_s16le,48000,2\n");
    const std::string pcm =
        exporttest::RunProgram({ "ffmpeg", "-v", "error", "-i", target.string(), "-f", "s16le", "-" });
    EXPECT_GT(pcm.size(), 48000u * 4 / 4);
    EXPECT_EQ(WrongSamples(pcm, 440.0), 0u);
}

// The manager goes while recording: it stops the capture and ends the
// writer and the graph before its window and itself go, and the file stays.
TEST_F(CaptureManager, DestroyedWhileRecordingItEndsTheCaptureAndKeepsTheFile)
{
    const fs::path target = File(".wav");
    manager->CreateWavCapturer();
    SetSoundOptions(target);
    ASSERT_EQ(manager->InitialiseCapturer(), S_OK);
    ASSERT_EQ(manager->StartPreview(), S_OK);
    manager->GetReady();
    manager->Record();
    PumpFor(300);
    for (UINT message : { kCaptureDoneMessage, kPreviewAbortMessage, kDevicesChangedMessage })
        manager->GetNotifyWnd()->RemoveMsgHandler(message);
    manager = nullptr;
    manager = new CCaptureManager;
    PumpFor(50);
    EXPECT_EQ(Probe(target, "stream=codec_name,sample_rate,channels"), "pcm_s16le,48000,2\n");
}

// A disk that fills while recording: the writer's failure reaches the user
// interface with the capture's end, and the file stays with what fitted.
TEST_F(CaptureManager, ADiskThatFillsEndsTheCaptureWithTheFailureAndKeepsTheFile)
{
    const fs::path target = SharedFile(".avi");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RecordUntilTheDiskIsFull(target), ::testing::ExitedWithCode(0), "");
    ASSERT_TRUE(fs::exists(target));
    EXPECT_GT(fs::file_size(target), 1000000u);
    const std::string pictures = exporttest::RunProgram({ "ffmpeg", "-v", "quiet", "-i", target.string(), "-map",
                                                          "0:v", "-frames:v", "3", "-f", "rawvideo", "-" });
    EXPECT_EQ(pictures.size(), size_t(352 * 288 * 3 * 3));
}

size_t CountOf(const std::vector<Posted>& posted, UINT message)
{
    return size_t(std::count_if(posted.begin(), posted.end(), [&](const Posted& p) { return p.message == message; }));
}

// A capture device that goes or comes is told to the manager's window; the
// manager posts 0x8326 and lists the devices anew when asked.
TEST_F(CaptureManager, DevicesThatComeAndGoAreToldAndListedAnew)
{
    auto cameraListed = [&] {
        CStringList names;
        manager->GetVideoCaptureDevices(names);
        return names.Find(L"Synthetic Camera") != nullptr;
    };
    EXPECT_TRUE(cameraListed());
    EXPECT_FALSE(VnPlugSyntheticDevice(L"Some Other Camera", FALSE));
    ASSERT_TRUE(VnPlugSyntheticDevice(L"Synthetic Camera", FALSE));
    PumpFor(100);
    EXPECT_EQ(CountOf(listener.posted, kDevicesChangedMessage), 1u);
    EXPECT_TRUE(manager->IsEnumDevicePending());
    manager->EnumerateCaptureDevices();
    EXPECT_FALSE(manager->IsEnumDevicePending());
    EXPECT_FALSE(cameraListed());
    ASSERT_TRUE(VnPlugSyntheticDevice(L"Synthetic Camera", TRUE));
    PumpFor(100);
    EXPECT_EQ(CountOf(listener.posted, kDevicesChangedMessage), 2u);
    manager->EnumerateCaptureDevices();
    EXPECT_TRUE(cameraListed());
}

// The camera is unplugged while recording: the user interface hears of it,
// the capture ends when stopped, and the file keeps what came before.
TEST_F(CaptureManager, UnpluggingTheCameraWhileRecordingIsToldAndKeepsTheFile)
{
    const fs::path target = File(".avi");
    manager->CreateAviCapturer();
    SetSoundOptions(target);
    CExportOptions* options = manager->GetCaptureOptions();
    options->Set(GO_VideoDevice, L"Synthetic Camera");
    options->Set(GO_IncludeVideo, true);
    options->Set(GO_OutputStandard, long(AnalogVideoStandard_PAL));
    options->Set(GO_OutputMediaId, long(OutputMedia_VCD));
    options->Set(GO_VideoFourCC, long(QuarnFourCC_RGB24));
    ASSERT_EQ(manager->InitialiseCapturer(), S_OK);
    ASSERT_EQ(manager->StartPreview(), S_OK);
    manager->GetReady();
    manager->Record();
    PumpFor(800);
    ASSERT_TRUE(VnPlugSyntheticDevice(L"Synthetic Camera", FALSE));
    PumpFor(300);
    EXPECT_EQ(CountOf(listener.posted, kDevicesChangedMessage), 1u);
    EXPECT_EQ(manager->GetState(), CCaptureManager::Recording);
    manager->Stop(true);
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(listener.posted.back().wParam, S_OK);
    manager->ReleaseCapturer();
    ASSERT_TRUE(fs::exists(target));
    const std::string pictures = exporttest::RunProgram(
        { "ffmpeg", "-v", "error", "-i", target.string(), "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "bgr24", "-" });
    const size_t frameBytes = 352 * 288 * 3;
    EXPECT_GE(pictures.size(), frameBytes * 10);
}

TEST(CaptureStage, FileSizeLimits)
{
    struct Row {
        const wchar_t* name;
        bool compatibleAvi;
        LONGLONG limit;
    };
    const Row rows[] = {
        { L"capture.avi", true, 2147483648LL },
        { L"capture.avi", false, 0 },
        { L"/tmp/capture.avi", false, 0 },
        // A share that cannot be asked about its file system: no limit.
        { L"\\\\nowhere\\share\\capture.avi", false, 0 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(DX::CDShowCapturer::FileSizeLimit(row.name, row.compatibleAvi), row.limit) << CStringA(row.name);
}

} // namespace CaptureManagerTests
