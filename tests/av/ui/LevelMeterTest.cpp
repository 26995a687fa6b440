// Level meters: the dB scale's marks, LED counts and the LED a level
// reaches, samples at the floor, enabling by channel, the area string, the
// layout of meters and calibration strips, and a picture of the control.
#include "AVUI/LevelMeter.h"
#include "export/capture/LevelsSampler.h"

#include "Pictures.h"

#include <QImage>
#include <TestSupport/PrintCString.h>
#include <afxdc.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <limits>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::UI;
using namespace AVUITestPictures;

namespace LevelMeterTests {

struct Host : CWnd
{
    Host() { CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 600, 600, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
};

// A sampler of fixed levels per channel.
struct Sampler : CLevelsSampler
{
    std::vector<double> levels;
    bool enabled { false };
    mutable std::vector<LONGLONG> windows;
    unsigned short GetChannelCount(unsigned long) const override { return static_cast<unsigned short>(levels.size()); }
    double GetLevel(unsigned long, unsigned short channel, CTPos* time) const override
    {
        windows.push_back(time != nullptr ? time->Ticks() : -1);
        return channel < levels.size() ? levels[channel] : -std::numeric_limits<double>::infinity();
    }
    void Enable(bool on) override { enabled = on; }
    bool IsEnabled() const override { return enabled; }
};

TEST(LevelsScale, MarksAndValuesOfTheDefaultScale)
{
    CLevelsScale scale;
    EXPECT_EQ(scale.GetStepCount(), 4);
    EXPECT_EQ(scale.GetSingletonCount(), 1);
    EXPECT_EQ(scale.GetMarkCount(2), 9);
    // Two labels a step: -90, -66, -42, -30, -18, -12, -6, -3, 0.
    const double values[] = { -90, -66, -42, -30, -18, -12, -6, -3, 0 };
    for (int j = 0; j < 9; ++j)
        EXPECT_EQ(scale.MarkToValue(j, 2), values[j]) << j;
    EXPECT_EQ(scale.MarkToValue(9, 2), 0);
    struct Case { double value; int mark; };
    for (const Case& c : { Case { -90, 0 }, Case { -42, 3 }, Case { -6, 9 }, Case { 0, 12 }, Case { 1, 13 }, Case { -54, 2 }, Case { 0.5, 12 } })
        EXPECT_EQ(scale.ValueToMark(c.value, 3), c.mark) << c.value;
    // Halves go to the even mark: -66 is half a mark into -90..-42, -30 half a
    // mark into -42..-18.
    EXPECT_EQ(scale.ValueToMark(-66, 1), 0);
    EXPECT_EQ(scale.ValueToMark(-30, 1), 1);
}

TEST(LevelMeter, LEDCountsAndTheLEDALevelReaches)
{
    Host host;
    struct Case { int length; int leds; };
    for (const Case& c : { Case { 160, 13 }, Case { 24, 5 }, Case { 16, 5 }, Case { 400, 49 } }) {
        CLevelMeter meter;
        ASSERT_TRUE(meter.Create(WS_VISIBLE, CRect(0, 0, 12, c.length), &host, 101));
        EXPECT_EQ(meter.GetLevelMeterPainter()->GetBarCount(), c.leds) << c.length;
        // Lying down it counts along its width the same way.
        meter.MoveWindow(0, 0, c.length, 12);
        EXPECT_EQ(meter.GetLevelMeterPainter()->GetBarCount(), c.leds) << c.length;
    }
    CLevelMeter meter;
    ASSERT_TRUE(meter.Create(WS_VISIBLE, CRect(0, 0, 12, 160), &host, 101));
    CLevelMeterPainter& painter = *meter.GetLevelMeterPainter();
    EXPECT_EQ(painter.GetBarsPerStep(), 3);
    struct Level { int level; int bar; };
    for (const Level& l : { Level { -900000, 0 }, Level { -420000, 3 }, Level { 0, 12 }, Level { 10000, 13 } })
        EXPECT_EQ(painter.ValueToBar(l.level), l.bar) << l.level;
    // Green to -6 dB, yellow to 0 dB, red for the 0 dB LED.
    EXPECT_EQ(painter.GetBarArea(8), 0);
    EXPECT_EQ(painter.GetBarArea(9), 1);
    EXPECT_EQ(painter.GetBarArea(11), 1);
    EXPECT_EQ(painter.GetBarArea(12), 2);
}

TEST(LevelMeter, SamplesAtTheFloorAndCountsItsRefreshes)
{
    Host host;
    CLevelMeter meter;
    int level = 0;
    EXPECT_TRUE(meter.SampleValue(level));
    EXPECT_EQ(level, -900000);
    Sampler sampler;
    sampler.levels = { -std::numeric_limits<double>::infinity(), -6.02, -120 };
    ASSERT_TRUE(meter.Create(WS_VISIBLE, CRect(0, 0, 12, 160), &host, 101));
    meter.SetLevelsSampler(&sampler, 0, 0);
    EXPECT_TRUE(sampler.enabled);
    meter.SampleValue(level);
    EXPECT_EQ(level, -900000);
    meter.SetLevelsSampler(&sampler, 0, 2);
    meter.SampleValue(level);
    EXPECT_EQ(level, -900000);
    meter.SetLevelsSampler(&sampler, 0, 1);
    meter.SetRefreshRate(50);
    sampler.windows.clear();
    meter.SetRefreshCount(2);
    for (int expected : { -60200, -60200, -900000, -900000 }) {
        meter.SampleValue(level);
        EXPECT_EQ(level, expected);
    }
    // Two real samples over 50 ms each, then the floor without asking.
    EXPECT_EQ(sampler.windows, (std::vector<LONGLONG> { 50 * 8820000LL, 50 * 8820000LL }));
}

TEST(LevelsCtrl, AreaStringsEnablingAndLayout)
{
    CLevelsCtrl odd(L"xLz");
    EXPECT_EQ(odd.GetAreaCount(), 1);
    EXPECT_EQ(odd.InterpretAreaString(L""), 0);
    EXPECT_EQ(odd.InterpretAreaString(L"lcLC"), 4);
    EXPECT_EQ(odd.GetAreaType(1), CLevelsCtrl::Calibration);

    Host host;
    Sampler stereo;
    stereo.levels = { -6, -20 };
    CLevelsCtrl levels(L"LCLL");
    ASSERT_TRUE(levels.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 75, 200), &host, 1300));
    levels.SetLevelsSampler(&stereo, 0);
    EXPECT_TRUE(levels.GetMeter(0)->IsWindowEnabled());
    EXPECT_TRUE(levels.GetMeter(1)->IsWindowEnabled());
    EXPECT_FALSE(levels.GetMeter(2)->IsWindowEnabled());
    EXPECT_EQ(levels.GetMeter(2)->GetDlgCtrlID(), 103);

