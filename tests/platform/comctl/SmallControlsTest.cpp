// Tabs, trackbars, up-down controls, progress bars and tool tips: what they
// tell their parent, and what it may refuse.
#include "ComctlTestSupport.h"
#include <vnselfdrawn.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSlider>
#include <QToolTip>
#include <QTreeView>

using namespace comctltest;

namespace {

// Exercises tabs, trackbars, up-down controls, progress bars, tool tips and headers by sending
// them messages, keys and clicks, then compares their state with the notes the parent received.
// Each test gets its own parent window, and the recorder behind Recorded() is shared, so it is
// emptied in SetUp and again before each step whose notes are counted. Where the parent has a say,
// a test sets an answer callback that refuses the change and checks that nothing moved. Some tests
// go below the messages to the Qt widget behind a window, to click it or read its value.
class SmallControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Recorded().Clear();
        Recorded().answer = nullptr;
        m_parent = MakeParent();
        ASSERT_TRUE(m_parent);
    }
    void TearDown() override
    {
        // Removed before the window is destroyed, so that notifications sent on the way down do
        // not reach a test's callback.
        Recorded().answer = nullptr;
        DestroyWindow(m_parent);
        Pump();
    }
    HWND m_parent {};
};

TEST_F(SmallControlsTest, TabSelectionAsksTheParentWhichMayRefuse)
{
    HWND tab = MakeControl(m_parent, WC_TABCONTROLW, 0, 0, 0, 300, 200);
    ASSERT_TRUE(tab);
    for (LPCWSTR text : { L"General", L"Colour", L"Layers" }) {
        TCITEMW item {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(text);
        // The current count serves as the index, so each tab goes to the end. The first one
        // inserted becomes the selected tab, which is why the selection below is 0.
        SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)),
                     reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    // The program's own choice tells nobody.
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 2, 0), 0);
    EXPECT_TRUE(Recorded().notes.empty());
    // Goes back to the first tab, so that the click on the second one below is a real change of
    // selection.
    SendMessageW(tab, TCM_SETCURSEL, 0, 0);
    Pump();

    RECT second {};
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    TCHITTESTINFO hit { { (second.left + second.right) / 2, (second.top + second.bottom) / 2 }, 0 };
    EXPECT_EQ(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);

    Recorded().answer = [](NMHDR *header, LRESULT &result) {
        // A nonzero result to TCN_SELCHANGING keeps the old tab. The parent then hears no
        // TCN_SELCHANGE, since nothing changed.
        result = header->code == TCN_SELCHANGING;
        return header->code == TCN_SELCHANGING;
    };
    Click(tab, hit.pt.x, hit.pt.y);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Recorded().Codes({ TCN_SELCHANGING, TCN_SELCHANGE }), (std::vector<UINT> { TCN_SELCHANGING }));
    Recorded().answer = nullptr;
    Recorded().Clear();
    // The same click without the refusal goes through, and the asking note comes before the
    // telling one.
    Click(tab, hit.pt.x, hit.pt.y);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Recorded().Codes({ TCN_SELCHANGING, TCN_SELCHANGE }),
              (std::vector<UINT> { TCN_SELCHANGING, TCN_SELCHANGE }));

    // The display area lies inside the control, below the tabs, and back again.
    RECT client;
    GetClientRect(tab, &client);
    RECT display = client;
    // FALSE turns the window rectangle into the display area and TRUE goes the other way, so
    // applying both in turn must return to the client rectangle's top and bottom.
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    // Subtracting 1 lets the display area begin exactly at the bottom edge of the tabs: for a
    // bottom of 20, a top of 20 passes and 19 fails.
    EXPECT_GT(display.top, second.bottom - 1);
    EXPECT_LT(display.bottom, client.bottom);
    SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&display));
    EXPECT_EQ(display.top, client.top);
    EXPECT_EQ(display.bottom, client.bottom);
}

