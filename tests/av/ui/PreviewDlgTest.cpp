// The media preview dialog over an engine playing a still for a second:
// Play at the end starts again from the start, frame steps at the ends do
// nothing, the end of the stream pauses at the end (posted by the engine's
// thread and acted on by the dialog's), and a resized dialog lays out its
// picture and buttons again.
#include "AVUI/Module.h"
#include "AVUI/PreviewDlg.h"

#include "engine/RenderEngine.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "records/AudioRenderUser.h"
#include "records/VideoRenderUser.h"

#include <AVPreview/NotifyWindows.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <vnimaging.h>
#include <vnpath.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace QuarnAV {
// The window previews paint through the window device (AVPreview), whose
// header would bring a second CVideoWnd beside this library's.
void InstallVideoWindowDevice();
} // namespace QuarnAV

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace PreviewDlgTests {

// Used twice, for the constructor and for Create(), which must name the same dialog.
constexpr UINT kDialog = 3232;
constexpr UINT kPngs[] = { 3240, 3241, 3242, 3243, 3244, 3245 };

// Dispatches messages until the condition holds or the time is up, and returns whether it held.
// The condition is tested after the queue is drained, since handling a message is often what makes
// it true.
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
    // One last look, so a condition that came true during the final sleep still counts, and a wait
    // of 0 ms still tests it once.
    return done();
}

// A preview dialog whose timeline is the test's: the position comes from the engine, the range
// from the constructor, and each time the dialog reports is recorded along with the thread that
// reported it.
class TimelinePreview : public CPreviewDlg
{
public:
    TimelinePreview(const CTRange& range) : CPreviewDlg(kDialog, kPngs, nullptr, GetResourceInstance()), m_range(range)
    {
    }
    bool Open()
    {
        // Held until Create() has returned, so it covers the whole creation of the dialog.
        CResourceScope scope;
        // Creates the dialog modeless, so the call returns at once and the test pumps the messages
        // itself.
        return Create(kDialog, nullptr) != FALSE;
    }
    // Sent, not posted, so the command has been handled when this returns and its effects can be
    // checked directly.
    void Press(UINT command) { SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED)); }
    CTPos GetCurrentPos() override { return m_engine->GetTimelineTime(); }
    CTRange GetRange() override { return m_range; }
    void SetCurrentTime(const CTPos& time) override
    {
        reported.push_back(time);
        threads.push_back(::GetCurrentThreadId());
    }

    std::vector<CTPos> reported;
    // Filled together with reported, one entry for each call, to show which thread the dialog made
    // its reports on.
    std::vector<DWORD> threads;

private:
    CTRange m_range;
};

