// The capture controls' button bar: slots, fitting, best size, pressed states
// and commands handed to an owner; the dropped-frames gauge's counting and
// colours; pictures of both under build/pictures/av/ui/.
#include "AVUI/ButtonBar.h"
#include "AVUI/DroppedFramesGauge.h"
#include "AVUI/TransportBars.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOption.h"
#include "export/options/GraphOptionIds.h"

#include "Pictures.h"

#include <QImage>
#include <TestSupport/PrintCString.h>
#include <afxdc.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::UI;
using namespace AVUITestPictures;

namespace CaptureControlsTests {

constexpr UINT kStandby = 32789, kCapture = 32790, kStop = 32791;

// A top-level window that records the commands that reach it.
struct Host : CWnd
{
    std::vector<UINT> commands;
    Host() { CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

CRect ChildRect(CWnd& parent, CWnd& child)
{
    CRect rect;
    child.GetWindowRect(rect);
    parent.ScreenToClient(rect);
    return rect;
}

TEST(ButtonBar, SlotsFittingAndBestSize)
{
    Host host;
    CCaptureControls bar;
    const CRect place(0, 0, 100, 10);
    ASSERT_TRUE(bar.Create(1000, &host, &place, false));
    ASSERT_EQ(bar.GetButtonCount(), 3);
    // Three slots of 33 pixels; the last column stays empty.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ChildRect(bar, *bar.GetButton(i)), CRect(i * 33, 0, i * 33 + 33, 10)) << i;
    // 24 x 24 images: 300 x 10 grows to 28 high and is held to 2 x 28 x 3 wide.
    EXPECT_EQ(bar.GetBestSize(CSize(300, 10), false), CSize(168, 28));
    EXPECT_EQ(bar.GetBestSize(CSize(300, 10), true), CSize(300, 28));
    EXPECT_EQ(bar.GetBestSize(CSize(10, 10), true), CSize(84, 28));

    // A bar never created fits a 100 x 10 placeholder to 99 x 10; the
    // placeholder is gone and the bar has taken its id.
    CStatic placeholder;
    placeholder.Create(L"", WS_CHILD, CRect(5, 6, 105, 16), &host, 1001);
    CCaptureControls fitted;
    ASSERT_TRUE(fitted.Create(1001, &host, nullptr, true));
    EXPECT_EQ(ChildRect(host, fitted), CRect(5, 6, 104, 16));
    EXPECT_EQ(host.GetDlgItem(1001), &fitted);
    // Once created, fitting keeps room for the images.
    CCaptureControls again;
    const CRect small(0, 0, 30, 10);
    ASSERT_TRUE(again.Create(1002, &host, &small, false));
    again.DestroyWindow();
    ASSERT_TRUE(again.Create(1002, &host, &small, true));
    EXPECT_EQ(ChildRect(host, again), CRect(0, 0, 84, 28));
}

TEST(ButtonBar, PressedStatesImagesAndEnabling)
{
    Host host;
    CCaptureControls bar;
    const CRect place(0, 0, 150, 30);
    ASSERT_TRUE(bar.Create(1000, &host, &place, false));
    EXPECT_FALSE(bar.IsButtonPressed(kCapture));
    EXPECT_FALSE(bar.IsButtonPressed(4242));
    bar.SetButtonPressed(kCapture, true);
    EXPECT_TRUE(bar.IsButtonPressed(kCapture));
    EXPECT_FALSE(bar.IsButtonPressed(kStop));
    // The current state again does not repaint: nothing is left to paint.
    bar.UpdateWindow();
    bar.SetButtonPressed(kCapture, true);
    EXPECT_FALSE(::GetUpdateRect(bar.GetButton(1)->m_hWnd, nullptr, FALSE));
    bar.SetButtonPressed(4242, true);
    bar.SetButtonsPressed(false);
    EXPECT_FALSE(bar.IsButtonPressed(kCapture));

    QUIHotButton& stop = *bar.GetButton(2);
    EXPECT_EQ(stop.GetNormalImage(), 2);
    EXPECT_EQ(stop.GetHotImage(), 5);
    EXPECT_EQ(stop.GetDisabledImage(), 8);
    bar.SetButtonImage(kStop, 1);
    EXPECT_EQ(stop.GetNormalImage(), 1);
    EXPECT_EQ(stop.GetHotImage(), 4);
    EXPECT_EQ(stop.GetDisabledImage(), 7);
    bar.SetButtonImage(4242, 0);

    bar.EnableButton(kStandby, false);
    EXPECT_FALSE(bar.GetButton(0)->IsWindowEnabled());
    EXPECT_TRUE(bar.GetButton(1)->IsWindowEnabled());
    bar.EnableButton(4242, false);
    bar.EnableButtons(true);
    EXPECT_TRUE(bar.GetButton(0)->IsWindowEnabled());
    CString text;
    bar.GetButton(1)->GetWindowText(text);
    EXPECT_EQ(text, CString(L"Capture"));
}

void Click(CWnd& button)
{
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

TEST(ButtonBar, ClicksReachTheOwnerOrFollowTheBarsRouting)
{
    Host parent, owner;
    CCaptureControls bar;
    const CRect place(0, 0, 150, 30);
    ASSERT_TRUE(bar.Create(1000, &parent, &place, false));
    bar.SetOwner(&owner);
    Click(*bar.GetButton(1));
    EXPECT_EQ(owner.commands, std::vector<UINT>{ kCapture });
    // A click released off the button, or on a disabled one, is no command.
    bar.GetButton(2)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    bar.GetButton(2)->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(400, 5));
    bar.EnableButton(kStandby, false);
    Click(*bar.GetButton(0));
    EXPECT_EQ(owner.commands.size(), 1u);
    // Without an owner the command stays with the bar's own routing.
    bar.SetOwner(nullptr);
    Click(*bar.GetButton(2));
    EXPECT_EQ(owner.commands.size(), 1u);
    EXPECT_TRUE(parent.commands.empty());
}

TEST(ButtonBar, PictureOfTheCaptureControls)
{
    Host host;
    CCaptureControls bar;
    const CRect place(0, 0, 240, 32);
    ASSERT_TRUE(bar.Create(1000, &host, &place, false));
    bar.SetButtonPressed(kCapture, true);
    bar.EnableButton(kStop, false);
    const QImage picture = Picture(240, 32, [&](CDC& dc) {
        for (int i = 0; i < bar.GetButtonCount(); ++i) {
            const CRect slot = ChildRect(bar, *bar.GetButton(i));
            bar.GetButton(i)->Draw(dc, slot);
        }
    });
    Keep(picture, "capture_controls.png");
    // The capture button's red dot is drawn in its slot (80..160), and the
    // magenta of the strip is nowhere.
    bool red = false, magenta = false;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 240; ++x) {
            const QRgb p = picture.pixel(x, y);
            red |= x >= 80 && x < 160 && qRed(p) > 180 && qGreen(p) < 60 && qBlue(p) < 60;
            magenta |= qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 255;
        }
    EXPECT_TRUE(red);
    EXPECT_FALSE(magenta);
}

// Both transport bars: the graph's playing (Play shows pause and is pressed,
// the frame buttons scan), the device's with Stop disabled.
TEST(TransportBars, PictureOfBothBars)
{
    Host host;
    struct Playing : CFilterGraphVideoControls
    {
        long GetExcerptDuration(CTPos& d) const override
        {
            d = CTPos(10.0);
            return S_OK;
        }
    } graph;
    CExtDeviceVideoControls device;
    const CRect top(0, 0, 180, 24), bottom(0, 24, 120, 48);
    ASSERT_TRUE(graph.Create(1500, &host, &top, false));
    ASSERT_TRUE(device.Create(1501, &host, &bottom, false));
    graph.OnVideoPosChanged(CTPos(), 15);
    graph.OnStateChanged(QuarnGraphState_Running);
    EXPECT_EQ(graph.GetButton(2)->GetNormalImage(), 6);
    const QImage picture = Picture(180, 48, [&](CDC& dc) {
        dc.FillSolidRect(CRect(0, 0, 180, 48), RGB(255, 255, 255));
        for (CButtonBar* bar : { static_cast<CButtonBar*>(&graph), static_cast<CButtonBar*>(&device) }) {
            const CRect place = ChildRect(host, *bar);
            for (int i = 0; i < bar->GetButtonCount(); ++i) {
                CRect slot = ChildRect(*bar, *bar->GetButton(i));
                slot.OffsetRect(place.TopLeft());
                bar->GetButton(i)->Draw(dc, slot);
            }
        }
    });
    Keep(picture, "transport_bars.png");
    // No prompt text is drawn on the buttons, and the strip's magenta is nowhere.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 180; ++x)
            ASSERT_NE(ColourAt(picture, x, y), RGB(255, 0, 255)) << x << "," << y;
}

// An option of a fixed value that the test changes.
template <class T, class Base>
struct Fixed : Base
{
    T& value;
    explicit Fixed(T& v) : value(v) {}
    long Get(const GUID&, T& out) override
    {
        out = value;
        return S_OK;
    }
};

// The gauge over a capture option set of the test's own.
struct TestGauge : CDroppedFramesGauge
{
    Kernel::CPtr<CExportOptions> options { new CExportOptions };
    bool recording { false };
    long dropped { 0 };
    TestGauge() : CDroppedFramesGauge(nullptr)
    {
        CGraphOption* option = new Fixed<bool, CGraphOptionBool>(recording);
        options->RegisterOption(GO_Recording, false, &option);
        option = new Fixed<long, CGraphOptionLong>(dropped);
        options->RegisterOption(GO_FramesDropped, false, &option);
    }
    CGraphOptions* GetCaptureOptions() const override { return options.Get(); }
};

TEST(DroppedFramesGauge, CountsEachRecordingFromZeroInItsColours)
{
    Host host;
    TestGauge gauge;
    ASSERT_TRUE(gauge.Create(WS_VISIBLE, CRect(0, 0, 60, 20), &host, 1100));
    EXPECT_EQ(gauge.GetRefreshRate(), 250u);
    // Outside a recording: 0, in area 0 (green on black).
    gauge.dropped = 12;
    gauge.Sample();
    EXPECT_EQ(gauge.GetValue(), 0);
    EXPECT_EQ(gauge.GetCurrentArea(), 0);
    gauge.recording = true;
    gauge.OnStartCapture();
    gauge.Sample();
    EXPECT_EQ(gauge.GetValue(), 0);
    gauge.dropped = 15;
    gauge.Sample();
    EXPECT_EQ(gauge.GetValue(), 3);
    EXPECT_EQ(gauge.GetCurrentArea(), 2);
    const QImage red = Picture(60, 20, [&](CDC& dc) { gauge.Draw(dc, CRect(0, 0, 60, 20)); });
    Keep(red, "dropped_frames_3.png");
    // A graph rebuilt with a lower count starts again from it.
    gauge.dropped = 4;
    gauge.Sample();
    EXPECT_EQ(gauge.GetValue(), 0);
    gauge.dropped = 5;
    gauge.Sample();
    EXPECT_EQ(gauge.GetValue(), 1);
    gauge.recording = false;
    gauge.Sample();
    const QImage green = Picture(60, 20, [&](CDC& dc) { gauge.Draw(dc, CRect(0, 0, 60, 20)); });
    Keep(green, "dropped_frames_0.png");

    // Black behind; the digits in green at rest and in red once frames were
    // lost (their edges are smoothed, so pixels near the colour count).
    auto count = [](const QImage& picture, bool wantRed) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                const int main = wantRed ? qRed(p) : qGreen(p), other = wantRed ? qGreen(p) : qRed(p);
                n += main > 150 && other < 60 && qBlue(p) < 60;
            }
        return n;
    };
    EXPECT_EQ(ColourAt(red, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(ColourAt(green, 0, 0), RGB(0, 0, 0));
    EXPECT_GT(count(red, true), 5);
    EXPECT_EQ(count(red, false), 0);
    EXPECT_GT(count(green, false), 5);
    EXPECT_EQ(count(green, true), 0);
}

TEST(StaticGaugePainter, FontFillsTheNarrowerSideAndThemesHoldTheirColours)
{
    Host host;
    TestGauge gauge;
    ASSERT_TRUE(gauge.Create(WS_VISIBLE, CRect(0, 0, 60, 20), &host, 1100));
    auto& painter = static_cast<CStaticGaugePainter&>(*gauge.GetPainter());
    // The height makes "000000" fit both 60 and 20 pixels.
    const LONG height = painter.GetGaugeFont().lfHeight;
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    LOGFONTW description = painter.GetGaugeFont();
    CFont font;
    font.CreateFontIndirect(&description);
    CFont* old = screen.SelectObject(&font);
    const CSize extent = screen.GetTextExtent(CString(L"000000"));
    screen.SelectObject(old);
    EXPECT_GT(height, 2);
    EXPECT_LE(extent.cx, 62);
    EXPECT_LE(extent.cy, 21);
    EXPECT_TRUE(extent.cx >= 54 || extent.cy >= 18) << extent.cx << " x " << extent.cy;
    // Fewer digits leave the height to the control's 20 pixels.
    painter.SetMaxDigits(1);
    EXPECT_GE(painter.GetGaugeFont().lfHeight, height);

    EXPECT_EQ(painter.GetColours().text1, RGB(255, 255, 0));
    painter.SetColourTheme(CStaticGaugePainter::Theme0);
    EXPECT_EQ(painter.GetColours().text1, RGB(255, 0, 255));
    EXPECT_EQ(painter.GetColours().text0, RGB(0, 255, 0));
    EXPECT_EQ(painter.GetColours().text2, RGB(255, 0, 0));
    EXPECT_EQ(painter.GetColours().back2, RGB(0, 0, 0));
}

// The processor gauge at 75 %: six green LEDs, then yellow, the red ones dim.
struct SteadyCPUGauge : QuarnUiGdi::CCPUGauge
{
    ULONGLONG idle { 0 }, total { 0 };
    bool QueryTimes(ULONGLONG& idleTime, ULONGLONG& totalTime) override
    {
        idleTime = idle += 25;
        totalTime = total += 100;
        return true;
    }
};

TEST(CPUGauge, PictureAtThreeQuarters)
{
    Host host;
    SteadyCPUGauge gauge;
    ASSERT_TRUE(gauge.Create(WS_VISIBLE, CRect(0, 0, 16, 80), &host, 1200));
    gauge.Sample();
    EXPECT_EQ(gauge.GetValue(), 75);
    const QImage picture = Picture(16, 80, [&](CDC& dc) { gauge.Draw(dc, CRect(0, 0, 16, 80)); });
    Keep(picture, "cpu_gauge_75.png");
    // LEDs from the bottom, 8 pixels each: 0 lit green, 7 lit yellow, 9 dim red.
    EXPECT_EQ(ColourAt(picture, 8, 76), RGB(0, 230, 0));
    EXPECT_EQ(ColourAt(picture, 8, 20), RGB(255, 230, 0));
    EXPECT_EQ(ColourAt(picture, 8, 4), RGB(80, 0, 0));
}

} // namespace CaptureControlsTests
