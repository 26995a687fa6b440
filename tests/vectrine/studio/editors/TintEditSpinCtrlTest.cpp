// The tint edit: its texts both ways, the up-down's steps within -100..100,
// what the parent hears, and the up-down following the edit.
#include "studio/editors/TintEditSpinCtrl.h"

#include "dialogs/controls/EditUnit.h"

#include <afxcmn.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr int kEditId = 4405;
constexpr int kSpinId = 4406;

// Keeps the codes from EUN_VALUECHANGED upwards that come from the edit, and drops other commands.
// Returning TRUE reports each command as handled, which ends MFC's routing there.
class Parent : public CWnd
{
public:
    std::vector<UINT> heard;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        if (LOWORD(wParam) == kEditId && HIWORD(wParam) >= EUN_VALUECHANGED)
            heard.push_back(HIWORD(wParam));
        return TRUE;
    }
};

class TintEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 200, 60), nullptr, 0));
        // The edit is created through a temporary CEdit and then released from it. Without
        // UnsubclassWindow the delete would destroy the window too, and MFC allows a window only
        // one attached object, which is to be m_tint.
        CEdit* pEdit = new CEdit;
        pEdit->Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 70, 30), &m_parent, kEditId);
        pEdit->UnsubclassWindow();
        delete pEdit;
        // Also released from its wrapper, so m_spin has no window afterwards and the tests reach
        // the up-down through GetDlgItem.
        m_spin.Create(WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS, CRect(70, 10, 80, 30), &m_parent, kSpinId);
        m_spin.UnsubclassWindow();
        CDataExchange exchange(&m_parent, FALSE);
        // Attach is told only the edit's ID, so both windows are created before it is called.
        m_tint.Attach(&exchange, kEditId);
    }
    // Destroying the parent also destroys the edit and the up-down, its child windows.
    void TearDown() override { m_parent.DestroyWindow(); }

    CString Text() const
    {
        CString text;
        m_tint.GetWindowText(text);
        return text;
    }
    // In the parent's client coordinates, the same ones SetWindowPos takes for a child window.
    CRect SpinRect() const
    {
        CRect rect;
        m_parent.GetDlgItem(kSpinId)->GetWindowRect(&rect);
        m_parent.ScreenToClient(&rect);
        return rect;
    }

    Parent m_parent;
    CSpinButtonCtrl m_spin;
    CTintEditSpinCtrl m_tint;
};

} // namespace

// The percentage shown is 100 less the size of the tint, with the tint's sign: 70 shows as +30%
// and -70 as -30%. Tint 0 has a word of its own, so +0% and -0% can stand for the two ends, 100
// and -100.
TEST(TintTexts, ShowAndParseAreInverseAndOddTextsGiveNoTint)
{
    const std::pair<int, const wchar_t*> shown[] = {
        { 0, L"original" }, { 100, L"+0%" }, { -100, L"-0%" }, { 70, L"+30%" }, { -70, L"-30%" }, { 1, L"+99%" },
    };
    for (const auto& [tint, text] : shown) {
        EXPECT_EQ(CTintEditSpinCtrl::FormatTint(tint), text) << tint;
        EXPECT_EQ(CTintEditSpinCtrl::ParseTint(text), tint) << text;
    }
    // A number without a sign counts as positive, so 30 gives 70 and 0 gives 100. Text that is
    // empty, not a number or outside -100 to 100 gives tint 0.
    const std::pair<const wchar_t*, int> typed[] = {
        { L"150", 0 }, { L"-101", 0 }, { L"abc", 0 }, { L"", 0 }, { L"30", 70 }, { L" -5", -95 }, { L"0", 100 },
    };
    for (const auto& [text, tint] : typed)
        EXPECT_EQ(CTintEditSpinCtrl::ParseTint(text), tint) << text;
}

TEST_F(TintEdit, SpinStepsStopAtTheEndsAndTheParentHearsEachStepAndItsEnd)
{
    m_tint.SetTint(99);
    m_tint.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0));
    m_tint.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0));
    EXPECT_EQ(m_tint.GetTint(), 100);
    EXPECT_EQ(Text(), L"+0%");
    m_tint.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0));
    // Nothing is cleared after SetTint, so the list covers all that was heard since the set-up,
    // with a single EUN_EDITFINISHED at its end.
    EXPECT_EQ(m_parent.heard, (std::vector<UINT> { EUN_VALUECHANGED, EUN_VALUECHANGED, EUN_VALUECHANGED,
                                                   EUN_EDITFINISHED }));
    m_tint.SetTint(-100);
    m_tint.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
    EXPECT_EQ(m_tint.GetTint(), -100);
    // A typed text is read before the step.
    m_tint.SetWindowText(L"+30%");
    m_tint.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
    // The text +30% is tint 70, and one step down makes 69. A step from the earlier tint would
    // have stayed at -100.
    EXPECT_EQ(m_tint.GetTint(), 69);
}

TEST_F(TintEdit, LeavingTheEditCommitsWhatWasTypedAndShowsItAgain)
{
    m_tint.SetWindowText(L"25");
    // Clears what setting the text may have sent, so that only leaving the edit is measured.
    m_parent.heard.clear();
    m_tint.SendMessage(WM_KILLFOCUS);
    EXPECT_EQ(m_tint.GetTint(), 75);
    EXPECT_EQ(Text(), L"+25%");
    EXPECT_EQ(m_parent.heard, (std::vector<UINT> { EUN_VALUECHANGED, EUN_EDITFINISHED }));
}

TEST_F(TintEdit, TheSpinFollowsTheEditWhenItMovesHidesOrIsDisabled)
{
    const CRect before = SpinRect();
    // SWP_NOSIZE makes the two zero sizes ignored. The edit goes from (10, 10) to (40, 25), so the
    // up-down must shift by 30 and 15 and keep its size.
    m_tint.SetWindowPos(nullptr, 40, 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(SpinRect(), CRect(before.left + 30, before.top + 15, before.right + 30, before.bottom + 15));
    m_tint.EnableWindow(FALSE);
    EXPECT_FALSE(m_parent.GetDlgItem(kSpinId)->IsWindowEnabled());
    m_tint.ShowWindow(SW_HIDE);
    EXPECT_FALSE(m_parent.GetDlgItem(kSpinId)->IsWindowVisible());
}