// Builds an engine that plays a grey still for one second at 12.5 frames a second, with a dialog
// open over it. The same range goes to the engine and to the dialog, so both agree where the ends
// are.
class PreviewDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Set once for the suite, before any engine is created.
        setenv("VN_MEDIA_DEVICES", "synthetic", 1);
        InstallNotifyWindows();
        InstallVideoWindowDevice();
    }
    void SetUp() override
    {
        IMGBITMAPHANDLE bitmap {};
        bitmap.uStructSize = sizeof(bitmap);
        ImgCreateBitmap(&bitmap, 160, 120, 24);
        // Fills whole lines, padding included, with the same byte, so each pixel is RGB(90, 90,
        // 90) whatever the order of the channels. A later test looks for this colour, and PNG
        // keeps it exactly.
        std::fill_n(bitmap.Data, bitmap.BytesPerLine * 120, 90);
        const CString still(VnFromNativePath((m_folder.Root() / "still.png").string()).c_str());
        ASSERT_EQ(ImgSaveFile(still, &bitmap, IMG_FILE_PNG, 0, 0), IMG_SUCCESS);
        ImgFreeBitmap(&bitmap);

        m_engine = new CRenderEngine;
        ASSERT_TRUE(m_engine->Init(true));
        CVideoStreamInfo video;
        // One frame lasts 1 / 12.5 = 0.08 seconds, which is the step the frame buttons are
        // expected to take.
        video.SetFrameRate(12.5);
        CAudioStreamInfo audio;
        m_engine->SetFormats(&audio, &video);
        CVideoRenderUser* pictures = m_engine->OpenVideoRender();
        // The sound render is opened and closed without anything being put into it.
        CAudioRenderUser* sound = m_engine->OpenAudioRender();
        const CTPos end(1.0);
        // The clip range is pushed before the still is composed and popped after it, and both
        // renders are closed before the dialog gets the engine.
        pictures->PushClipRange(CTRange(CTPos(), end));
        pictures->Compose(still, 0, CTPos(), end, true, nullptr);
        pictures->PopClipRange();
        m_engine->CloseVideoRender(pictures, false);
        m_engine->CloseAudioRender(sound, false);
        m_engine->SetEndTime(end);
        m_range = CTRange(CTPos(), end);

        m_dialog = std::make_unique<TimelinePreview>(m_range);
        m_dialog->Init(*m_engine);
        ASSERT_TRUE(m_dialog->Open());
        m_dialog->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The dialog uses the engine, so it is cleaned up, destroyed and deleted before the engine
        // is told to exit.
        m_dialog->CleanUp();
        m_dialog->DestroyWindow();
        m_dialog.reset();
        ASSERT_TRUE(m_engine->Exit(30000));
        m_engine = nullptr;
    }
    // The engine need not have arrived when Seek() returns, so this waits up to five seconds until
    // the timeline shows exactly the position asked for.
    bool SeekTo(const CTPos& position)
    {
        m_engine->Seek(position, false);
        return PumpUntil([&] { return m_engine->GetTimelineTime() == position; }, 5000);
    }

    TestSupport::TempFolder m_folder;
    Kernel::CPtr<CRenderEngine> m_engine;
    CTRange m_range;
    std::unique_ptr<TimelinePreview> m_dialog;
};

TEST_F(PreviewDialog, PlayAtTheEndStartsAgainAndFrameStepsStopAtTheEnds)
{
    ASSERT_TRUE(SeekTo(m_range.GetRight()));
    m_dialog->Press(CPreviewDlg::NextFrame);
    EXPECT_TRUE(m_dialog->reported.empty()) << "no frame after the end";
    m_dialog->Press(CPreviewDlg::Play);
    // Fatal, because the first entry is read on the next line.
    ASSERT_EQ(m_dialog->reported.size(), 1u);
    EXPECT_EQ(m_dialog->reported[0], m_range.GetLeft());
    // GetPlayCommand() gives what the play button would do next: Pause while playing, Play while
    // paused.
    EXPECT_EQ(m_dialog->GetPlayCommand(), UINT(CPreviewDlg::Pause));
    m_dialog->Press(CPreviewDlg::Pause);
    EXPECT_EQ(m_dialog->GetPlayCommand(), UINT(CPreviewDlg::Play));

    ASSERT_TRUE(SeekTo(m_range.GetLeft()));
    // Drops the reports made so far, so the checks below count just those of the frame steps.
    m_dialog->reported.clear();
    m_dialog->Press(CPreviewDlg::PreviousFrame);
    EXPECT_TRUE(m_dialog->reported.empty()) << "no frame before the start";
    m_dialog->Press(CPreviewDlg::NextFrame);
    ASSERT_EQ(m_dialog->reported.size(), 1u);
    EXPECT_EQ(m_dialog->reported[0], CTPos(0.08));
}

