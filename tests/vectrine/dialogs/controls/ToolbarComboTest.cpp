// The toolbar combo boxes: the font size box's parsing, formatting and
// ordered list, the zoom box's list, the notifications that dispatch the
// button's command with the combo as the current one, and the bar combo's
// select-or-show rule.
#include "dialogs/CbZoomPercent.h"
#include "dialogs/controls/CbBar.h"
#include "dialogs/controls/FontSizeToolbarCombo.h"
#include "dialogs/controls/ToolbarComboCommands.h"
#include "dialogs/controls/ZoomToolbarCombo.h"

#include <TestSupport/PrintCString.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// These tests build a frame, a toolbar and two combo boxes as real windows and work them by
// messages and direct calls. A key press or a reflected notification on a combo sends its command
// up to the frame, which records the command id together with the combo that is current at that
// moment. The tests then compare that record, the combo's last notification and its list with
// fixed values. The remaining tests make a bar combo, a zoom percent box or a hooked popup menu on
// the same windows.
constexpr UINT kSizeCommand = 40101;
constexpr UINT kZoomCommand = 40102;

// The frame that owns the toolbar: it hears the buttons' commands.
class CommandTarget : public CWnd
{
public:
    // One entry for each command in order of arrival: its id, and the combo that was current while
    // it was handled, or null if there was none.
    std::vector<std::pair<UINT, CComboBox*>> m_commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The current combo has to be read here, inside the dispatch, because it is null again
        // once the command has returned. LOWORD keeps the command id and drops the notification
        // code in the high word.
        m_commands.emplace_back(LOWORD(wParam), GetCurrentToolbarCombo());
        return CWnd::OnCommand(wParam, lParam);
    }
};

// The windows nest as frame, toolbar, combos, so each parent must exist before its children are
// made. Every test gets a new fixture, so the frame's record starts empty.
class ToolbarComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 400, 100), nullptr, 0));
        ASSERT_TRUE(m_toolBar.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 30),
                                       &m_frame, 1));
        // For a drop-down combo the rectangle's height of 200 takes in the opened list, not just
        // the edit line.
        ASSERT_TRUE(m_size.CreateButton(&m_toolBar, kSizeCommand, CRect(0, 0, 60, 200), CBS_DROPDOWN));
        ASSERT_TRUE(m_zoom.CreateButton(&m_toolBar, kZoomCommand, CRect(70, 0, 150, 200), CBS_DROPDOWN));
    }
    // Destroying the frame destroys its child windows with it, while the C++ objects that wrap
    // them still exist.
    void TearDown() override { m_frame.DestroyWindow(); }

    void PressEnter(CWnd& combo)
    {
        // The message is handed straight to PreTranslateMessage, so no message loop or keyboard
        // focus is needed. A true result means that the combo used up the Enter key.
        MSG msg {};
        msg.hwnd = combo.GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        EXPECT_TRUE(combo.PreTranslateMessage(&msg));
    }

    CommandTarget m_frame;
    CWnd m_toolBar;
    CFontSizeToolbarCombo m_size;
    ZoomToolbarCombo m_zoom;
};

TEST_F(ToolbarComboTest, TypedSizeAndEnterDispatchTheCommandWithTheCombo)
{
    m_size.SetWindowText(L"12");
    PressEnter(m_size);
    EXPECT_EQ(m_size.GetLastNotification(), static_cast<UINT>(QUI_TBBN_ENTER));
    ASSERT_EQ(m_frame.m_commands.size(), 1u);
    EXPECT_EQ(m_frame.m_commands[0].first, kSizeCommand);
    EXPECT_EQ(m_frame.m_commands[0].second, &m_size);
    EXPECT_EQ(GetCurrentToolbarCombo(), nullptr) << "restored after the dispatch";
    EXPECT_EQ(m_size.GetCurSel(), m_size.FindStringExact(-1, L"12"));

    // A new selection and the list closing, as the toolbar reflects them.
    m_toolBar.SendMessage(WM_COMMAND, MAKEWPARAM(kZoomCommand, CBN_SELCHANGE), reinterpret_cast<LPARAM>(m_zoom.m_hWnd));
    EXPECT_EQ(m_zoom.GetLastNotification(), static_cast<UINT>(QUI_TBBN_SELCHANGE));
    // The toolbar reflects the notification to the control whose handle is in lParam, so that
    // handle must be the zoom combo's own.
    m_toolBar.SendMessage(WM_COMMAND, MAKEWPARAM(kZoomCommand, CBN_CLOSEUP), reinterpret_cast<LPARAM>(m_zoom.m_hWnd));
    EXPECT_EQ(m_zoom.GetLastNotification(), static_cast<UINT>(QUI_TBBN_CLOSEUP));
    // One command came from Enter and one from each of the two notifications, so index 2 is the
    // closing of the list.
    ASSERT_EQ(m_frame.m_commands.size(), 3u);
    EXPECT_EQ(m_frame.m_commands[2].second, &m_zoom);
}