    // Tall and narrow: upright meters either side of a 15-pixel strip.
    CLevelsCtrl tall;
    ASSERT_TRUE(tall.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 55, 200), &host, 1301));
    EXPECT_TRUE(tall.IsVertical());
    EXPECT_EQ(tall.GetLevelsRect(0), CRect(0, 0, 20, 200));
    EXPECT_EQ(tall.GetCalibrationRect(0), CRect(20, 0, 35, 200));
    EXPECT_EQ(tall.GetLevelsRect(1), CRect(35, 0, 55, 200));
    // Wide and flat: lying meters above and below a 10-pixel strip.
    CLevelsCtrl wide;
    ASSERT_TRUE(wide.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 40), &host, 1302));
    EXPECT_FALSE(wide.IsVertical());
    EXPECT_EQ(wide.GetLevelsRect(0), CRect(0, 0, 300, 15));
    EXPECT_EQ(wide.GetCalibrationRect(0), CRect(0, 15, 300, 25));
    EXPECT_EQ(wide.GetLevelsRect(1), CRect(0, 25, 300, 40));
    CRect meter;
    wide.GetMeter(1)->GetWindowRect(meter);
    wide.ScreenToClient(meter);
    EXPECT_EQ(meter, CRect(0, 25, 300, 40));
    EXPECT_EQ(wide.GetMeter(0)->GetLevelMeterPainter()->GetOrientation(), 2);
}

TEST(LevelsCtrl, LabelsPerStepAreDivisorsOfTheLEDsPerStep)
{
    CLevelsScale scale;
    struct Case { double room; int barsPerStep; int labels; };
    // Room for 2 a step beside 3 LEDs a step gives 1; 6 LEDs a step take 2,
    // 3 or 6; too little room gives none.
    for (const Case& c : { Case { 9, 3, 1 }, Case { 9, 6, 2 }, Case { 13, 6, 3 }, Case { 30, 6, 6 }, Case { 30, 12, 6 }, Case { 4, 3, 0 } })
        EXPECT_EQ(CLevelsCtrl::LabelsPerStep(c.room, scale, c.barsPerStep), c.labels) << c.room << " " << c.barsPerStep;
}

// The control with a half-scale sine on the left (-6 dB) and -20 dB on the
// right, meters drawn where their windows are.
TEST(LevelsCtrl, PictureOfTwoMetersAndTheirScale)
{
    Host host;
    Sampler sampler;
    sampler.levels = { -6.02, -20 };
    CLevelsCtrl levels;
    ASSERT_TRUE(levels.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 240), &host, 1300));
    levels.SetLevelsSampler(&sampler, 0);
    levels.Refresh();
    // -6 dB lights the LEDs below the -6 dB mark: 9 of 3 a step.
    CLevelMeterPainter& left = *levels.GetMeter(0)->GetLevelMeterPainter();
    EXPECT_EQ(left.GetBarsPerStep(), 6);
    EXPECT_EQ(left.ValueToBar(levels.GetMeter(0)->GetValue()), 18);
    const QImage picture = Picture(60, 240, [&](CDC& dc) {
        levels.Draw(dc, CRect(0, 0, 60, 240));
        for (int i = 0; i < 2; ++i) {
            CLevelMeter& meter = *levels.GetMeter(i);
            CRect place;
            meter.GetWindowRect(place);
            levels.ScreenToClient(place);
            CRect client;
            meter.GetClientRect(client);
            const int saved = dc.SaveDC();
            dc.SetViewportOrg(place.left, place.top);
            meter.Draw(dc, client);
            dc.RestoreDC(saved);
        }
    });
    Keep(picture, "levels.png");
    // The left meter is lit higher than the right one.
    auto litHeight = [&](int x) {
        int top = 240;
        for (int y = 0; y < 240; ++y) {
            const QRgb p = picture.pixel(x, y);
            if (qGreen(p) > 200 || qRed(p) > 200) {
                top = y;
                break;
            }
        }
        return 240 - top;
    };
    EXPECT_GT(litHeight(10), litHeight(50));
    EXPECT_GT(litHeight(50), 0);
}

} // namespace LevelMeterTests
