// The capture sheet's video tab over the synthetic camera and microphone, as
// a host would run it: the capture settings and the page sets that prepare
// the capturer; the recording states and their buttons; a recording kept in
// the host's list; a low-disk stop while standing by; and the file-name
// prefix, refused by every route when it could leave the capture folder.
#include "AVUI/CaptureCDTab.h"
#include "AVUI/CaptureDialog.h"
#include "AVUI/CaptureOptionPages.h"
#include "AVUI/Module.h"
#include "AVPreview/NotifyWindows.h"
#include "export/capture/CaptureManager.h"
#include "export/capture/CapturedMedia.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include "Pictures.h"

#include <Common/FileName.h>
#include <TestSupport/PrintCString.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <prsht.h>
#include <vnpath.h>
#include <vnpropframe.h>
#include <vnsysdevices.h>
#include <windows.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace CaptureTabTests {

// The same ids serve to press the buttons, as commands sent to the tab, and to read their state
// from the tab's capture controls.
constexpr UINT kStandby = 32789, kCapture = 32790, kStop = 32791;

std::vector<CString> g_boxes;

// Answers OK without showing anything, so a message box cannot block a test; the text is kept for
// the checks.
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text);
    return IDOK;
}

// Handles what is queued now and returns as soon as the queue is empty; it does not wait for
// messages still to come.
void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Pumps until the condition holds or the time is up; whether it held.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    // The steady clock keeps the limit right even if the system time is changed during a run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        Pump();
        // Checked after the queue has been drained, so the condition sees the effect of the
        // messages just handled.
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, for a condition that came true during the final sleep. With a condition that
    // is always false the whole function serves as a delay that keeps messages moving.
    return done();
}

// The host's list: numbered files of the prefix in the capture folder.
class HostMediaList : public CCapturedMediaList
{
protected:
    HRESULT MakeFileName(LPCWSTR extension, CString& pathName) override
    {
        CString name;
        // The number goes up before use, so the first name with the prefix "Capture" is
        // Capture001. It counts calls and not files per prefix: after a change of prefix the
        // numbering goes on instead of starting again at 001.
        name.Format(L"%ls%03d", GetPrefix().GetString(), ++m_next);
        // An empty result from Join is reported as a failure, so the caller does not take an empty
        // path for a usable name.
        pathName = QCFileName::Join(GetPath(), name, extension);
        return pathName.IsEmpty() ? E_FAIL : S_OK;
    }

private:
    int m_next { 0 };
};

// The program's main window as the host has it: it hears of kept files.
struct MainWindow : CWnd
{
    // The wParam of each notice, in order of arrival; the tests compare it with the tab that sent
    // it.
    std::vector<WPARAM> kept;
    MainWindow() { CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    // Destroyed here, while the object is still a MainWindow, so that messages sent during
    // destruction reach a complete object.
    ~MainWindow() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The notice is noted and then still passed on to the base class like the others.
        if (message == WM_AVUI_CAPTURED_MEDIA)
            kept.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Makes OnKillActive callable from the tests, which ask the tab directly whether it may be left.
class VideoTab : public CCaptureVideoTabDialog
{
public:
    using CCaptureVideoTabDialog::CCaptureVideoTabDialog;
    using CCaptureVideoTabDialog::OnKillActive;
    // Sent and not posted, so the tab's handler has run when this returns. Work that the handler
    // leaves to later messages still needs pumping.
    void Press(UINT command) { SendMessage(WM_COMMAND, command); }
};

class CaptureEnvironment : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Set once for the suite, before a test creates its manager, so that the devices found are
        // the synthetic ones and not the machine's.
        setenv("VN_MEDIA_CAPTURE_DEVICES", "synthetic", 1);
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        InstallNotifyWindows();
    }
    void SetUp() override
    {
        g_boxes.clear();
        m_oldHook = VnSetMessageBoxHook(&RecordBox);
    }
    void TearDown() override
    {
        VnSetMessageBoxHook(m_oldHook);
        // All three are plugged in again whatever the test did, so one that ended early at a
        // failed assertion does not leave a device missing for the next.
        for (const wchar_t* device : { L"Synthetic Camera", L"Synthetic Microphone", L"Synthetic Camcorder" })
            VnPlugSyntheticDevice(device, TRUE);
    }