TEST_F(ToolbarComboTest, SizesParseInPointsWithinTheirRange)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        long size;
    };
    // Sizes are held in thousandths of a point: 10.5 becomes 10500, and one inch is 72 points, so
    // 72000. 99999 is still accepted while 100000 is refused, as are negative sizes and unknown
    // units.
    const Case cases[] = {
        { L"12", true, 12000 },     { L"10.5", true, 10500 },  { L" 12 pt", true, 12000 },
        { L"1in", true, 72000 },    { L"0", true, 0 },         { L"100000", false, 0 },
        { L"99999", true, 99999000 }, { L"-1", false, 0 },     { L"abc", false, 0 },
        { L"12 furlongs", false, 0 }, { L"", false, 0 },
    };
    for (const Case& c : cases) {
        m_size.SetWindowText(c.text);
        // The marker -7 shows that a failed parse leaves the caller's variable alone.
        long size = -7;
        EXPECT_EQ(m_size.ParseSize(size), c.ok) << c.text;
        EXPECT_EQ(size, c.ok ? c.size : -7) << c.text;
    }
    CString text;
    CFontSizeToolbarCombo::FormatSize(text, 10500);
    EXPECT_EQ(text, L"10.5");
    CFontSizeToolbarCombo::FormatSize(text, -1);
    EXPECT_EQ(text, L"");
}

TEST_F(ToolbarComboTest, SizeListStaysOrderedWithoutDuplicates)
{
    // Made with the font manager's sizes and 10 points shown.
    CString shown;
    m_size.GetWindowText(shown);
    EXPECT_EQ(shown, L"10");
    // 10 points is already shown, so setting 10000 reports no change; 14000 differs and reports
    // one.
    EXPECT_FALSE(m_size.SetSize(10000));
    EXPECT_TRUE(m_size.SetSize(14000));

    // The list is emptied so that only the sizes added below are counted. 11000 must go between
    // two entries, 500 before all of them, and the second 12000 must add nothing.
    m_size.ResetContent();
    m_size.AddSize(10000);
    m_size.AddSize(12000);
    m_size.AddSize(11000);
    m_size.AddSize(12000);
    m_size.AddSize(500);
    const std::vector<std::pair<std::wstring, long>> expected { { L"0.5", 500 }, { L"10", 10000 }, { L"11", 11000 },
                                                                { L"12", 12000 } };
    ASSERT_EQ(m_size.GetCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < m_size.GetCount(); ++i) {
        CString item;
        m_size.GetLBText(i, item);
        EXPECT_EQ(std::wstring(item), expected[static_cast<size_t>(i)].first);
        // The item data carries the size itself, so the entry's text need not be parsed again.
        EXPECT_EQ(static_cast<long>(m_size.GetItemData(i)), expected[static_cast<size_t>(i)].second);
    }
}

TEST_F(ToolbarComboTest, ZoomListHasTenEntriesEndingWithThePageFits)
{
    // The item data is the percentage times 9.6: 500 gives 4800 and 25 gives 240. Both page fits
    // carry 960, the same as 100%, so the data alone can't tell these three entries apart.
    const std::vector<std::pair<std::wstring, DWORD_PTR>> expected {
        { L"500%", 4800 }, { L"200%", 1920 }, { L"150%", 1440 }, { L"100%", 960 }, { L"75%", 720 },
        { L"50%", 480 },   { L"25%", 240 },   { L"10%", 96 },    { L"Full Page", 960 }, { L"Page Width", 960 },
    };
    ASSERT_EQ(m_zoom.GetCount(), 10);
    for (int i = 0; i < 10; ++i) {
        CString item;
        m_zoom.GetLBText(i, item);
        EXPECT_EQ(std::wstring(item), expected[static_cast<size_t>(i)].first);
        EXPECT_EQ(m_zoom.GetItemData(i), expected[static_cast<size_t>(i)].second);
    }
    EXPECT_EQ(m_zoom.GetCurSel(), 0);
}

