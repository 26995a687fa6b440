// The two-part flyout button: the arrow drops the flyout, the face sends the
// button's command to the toolbar's owner, a disabled button does neither.
#include <QUI/TwoPartDynamicFlyoutButton.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the low word of every WM_COMMAND it receives, which is the command id.
class Owner : public CWnd
{
public:
    std::vector<UINT> m_commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        m_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

class Button : public QUITwoPartDynamicFlyoutButton
{
public:
    int m_drops { 0 };

protected:
    void OnDropDown() override { ++m_drops; }
};

TEST(TwoPartFlyoutButton, TheArrowDropsAndTheFaceSendsTheCommand)
{
    Owner owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 200, 40), nullptr, 0));
    CWnd bar;
    ASSERT_TRUE(bar.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &owner, 1));
    Button button;
    ASSERT_TRUE(button.Create(WS_VISIBLE, CRect(10, 2, 46, 24), &bar, 1841));
    // The arrow strip ends at the client's right edge: the button is 46 - 10 = 36 wide and 24 - 2
    // = 22 high, whatever its place in the bar.
    EXPECT_EQ(button.GetArrowRect(), CRect(36 - QUITwoPartDynamicFlyoutButton::kArrowWidth, 0, 36, 22));
    EXPECT_EQ(button.GetFaceRect().right, button.GetArrowRect().left);

    const auto press = [&](CPoint point) {
        button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    };
    // x = 32 lies in the arrow strip, x = 4 in the face.
    press(CPoint(32, 10));
    EXPECT_EQ(button.m_drops, 1);
    EXPECT_TRUE(owner.m_commands.empty());
    press(CPoint(4, 10));
    EXPECT_EQ(button.m_drops, 1);
    EXPECT_EQ(owner.m_commands, std::vector<UINT> { 1841 });

    // Disabling a window stops system input but not SendMessage, so these presses still reach the
    // button, whose own handling must ignore them.
    button.EnableWindow(FALSE);
    press(CPoint(32, 10));
    press(CPoint(4, 10));
    EXPECT_EQ(button.m_drops, 1);
    EXPECT_EQ(owner.m_commands.size(), 1u);
    // Takes the bar and button windows down while their C++ objects still exist.
    owner.DestroyWindow();
}

} // namespace