TEST_F(SmallControlsTest, TrackbarKeysSendTheirScrollCodes)
{
    HWND slider = MakeControl(m_parent, TRACKBAR_CLASSW, TBS_AUTOTICKS, 10, 10, 220, 30);
    ASSERT_TRUE(slider);
    // The minimum travels in the low word and the maximum in the high word.
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageW(slider, TBM_SETPAGESIZE, 0, 10);
    SendMessageW(slider, TBM_SETPOS, TRUE, 50);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 100);
    struct Case {
        UINT vk;
        UINT code;
        int pos;
    };
    // The rows depend on one another, since each key starts where the last one left the thumb: 50,
    // 51, 50, 51, 50, 60, 50, 0, 0, 100, 100. The left key at 0 and the page key at 100 check that
    // a key still sends its code when the position cannot move.
    const Case cases[] = {
        { VK_RIGHT, TB_LINEDOWN, 51 }, { VK_LEFT, TB_LINEUP, 50 },   { VK_DOWN, TB_LINEDOWN, 51 },
        { VK_UP, TB_LINEUP, 50 },      { VK_NEXT, TB_PAGEDOWN, 60 }, { VK_PRIOR, TB_PAGEUP, 50 },
        { VK_HOME, TB_TOP, 0 },        { VK_LEFT, TB_LINEUP, 0 },    { VK_END, TB_BOTTOM, 100 },
        { VK_NEXT, TB_PAGEDOWN, 100 },
    };
    for (const Case &c : cases) {
        Recorded().Clear();
        Key(slider, c.vk);
        EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), c.pos) << c.vk;
        // One key press makes exactly two notes, the key's own scroll code and then TB_ENDTRACK.
        // Even the up and down keys arrive as WM_HSCROLL, because the message follows the
        // trackbar's direction and not the key.
        ASSERT_EQ(Recorded().notes.size(), 2u) << c.vk;
        EXPECT_EQ(Recorded().notes[0].message, static_cast<UINT>(WM_HSCROLL));
        EXPECT_EQ(Recorded().notes[0].code, c.code) << c.vk;
        EXPECT_EQ(Recorded().notes[0].from, slider);
        EXPECT_EQ(Recorded().notes[1].code, static_cast<UINT>(TB_ENDTRACK));
    }
    // Setting the position from the program tells nobody, and stays in range.
    Recorded().Clear();
    SendMessageW(slider, TBM_SETPOS, TRUE, 500);
    // 500 is beyond the range and is held at its maximum of 100.
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 100);
    EXPECT_TRUE(Recorded().notes.empty());
}

TEST_F(SmallControlsTest, TrackbarClicksPageAndDragsTrack)
{
    HWND slider = MakeControl(m_parent, TRACKBAR_CLASSW, TBS_VERT | TBS_NOTICKS, 10, 10, 30, 220);
    SendMessageW(slider, TBM_SETRANGEMIN, FALSE, 0);
    SendMessageW(slider, TBM_SETRANGEMAX, TRUE, 100);
    SendMessageW(slider, TBM_SETPOS, TRUE, 50);
    Pump();
    RECT thumb {};
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int x = (thumb.left + thumb.right) / 2;
    // Below the thumb of a vertical trackbar: a page toward the maximum, sent as WM_VSCROLL.
    Click(slider, x, thumb.bottom + 20);
    // No page size was set, so the control's default of a fifth of the range applies: 20 of 100,
    // taking 50 to 70.
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 70);
    std::vector<UINT> codes;
    for (const Note &n : Recorded().notes)
        if (n.message == WM_VSCROLL)
            codes.push_back(n.code);
    EXPECT_EQ(codes, (std::vector<UINT> { TB_PAGEDOWN, TB_ENDTRACK }));

    Recorded().Clear();
    // Paging has moved the thumb from 50 to 70, so its rectangle must be fetched again, or the
    // press below could miss it and page instead of drag.
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int y = (thumb.top + thumb.bottom) / 2;
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    // Height 0 lies above the channel, so the position is held at the minimum, which is at the top
    // of a vertical trackbar.
    SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 0));
    SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(x, 0));
    codes.clear();
    for (const Note &n : Recorded().notes)
        codes.push_back(n.code);
    // The drag reports the position while tracking, once more as final when the button is
    // released, and then the end of the input.
    EXPECT_EQ(codes, (std::vector<UINT> { TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK }));
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(Recorded().notes[1].item, 0); // the position rides with the thumb codes
}

