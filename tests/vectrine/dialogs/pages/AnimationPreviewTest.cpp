// The Animation Preview dialog on an animation of three frames, each with a
// rectangle of its own: the current frame and its name without autoplay,
// "Playing..." while it plays, the buttons' states, the end of counted
// loops, the tips, and the Preview Animation command's enabling.
#include "../../commands/RunningProgram.h"

#include "dialogs/AnimationCtrl.h"
#include "dialogs/AnimationThread.h"
#include "dialogs/AnimationViewer.h"
#include "model/animation/AnimationInfo.h"
#include "studio/palettes/TPMouseSensitiveButton.h"

#include <Vectrine/AnimationPreviewRes.h>
#include <Vectrine/MenuTargetsRes.h>

#include <filesystem>

namespace preview {

// Plays the user in the Animation Preview dialog and also runs the frame clock without it. The
// viewer tests give the document three short frames, register a lambda for IDD_ANIMATION_PREVIEW
// and press buttons inside it, with PumpUntil passing messages on so that playback can move. The
// last test replaces the dialog with a plain window that notes what CAnimationThread tells it and
// calls Tick by hand, so its counts do not depend on real time.
std::wstring Label(CWnd& dialog)
{
    wchar_t text[128] = {};
    dialog.GetDlgItemText(IDC_ANIM_PREVIEW_FRAME, text, 128);
    return text;
}

void Click(CWnd& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void Picture(CDialog& dialog, const char* name)
{
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    const std::string path = std::string(VN_TEST_OUTPUT "/") + name + ".png";
    EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(path.c_str())));
}

// The condition is tested before the deadline, so one that is already true succeeds even with a
// timeout of 0. A condition that stays false simply keeps messages flowing for the given time.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpMessages(theApp);
        ::Sleep(2);
    }
    return true;
}

} // namespace preview

using preview::Label;
using preview::PumpUntil;

class AnimationPreview : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_ANIMATION_PREVIEW }; }

    void Prepare() override
    {
        doc->GetDocModel().SetType(QuarnUiGdi::DocModel::TypeAnimation);
        CSpread& spread = *doc->GetSpread(0);
        while (spread.GetLayerCount() < 3) {
            Kernel::CPtr<CLayer> layer(new CLayer(L"Frame"));
            layer->SetSpread(&spread);
            spread.AddLayer(layer.Get());
        }
        for (int i = 0; i < 3; ++i) {
            CString name;
            name.Format(L"Frame %d", i + 1);
            spread.GetLayer(i)->SetName(name);
            // Five hundredths of a second keeps playback short enough to wait for.
            spread.GetLayer(i)->SetFrameDuration(5);
        }
    }

    // A rectangle of its own colour on each frame, moving right.
    void PlaceFrames(int loops)
    {
        static const COLORREF colours[] = { RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 60, 200) };
        CSpread& spread = *doc->GetSpread(0);
        for (int i = 0; i < 3; ++i) {
            // The layer is made current before Place so that each rectangle lands on its own
            // frame.
            spread.SetCurrentLayer(i);
            Place(CRect(i * 72000, 0, i * 72000 + 144000, 144000), colours[i]);
        }
        // Leaves the middle frame current, which is why the viewer opens on "Frame 2" when it does
        // not play.
        spread.SetCurrentLayer(1);
        doc->GetAnimationInfo().SetValues(5, loops);
    }
};

TEST_F(AnimationPreview, WithoutAutoplayShowsTheCurrentFrameThenPlaysUntilStopped)
{
    PlaceFrames(-1);
    bool answered = false;
    CAnsweredDialog::SetAnswer(IDD_ANIMATION_PREVIEW, [&](CDialog& dialog) {
        auto& viewer = static_cast<CAnimationViewer&>(dialog);
        answered = true;
        EXPECT_EQ(Label(dialog), L"Frame 2");
        EXPECT_EQ(viewer.GetAnimation().GetFrameCount(), 3);
        EXPECT_FALSE(viewer.GetButton(1).IsWindowEnabled()) << "nothing to stop";
        preview::Picture(dialog, "animation-preview-stopped");
        preview::Click(dialog, ID_ANIM_PREVIEW_PLAY);
        EXPECT_EQ(Label(dialog), L"Playing...");
        EXPECT_FALSE(viewer.GetButton(0).IsWindowEnabled());
        EXPECT_TRUE(viewer.GetButton(1).IsWindowEnabled());
        // Lets playback run for 200 ms; the result is bound to be false and is ignored.
        PumpUntil([] { return false; }, 200);
        EXPECT_TRUE(viewer.GetAnimation().IsPlaying()) << "loop continuously";
        preview::Picture(dialog, "animation-preview-playing");
        // The stop button itself, pressed and released over it.
        viewer.GetButton(1).SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        viewer.GetButton(1).SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_FALSE(viewer.GetAnimation().IsPlaying());
        EXPECT_TRUE(viewer.GetButton(0).IsWindowEnabled());
        // Where playback stops depends on timing, so the checks that follow are relative to this
        // frame.
        const int frame = viewer.GetAnimation().GetCurrentFrame();
        EXPECT_EQ(Label(dialog), (std::wstring(L"Frame ") + std::to_wstring(frame + 1)));
        preview::Click(dialog, ID_ANIM_PREVIEW_FORWARD);
        EXPECT_EQ(viewer.GetAnimation().GetCurrentFrame(), (frame + 1) % 3);
        preview::Click(dialog, ID_ANIM_PREVIEW_BACK);
        preview::Click(dialog, ID_ANIM_PREVIEW_BACK);
        // One forward and two back is one back in all, written as + 2 modulo 3 to stay positive:
        // from frame 0 it goes to 1, 0 and 2, shown as "Frame 3".
        EXPECT_EQ(Label(dialog), (std::wstring(L"Frame ") + std::to_wstring((frame + 2) % 3 + 1)));
        return IDOK;
    });
    CAnimationViewer viewer(doc, view, 0);
    viewer.DoModal();
    // Without this the test would pass if the dialog had not opened, since the checks are inside
    // the lambda.
    EXPECT_TRUE(answered);
}