    VN_MESSAGEBOX_HOOK m_oldHook { nullptr };
};

// ---------------------------------------------------------------------------
// Settings and page sets

using CaptureSettingsAndSets = CaptureEnvironment;

TEST_F(CaptureSettingsAndSets, OnlyTheCommonPartCrossesFileTypes)
{
    Kernel::CPtr<CCaptureManager> manager(new CCaptureManager);
    Kernel::CPtr<CAviCaptureOptionPages> avi(new CAviCaptureOptionPages(manager.Get()));
    Kernel::CPtr<CWavCaptureOptionPages> wav(new CWavCaptureOptionPages(manager.Get()));
    avi->GetAviSettings().SetVideoCompressorName(L"MJPEG Compressor");
    avi->GetAviSettings().SetVideoQuality(0.5);
    avi->GetAviSettings().SetAudioSamplingRate(48000);
    avi->GetAviSettings().SetAudioCompressorName(L"AVI codec");
    wav->GetWavSettings().SetAudioCompressorName(L"WAV codec");

    // The sampling rate of 48000 crosses to the wave settings, while the compressor name stays,
    // because a codec chosen for one file type need not suit the other. The way back is tried with
    // 22050, a different number, so that a copy that did nothing would show.
    wav->SetCaptureSettings(avi->GetCaptureSettings());
    EXPECT_EQ(wav->GetWavSettings().GetAudioSamplingRate(), 48000);
    EXPECT_EQ(wav->GetWavSettings().GetAudioCompressorName(), CString(L"WAV codec"));
    wav->GetWavSettings().SetAudioSamplingRate(22050);
    avi->SetCaptureSettings(wav->GetCaptureSettings());
    EXPECT_EQ(avi->GetAviSettings().GetAudioSamplingRate(), 22050);
    EXPECT_EQ(avi->GetAviSettings().GetVideoCompressorName(), CString(L"MJPEG Compressor"));
    EXPECT_DOUBLE_EQ(avi->GetAviSettings().GetVideoQuality(), 0.5);
    EXPECT_EQ(avi->GetAviSettings().GetAudioCompressorName(), CString(L"AVI codec"));

    // A copy and an assignment carry every field.
    CAviCaptureSettings copy;
    copy = avi->GetAviSettings();
    EXPECT_EQ(copy.GetVideoCompressorName(), CString(L"MJPEG Compressor"));
    // The test never sets 1000; it is the interleave rate the settings start with.
    EXPECT_EQ(copy.GetInterleaveRate(), 1000);
    EXPECT_FALSE(CWavCaptureSettings().IsCaptureVideo());
    EXPECT_TRUE(CAviCaptureSettings().IsPreviewVideo());
}

