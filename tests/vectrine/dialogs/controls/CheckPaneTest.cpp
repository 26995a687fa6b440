// Preview panes as buttons: clicks on selectable and unselectable panes,
// radio groups that end at the next group, arrows past disabled panes, the
// button state, and the proportional fit of their contents.
#include "dialogs/CheckPane.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

class PaneParent : public CWnd
{
public:
    std::vector<std::pair<int, int>> m_clicks;  // id, code

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        m_clicks.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
};

class CheckPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 100),
                                      nullptr, 0));
        // Two groups: panes 1 to 4, then 5 and 6.
        for (size_t i = 0; i < m_panes.size(); ++i) {
            CCheckPane& pane = m_panes[i];
            pane.SetRadio(1);
            const int x = static_cast<int>(i) * 50;
            ASSERT_TRUE(pane.Create(&m_parent, CRect(x, 0, x + 40, 40), static_cast<UINT>(i + 1)));
        }
        m_panes[0].ModifyStyle(0, WS_GROUP);
        m_panes[4].ModifyStyle(0, WS_GROUP);
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    std::vector<int> Checks() const
    {
        std::vector<int> checks;
        for (const CCheckPane& pane : m_panes)
            checks.push_back(static_cast<int>(::SendMessageW(pane.m_hWnd, BM_GETCHECK, 0, 0)));
        return checks;
    }

    PaneParent m_parent;
    std::array<CCheckPane, 6> m_panes;
};

TEST_F(CheckPaneTest, CheckingOneRadioPaneUnchecksItsGroupOnly)
{
    m_panes[4].SetCheck(1);
    m_panes[1].SetCheck(1);
    m_panes[3].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(Checks(), (std::vector<int> { 0, 0, 0, 1, 1, 0 }));
    EXPECT_EQ(m_parent.m_clicks, (std::vector<std::pair<int, int>> { { 4, BN_CLICKED } }));
    // A click on the checked pane says nothing again; a double click does.
    m_panes[3].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    m_panes[3].SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(m_parent.m_clicks.size(), 2u);
    EXPECT_EQ(m_parent.m_clicks.back(), std::make_pair(4, static_cast<int>(BN_DOUBLECLICKED)));
    EXPECT_EQ(m_panes[3].SendMessage(BM_GETSTATE), BST_CHECKED | BST_FOCUS);
    EXPECT_EQ(m_panes[4].SendMessage(BM_GETSTATE), BST_CHECKED);
    // Both painting paths run.
    m_panes[3].SetDoubleBuffer(1);
    for (CCheckPane& pane : m_panes) {
        pane.Invalidate();
        pane.UpdateWindow();
    }
}

TEST_F(CheckPaneTest, ArrowKeysSkipDisabledPanesAndWrapInTheGroup)
{
    m_panes[1].EnableWindow(FALSE);
    m_panes[0].SendMessage(BM_SETCHECK, 1);
    m_panes[0].SetFocus();
    struct Case {
        UINT key;
        size_t from;
        size_t to;
    };
    const Case cases[] = {
        { VK_RIGHT, 0, 2 },  // past the disabled pane
        { VK_DOWN, 2, 3 },
        { VK_RIGHT, 3, 0 },  // wraps before the next group
        { VK_LEFT, 0, 3 },
    };
    for (const Case& c : cases) {
        m_panes[c.from].SendMessage(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(::GetFocus(), m_panes[c.to].m_hWnd) << c.from << " to " << c.to;
        EXPECT_EQ(m_panes[c.to].IsChecked(), 1);
        EXPECT_EQ(m_panes[c.from].IsChecked(), 0);
    }
    // With every other pane of its group disabled the arrows do nothing.
    m_panes[5].SendMessage(BM_SETCHECK, 1);
    m_panes[4].EnableWindow(FALSE);
    m_panes[5].SetFocus();
    m_panes[5].SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(::GetFocus(), m_panes[5].m_hWnd);
    EXPECT_EQ(m_panes[5].IsChecked(), 1);
}

TEST_F(CheckPaneTest, UnselectablePaneIgnoresClicksAndAnswersAsStatic)
{
    CCheckPane pane;
    ASSERT_TRUE(pane.Create(&m_parent, CRect(0, 50, 40, 90), 20));
    EXPECT_FALSE(pane.GetStyle() & WS_TABSTOP);
    m_panes[0].SetFocus();
    pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    pane.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_TRUE(m_parent.m_clicks.empty());
    EXPECT_EQ(::GetFocus(), m_panes[0].m_hWnd);
    EXPECT_EQ(pane.SendMessage(WM_GETDLGCODE), DLGC_STATIC);
    EXPECT_EQ(m_panes[0].SendMessage(WM_GETDLGCODE), DLGC_RADIOBUTTON | DLGC_WANTARROWS);
    // A focused radio pane that is not checked hands the focus to the checked one.
    m_panes[2].SetCheck(1);
    pane.SetFocus();
    m_panes[0].SetFocus();
    EXPECT_EQ(::GetFocus(), m_panes[2].m_hWnd);
}

TEST(CheckPaneFit, KeepsProportionsCentred)
{
    struct Case {
        int w, h;
        CRect target;
        CRect fitted;
    };
    const Case cases[] = {
        { 10, 40, CRect(0, 0, 101, 100), CRect(38, 0, 63, 100) },   // tall: 25 wide, 76 left over split 38/38
        { 40, 10, CRect(0, 0, 100, 101), CRect(0, 38, 100, 63) },   // wide
        { 10, 10, CRect(0, 0, 100, 51), CRect(24, 0, 75, 51) },     // odd leftover to the right
        { 0, 10, CRect(5, 5, 50, 50), CRect(5, 5, 50, 50) },        // no width: the target as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCheckPane::FitRect(c.w, c.h, c.target), c.fitted) << c.w << "x" << c.h;
}

}  // namespace