// A trackbar its program draws: the slider widget gives way to the window's
// own painting, while range, position, geometry and input go on as before;
// left to the class, it paints a plain channel and thumb.
TEST_F(SmallControlsTest, ASelfDrawnTrackbarKeepsItsStateAndPaintsPlainly)
{
    HWND slider = MakeControl(m_parent, TRACKBAR_CLASSW, 0, 10, 10, 220, 30);
    ASSERT_TRUE(slider);
    // Shown without being activated, since the test later reads back pixels that the window has
    // painted.
    ShowWindow(m_parent, SW_SHOWNA);
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageW(slider, TBM_SETPOS, TRUE, 50);
    Pump();
    // Before the switch a QSlider stands behind the window. WidgetOf is asked anew after each
    // switch, because the widget is exchanged while the window handle stays valid.
    EXPECT_NE(qobject_cast<QSlider *>(WidgetOf(slider)), nullptr);
    EXPECT_FALSE(VnIsSelfDrawn(slider));
    // Without a window there is nothing to switch, and the call reports failure.
    EXPECT_FALSE(VnSetSelfDrawn(nullptr, TRUE));

    ASSERT_TRUE(VnSetSelfDrawn(slider, TRUE));
    EXPECT_TRUE(VnIsSelfDrawn(slider));
    Pump();
    EXPECT_EQ(qobject_cast<QSlider *>(WidgetOf(slider)), nullptr);
    EXPECT_NE(WidgetOf(slider), nullptr);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 50);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 100);
    // The channel leaves half a thumb and a margin at each end; the thumb is
    // centred on the position along it.
    RECT channel {}, thumb {};
    SendMessageW(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    // For a width of 220 and a thumb 11 wide, half a thumb (5) and a margin of 4 give 9 at the
    // left and 220 - 9 = 211 at the right. Position 50 of 100 falls in the middle, (9 + 211) / 2 =
    // 110.
    EXPECT_EQ(channel.left, 9);
    EXPECT_EQ(channel.right, 211);
    EXPECT_EQ(thumb.right - thumb.left, 11);
    EXPECT_EQ((thumb.left + thumb.right) / 2, 110);
    // Painted by the class: the channel's and the thumb's edges on the face.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(VnGetWindowPixel(slider, 2, 2), face);
    EXPECT_NE(VnGetWindowPixel(slider, channel.left, channel.top), face);
    // The right side of a rectangle lies just outside it, so the last column of the thumb is right
    // - 1. The thumb's edge differs from the face, while its middle has the face colour.
    EXPECT_NE(VnGetWindowPixel(slider, thumb.right - 1, (thumb.top + thumb.bottom) / 2), face);
    EXPECT_EQ(VnGetWindowPixel(slider, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2), face);

    // Dragged along the channel, and paged beside the thumb, as before.
    const int y = (thumb.top + thumb.bottom) / 2;
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, y));
    // A quarter of the channel is 202 / 4 = 50, so the pointer goes to 59. That is 50 / 202 of the
    // range, 24.75, which rounds to 25.
    SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(channel.left + (channel.right - channel.left) / 4, y));
    SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(channel.left, y));
    // The button was released at the left end of the channel, yet the position is still 25: the
    // last mouse move decides, not the place of the release.
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 25);
    std::vector<UINT> codes;
    for (const Note &n : Recorded().notes)
        codes.push_back(n.code);
    EXPECT_EQ(codes, (std::vector<UINT> { TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK }));
    Recorded().Clear();
    Click(slider, channel.right - 2, y);
    // The click near the right end pages by the default 20, from 25 to 45, and does not jump to
    // the place clicked.
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 45);

    // Given back, the slider shows the position the trackbar kept.
    ASSERT_TRUE(VnSetSelfDrawn(slider, FALSE));
    Pump();
    auto *widget = qobject_cast<QSlider *>(WidgetOf(slider));
    ASSERT_NE(widget, nullptr);
    // The new slider widget is created after the position changed, so 45 shows that the value was
    // handed over from the trackbar's own state.
    EXPECT_EQ(widget->value(), 45);
}