TEST_F(CaptureSettingsAndSets, CreateGraphChoosesDevicesAndTheCapturer)
{
    // Skipped before anything is changed, so no environment variable or unplugged device is left
    // behind.
    if (!TestSupport::HasProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg makes the camcorder's tape";
    TestSupport::TempFolder folder;
    const std::string tape = (folder.Root() / "tape.dv").string();
    // One second of 720x576 DV video at 25 frames a second with 48 kHz stereo sound, which the
    // synthetic camcorder plays as its tape.
    ASSERT_EQ(TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                        "testsrc=size=720x576:rate=25:duration=1", "-f", "lavfi", "-i",
                                        "sine=f=440:sample_rate=48000:duration=1", "-ac", "2", "-pix_fmt", "yuv420p",
                                        "-c:v", "dvvideo", "-c:a", "pcm_s16le", "-f", "dv", tape }),
              0);
    // Has to be in place before the managers below are made; it is taken away again at the end, so
    // later tests run without a camcorder tape.
    setenv("VN_MEDIA_CAMCORDER_FILE", tape.c_str(), 1);
    struct Case
    {
        // The name put in the settings before CreateGraph; an empty one leaves the choice of
        // camera to CreateGraph.
        const wchar_t* video;
        // Goes to both the video and the audio switch, so the camcorder case starts with both off
        // and must end with both on.
        bool switchesOn;
        // The device taken away for this case, or null when all stay plugged in.
        const wchar_t* unplugged;
        const wchar_t* wantVideo;
        const wchar_t* wantAudio;
        bool dv;
        bool captureVideo;
        bool captureAudio;
    };
    const Case cases[] = {
        // The first camera and the first microphone; the switches stay.
        { L"", true, nullptr, L"Synthetic Camera", L"Synthetic Microphone", false, true, true },
        // A DV camera gives both kinds, whatever the switches were.
        { L"Synthetic Camcorder", false, nullptr, L"Synthetic Camcorder", L"Synthetic Camcorder", true, true, true },
        // Without a microphone the AVI capture has no sound.
        { L"Synthetic Camera", true, L"Synthetic Microphone", L"Synthetic Camera", L"", false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.video).GetString());
        if (c.unplugged)
            VnPlugSyntheticDevice(c.unplugged, FALSE);
        // Made after the unplugging, and anew for each case, so neither a device list nor a
        // capturer is carried over from the case before.
        Kernel::CPtr<CCaptureManager> manager(new CCaptureManager);
        Kernel::CPtr<CAviCaptureOptionPages> avi(new CAviCaptureOptionPages(manager.Get()));
        // A reference to the settings held by the page set and not a copy: CreateGraph writes the
        // devices it chose back into them, and the checks below read them from here.
        CAviCaptureSettings& settings = avi->GetAviSettings();
        settings.SetVideoCaptureFilterName(c.video);
        settings.SetCaptureVideo(c.switchesOn);
        settings.SetCaptureAudio(c.switchesOn);
        EXPECT_GE(avi->CreateGraph(), 0);
        ASSERT_NE(manager->GetCapturer(), nullptr);
        EXPECT_EQ(manager->IsCapturingDV(), c.dv);
        EXPECT_EQ(settings.GetVideoCaptureFilterName(), CString(c.wantVideo));
        EXPECT_EQ(settings.GetAudioCaptureFilterName(), CString(c.wantAudio));
        EXPECT_EQ(settings.IsCaptureVideo(), c.captureVideo);
        EXPECT_EQ(settings.IsCaptureAudio(), c.captureAudio);
        // The manager must let go of its capturer here, before the device is plugged in again.
        avi->DestroyGraph();
        EXPECT_EQ(manager->GetCapturer(), nullptr);
        if (c.unplugged)
            VnPlugSyntheticDevice(c.unplugged, TRUE);
    }

    // Sound only, and no microphone: nothing to capture, no capturer.
    VnPlugSyntheticDevice(L"Synthetic Microphone", FALSE);
    Kernel::CPtr<CCaptureManager> manager(new CCaptureManager);
    Kernel::CPtr<CWavCaptureOptionPages> wav(new CWavCaptureOptionPages(manager.Get()));
    // Success, although nothing was built. The return value does not tell whether there is a
    // capturer, so a caller has to ask the manager for it.
    EXPECT_EQ(wav->CreateGraph(), 0);
    EXPECT_EQ(manager->GetCapturer(), nullptr);
    unsetenv("VN_MEDIA_CAMCORDER_FILE");
}

// ---------------------------------------------------------------------------
// The tab in its sheet