TEST_F(ToolbarComboTest, BarComboSelectsAnEntryOrShowsTheText)
{
    CCbBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 80, 200), &m_toolBar, 7));
    for (const wchar_t* item : { L"25%", L"50%", L"100%" })
        bar.AddString(item);
    struct Case {
        const wchar_t* text;
        bool exact;
        int selected;
        const wchar_t* shown;
    };
    // The rows run in order on one combo, so each starts from the selection and text the row
    // before it left.
    const Case cases[] = {
        { L"50%", true, 1, L"50%" },
        { L"110%", true, CB_ERR, L"110%" },
        { L"110%", true, CB_ERR, L"110%" },   // the same text again changes nothing
        { L"1", false, 2, L"100%" },          // the first entry that begins with it
        { L"1", true, CB_ERR, L"1" },
        { nullptr, true, CB_ERR, L"" },
    };
    for (const Case& c : cases) {
        bar.SelectOrSetText(c.text, c.exact);
        EXPECT_EQ(bar.GetCurSel(), c.selected) << (c.text ? c.text : L"(none)");
        CString shown;
        bar.GetWindowText(shown);
        EXPECT_EQ(shown, c.shown);
    }
    // The font refresh gives the bars' font.
    bar.SendMessage(WM_VN_REFRESHFONT);
    // WM_GETFONT answers 0 while a control uses the system font, so any other value shows that a
    // font was set.
    EXPECT_NE(bar.SendMessage(WM_GETFONT), 0);
}

TEST_F(ToolbarComboTest, ZoomPercentShowsTheZoomButNotWhileTyped)
{
    CCbZoomPercent zoom;
    ASSERT_TRUE(zoom.Create(8, &m_toolBar, CPoint(0, 0)));
    ASSERT_EQ(zoom.GetCount(), 7);
    CRect rect;
    zoom.GetWindowRect(&rect);
    // Create is given only a position, so the width of 65 is the box's own choice.
    EXPECT_EQ(rect.Width(), 65);
    // 110 has no entry in the list, so nothing is selected, yet GetZoom still reads 110 back from
    // the shown text.
    const std::pair<int, int> cases[] = { { 150, 5 }, { 110, CB_ERR }, { 25, 0 } };
    for (const auto& [percent, selected] : cases) {
        zoom.SetZoom(percent);
        EXPECT_EQ(zoom.GetCurSel(), selected) << percent;
        int read = 0;
        ASSERT_TRUE(zoom.GetZoom(read));
        EXPECT_EQ(read, percent);
    }
    // The user's typing is kept while the box has the focus.
    m_frame.ShowWindow(SW_SHOW);
    zoom.SetFocus();
    zoom.SetCurSel(-1);
    zoom.SetWindowText(L"150");
    // In a drop-down combo the focus can sit in the inner edit window, so a child of the box
    // counts too.
    ASSERT_TRUE(::GetFocus() == zoom.m_hWnd || ::IsChild(zoom.m_hWnd, ::GetFocus()));
    zoom.SetZoom(75);
    CString shown;
    zoom.GetWindowText(shown);
    EXPECT_EQ(shown, L"150");
    zoom.SetWindowText(L"12.5");
    int read = 0;
    ASSERT_TRUE(zoom.GetZoom(read));
    // The zoom is read as a whole number, and 12.5 is rounded up to 13.
    EXPECT_EQ(read, 13);
    zoom.SetWindowText(L"wide");
    EXPECT_FALSE(zoom.GetZoom(read));
}

// The two hooks answer in place of a user at the menu: a command id stands for a choice, 0 for a
// menu closed without one.
UINT ChooseThirdCommand(HMENU, UINT, int, int, HWND) { return 40103; }
UINT ChooseNothing(HMENU, UINT, int, int, HWND) { return 0; }

// A menu run for a combo: the chosen command's handler sees the combo; after
// the menu (chosen or not) the combo before it is current again.
TEST_F(ToolbarComboTest, AMenuRunForAComboDispatchesItsCommandWithTheCombo)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 40103, L"Third");
    const struct {
        VN_TRACKPOPUPMENU_HOOK answer;
        size_t commands;
    } cases[] = { { &ChooseThirdCommand, 1 }, { &ChooseNothing, 0 } };
    for (const auto& c : cases) {
        m_frame.m_commands.clear();
        // The earlier hook is kept and put back after each run, so that the answer doesn't stay in
        // force for later menus.
        const VN_TRACKPOPUPMENU_HOOK before = ::VnSetTrackPopupMenuHook(c.answer);
        // The menu ran either way: without TPM_RETURNCMD its result says only that.
        EXPECT_TRUE(TrackComboMenu(&m_frame, &menu, 10, 10, &m_size));
        ::VnSetTrackPopupMenuHook(before);
        ASSERT_EQ(m_frame.m_commands.size(), c.commands);
        if (c.commands) {
            // The cast gives the pair the same element types as the recorded commands.
            EXPECT_EQ(m_frame.m_commands[0], std::make_pair(40103u, static_cast<CComboBox*>(&m_size)));
        }
        EXPECT_EQ(GetCurrentToolbarCombo(), nullptr);
    }
}

}  // namespace