TEST_F(PreviewDialog, TheEndOfTheStreamPausesAtTheEndOnTheDialogsThread)
{
    ASSERT_TRUE(SeekTo(m_range.GetLeft()));
    m_dialog->Press(CPreviewDlg::Play);
    // Cleared after Play has been handled, so what is checked later was reported while the stream
    // ran.
    m_dialog->reported.clear();
    m_dialog->threads.clear();
    // The picture shows in the preview window.
    CRect inside;
    // The pixel in the middle of the preview window must take on the still's grey. It is waited
    // for, because the picture arrives some time after Play.
    m_dialog->GetPreviewWindow()->GetClientRect(inside);
    ASSERT_TRUE(PumpUntil(
        [&] { return ::VnGetWindowPixel(m_dialog->GetPreviewWindow()->m_hWnd, inside.Width() / 2, inside.Height() / 2)
                  == RGB(90, 90, 90); },
        3000));
    // The stream lasts one second and nothing else is pressed, so a change back to Play within ten
    // seconds comes from reaching the end.
    ASSERT_TRUE(PumpUntil([this] { return m_dialog->GetPlayCommand() == CPreviewDlg::Play; }, 10000))
        << "the end of the stream did not pause";
    ASSERT_FALSE(m_dialog->reported.empty());
    EXPECT_EQ(m_dialog->reported.back(), m_range.GetRight());
    // The test's thread created the dialog, so reports made on the dialog's thread carry this
    // thread's id.
    for (DWORD thread : m_dialog->threads)
        EXPECT_EQ(thread, ::GetCurrentThreadId());
    // The engine may stop a little later than the dialog changes its button, so this is waited for
    // instead of checked at once.
    EXPECT_TRUE(PumpUntil([this] { return !m_engine->IsPlaying(); }, 3000));
}

TEST_F(PreviewDialog, AResizedDialogLaysOutPictureAndButtons)
{
    std::vector<CSize> okFromCorner;
    // These are the sizes of the whole window; the checks below use the smaller client area.
    for (CSize size : { CSize(300, 250), CSize(700, 480) }) {
        SCOPED_TRACE(size.cx);
        m_dialog->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        CRect client, ok, start, end, picture;
        m_dialog->GetClientRect(client);
        m_dialog->GetDlgItem(IDOK)->GetWindowRect(ok);
        m_dialog->GetButton(CPreviewDlg::Start).GetWindowRect(start);
        m_dialog->GetButton(CPreviewDlg::End).GetWindowRect(end);
        m_dialog->GetPreviewWindow()->GetWindowRect(picture);
        // GetWindowRect() gives screen coordinates, which are turned into the dialog's own before
        // being compared with its client area.
        for (CRect* rect : { &ok, &start, &end, &picture })
            m_dialog->ScreenToClient(rect);
        // The distance from OK's upper left corner to the client area's lower right corner, taken
        // at each size and compared after the loop.
        okFromCorner.push_back(CSize(client.right - ok.left, client.bottom - ok.top));
        // The buttons centred, their lower edge 10 pixels over OK.
        EXPECT_NEAR((start.left + end.right) / 2.0, client.Width() / 2.0, 1.0);
        EXPECT_EQ(start.bottom, ok.top - 10);
        // The picture, 4:3, centred above the buttons: its own size where
        // that fits, else as large as fits.
        const CSize frame = m_engine->GetFrameSize();
        // The tolerance allows for rounding to whole pixels: 280 by 209 instead of 280 by 210
        // gives 1.340 instead of 1.333.
        EXPECT_NEAR(double(picture.Width()) / picture.Height(), double(frame.cx) / frame.cy, 0.02);
        if (frame.cx < client.Width() && frame.cy < start.top)
            EXPECT_EQ(picture.Size(), frame);
        else
            EXPECT_TRUE(picture.Width() >= client.Width() - 1 || picture.Height() >= start.top - 1)
                << picture.Width() << "x" << picture.Height();
        EXPECT_NEAR((picture.left + picture.right) / 2.0, client.Width() / 2.0, 1.0);
        // The space for the picture runs from the top of the client area to the top of the
        // buttons, so its middle is at half of start.top.
        EXPECT_NEAR((picture.top + picture.bottom) / 2.0, start.top / 2.0, 1.0);
    }
    EXPECT_EQ(okFromCorner[0], okFromCorner[1]) << "OK keeps its place from the lower right corner";
}

} // namespace PreviewDlgTests