class CaptureSheet : public CaptureEnvironment
{
protected:
    void SetUp() override
    {
        CaptureEnvironment::SetUp();
        // The temporary folder has a native path, which is converted to the form the list and the
        // file-name functions work with.
        m_list.SetPath(CString(VnFromNativePath(m_folder.Root().string()).c_str()));
        m_list.SetPrefix(L"Capture");
        // MFC allows one application object per process, so one is made only when there is none
        // yet. Otherwise m_app stays null and its reset in TearDown does nothing.
        if (!AfxGetApp())
            m_app = std::make_unique<CWinApp>(L"CaptureTabTest");
        m_oldMain = AfxGetApp()->m_pMainWnd;
        // In place before the sheet is created, so that notices meant for the program's main
        // window arrive at m_main from the start.
        AfxGetApp()->m_pMainWnd = &m_main;
        m_sheet.AddPage(&m_tab);
        {
            CResourceScope scope;
            ASSERT_TRUE(m_sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
        }
        // The preview starts while messages are handled, not within Create. Waiting here lets each
        // test begin from a running preview.
        ASSERT_TRUE(PumpUntil([this] { return Manager()->IsPreviewing(); }, 5000)) << "the preview starts";
    }
    void TearDown() override
    {
        // The sheet goes first, while the list, the main window and the application it uses still
        // exist. The application is reset only after its main window pointer has been put back,
        // because that line still needs AfxGetApp.
        m_sheet.DestroyWindow();
        AfxGetApp()->m_pMainWnd = m_oldMain;
        m_app.reset();
        m_list.RemoveAll();
        CaptureEnvironment::TearDown();
    }
    CCaptureManager* Manager() { return m_tab.GetCaptureManager(); }
    CGraphOptions* Options() { return Manager()->GetCaptureOptions(); }
    bool Enabled(UINT command) { return m_tab.GetCaptureControls().GetDlgItem(command)->IsWindowEnabled(); }
    bool Pressed(UINT command) { return m_tab.GetCaptureControls().IsButtonPressed(command); }
    CCaptureVideoQuickStartPage* QuickStart()
    {
        // The cast gives null when page 0 of the current set is of another type, so the tests
        // check the result before relying on it.
        return dynamic_cast<CCaptureVideoQuickStartPage*>(m_tab.GetCurrentOptionPages()->GetPageFromPageID(0));
    }
    // Which of Capture, Standby and Stop are enabled and pressed.
    std::string Buttons()
    {
        std::string text;
        // Two characters and a space for each button, in this order. "E- EP -- " means Capture
        // enabled, Standby enabled and pressed, Stop neither. The space at the end is part of the
        // expected strings.
        for (UINT command : { kCapture, kStandby, kStop })
            text += std::string(Enabled(command) ? "E" : "-") + (Pressed(command) ? "P" : "-") + " ";
        return text;
    }

    // The order of these members matters: the tab is given pointers to m_persist and m_list, which
    // must be constructed before it and destroyed after it. The sheet comes last and so is
    // destroyed first.
    std::unique_ptr<CWinApp> m_app;
    TestSupport::TempFolder m_folder;
    HostMediaList m_list;
    MainWindow m_main;
    CWnd* m_oldMain { nullptr };
    CCaptureTabDialogPersist m_persist;
    VideoTab m_tab { &m_persist, &m_list };
    CCaptureDlg m_sheet { L"Capture", 0, nullptr, 0 };
};

TEST_F(CaptureSheet, OpensOnAviWithThePreviewRunning)
{
    // The file type list, found by its control id; other tests use the same id to see that the
    // type is locked while recording.
    CComboBox* types = static_cast<CComboBox*>(m_tab.GetDlgItem(4052));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->GetCount(), 2);
    CString text;
    types->GetLBText(0, text);
    EXPECT_EQ(text, CString(L"Video for Windows (*.avi)"));
    types->GetLBText(1, text);
    EXPECT_EQ(text, CString(L"Wave file (*.wav)"));
    EXPECT_EQ(types->GetCurSel(), 0);
    EXPECT_EQ(Buttons(), "E- E- -- ");
    EXPECT_EQ(m_tab.GetDroppedFramesGauge().GetValue(), 0);
    // The monitor shows the camera's frames.
    ASSERT_NE(Manager()->GetVideoSurface(), nullptr);
    std::vector<BYTE> frame;
    SIZE size {};
    // GetFrame fails until a first frame has arrived, so it is tried repeatedly. The size is valid
    // only after it has succeeded.
    EXPECT_TRUE(PumpUntil([&] { return Manager()->GetPreviewFrames()->GetFrame(frame, size); }, 3000));
    EXPECT_EQ(size.cx, 352);
    EXPECT_EQ(size.cy, 288);
    // The meters read the microphone's half-scale sine: -6 dB.
    CLevelMeter* meter = m_tab.GetLevelsCtrl().GetMeter(0);
    ASSERT_NE(meter, nullptr);
    // Values are in ten-thousandths of a decibel, so -100000 is -10 dB. Waiting for more than that
    // keeps the check below from reading a meter that has not yet had sound.
    ASSERT_TRUE(PumpUntil([meter] { return meter->GetValue() > -100000; }, 3000)) << meter->GetValue();
    // Half scale is 20 * log10(0.5), about -6.02 dB, which the meter holds as roughly -60200. One
    // decibel either way is allowed.
    EXPECT_NEAR(meter->GetValue() / 10000.0, -6.0, 1.0);
    CLevelMeterPainter* painter = meter->GetLevelMeterPainter();
    EXPECT_EQ(painter->ValueToBar(meter->GetValue()), painter->ValueToBar(-60000));
    // The next file is the list's, named in the quick start page.
    ASSERT_NE(QuickStart(), nullptr);
    EXPECT_EQ(QuickStart()->GetNextFileText(), CString(L"Capture001.avi"));
    CString shown;
    // Read from the control as well, because the page could hold the right name without showing
    // it.
    QuickStart()->GetDlgItemText(4114, shown);
    EXPECT_EQ(shown, CString(L"Capture001.avi"));
}

