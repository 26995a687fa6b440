// Slider positions and values through ranges of their own steps; a long
// pair's halves rounded upwards; a time edit that keeps its last good time.
#include "AVUI/GraphControls.h"
#include "AVUI/SliderEdit.h"

#include <TestSupport/PrintCString.h>
#include <gtest/gtest.h>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace SliderEditTests {

TEST(SliderEdit, RangesOfTheirOwnStepsMapPositionsAndHoldValues)
{
    CSliderEdit pair;
    pair.AddRange(0, 50, 1);
    pair.AddRange(55, 150, 5);
    EXPECT_EQ(pair.GetLastPosition(), 70);
    struct Position { int position; double value; };
    for (const Position& p : { Position { 0, 0 }, Position { 50, 50 }, Position { 51, 55 }, Position { 70, 150 } })
        EXPECT_EQ(pair.PosToValue(p.position), p.value) << p.position;
    struct Value { double value; double kept; int position; };
    for (const Value& v : { Value { 52, 52, 50 }, Value { 53, 53, 51 }, Value { 1000, 150, 70 }, Value { -4, 0, 0 } }) {
        pair.SetValue(v.value);
        EXPECT_EQ(pair.GetValue(), v.kept) << v.value;
        EXPECT_EQ(pair.GetPosition(), v.position) << v.value;
    }
    CSliderEdit limited;
    limited.SetRange(0, 100, 50, 1, 2, true);
    limited.SetLimits(10, 20);
    limited.SetValue(5);
    EXPECT_EQ(limited.GetValue(), 10);
    limited.SetValue(50);
    EXPECT_EQ(limited.GetValue(), 20);
    EXPECT_EQ(limited.GetText(), CString(L"20.00"));
    CSliderEdit single;
    single.AddRange(1, 1, 0);
    EXPECT_EQ(single.GetLastPosition(), 0);
    EXPECT_EQ(single.PosToValue(0), 1);
}

TEST(SliderEdit, LongPairsRoundTheirHalvesUpwards)
{
    struct Case { double value; long written; };
    for (const Case& c : { Case { 2.5, 3 }, Case { -2.5, -2 }, Case { 2.4, 2 }, Case { -2.6, -3 }, Case { 3.5, 4 } })
        EXPECT_EQ(CUpdateGraphControlSliderEditLong::RoundHalfUp(c.value), c.written) << c.value;
}

TEST(TimeCtrl, KeepsItsLastGoodTimeAndNormalisesWhatIsTyped)
{
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr);
    CTimeCtrl time;
    time.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &host, 1);
    time.SetTime(CTPos(10.0));
    time.SetWindowText(L"1:30");
    time.OnKillFocus();
    CString text;
    time.GetWindowText(text);
    EXPECT_EQ(text, CString(L"0:01:30.000"));
    time.SetWindowText(L"soon");
    time.OnKillFocus();
    time.GetWindowText(text);
    EXPECT_EQ(text, CString(L"0:01:30.000"));
    host.DestroyWindow();
}

} // namespace SliderEditTests
