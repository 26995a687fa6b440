// Slider positions and values through ranges of their own steps; a long
// pair's halves rounded upwards; a time edit that keeps its last good time;
// the time slider's track, thumb and drags; the self-drawn trackbar's
// picture, keys, mouse and notices.
#include "AVUI/GraphControls.h"
#include "AVUI/SliderEdit.h"

#include <TestSupport/PrintCString.h>
#include <gtest/gtest.h>
#include <commctrl.h>
#include <vnselfdrawn.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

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

// A window that notes what its sliders tell it, and leaves the rest to MFC
// (which hands the notices back to the slider), and a buddy controller.
class NotedHost : public CWnd
{
public:
    struct Told
    {
        UINT code;
        int position;
        bool operator==(const Told&) const = default;
    };
    std::vector<Told> told;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_HSCROLL)
            told.push_back({ LOWORD(wParam), static_cast<short>(HIWORD(wParam)) });
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct NotedController : QUIBuddyController
{
    std::vector<double> values;
    QUIBuddiableControl* from { nullptr };
    void ValueChanged(const QCUnit& value, QUIBuddiableControl* control) override
    {
        values.push_back(value.GetValue());
        from = control;
    }
};

// Within a step or two on each channel: fills and lines may round apart.
bool Near(COLORREF a, COLORREF b)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= 2 && std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= 2
        && std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= 2;
}

TEST(SliderCtrlEx, DrawsItselfAndTellsItsParentAsATrackbarDoes)
{
    NotedHost host;
    host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 220, 44, nullptr, nullptr);
    const HWND made = ::CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 200, 24,
                                        host.m_hWnd, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(::VnIsSelfDrawn(made));
    CSliderCtrlEx slider;
    ASSERT_TRUE(slider.SubclassWindow(made));
    EXPECT_TRUE(::VnIsSelfDrawn(made));
    slider.SetRange(0, 100);
    slider.SetPageSize(10);
    slider.SetLineSize(1);
    slider.SetPos(40);
    EXPECT_EQ(slider.GetBuddyMinimum().GetValue(), 0);
    EXPECT_EQ(slider.GetBuddyMaximum().GetValue(), 100);
    EXPECT_EQ(slider.GetBuddyMaximum().GetUnit(), QCUnit::UnitId(5, 1.0));
    EXPECT_EQ(slider.GetBuddyValue().GetValue(), 40);
    slider.SetBuddyValue(QCUnit(60.7, 5));
    EXPECT_EQ(slider.GetPos(), 60);
    NotedController controller;
    slider.SetBuddyController(&controller);

    // Home tells 4, not a top-of-range code; Page Down tells 1 as a line step
    // does; every key of the list tells 8 when it comes up.
    struct Key { UINT vk; int position; UINT code; };
    for (const Key& k : { Key { VK_HOME, 0, TB_THUMBPOSITION }, Key { VK_NEXT, 10, TB_LINEDOWN },
                          Key { VK_RIGHT, 11, TB_LINEDOWN }, Key { VK_PRIOR, 1, TB_LINEUP }, Key { VK_LEFT, 0, TB_LINEUP },
                          Key { VK_UP, 0, TB_LINEUP }, Key { VK_END, 100, TB_THUMBPOSITION },
                          Key { VK_DOWN, 100, TB_LINEDOWN }, Key { VK_PRIOR, 90, TB_LINEUP } }) {
        host.told.clear();
        slider.SendMessage(WM_KEYDOWN, k.vk, 0);
        slider.SendMessage(WM_KEYUP, k.vk, 0);
        EXPECT_EQ(slider.GetPos(), k.position) << k.vk;
        EXPECT_EQ(host.told, (std::vector<NotedHost::Told> { { k.code, k.position }, { TB_ENDTRACK, k.position } })) << k.vk;
    }
    host.told.clear();
    slider.SendMessage(WM_KEYDOWN, 'A', 0);
    slider.SendMessage(WM_KEYUP, 'A', 0);
    EXPECT_TRUE(host.told.empty());
    EXPECT_EQ(slider.GetPos(), 90);
    // Each notice came back to the slider, which told its controller.
    ASSERT_EQ(controller.values.size(), 18u);
    EXPECT_EQ(controller.values[16], 90);
    EXPECT_EQ(controller.from, &slider);

    // A press puts the thumb under the pointer and drags it; the release
    // tells the last place twice, as tracking and as the thumb's position.
    CRect channel;
    slider.GetChannelRect(&channel);
    ASSERT_GT(channel.Width(), 100);
    host.told.clear();
    const int quarter = channel.left + (channel.Width() + 2) / 4;
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(quarter, 12));
    EXPECT_TRUE(slider.IsDragging());
    EXPECT_EQ(::GetCapture(), made);
    EXPECT_EQ(slider.GetPos(), 25);
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(channel.right + 30, 12));
    EXPECT_EQ(slider.GetPos(), 100);
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(channel.right + 30, 12));
    EXPECT_FALSE(slider.IsDragging());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(host.told, (std::vector<NotedHost::Told> { { TB_THUMBTRACK, 25 }, { TB_THUMBTRACK, 100 },
                                                         { TB_THUMBTRACK, 100 }, { TB_THUMBPOSITION, 100 } }));
    // A move without a press moves nothing.
    host.told.clear();
    slider.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(quarter, 12));
    EXPECT_EQ(slider.GetPos(), 100);
    EXPECT_TRUE(host.told.empty());

    // The picture: the channel along the top, the thumb's black five-sided
    // outline with its point at the top and its feet on the bottom.
    slider.SetPos(50);
    host.ShowWindow(SW_SHOWNA);
    host.UpdateWindow();
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    EXPECT_TRUE(::VnSaveWindowImage(host.m_hWnd, CString(VN_TEST_OUTPUT "/slider-ex.png")));
    CRect client, thumb;
    slider.GetClientRect(&client);
    slider.GetThumbRect(&thumb);
    thumb.InflateRect(4, 0);
    const int d = thumb.Width() / 2;
    EXPECT_TRUE(Near(::VnGetWindowPixel(made, channel.left, 0), ::GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_TRUE(Near(::VnGetWindowPixel(made, channel.left + 1, 2), ::GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(::VnGetWindowPixel(made, thumb.left + d, thumb.top), RGB(0, 0, 0));
    EXPECT_EQ(::VnGetWindowPixel(made, thumb.left, client.bottom - 1), RGB(0, 0, 0));
    EXPECT_EQ(::VnGetWindowPixel(made, thumb.left + 2 * d, client.bottom - 1), RGB(0, 0, 0));
    EXPECT_EQ(::VnGetWindowPixel(made, thumb.left + 1, client.bottom - 3), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(::VnGetWindowPixel(made, thumb.left + d, client.bottom - 2), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(::VnGetWindowPixel(made, client.right - 2, client.bottom - 2), ::GetSysColor(COLOR_BTNFACE));
    // Disabled, it has no outline.
    slider.EnableWindow(FALSE);
    EXPECT_EQ(::VnGetWindowPixel(made, thumb.left, client.bottom - 1), ::GetSysColor(COLOR_BTNFACE));
    slider.SetBuddyController(nullptr);
    host.DestroyWindow();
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