TEST_F(SmallControlsTest, UpDownAsksBeforeStepping)
{
    HWND buddy = MakeControl(m_parent, L"Edit", WS_BORDER, 10, 10, 80, 22, 200);
    // The edit field must come directly before this control, because UDS_AUTOBUDDY picks the
    // previous window in the z-order. UDS_SETBUDDYINT then keeps the field's text in step with the
    // position.
    HWND spin = MakeControl(m_parent, UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS,
                            0, 0, 16, 22, 201);
    ASSERT_TRUE(buddy && spin);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), buddy);
    // Aligned to the buddy's right edge, which gives up the room.
    RECT b, s;
    GetWindowRect(buddy, &b);
    GetWindowRect(spin, &s);
    EXPECT_EQ(s.left, b.right);
    // The field was 80 wide and gave up the 16 of the arrows, which leaves 64.
    EXPECT_EQ(b.right - b.left, 64);

    SendMessageW(spin, UDM_SETRANGE32, 0, 2000);
    SendMessageW(spin, UDM_SETPOS32, 0, 999);
    wchar_t text[32];
    GetWindowTextW(buddy, text, 32);
    EXPECT_STREQ(text, L"999");
    Recorded().Clear();
    // The control is 22 high and split in half, so height 3 is on the upper arrow and height 19,
    // used further down, on the lower one.
    Click(spin, 8, 3); // the upper arrow
    const auto delta = Recorded().Of(WM_NOTIFY, UDN_DELTAPOS);
    ASSERT_EQ(delta.size(), 1u);
    // The question carries the position before the step, 999, and the change proposed, 1. Only the
    // scroll message that follows reports the new position, 1000.
    EXPECT_EQ(delta[0].item, 999);
    EXPECT_EQ(delta[0].value, 1);
    const auto scroll = Recorded().Of(WM_VSCROLL, SB_THUMBPOSITION);
    ASSERT_EQ(scroll.size(), 1u);
    EXPECT_EQ(scroll[0].item, 1000);
    GetWindowTextW(buddy, text, 32);
    // Without UDS_NOTHOUSANDS the number is written with a separator, which the control must also
    // understand when it reads the text back.
    EXPECT_STREQ(text, L"1,000");

    // A refusal leaves everything; the buddy's own text is read back first.
    Recorded().answer = [](NMHDR *header, LRESULT &result) {
        result = header->code == UDN_DELTAPOS;
        return header->code == UDN_DELTAPOS;
    };
    SetWindowTextW(buddy, L"1,500");
    Recorded().Clear();
    Click(spin, 8, 19); // the lower arrow
    // The position was 1000 until the click, so 1500 can only have come from the text of the
    // field.
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, UDN_DELTAPOS).at(0).item, 1500);
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, UDN_DELTAPOS).at(0).value, -1);
    EXPECT_TRUE(Recorded().Of(WM_VSCROLL, SB_THUMBPOSITION).empty());
    // The refusal stops the step to 1499 but does not undo the reading of the text, so the
    // position is now 1500 and no longer 1000.
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 1500);
    Recorded().answer = nullptr;
    // Arrow keys on the buddy step the control; the range holds at its ends.
    SendMessageW(spin, UDM_SETPOS32, 0, 2000);
    // The key goes to the edit field and not to the up-down control, which can act on it because
    // UDS_ARROWKEYS lets it watch its buddy's keys. At the maximum of 2000 the step has no effect.
    SendMessageW(buddy, WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 2000);
    SendMessageW(buddy, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 1999);
    // Text that is no number is an error for UDM_GETPOS.
    SetWindowTextW(buddy, L"abc");
    // UDM_GETPOS returns the position in the low word and an error mark in the high word, so only
    // the high word is of interest here.
    EXPECT_NE(HIWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 0);
}

TEST_F(SmallControlsTest, UpDownDefaultRangeRunsDownward)
{
    // Made without a buddy or a range, so that the class defaults are what is tested.
    HWND spin = MakeControl(m_parent, UPDOWN_CLASSW, 0, 0, 0, 16, 22);
    // The control's own range is 100 to 0: the upper arrow counts down.
    EXPECT_EQ(SendMessageW(spin, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
    // The range reads as maximum 0 in the low word and minimum 100 in the high word. The upper
    // arrow steps toward the maximum, so 10 becomes 9 and the proposed change is -1.
    SendMessageW(spin, UDM_SETPOS, 0, MAKELONG(10, 0));
    Click(spin, 8, 3);
    EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 9);
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, UDN_DELTAPOS).at(0).value, -1);
}