TEST_F(AnimationPreview, CountedLoopsEndWithTheButtonsReset)
{
    PlaceFrames(2);
    CAnsweredDialog::SetAnswer(IDD_ANIMATION_PREVIEW, [&](CDialog& dialog) {
        auto& viewer = static_cast<CAnimationViewer&>(dialog);
        EXPECT_EQ(Label(dialog), L"Playing...") << "autoplay";
        // The play button is disabled during playback, so its coming back marks the end of the
        // loops.
        EXPECT_TRUE(PumpUntil([&] { return viewer.GetButton(0).IsWindowEnabled(); }));
        EXPECT_FALSE(viewer.GetButton(1).IsWindowEnabled());
        EXPECT_EQ(Label(dialog), L"Frame 3") << "the end of two rounds";
        return IDOK;
    });
    // The last argument asks for autoplay; the test before this one passes 0.
    CAnimationViewer viewer(doc, view, 1);
    viewer.DoModal();
}

TEST_F(AnimationPreview, TipsAndTheCommandsEnabling)
{
    // The last row is an id without a tip, which gives an empty string and not null.
    const struct {
        UINT id;
        const wchar_t* tip;
    } tips[] = { { IDOK, L"Close" }, { ID_ANIM_PREVIEW_PLAY, L"Play" }, { ID_ANIM_PREVIEW_FORWARD, L"Next Frame" },
                 { 4999, L"" } };
    for (const auto& t : tips)
        EXPECT_EQ(std::wstring(CAnimationViewer::TipText(t.id)), t.tip) << t.id;

    // Has to come before PlaceFrames: the frames exist already, but no object is on them.
    EXPECT_FALSE(Enabled(ID_FRAME_PREVIEW)) << "no object on the animation";
    PlaceFrames(1);
    EXPECT_TRUE(Enabled(ID_FRAME_PREVIEW));
    doc->GetDocModel().SetType(QuarnUiGdi::DocModel::TypeDrawing);
    EXPECT_FALSE(Enabled(ID_FRAME_PREVIEW)) << "a drawing";
    doc->GetDocModel().SetType(QuarnUiGdi::DocModel::TypeAnimation);
    bool shown = false;
    CAnsweredDialog::SetAnswer(IDD_ANIMATION_PREVIEW, [&](CDialog&) {
        shown = true;
        return IDOK;
    });
    Command(ID_FRAME_PREVIEW);
    EXPECT_TRUE(shown);
}

namespace preview {

// The page the frame clock talks to: the frames it is told and its stop.
class ClockPage : public CWnd
{
public:
    std::vector<int> m_frames;
    int m_stops { 0 };
    // Not owned. It must be set before the clock starts, as the stop command uses it unchecked.
    CAnimationThread* m_pClock { nullptr };

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CAnimationThread::kShowFrame) {
            m_frames.push_back(static_cast<int>(wParam));
            return 0;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == 4321) {
            ++m_stops;
            // The clock only sends the command; this call is what makes IsRunning false and ends
            // the loop of ticks in the test.
            m_pClock->Suspend();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace preview

// A frame shown for 25 hundredths gives way after 26 ticks (25 down past 0);
// the clock stops itself after the loop limit, never with -1.
TEST_F(AnimationPreview, TheFrameClockCountsEachFramesTicksAndStopsAtTheLoopLimit)
{
    CSpread& spread = *doc->GetSpread(0);
    // Each frame takes one tick more than its time, so a round is 26 + 4 + 2 = 32 ticks.
    const int durations[] = { 25, 3, 1 };
    for (int i = 0; i < 3; ++i)
        spread.GetLayer(i)->SetFrameDuration(durations[i]);
    preview::ClockPage page;
    // The clock needs a real window to send to, but it is not shown.
    ASSERT_TRUE(page.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    CAnimationThread clock;
    page.m_pClock = &clock;
    const struct {
        int limit;
        int ticks;
        std::vector<int> frames;
        int stops;
    } cases[] = {
        { -1, 25, {}, 0 },
        { -1, 26, { 1 }, 0 },
        { -1, 26 + 4 + 2, { 1, 2, 0 }, 0 },
        { -1, 96, { 1, 2, 0, 1, 2, 0, 1, 2, 0 }, 0 },    // 32 ticks a round, on and on
        { 1, 200, { 1, 2, 0 }, 1 },                     // stopped after the first round
    };
    for (const auto& c : cases) {
        page.m_frames.clear();
        page.m_stops = 0;
        // The limit and the command id are static, so they are set anew for each case before
        // Start.
        CAnimationThread::SetLoopLimit(c.limit, 4321);
        clock.Start(&page, doc);
        EXPECT_TRUE(clock.IsRunning());
        // Without a limit all ticks are given: 96 are three rounds and nine frame changes. With a
        // limit of 1 the clock stops at the return to frame 0, long before 200.
        for (int i = 0; i < c.ticks && (clock.IsRunning() || c.limit < 0); ++i)
            CAnimationThread::Tick();
        EXPECT_EQ(page.m_frames, c.frames) << c.ticks << " ticks, limit " << c.limit;
        EXPECT_EQ(page.m_stops, c.stops);
        clock.Suspend();
        EXPECT_FALSE(clock.IsRunning());
    }
    page.DestroyWindow();
}