TEST_F(CaptureSheet, StandbyCaptureAndStopFollowTheStates)
{
    struct Step
    {
        // A row is the button to press and what must hold after it. The rows build on each other:
        // each starts in the state the one before left.
        UINT press;
        CCaptureAVTabDialog::CaptureState state;
        CCaptureManager::State manager;
        const char* buttons;
    };
    const Step steps[] = {
        { kStandby, CCaptureAVTabDialog::PauseState, CCaptureManager::Idle, "E- EP -- " },
        { kStandby, CCaptureAVTabDialog::StopState, CCaptureManager::Idle, "E- E- -- " },
        { kStandby, CCaptureAVTabDialog::PauseState, CCaptureManager::Idle, "E- EP -- " },
        // Armed: the manager is made ready and records when Standby is let go.
        { kCapture, CCaptureAVTabDialog::PauseRecordState, CCaptureManager::Ready, "-P EP E- " },
        { kStandby, CCaptureAVTabDialog::RecordState, CCaptureManager::Recording, "-P E- E- " },
    };
    // Standby alone switches between paused and stopped while the manager stays idle. Capture
    // pressed during standby arms it, giving Ready, and letting Standby go then starts the
    // recording. Capture cannot be pressed again in the last two states.
    for (const Step& step : steps) {
        m_tab.Press(step.press);
        Pump();
        EXPECT_EQ(m_tab.GetCaptureState(), step.state);
        EXPECT_EQ(Manager()->GetState(), step.manager);
        EXPECT_EQ(Buttons(), step.buttons);
    }
    bool capturing = false;
    Options()->Get(GO_Recording, capturing);
    EXPECT_TRUE(capturing) << "no option can change while recording";
    EXPECT_FALSE(m_tab.GetDlgItem(4052)->IsWindowEnabled());
    // Records for about three seconds while messages go on being handled; a plain sleep would hold
    // up the elapsed time display. The frame count checked at the end depends on this length.
    PumpUntil([] { return false; }, 3000);
    CString elapsed;
    m_tab.GetDlgItemText(1240, elapsed);
    EXPECT_NE(elapsed, CString(L"0"));

    m_tab.Press(kStop);
    // Stop only begins the closing of the file. The end is reported by a message, so the state
    // must be checked before pumping, and the pump below is what lets it finish.
    EXPECT_TRUE(m_tab.IsStopping());
    EXPECT_EQ(Buttons(), "-- -- -- ") << "nothing can be pressed while the file closes";
    ASSERT_TRUE(PumpUntil([this] { return !m_tab.IsStopping(); }, 10000));
    EXPECT_EQ(m_tab.GetCaptureState(), CCaptureAVTabDialog::StopState);
    ASSERT_EQ(m_main.kept.size(), 1u);
    // The tab is sent as a pointer to its base class. It is converted to that class before
    // becoming a number, since a derived pointer need not have the same value.
    EXPECT_EQ(m_main.kept[0], reinterpret_cast<WPARAM>(static_cast<CCaptureAVTabDialog*>(&m_tab)));
    // The first file is kept, and the next one is named.
    ASSERT_EQ(m_list.GetCount(), 2);
    CCapturedMedia* first = m_list.GetHead();
    EXPECT_FALSE(first->IsDelete());
    EXPECT_TRUE(m_list.GetTail()->IsDelete());
    // The end of stopping and the return of the buttons are separate steps, so the test waits for
    // the second as well.
    EXPECT_TRUE(PumpUntil([this] { return Enabled(kCapture); }, 5000));
    EXPECT_EQ(QuickStart()->GetNextFileText(), CString(L"Capture002.avi"));

    if (!TestSupport::HasProgram("ffprobe"))
        GTEST_SKIP() << "ffprobe reads the file back";
    std::string probe;
    const std::string file = VnToNativePath(first->GetPathName().GetString());
    // With -count_frames the frames are decoded and counted rather than taken from the file's
    // header.
    ASSERT_EQ(TestSupport::RunProgram({ "ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                        "stream=codec_type,width,height,r_frame_rate,nb_read_frames,sample_rate",
                                        "-of", "csv=p=0", file },
                                      &probe),
              0);
    SCOPED_TRACE(probe);
    EXPECT_NE(probe.find("video,352,288,25/1,"), std::string::npos);
    // The video line reads like "video,352,288,25/1,75,...". The five characters of "25/1," are
    // skipped, and atoi stops at the first character that is not a digit, giving 75.
    const size_t frames = probe.find("25/1,") + 5;
    const int count = std::atoi(probe.c_str() + frames);
    // Three seconds at 25 frames a second are 75 frames; the range leaves room for a slow start
    // and for the time that stopping takes.
    EXPECT_GE(count, 65);
    EXPECT_LE(count, 90);
    // The microphone gives 48 kHz; the file takes the settings' rate.
    EXPECT_NE(probe.find("audio,44100"), std::string::npos);
}

