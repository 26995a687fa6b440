// Gauges: values mapped to areas, the parent told of each new area, LED bars
// laid out and coloured by area, and the processor gauge's shares of busy time.
#include <QuarnUiGdi/Gauge.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <utility>
#include <vector>

using namespace QuarnUiGdi;

namespace {

struct Host : CWnd
{
    std::vector<std::pair<int, int>> areas;
    Host() { CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        const auto* notice = reinterpret_cast<const NMGAUGEAREA*>(lParam);
        if (notice->hdr.code == GN_AREACHANGED)
            areas.emplace_back(notice->newArea, notice->oldArea);
        *result = 0;
        return TRUE;
    }
};

// A gauge that reads the values the test queues, drawn as LEDs.
struct QueuedGauge : CGauge, CGaugeSampler
{
    std::deque<int> values;
    ~QueuedGauge() override
    {
        if (GetSafeHwnd() != nullptr)
            DestroyWindow();
    }
    bool SampleValue(int& value) override
    {
        if (values.empty())
            return false;
        value = values.front();
        values.pop_front();
        return true;
    }
    CGaugeSampler* CreateSampler() override { return this; }
    void DestroySampler(CGaugeSampler*) override {}
    CGaugePainter* CreatePainter(UINT) override { return new CBarLEDPainter(this); }
};

TEST(Gauge, RangesGiveAreasAndTheParentHearsOfEachNewArea)
{
    Host host;
    QueuedGauge gauge;
    gauge.AddRange(0, 9, 0);
    gauge.AddRange(5, 19, 1);   // 5..9 stays with the first range
    gauge.AddRange(20, 29, 2);
    struct Case { int value, area; };
    for (const Case& c : { Case { 0, 0 }, Case { 7, 0 }, Case { 10, 1 }, Case { 29, 2 }, Case { 30, -1 }, Case { -1, -1 } })
        EXPECT_EQ(gauge.GetArea(c.value), c.area) << c.value;

    gauge.values = { 3 };
    ASSERT_TRUE(gauge.Create(WS_VISIBLE, CRect(0, 0, 20, 100), &host, 7));
    EXPECT_EQ(gauge.GetValue(), 3);
    gauge.values = { 4, 12, 25, 26, 2 };
    for (int i = 0; i < 5; ++i)
        gauge.Sample();
    EXPECT_EQ(host.areas, (std::vector<std::pair<int, int>> { { 0, -1 }, { 1, 0 }, { 2, 1 }, { 0, 2 } }));
    // No sample keeps the value.
    gauge.Sample();
    EXPECT_EQ(gauge.GetValue(), 2);
}

TEST(BarLEDPainter, LightsInProportionAndColoursByTheRangeEachLEDStartsIn)
{
    Host host;
    QueuedGauge gauge;
    gauge.AddRange(0, 59, 0);
    gauge.AddRange(60, 84, 1);
    gauge.AddRange(85, 100, 2);
    ASSERT_TRUE(gauge.Create(WS_VISIBLE, CRect(0, 0, 20, 100), &host, 7));
    auto& painter = static_cast<CBarLEDPainter&>(*gauge.GetPainter());
    EXPECT_TRUE(painter.IsVertical());
    struct Case { int value, bars; };
    for (const Case& c : { Case { 0, 0 }, Case { 4, 0 }, Case { 5, 1 }, Case { 60, 6 }, Case { 100, 10 }, Case { 150, 10 }, Case { -5, 0 } })
        EXPECT_EQ(painter.ValueToBar(c.value), c.bars) << c.value;
    // 84 lights 8 LEDs and 85 lights 9: LED 8 is the first of area 2.
    const int areas[10] = { 0, 0, 0, 0, 0, 0, 1, 1, 2, 2 };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(painter.GetBarArea(i), areas[i]) << i;
    // Vertical LEDs fill from the bottom; horizontal from the left.
    EXPECT_EQ(painter.GetBarRect(0), CRect(0, 90, 20, 100));
    EXPECT_EQ(painter.GetBarRect(9), CRect(0, 0, 20, 10));
    painter.SetOrientation(CBarLEDPainter::Horizontal);
    EXPECT_EQ(painter.GetBarRect(0), CRect(0, 0, 2, 100));
    painter.SetBarCount(0);
    EXPECT_EQ(painter.GetBarRect(0), CRect());
}

// The processor gauge over times the test gives.
struct TestCPUGauge : CCPUGauge
{
    std::deque<std::pair<ULONGLONG, ULONGLONG>> times;   // idle, total
    bool QueryTimes(ULONGLONG& idle, ULONGLONG& total) override
    {
        if (times.empty())
            return false;
        idle = times.front().first;
        total = times.front().second;
        times.pop_front();
        return true;
    }
};

TEST(CPUGauge, BusyShareBetweenSamples)
{
    TestCPUGauge gauge;
    int value = -1;
    EXPECT_FALSE(gauge.SampleValue(value));   // no times at all
    gauge.times = { { 100, 1000 }, { 125, 1100 }, { 225, 1200 }, { 225, 1200 }, { 200, 1300 }, { 300, 1303 } };
    struct Step { bool sampled; int value; };
    // The start; 75 %; idle all along; no time passed; idle went back; more
    // idle than time (clamped to idle all along).
    for (const Step& s : { Step { true, 0 }, Step { true, 75 }, Step { true, 0 }, Step { false, 0 }, Step { false, 0 }, Step { true, 0 } }) {
        value = -1;
        EXPECT_EQ(gauge.SampleValue(value), s.sampled);
        if (s.sampled) {
            EXPECT_EQ(value, s.value);
        }
    }
    EXPECT_EQ(gauge.GetArea(75), 1);
    EXPECT_EQ(gauge.GetArea(90), 2);
    // The machine's own times give a share between 0 and 100.
    CCPUGauge real;
    ASSERT_TRUE(real.SampleValue(value));
    Sleep(30);
    if (real.SampleValue(value)) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 100);
    }
}

} // namespace