TEST_F(SmallControlsTest, ProgressBarStepsWithinItsRange)
{
    HWND bar = MakeControl(m_parent, PROGRESS_CLASSW, 0, 0, 0, 200, 16);
    ASSERT_TRUE(bar);
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        int pos;
    };
    // The rows run in sequence on one bar, and each message returns the old value: the old range,
    // position or step. Adding 100 to 150 is held at 200, and -5 is held at 0. The step was 10 by
    // default before it became 30. Stepping from 190 gives 220, which is 20 past the end, so the
    // bar continues at 20.
    const Case cases[] = {
        { PBM_SETRANGE32, 0, 200, MAKELONG(0, 100), 0 },
        { PBM_SETPOS, 150, 0, 0, 150 },
        { PBM_DELTAPOS, 100, 0, 150, 200 }, // held at the top
        { PBM_SETPOS, static_cast<WPARAM>(-5), 0, 200, 0 },
        { PBM_SETSTEP, 30, 0, 10, 0 },
        { PBM_STEPIT, 0, 0, 0, 30 },
        { PBM_SETPOS, 190, 0, 30, 190 },
        { PBM_STEPIT, 0, 0, 190, 20 }, // past the end it starts over
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SendMessageW(bar, c.message, c.wParam, c.lParam), c.result) << c.message;
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.pos) << c.message;
    }
    PBRANGE range {};
    // TRUE asks for the lower limit as the return value, while the structure receives both limits.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iHigh, 200);
}

TEST_F(SmallControlsTest, ToolTipAsksTheOwnerForCallbackText)
{
    HWND button = MakeControl(m_parent, L"ComctlTestParent", 0, 10, 10, 60, 24, 300);
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, m_parent, nullptr,
                               nullptr, nullptr);
    ASSERT_TRUE(tip);
    TTTOOLINFOW tool {};
    tool.cbSize = sizeof(tool);
    // TTF_IDISHWND makes uId a window handle, so the whole window is the tool. TTF_SUBCLASS lets
    // the tool tip watch that window's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_parent;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    // No text is stored for this tool: the owner window, given in hwnd, is asked with
    // TTN_GETDISPINFOW when the tip is about to show.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
    TTTOOLINFOW area {};
    area.cbSize = sizeof(area);
    area.hwnd = m_parent;
    area.uId = 7;
    // A tool that is an area of the parent, in the parent's client coordinates. It has neither
    // flag set, so the program must relay mouse messages for it.
    area.rect = { 100, 100, 200, 150 };
    area.lpszText = const_cast<LPWSTR>(L"Fixed text");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&area)));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    // Cuts the wait before a tip shows to one millisecond, so that the test need not sit out the
    // usual delay.
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(1, 0));
    Recorded().answer = [](NMHDR *header, LRESULT &) {
        if (header->code != TTN_GETDISPINFOW)
            return false;
        // The text goes into the buffer inside the notification itself, which holds 80 characters
        // including the terminator.
        wcscpy(reinterpret_cast<NMTTDISPINFOW *>(header)->szText, L"From the owner");
        return true;
    };

    // The subclassed tool window's mouse movement reaches the tool tip by itself.
    SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    // With a null lParam the message only tells whether a tool is current. The tip shows after a
    // timer, so messages must be pumped until it does.
    ASSERT_TRUE(PumpUntil([&] { return SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0) != 0; }));
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, TTN_GETDISPINFOW).size(), 1u);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("From the owner"));

    // A rectangle tool through relayed messages; a click hides the tip.
    MSG msg { m_parent, WM_MOUSEMOVE, 0, MAKELPARAM(120, 120), 0, {} };
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    ASSERT_TRUE(PumpUntil([&] {
        TTTOOLINFOW current {};
        current.cbSize = sizeof(current);
        // The first tool may still be current for a while, so the wait checks the id and not
        // merely that some tip is showing.
        return SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)) && current.uId == 7;
    }));
    wchar_t text[80] {};
    TTTOOLINFOW get {};
    get.cbSize = sizeof(get);
    get.hwnd = m_parent;
    get.uId = 7;
    get.lpszText = text;
    // The wParam is the room in the buffer, in characters, and must match the array above.
    SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&get));
    EXPECT_STREQ(text, L"Fixed text");
    msg.message = WM_LBUTTONDOWN;
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    EXPECT_FALSE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));

    // A tracking tool shows where and while the program says, whatever the mouse does.
    TTTOOLINFOW track {};
    track.cbSize = sizeof(track);
    track.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    track.hwnd = m_parent;
    track.uId = 9;
    track.lpszText = const_cast<LPWSTR>(L"50%");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&track)));
    // The position is set before the tip is activated, so that it comes up in the right place.
    // TTF_ABSOLUTE keeps the tool tip from choosing a place of its own.
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(200, 150));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&track));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("50%"));
    msg.message = WM_MOUSEMOVE;
    msg.lParam = MAKELPARAM(5, 5);
    // An ordinary move at (5, 5) must leave the tracking tip alone, and the new text set next
    // still reaches it on the screen.
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    track.lpszText = const_cast<LPWSTR>(L"75%");
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&track));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("75%"));
    SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&track));
    EXPECT_FALSE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    DestroyWindow(tip);
}