TEST_F(CaptureSheet, ASplitNoticeKeepsTheFileAndGoesOnRecording)
{
    m_tab.Press(kCapture);
    Pump();
    ASSERT_EQ(m_tab.GetCaptureState(), CCaptureAVTabDialog::RecordState);
    // The capturer split the file at a scene change and records on.
    m_tab.OnMsg(kCaptureDoneMessage, 0, 1);
    EXPECT_EQ(m_tab.GetCaptureState(), CCaptureAVTabDialog::RecordState);
    ASSERT_EQ(m_main.kept.size(), 1u);
    ASSERT_EQ(m_list.GetCount(), 2);
    EXPECT_FALSE(m_list.GetHead()->IsDelete());
    bool capturing = false;
    Options()->Get(GO_Recording, capturing);
    EXPECT_TRUE(capturing);
    // The file type stays locked, because the recording has not ended with the first file.
    EXPECT_FALSE(m_tab.GetDlgItem(4052)->IsWindowEnabled());
    CString path;
    Options()->Get(GO_FileName, path);
    EXPECT_EQ(QCFileName::GetTitle(path), CString(L"Capture002.avi")) << "the next file is named";
    // The recording is still running, so it is stopped and waited for before the sheet is
    // destroyed.
    m_tab.Press(kStop);
    ASSERT_TRUE(PumpUntil([this] { return !m_tab.IsStopping(); }, 10000));
    EXPECT_EQ(m_tab.GetCaptureState(), CCaptureAVTabDialog::StopState);
}

// The desktop asks the window in front whether a disc just put in may start
// AutoPlay: the sheet lets the page showing answer, and only the audio-CD tab
// keeps it from starting.
TEST_F(CaptureSheet, TheDesktopsAutoPlayQuestionIsAnsweredByThePageShowing)
{
    const UINT question = ::RegisterWindowMessageW(L"QueryCancelAutoPlay");
    // Registering the same string again gives the same number, so the test and the dialog's
    // handler must agree on it. Registered messages start at 0xC000, and a failed registration
    // would give 0.
    ASSERT_EQ(question, CDisableAutoRun::m_nMessage);
    ASSERT_GE(question, 0xC000u);
    EXPECT_EQ(m_sheet.SendMessage(question), 0) << "the video tab lets AutoPlay start";
    // The page is a local object and the sheet keeps a pointer to it, so it has to be removed from
    // the sheet before the test ends.
    CCaptureCDTabDialog cd(&m_persist, &m_list);
    {
        CResourceScope scope;
        m_sheet.AddPage(&cd);
    }
    ASSERT_EQ(m_sheet.GetPageCount(), 2);
    ASSERT_TRUE(m_sheet.SetActivePage(&cd));
    Pump();
    ASSERT_EQ(m_sheet.GetActivePage(), &cd);
    EXPECT_EQ(m_sheet.SendMessage(question), 1) << "the audio-CD tab keeps AutoPlay from starting";
    // A message other than the question still gets 0, so the 1 above is not a blanket answer of
    // this page.
    EXPECT_EQ(m_sheet.SendMessage(WM_NULL), 0);
    ASSERT_TRUE(m_sheet.SetActivePage(&m_tab));
    Pump();
    // The answer changes back with the page, although the audio-CD tab is still in the sheet.
    EXPECT_EQ(m_sheet.SendMessage(question), 0);
    m_sheet.RemovePage(&cd);
}

