// Slider positions and values through ranges of their own steps; a long
// pair's halves rounded upwards; a time edit that keeps its last good time;
// the time slider's track, thumb and drags.
#include "AVUI/GraphControls.h"
#include "AVUI/SliderEdit.h"

#include <TestSupport/PrintCString.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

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

// A slider that records its drags; one that cancels them as they begin.
struct DraggedSlider : CTimeSlider
{
    bool cancel { false };
    std::vector<double> drags;
    int ends { 0 };
    void DoDragBegin(UINT, CPoint) override
    {
        if (cancel)
            m_dragging = false;
    }
    void DoDrag(UINT, CPoint point) override { drags.push_back(GetPosFromPoint(point)); }
    void DoDragEnd(UINT, CPoint) override { ++ends; }
};

TEST(TimeSlider, HoldsItsPositionToTheTrackAndHandsDragsOn)
{
    EXPECT_EQ(CTimeSlider::GetBestSize(CSize(60, 40)), CSize(100, 20));
    EXPECT_EQ(CTimeSlider::GetBestSize(CSize(300, 10)), CSize(300, 20));

    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 260, 60, nullptr, nullptr);
    // In place of a placeholder, at its best size: 212 by 20, track 6..206.
    CStatic placeholder;
    placeholder.Create(L"", WS_CHILD, CRect(10, 10, 222, 50), &host, 4070);
    DraggedSlider slider;
    ASSERT_TRUE(slider.Create(4070, &host, nullptr, true));
    EXPECT_EQ(host.GetDlgItem(4070), &slider);
    CRect client;
    slider.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(212, 20));
    EXPECT_EQ(slider.GetTrackRect(), CRect(6, 4, 206, 16));
    // Created disabled: no thumb until enabled.
    EXPECT_FALSE(slider.IsWindowEnabled());

    struct Case { double set; double held; int thumbLeft; };
    for (const Case& c : { Case { 1.5, 1.0, 202 }, Case { -1.0, 0.0, 2 }, Case { 0.25, 0.25, 52 } }) {
        slider.SetPos(c.set);
        EXPECT_EQ(slider.GetPos(), c.held);
        CRect thumb;
        slider.GetThumbRect(thumb);
        EXPECT_EQ(thumb, CRect(c.thumbLeft, 5, c.thumbLeft + 8, 14)) << c.set;
    }
    EXPECT_EQ(slider.GetPosFromPoint(CPoint(0, 0)), 0.0);
    EXPECT_EQ(slider.GetPosFromPoint(CPoint(106, 0)), 0.5);
    EXPECT_EQ(slider.GetPosFromPoint(CPoint(400, 0)), 1.0);

    slider.EnableWindow(TRUE);
    host.ShowWindow(SW_SHOWNA);
    host.UpdateWindow();
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    EXPECT_TRUE(::VnSaveWindowImage(host.m_hWnd, CString(VN_TEST_OUTPUT "/time-slider.png")));

    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(56, 8));
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(156, 8));
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(156, 8));
    slider.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(206, 8));
    EXPECT_EQ(slider.drags, (std::vector<double> { 0.25, 0.75 }));
    EXPECT_EQ(slider.ends, 1);
    // A drag cancelled as it begins goes no further.
    slider.cancel = true;
    slider.drags.clear();
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(56, 8));
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(156, 8));
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(156, 8));
    EXPECT_TRUE(slider.drags.empty());
    EXPECT_EQ(slider.ends, 1);
    host.DestroyWindow();
}

} // namespace SliderEditTests