// A click on a header section through Qt, as a person makes it.
void ClickSection(QHeaderView *header, int section)
{
    // Aims at the middle of the section, away from its edges, where a press would start a resize
    // instead of a click.
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The buttons given with an event describe the state after it, so the release names the left
    // button as its cause but none as still held.
    QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Mouse events of a scroll area arrive at its viewport, so they are sent there and not to the
    // header itself. sendEvent returns after delivery, which allows both events to live on the
    // stack.
    QApplication::sendEvent(header->viewport(), &press);
    QApplication::sendEvent(header->viewport(), &release);
}

TEST_F(SmallControlsTest, HeaderKeepsItemsLaysOutAndTellsOfClicks)
{
    // HDS_BUTTONS makes the sections behave like buttons, which the click at the end of the test
    // needs.
    HWND header = MakeControl(m_parent, WC_HEADERW, HDS_BUTTONS, 0, 0, 300, 24);
    ASSERT_TRUE(header);
    for (int i = 0; i < 3; ++i) {
        HDITEMW item {};
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_LPARAM;
        item.pszText = const_cast<LPWSTR>(L"Column");
        // The widths 50, 60 and 70 differ so that a mix-up of items shows. The third item starts
        // at 50 + 60 = 110, and its data value is 7 + 2 = 9.
        item.cxy = 50 + i * 10;
        item.lParam = 7 + i;
        EXPECT_EQ(SendMessageW(header, HDM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)), i);
    }
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
    HDITEMW get {};
    get.mask = HDI_WIDTH | HDI_LPARAM;
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, 2, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(get.cxy, 70);
    EXPECT_EQ(get.lParam, 9);
    RECT third {};
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third)));
    EXPECT_EQ(third.left, 110);
    // Layout takes the header's height off the top of the rectangle given.
    RECT area { 0, 0, 300, 200 };
    WINDOWPOS pos {};
    // The layout structure holds only pointers: the header reads and shrinks the rectangle through
    // one and writes its own place through the other.
    HDLAYOUT layout { &area, &pos };
    ASSERT_TRUE(SendMessageW(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
    EXPECT_GT(pos.cy, 0);
    EXPECT_EQ(area.top, pos.cy);

    Pump();
    auto *view = qobject_cast<QHeaderView *>(WidgetOf(header));
    ASSERT_TRUE(view);
    ClickSection(view, 1);
    const auto clicks = Recorded().Of(WM_NOTIFY, HDN_ITEMCLICKW);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].from, header);
}

TEST_F(SmallControlsTest, ListHeaderClicksReachTheListsParent)
{
    HWND list = MakeControl(m_parent, WC_LISTVIEWW, LVS_REPORT, 0, 0, 300, 200);
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<LPWSTR>(L"Title");
        column.cx = 100;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    Pump();
    // The list's widget contains a tree view that shows the columns, and its header is what a
    // person would click.
    auto *view = qobject_cast<QTreeView *>(WidgetOf(list)->findChild<QTreeView *>());
    ASSERT_TRUE(view);
    Recorded().Clear();
    ClickSection(view->header(), 1);
    // The header's own notification comes first and the list's column click follows, both arriving
    // at the list's parent.
    EXPECT_EQ(Recorded().Codes({ HDN_ITEMCLICKW, LVN_COLUMNCLICK }),
              (std::vector<UINT> { HDN_ITEMCLICKW, LVN_COLUMNCLICK }));
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, LVN_COLUMNCLICK).at(0).value, 1);
    // The sender is the header window, the same one LVM_GETHEADER returns, so a parent can tell it
    // from the list.
    EXPECT_EQ(Recorded().Of(WM_NOTIFY, HDN_ITEMCLICKW).at(0).from,
              reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)));
    // Widths set by the program reach the header without telling anyone.
    Recorded().Clear();
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(140, 0));
    EXPECT_TRUE(Recorded().Codes({ HDN_ITEMCHANGEDW, HDN_ENDTRACKW }).empty());
    // Reads the width from the Qt header directly, to show that the new value arrived there
    // although no notification was sent.
    EXPECT_EQ(view->header()->sectionSize(0), 140);
}

} // namespace