TEST_F(CaptureSheet, ALowDiskStopWhileStandingByLeavesNothingStopping)
{
    m_tab.Press(kStandby);
    Pump();
    ASSERT_EQ(m_tab.GetCaptureState(), CCaptureAVTabDialog::PauseState);
    // A disk that counts as nearly full: the gauge's critical area.
    auto& gauge = m_tab.GetDiskSpaceGauge();
    // An empty folder would mean that the gauge has no disk to measure and the stop below could
    // not come about.
    ASSERT_FALSE(gauge.GetFolder().IsEmpty());
    // Limits of about 268 and 537 million in the gauge's own units, meant to exceed the free space
    // of the test disk, so nothing has to be filled up.
    gauge.SetLimits(INT_MAX / 8, INT_MAX / 4);
    gauge.Sample();
    Pump();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], CString(L"Capture has stopped due to low disk space."));
    EXPECT_FALSE(m_tab.IsStopping());
    EXPECT_TRUE(Enabled(kCapture)) << "the buttons stay usable";
    const auto start = std::chrono::steady_clock::now();
    // Nothing was being recorded, so no file will finish closing. A tab that still believed it was
    // stopping could wait here for an end that does not come, which the two-second limit would
    // show.
    EXPECT_TRUE(m_tab.OnKillActive());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// The device pages' buttons: enabled when the device has pages (the camera
// has Source and Format pages, the microphone none); "Source..." shows the
// camera's own page in the property frame while the preview is down, and the
// preview comes back after.
constexpr UINT kSourceButton = 1042, kFormatButton = 1043;
std::wstring g_frameCaption, g_frameTab;
// Starts as true, the opposite of what is expected, so the check fails if the frame's answer
// function is never called.
bool g_previewingUnderFrame = true;
// The answer function has no captures, because it is passed as a plain function pointer; it
// reaches the manager through this global.
CCaptureManager* g_frameManager = nullptr;

