// The DV sheet's tabs over the synthetic camcorder, as a host runs them: the
// write tab shows the camera's picture and writes the file to it after its
// delay, the camera's tape then holding the file's frames; the delay's text
// and its keeping in the sheet; the preview tab cues the file and cues it
// again once it has played; without a camera both say "No device".
#include "AVUI/DVTabs.h"
#include "AVUI/Module.h"
#include "AVPreview/NotifyWindows.h"
#include "export/options/GraphOptionIds.h"

#include <TestSupport/PrintCString.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <vnsysdevices.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace DVTabsTests {

std::vector<CString> g_boxes;

int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text);
    return IDOK;
}

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The checksums of a file's DV frames.
std::vector<std::string> FrameSums(const std::string& file)
{
    std::string text;
    TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-c", "copy", "-f", "framemd5", "-" },
                            &text);
    std::vector<std::string> sums;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            sums.push_back(line.substr(line.rfind(',') + 2));
    return sums;
}

class WriteTab : public CWriteToDeviceTabDlg
{
public:
    using CWriteToDeviceTabDlg::OnKillActive;
    void Press(UINT command) { SendMessage(WM_COMMAND, command); }
};

class PreviewTab : public CPreviewOnDeviceTabDlg
{
};

class DVSheet : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        InstallNotifyWindows();
    }
    void SetUp() override
    {
        if (!TestSupport::HasProgram("ffmpeg"))
            GTEST_SKIP() << "ffmpeg makes the file";
        // Two seconds of PAL DV with its sound.
        ASSERT_EQ(TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc=size=720x576:rate=25:duration=2", "-f", "lavfi", "-i",
                                            "sine=f=440:sample_rate=48000:duration=2", "-ac", "2", "-pix_fmt",
                                            "yuv420p", "-c:v", "dvvideo", "-c:a", "pcm_s16le", "-f", "dv",
                                            Source() }),
                  0);
        setenv("VN_MEDIA_CAPTURE_DEVICES", "synthetic", 1);
        setenv("VN_MEDIA_CAMCORDER_FILE", Source().c_str(), 1);
        setenv("VN_MEDIA_CAMCORDER_TAPE", Tape().c_str(), 1);
        g_boxes.clear();
        m_oldHook = VnSetMessageBoxHook(&RecordBox);
        if (!AfxGetApp())
            m_app = std::make_unique<CWinApp>(L"DVTabsTest");
        m_sheet.SetPathName(CString(Source().c_str()));
    }
    void TearDown() override
    {
        if (m_sheet.GetSafeHwnd())
            m_sheet.DestroyWindow();
        m_app.reset();
        VnSetMessageBoxHook(m_oldHook);
        VnPlugSyntheticDevice(L"Synthetic Camcorder", TRUE);
        unsetenv("VN_MEDIA_CAMCORDER_TAPE");
        unsetenv("VN_MEDIA_CAMCORDER_FILE");
        unsetenv("VN_MEDIA_CAPTURE_DEVICES");
    }
    void Show()
    {
        CResourceScope scope;
        ASSERT_TRUE(m_sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
    }
    std::string Source() const { return m_folder.Native("source.dv"); }
    std::string Tape() const { return m_folder.Native("tape.dv"); }
    void Picture(CWnd& window, const char* name)
    {
        PumpUntil([] { return false; }, 300);
        EXPECT_TRUE(::VnSaveWindowImage(window.m_hWnd, CString((std::string(VN_AVUI_PICTURES "/") + name).c_str())));
    }

    TestSupport::TempFolder m_folder;
    std::unique_ptr<CWinApp> m_app;
    VN_MESSAGEBOX_HOOK m_oldHook { nullptr };
    CExportToDVPropSheet m_sheet { L"Write to DV", 0, nullptr, 0 };
};

// The camera's picture while nothing is written; Write to Device puts the
// camera into recording and plays the file out to it; once it has gone out
// the camera is stopped and its picture shown again, and its tape holds the
// file's frames.
TEST_F(DVSheet, TheWriteTabWritesTheFileToTheRecordingCamera)
{
    WriteTab write;
    m_sheet.AddPage(&write);
    Show();
    ASSERT_TRUE(PumpUntil([&] { return write.GetArchive()->GetState() == QuarnGraphState_Running; }, 5000));
    EXPECT_TRUE(write.GetDeviceControls().AreControlsEnabled());
    EXPECT_TRUE(write.GetDlgItem(4134)->IsWindowEnabled());
    CString delay, duration;
    write.GetDlgItemText(4129, delay);
    EXPECT_EQ(delay, CString(L"2"));
    write.GetDlgItemText(4128, duration);
    EXPECT_FALSE(duration.IsEmpty());
    Picture(m_sheet, "dv-write-tab.png");

    write.SetDlgItemText(4129, L"0");
    write.Press(4134);
    EXPECT_EQ(write.GetInfoText(), CString(L"Writing to device"));
    EXPECT_FALSE(write.GetDlgItem(4134)->IsWindowEnabled());
    EXPECT_FALSE(write.GetDeviceControls().AreControlsEnabled());
    long transport = 0;
    ASSERT_TRUE(write.GetArchive()->GetOptions());
    write.GetArchive()->GetOptions()->Get(GO_TransportState, transport);
    EXPECT_EQ(transport, QuarnExtDevice_Record);
    // Two seconds out, then the camera's picture again.
    ASSERT_TRUE(PumpUntil([&] { return write.GetDlgItem(4134)->IsWindowEnabled(); }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return write.GetArchive()->GetState() == QuarnGraphState_Running; }, 5000));
    EXPECT_TRUE(write.GetDeviceControls().AreControlsEnabled());
    EXPECT_TRUE(g_boxes.empty());
    m_sheet.DestroyWindow();
    const std::vector<std::string> source = FrameSums(Source());
    ASSERT_EQ(source.size(), 50u);
    EXPECT_EQ(FrameSums(Tape()), source);
}

