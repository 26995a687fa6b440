// The scroll bar control: SB_CTL calls reach it, its position stays in the
// range its page allows, and what the user does comes to the parent as
// scroll codes with the control's handle while the bar waits to be moved.
#include "ControlTestSupport.h"
#include <gtest/gtest.h>
#include <QScrollBar>

using namespace ctltest;

namespace {

TEST(ScrollBarTest, ControlCallsKeepTheBarsOwnInfo)
{
    Parent parent;
    HWND bar = parent.Make(L"ScrollBar", SBS_HORZ, 30, L"", 10, 10, 200, 16);
    SCROLLINFO info { sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0 };
    // The page fits in the range: the last position is 90.
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &info, TRUE), 90);
    SCROLLINFO got { sizeof(got), SIF_ALL, 0, 0, 0, 0, 0 };
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &got));
    EXPECT_EQ(got.nMin, 0);
    EXPECT_EQ(got.nMax, 99);
    EXPECT_EQ(got.nPage, 10u);
    EXPECT_EQ(got.nPos, 90);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 20, TRUE), 90);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20);
    ASSERT_TRUE(SetScrollRange(bar, SB_CTL, 10, 30, TRUE));
    int low = 0, high = 0;
    GetScrollRange(bar, SB_CTL, &low, &high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 30);
    // The window's own bars are apart from the control's.
    EXPECT_EQ(GetScrollPos(bar, SB_HORZ), 0);
    auto *widget = qobject_cast<QScrollBar *>(WidgetOf(bar));
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->value(), 20);
    EXPECT_EQ(widget->orientation(), Qt::Horizontal);
    EXPECT_TRUE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH));
    EXPECT_FALSE(widget->isEnabled());
}

TEST(ScrollBarTest, UserActionsBecomeCodesAndTheParentMovesTheBar)
{
    Parent parent;
    HWND bar = parent.Make(L"ScrollBar", SBS_VERT, 31, L"", 10, 10, 16, 200);
    SCROLLINFO info { sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0 };
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    auto *widget = qobject_cast<QScrollBar *>(WidgetOf(bar));
    ASSERT_TRUE(widget);

    struct Case {
        QAbstractSlider::SliderAction action;
        int code;
    };
    const Case cases[] = {
        { QAbstractSlider::SliderSingleStepSub, SB_LINEUP },   { QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN },
        { QAbstractSlider::SliderPageStepSub, SB_PAGEUP },     { QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN },
        { QAbstractSlider::SliderToMinimum, SB_TOP },          { QAbstractSlider::SliderToMaximum, SB_BOTTOM },
    };
    for (const Case &c : cases) {
        parent.Clear();
        widget->triggerAction(c.action);
        const std::vector<Note> notes = parent.Of(WM_VSCROLL);
        ASSERT_EQ(notes.size(), 1u) << "action " << c.action;
        EXPECT_EQ(notes[0].code, c.code);
        EXPECT_EQ(notes[0].from, bar);
        // Nobody moved it: it stays.
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);
        EXPECT_EQ(widget->value(), 50);
    }

    // Dragging the thumb tracks, then ends with the position.
    parent.Clear();
    widget->setSliderDown(true);
    widget->setSliderPosition(70);
    SCROLLINFO track { sizeof(track), SIF_TRACKPOS, 0, 0, 0, 0, 0 };
    GetScrollInfo(bar, SB_CTL, &track);
    EXPECT_EQ(track.nTrackPos, 70);
    widget->setSliderDown(false);
    const std::vector<Note> notes = parent.Of(WM_VSCROLL);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].code, SB_THUMBTRACK);
    EXPECT_EQ(notes[0].pos, 70);
    EXPECT_EQ(notes[1].code, SB_THUMBPOSITION);
    EXPECT_EQ(notes[1].pos, 70);
    EXPECT_EQ(notes[2].code, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);
    EXPECT_EQ(widget->value(), 50);

    // Keys scroll too, and end when they come up.
    parent.Clear();
    SendMessageW(bar, WM_KEYDOWN, VK_DOWN, 1);
    SendMessageW(bar, WM_KEYUP, VK_DOWN, 1 | (3u << 30));
    const std::vector<Note> keys = parent.Of(WM_VSCROLL);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].code, SB_LINEDOWN);
    EXPECT_EQ(keys[1].code, SB_ENDSCROLL);
}

} // namespace