TEST_F(CaptureSheet, TheDevicePageButtonsFollowTheDeviceAndShowItsPages)
{
    CCaptureOptionPages* pages = m_tab.GetCurrentOptionPages();
    ASSERT_NE(pages, nullptr);
    // Both pages are shown once before their buttons are looked at. Page 1 comes last, so the
    // camera's page is in front when its button is pressed.
    m_tab.GetPagesUI().SelectPage(5);
    m_tab.GetPagesUI().SelectPage(1);
    pages->UpdateControls();
    // Both device pages use the same button ids, so the page has to be named along with the
    // button.
    auto enabled = [&](UINT page, UINT id) {
        return pages->GetPageFromPageID(page)->GetDlgItem(id)->IsWindowEnabled() != FALSE;
    };
    EXPECT_TRUE(enabled(1, kSourceButton));
    EXPECT_TRUE(enabled(1, kFormatButton));
    EXPECT_FALSE(enabled(5, kSourceButton));
    EXPECT_FALSE(enabled(5, kFormatButton));

    // Emptied because a caption that is no longer empty is the sign that the frame has been shown.
    g_frameCaption.clear();
    g_frameManager = Manager();
    VnSetPropertyFrameAnswer([](HWND frame) {
        wchar_t text[128] {};
        GetWindowTextW(frame, text, 128);
        // Copied out before the same buffer is used again for the title of the first tab.
        g_frameCaption = text;
        TCITEMW item {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 128;
        SendMessageW(PropSheet_GetTabControl(frame), TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        g_frameTab = text;
        // Noted while the frame is still open; by the time the test goes on, the preview may be
        // running again.
        g_previewingUnderFrame = g_frameManager->IsPreviewing();
        return IDOK;
    });
    CWnd* video = pages->GetPageFromPageID(1);
    video->SendMessage(WM_COMMAND, MAKEWPARAM(kSourceButton, BN_CLICKED),
                       reinterpret_cast<LPARAM>(video->GetDlgItem(kSourceButton)->GetSafeHwnd()));
    // The frame need not have been shown when the button's message returns, so the test pumps
    // until the answer function has run.
    EXPECT_TRUE(PumpUntil([] { return !g_frameCaption.empty(); }, 5000));
    // Taken away before the checks, so that no later property frame is answered by this function.
    VnSetPropertyFrameAnswer(nullptr);
    EXPECT_EQ(g_frameCaption, L"Capture Device Properties");
    EXPECT_EQ(g_frameTab, L"Source");
    EXPECT_FALSE(g_previewingUnderFrame);
    EXPECT_TRUE(PumpUntil([this] { return Manager()->IsPreviewing(); }, 5000)) << "the preview comes back";
}

TEST_F(CaptureSheet, UnpluggingTheCameraIsReportedAndThePreviewComesBackWithoutIt)
{
    VnPlugSyntheticDevice(L"Synthetic Camera", FALSE);
    const CString removed(L"Capture error: a Plug and Play device was removed");
    // The removal is reported through messages, so the box is waited for, and the first one
    // recorded must be this error.
    ASSERT_TRUE(PumpUntil([&] { return !g_boxes.empty(); }, 5000));
    EXPECT_EQ(g_boxes[0], removed);
    // The devices are listed again: the preview goes on with the sound alone.
    ASSERT_TRUE(PumpUntil(
        [this] {
            CStringList cameras;
            Manager()->GetVideoCaptureDevices(cameras);
            // Both must hold at the same moment: the preview alone could still be the old one,
            // from before the removal was noticed.
            return cameras.IsEmpty() && Manager()->IsPreviewing();
        },
        5000));
    CString device;
    Options()->Get(GO_AudioDevice, device);
    EXPECT_EQ(device, CString(L"Synthetic Microphone"));
}

TEST_F(CaptureSheet, APrefixThatCouldLeaveTheFolderIsRefusedByEveryRoute)
{
    CCaptureVideoQuickStartPage* page = QuickStart();
    ASSERT_NE(page, nullptr);
    CWnd* edit = page->GetDlgItem(4113);
    ASSERT_NE(edit, nullptr);
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, CString(L"Capture"));

    // Typed: the characters never arrive.
    edit->SetFocus();
    // Sent as single characters, the way typing arrives, so that the edit control's own filter is
    // what is tested.
    for (wchar_t c : { L'/', L'\\', L':', L'*' })
        edit->SendMessage(WM_CHAR, c, 0);
    edit->GetWindowText(text);
    EXPECT_EQ(text, CString(L"Capture"));

    // Pasted or set: refused when written, and the prefix in force shows again.
    CString pathBefore;
    Options()->Get(GO_FileName, pathBefore);
    // A step to the parent folder, both kinds of separator, a control character and the parent
    // folder by itself.
    for (const wchar_t* refused : { L"../x", L"a/b", L"a\\b", L"a\tb", L".." }) {
        SCOPED_TRACE(CString(refused).GetString());
        // Setting the text sends no WM_CHAR and so gets past the filter on typing. Refresh then
        // makes the page try to write the prefix to the list.
        edit->SetWindowText(refused);
        page->Refresh();
        EXPECT_EQ(m_list.GetPrefix(), CString(L"Capture"));
        edit->GetWindowText(text);
        EXPECT_EQ(text, CString(L"Capture"));
        CString path;
        Options()->Get(GO_FileName, path);
        // The whole path is compared. A refusal that had still asked the list for a new name would
        // have moved the number on, and that would show here.
        EXPECT_EQ(path, pathBefore);
    }

    // A change in letter case only is no change.
    edit->SetWindowText(L"CAPTURE");
    page->Refresh();
    EXPECT_EQ(m_list.GetPrefix(), CString(L"Capture"));
    CString path;
    Options()->Get(GO_FileName, path);
    EXPECT_EQ(path, pathBefore);

    // A plain prefix names the next file in the same folder.
    edit->SetWindowText(L"Take");
    page->Refresh();
    EXPECT_EQ(m_list.GetPrefix(), CString(L"Take"));
    Options()->Get(GO_FileName, path);
    // The folder must be the list's own, which shows that the new prefix changed the name and not
    // the place.
    EXPECT_EQ(QCFileName::GetPath(path), m_list.GetPath());
    EXPECT_EQ(page->GetNextFileText(), QCFileName::GetTitle(path));
    // The number is left out of the check, because the list goes on counting across prefixes and
    // how far it has got is not what is tested.
    EXPECT_EQ(QCFileName::GetTitle(path).Left(4), CString(L"Take"));
}

} // namespace CaptureTabTests