// The delay as typed: a number of seconds, anything else or below 0 none;
// 3 seconds wait on a timer before the file goes out; leaving the tab keeps
// the delay in the sheet and coming back shows it.
TEST_F(DVSheet, TheWriteDelayIsReadKeptAndWaitedFor)
{
    WriteTab write;
    m_sheet.AddPage(&write);
    Show();
    ASSERT_TRUE(PumpUntil([&] { return write.GetArchive()->GetState() == QuarnGraphState_Running; }, 5000));
    const std::pair<const wchar_t*, int> typed[] = { { L"abc", 0 }, { L"-4", 0 }, { L"7", 7 }, { L"", 0 } };
    for (const auto& [text, seconds] : typed) {
        write.SetDlgItemText(4129, text);
        EXPECT_EQ(write.GetPreRoll(), seconds) << CStringA(text).GetString();
    }
    write.SetPreRoll(-3);
    CString shown;
    write.GetDlgItemText(4129, shown);
    EXPECT_EQ(shown, CString(L"0"));

    write.SetDlgItemText(4129, L"3");
    write.Press(4134);
    EXPECT_TRUE(write.IsWriteTimerSet());
    PumpUntil([] { return false; }, 1000);
    EXPECT_NE(write.GetArchive()->GetState(), QuarnGraphState_Running);
    // Leaving stops the wait and keeps the delay.
    write.OnKillActive();
    EXPECT_FALSE(write.IsWriteTimerSet());
    EXPECT_EQ(m_sheet.GetPreRoll(), 3);
    m_sheet.SetPreRoll(5);
    write.OnSetActive();
    write.GetDlgItemText(4129, shown);
    EXPECT_EQ(shown, CString(L"5"));
}

// The preview tab cues the file on the camera, plays it, and once it has
// played through cues it at its start again without being asked.
TEST_F(DVSheet, ThePreviewTabPlaysTheFileOutAndCuesItAgain)
{
    PreviewTab preview;
    m_sheet.AddPage(&preview);
    Show();
    ASSERT_TRUE(PumpUntil([&] { return preview.GetArchive()->GetState() == QuarnGraphState_Paused; }, 5000));
    EXPECT_EQ(preview.GetInfoText(), CString(L"Preview on device"));
    Picture(m_sheet, "dv-preview-tab.png");
    preview.GetPreviewControls().SendMessage(WM_COMMAND, 32796);
    EXPECT_EQ(preview.GetArchive()->GetState(), QuarnGraphState_Running);
    EXPECT_TRUE(preview.GetPreviewControls().IsPlaying());
    // Two seconds, then paused at the start again.
    ASSERT_TRUE(PumpUntil([&] { return preview.GetArchive()->GetState() == QuarnGraphState_Paused; }, 10000));
    EXPECT_FALSE(preview.GetPreviewControls().IsPlaying());
}

TEST_F(DVSheet, WithoutACameraBothTabsSayNoDevice)
{
    unsetenv("VN_MEDIA_CAMCORDER_FILE");
    WriteTab write;
    PreviewTab preview;
    m_sheet.AddPage(&write);
    m_sheet.AddPage(&preview);
    Show();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(write.GetInfoText(), CString(L"No device"));
    EXPECT_FALSE(write.GetDeviceControls().AreControlsEnabled());
    // The tab's own controls stay usable; writing fails with the code and
    // the tab goes back to the camera's (absent) picture.
    EXPECT_TRUE(write.GetDlgItem(4134)->IsWindowEnabled());
    write.Press(4134);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], CString(L"Unable to write the file to the DV camera (80070490)."));
    EXPECT_EQ(write.GetInfoText(), CString(L"No device"));
    m_sheet.SetActivePage(1);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(preview.GetInfoText(), CString(L"No device"));
    Picture(m_sheet, "dv-preview-no-device.png");
}

// Outside the DV sheet a tab has no file and a delay of 2.
TEST_F(DVSheet, OutsideTheDVSheetTheTabHasNoFileAndTheDelayIsTwo)
{
    WriteTab write;
    CCaptureDlg other { L"Other", 0, nullptr, 0 };
    other.AddPage(&write);
    {
        CResourceScope scope;
        ASSERT_TRUE(other.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
    }
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(write.GetPropSheet(), nullptr);
    EXPECT_EQ(write.GetPreRoll(), 2);
    EXPECT_EQ(write.GetArchive()->GetDuration().Ticks(), 0);
    other.DestroyWindow();
}

} // namespace DVTabsTests
