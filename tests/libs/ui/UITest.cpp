// The user-interface library: where control bars keep their state, the
// menu manager forgetting menus that are gone and keeping named menus, the
// broadcaster's order, the spin-edit slider, the mouse-wheel service and the
// status bar's marked messages.
#include <QUI/BitmapManager.h>
#include <QUI/Broadcast.h>
#include <QUI/ControlBarMgr.h>
#include <QUI/CustomStatusBar.h>
#include <QUI/MenuMgr.h>
#include <QUI/MouseWheel.h>
#include <QUI/SpinEditSlider.h>

#include <afxwin.h>

#include <cmath>
#include <functional>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

TEST(ControlBarMgr, BarSectionsLieBelowTheSubKeyOnly)
{
    // The sub-key is static state; null clears it, and then even a named bar has no section.
    QUIControlBarMgr::SetRegSubKey(nullptr);
    EXPECT_TRUE(QUIControlBarMgr::GetBarSection(L"Tools").IsEmpty());
    QUIControlBarMgr::SetRegSubKey(L"QUIControlBarMgrInfo.1");
    EXPECT_EQ(QUIControlBarMgr::GetRegSubKey(), CString(L"QUIControlBarMgrInfo.1"));
    EXPECT_EQ(QUIControlBarMgr::GetBarSection(L"Tools"), CString(L"QUIControlBarMgrInfo.1\\Tools"));
    // A bar without a name gets an empty section rather than the sub-key with a trailing
    // backslash.
    EXPECT_TRUE(QUIControlBarMgr::GetBarSection(L"").IsEmpty());
    EXPECT_TRUE(QUIControlBarMgr::GetBarSection(nullptr).IsEmpty());
}

TEST(MenuMgr, IdleDropsDestroyedMenusOncePerIdleSpell)
{
    // The manager is a shared instance that may already hold menus, so the counts below are
    // measured against their value before this test's first AddMenu.
    QUIMenuMgr& manager = QUIMenuMgr::Instance();
    HMENU hBar = ::CreateMenu();
    HMENU hPopup = ::CreatePopupMenu();
    ::AppendMenuW(hPopup, MF_STRING, 100, L"Item");
    ::AppendMenuW(hBar, MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup), L"File");
    const int before = manager.GetMenuCount();
    manager.AddMenu(hBar);
    manager.AddMenu(hBar);  // once only
    // Adding the bar takes in its popup as well, hence two more; the repeated call adds nothing.
    EXPECT_EQ(manager.GetMenuCount(), before + 2);
    EXPECT_TRUE(manager.IsManaged(hPopup));

    ::DestroyMenu(hBar);  // with its popup
    // The argument is the idle count. Pass 2 leaves the dead handles listed and pass 1 drops both.
    // Neither call asks for more idle time, as both return FALSE.
    EXPECT_FALSE(manager.OnIdle(2));
    EXPECT_EQ(manager.GetMenuCount(), before + 2);  // not on later passes
    EXPECT_FALSE(manager.OnIdle(1));
    EXPECT_EQ(manager.GetMenuCount(), before);
    EXPECT_FALSE(manager.IsManaged(hPopup));
    // A null handle is ignored and not counted.
    manager.AddMenu(nullptr);
    EXPECT_EQ(manager.GetMenuCount(), before);

    manager.SetCommandImage(100, 3);
    EXPECT_EQ(manager.GetCommandImage(100), 3);
    // -1 takes the image away; it is also the answer for a command without one.
    manager.SetCommandImage(100, -1);
    EXPECT_EQ(manager.GetCommandImage(100), -1);
}

TEST(MenuMgr, NamedMenusAreFoundByTheirNamesWhileTheyExist)
{
    QUIMenuMgr& manager = QUIMenuMgr::Instance();
    HMENU hFirst = ::CreatePopupMenu();
    HMENU hSecond = ::CreatePopupMenu();
    manager.RegisterNamedMenu(L"VectrinePage", hFirst);
    EXPECT_EQ(manager.GetNamedMenu(L"VectrinePage"), hFirst);
    // Registering under a name also puts the menu under management, with no separate AddMenu.
    EXPECT_TRUE(manager.IsManaged(hFirst));
    manager.RegisterNamedMenu(L"VectrinePage", hSecond);
    EXPECT_EQ(manager.GetNamedMenu(L"VectrinePage"), hSecond) << "a later registration replaces";
    EXPECT_EQ(manager.GetNamedMenu(L"VectrineOther"), nullptr);
    EXPECT_EQ(manager.GetNamedMenu(nullptr), nullptr);
    // An unknown name is refused with FALSE, so no popup is tracked and the test does not wait for
    // input.
    EXPECT_FALSE(manager.TrackNamedMenu(L"VectrineOther", 0, 0, 0, nullptr));
    ::DestroyMenu(hSecond);
    // No idle pass has run since DestroyMenu, so the lookup itself has to notice the dead handle.
    // The replaced first menu, still alive here, does not come back under the name.
    EXPECT_EQ(manager.GetNamedMenu(L"VectrinePage"), nullptr) << "a destroyed menu is not handed out";
    ::DestroyMenu(hFirst);
    // The manager outlives this test, so the names are cleared from it.
    manager.RemoveNamedMenus();
}

namespace {

// A command target that answers one command and records that it was asked.
class CAnswering : public CCmdTarget
{
public:
    CAnswering(UINT id, std::vector<int>& log, int name) : m_id(id), m_log(log), m_name(name) {}
    // Logs before comparing, so a target that declines shows in the log too. The log is held by
    // reference and shared by the targets, which makes its order the order of asking.
    BOOL OnCmdMsg(UINT nID, int, void*, AFX_CMDHANDLERINFO*) override
    {
        m_log.push_back(m_name);
        return nID == m_id;
    }

private:
    UINT m_id;
    std::vector<int>& m_log;
    int m_name;
};

// Keeps the command notifications a child sends.
class CParentWnd : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The high word of wParam is the notification code when a control sends the command.
        if (message == WM_COMMAND)
            m_codes.push_back(HIWORD(wParam));
        // The wheel delta is signed: without the cast to short, -120 would be read as 65416.
        if (message == WM_MOUSEWHEEL)
            m_wheel.push_back(static_cast<short>(HIWORD(wParam)));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> m_codes, m_wheel;
};

} // namespace

TEST(Broadcast, TargetsAreAskedLastRegisteredFirstUntilOneAnswers)
{
    std::vector<int> log;
    CAnswering first(10, log, 1), second(20, log, 2), third(10, log, 3);
    QUIBroadcast broadcast;
    broadcast.AddBroadcastTarget(&first);
    broadcast.AddBroadcastTarget(&second);
    broadcast.AddBroadcastTarget(&third);
    broadcast.AddBroadcastTarget(&third);
    // Adding the third target twice keeps one entry.
    EXPECT_EQ(broadcast.GetBroadcastTargetCount(), 3);
    EXPECT_TRUE(broadcast.ReflectCmdMsg(10, 0, nullptr, nullptr));
    // The first target answers 10 as well, but the third was registered later and ends the search.
    EXPECT_EQ(log, (std::vector<int> { 3 }));
    log.clear();
    EXPECT_TRUE(broadcast.ReflectCmdMsg(20, 0, nullptr, nullptr));
    // The third declines 20 and the second takes it, so the first is not asked.
    EXPECT_EQ(log, (std::vector<int> { 3, 2 }));
    log.clear();
    broadcast.RemoveBroadcastTarget(&third);
    EXPECT_FALSE(broadcast.ReflectCmdMsg(30, 0, nullptr, nullptr));
    // Nobody answers 30, so the log shows the whole remaining list, without the removed target.
    EXPECT_EQ(log, (std::vector<int> { 2, 1 }));
}

TEST(BitmapManager, CommandsKeepTheirLastBitmap)
{
    QUIBitmapManager bitmaps;
    // 57600 appears twice: 590 replaces 584 and the count stays at two commands. A command without
    // a bitmap gives 0.
    const QUICommandBitmap pairs[] = { { 57600, 584 }, { 57601, 585 }, { 57600, 590 } };
    bitmaps.AddCommandBitmaps(pairs, 3);
    EXPECT_EQ(bitmaps.GetCommandBitmap(57600), 590u);
    EXPECT_EQ(bitmaps.GetCommandBitmap(57601), 585u);
    EXPECT_EQ(bitmaps.GetCommandBitmap(1), 0u);
    EXPECT_EQ(bitmaps.GetCommandCount(), 2);
    EXPECT_FALSE(bitmaps.AddToolBarResource(4711)) << "no such resource";
}

TEST(SpinEditSlider, EachPartChangesTheValueWithinTheRangeAndTellsTheParent)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 300, 40), nullptr, 0));
    QUISpinEditSlider slider;
    ASSERT_TRUE(slider.Create(WS_VISIBLE, CRect(0, 0, 175, 22), &parent, 1487));
    slider.SetRange(0, 100, 5);
    slider.SetValue(50);
    EXPECT_TRUE(parent.m_codes.empty()) << "setting the value tells nobody";

    // One spin step is the third argument of SetRange: 50 + 1 * 5 = 55.
    slider.OnSpin(1);
    EXPECT_DOUBLE_EQ(slider.GetValue(), 55);
    // The slider position counts thousandths of the range: 0 + 250 / 1000 * 100 = 25.
    slider.OnSliderMoved(250);
    EXPECT_DOUBLE_EQ(slider.GetValue(), 25);
    // 25 - 10 * 5 = -25, which is held at the minimum, 0.
    slider.OnSpin(-10);
    EXPECT_DOUBLE_EQ(slider.GetValue(), 0) << "kept within the range";

    // The rows run in order on one control, so a refused text must leave the value of the row
    // before it: 250 is held at 100, and the three refused texts keep 100. "nan" is refused
    // although wcstod would accept it, and "7x" because of what follows the digit.
    const struct {
        const wchar_t* text;
        bool number;
        double value;
    } edits[] = { { L"42", true, 42 }, { L" 250 ", true, 100 }, { L"abc", false, 100 }, { L"7x", false, 100 },
                  { L"nan", false, 100 }, { L"-3", true, 0 } };
    for (const auto& e : edits) {
        // The edit box is the child with id 1.
        CWnd* pEdit = slider.GetDlgItem(1);
        ASSERT_NE(pEdit, nullptr);
        pEdit->SetWindowText(e.text);
        EXPECT_EQ(slider.CommitEdit() != FALSE, e.number) << CStringA(e.text).GetString();
        EXPECT_DOUBLE_EQ(slider.GetValue(), e.value);
        CString shown;
        pEdit->GetWindowText(shown);
        // After a refused text the box is rewritten with the kept value; after an accepted one it
        // shows the limited value, such as 100 for 250.
        EXPECT_EQ(std::wcstod(shown.GetString(), nullptr), e.value) << "the edit box shows the value";
    }
    // The two spins and the slider move report first, then the three accepted edits. Refused edits
    // send nothing.
    EXPECT_EQ(parent.m_codes, (std::vector<int> { QUI_SES_SPIN, QUI_SES_SLIDER, QUI_SES_SPIN, QUI_SES_EDIT,
                                                  QUI_SES_EDIT, QUI_SES_EDIT }));
    // The minimum lies above the maximum, so the earlier range stays in force.
    slider.SetRange(10, 5);  // refused
    EXPECT_DOUBLE_EQ(slider.GetMinimum(), 0);

    // No value shown until one is set or chosen; leaving the empty box keeps it so.
    CWnd* pEdit = slider.GetDlgItem(1);
    CString shown;
    // Three ways to give a value again: setting it, spinning and moving the slider. Each must end
    // the indeterminate state and fill the box.
    for (const auto& choose : std::vector<std::function<void()>> { [&] { slider.SetValue(30); }, [&] { slider.OnSpin(1); },
                                                                     [&] { slider.OnSliderMoved(500); } }) {
        slider.SetIndeterminate();
        EXPECT_TRUE(slider.IsIndeterminate());
        pEdit->GetWindowText(shown);
        EXPECT_TRUE(shown.IsEmpty());
        // An empty box is no number, so committing it returns FALSE and must not turn the missing
        // value into 0.
        EXPECT_FALSE(slider.CommitEdit());
        EXPECT_TRUE(slider.IsIndeterminate());
        choose();
        EXPECT_FALSE(slider.IsIndeterminate());
        pEdit->GetWindowText(shown);
        EXPECT_FALSE(shown.IsEmpty());
    }
    slider.DestroyWindow();
    parent.DestroyWindow();
}

TEST(MouseWheel, TheServiceScrollsTheWindowUnderThePointerOnlyWhenAsked)
{
    // The windows stand apart, x from 0 to 100 and from 200 to 300, so x = 50 points at the sender
    // and x = 250 at the other window.
    CParentWnd from, under;
    ASSERT_TRUE(from.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(under.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(200, 0, 300, 100), nullptr, 0));
    QUIMouseWheel& wheel = QUIMouseWheel::Instance();
    // The first three rows each have one reason to decline: direct mode, the focus policy, or a
    // pointer over the sending window itself. The last has none of them and is taken.
    const struct {
        bool direct;
        int policy;
        CPoint at;
        bool taken;
    } cases[] = {
        { true, QUIMouseWheel::PolicyUnderPointer, CPoint(250, 50), false },
        { false, QUIMouseWheel::PolicyFocus, CPoint(250, 50), false },
        { false, QUIMouseWheel::PolicyUnderPointer, CPoint(50, 50), false },
        { false, QUIMouseWheel::PolicyUnderPointer, CPoint(250, 50), true },
    };
    wheel.SetAlwaysScroll(true);
    for (const auto& c : cases) {
        wheel.SetDirectMode(c.direct);
        wheel.SetPolicy(c.policy);
        under.m_wheel.clear();
        // Another window on top or a different placement would change which window lies under the
        // pointer, so the test is skipped rather than failed.
        if (::WindowFromPoint(c.at) != (c.at.x < 100 ? from.m_hWnd : under.m_hWnd))
            GTEST_SKIP() << "this display places windows elsewhere";
        EXPECT_EQ(wheel.HandleWheel(0, -120, c.at, &from) != FALSE, c.taken);
        // A taken turn arrives once with its delta unchanged; a declined one must not reach the
        // window at all.
        EXPECT_EQ(under.m_wheel, c.taken ? std::vector<int> { -120 } : std::vector<int> {});
    }
    // The service is a shared instance, so direct mode and the policy are set back for whatever
    // uses it next.
    wheel.SetDirectMode(false);
    wheel.SetPolicy(QUIMouseWheel::PolicyFocus);
    from.DestroyWindow();
    under.DestroyWindow();
}

TEST(StatusBarMessage, KeysBetweenBarsArePiecesOfTheirOwn)
{
    using Runs = std::vector<QUIStatusRun>;
    // Covers the edge cases too: a doubled ampersand becomes one inside a marked piece, a single
    // one stays, "||" gives no empty piece, and a bar left open marks everything to the end.
    const struct {
        const wchar_t* text;
        Runs runs;
        const wchar_t* plain;
    } cases[] = {
        { L"|Click| to select. |Drag| to marquee select.",
          Runs { { L"Click", true }, { L" to select. ", false }, { L"Drag", true }, { L" to marquee select.", false } },
          L"Click to select. Drag to marquee select." },
        { L"|Click && drag| to move.", Runs { { L"Click & drag", true }, { L" to move.", false } }, L"Click & drag to move." },
        { L"Ready", Runs { { L"Ready", false } }, L"Ready" },
        { L"", Runs {}, L"" },
        { L"||", Runs {}, L"" },
        { L"Press |Esc", Runs { { L"Press ", false }, { L"Esc", true } }, L"Press Esc" },
        { L"A & B", Runs { { L"A & B", false } }, L"A & B" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QUISplitStatusText(c.text), c.runs) << CStringA(c.text).GetString();
        EXPECT_EQ(QUIPlainStatusText(c.text), CString(c.plain));
    }
    // Null gives no runs, just as the empty text does.
    EXPECT_TRUE(QUISplitStatusText(nullptr).empty());
}

// The pane keeps the text it was given; the control shows the plain words
// and a marked text shows over the message pane, hidden by the progress
// display and by an unmarked text.
TEST(StatusBarMessage, MarkedTextsShowOverTheMessagePane)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 100), nullptr, 0));
    QUICustomStatusBar bar;
    ASSERT_TRUE(bar.Create(&parent));
    const UINT indicators[] = { ID_SEPARATOR, 0xE700 };
    bar.SetIndicators(indicators, 2);
    bar.MoveWindow(0, 70, 600, 24);
    // The overlay does not exist until a marked text needs it.
    EXPECT_EQ(bar.GetMessagePane(), nullptr);

    bar.SetPaneText(0, L"|Click| to select.");
    EXPECT_EQ(bar.GetPaneText(0), CString(L"|Click| to select."));
    wchar_t shown[64] = {};
    // Reads the text from the control itself, which holds the words without bars. SB_GETTEXTW
    // takes no buffer length, so the buffer must be large enough for the text.
    bar.SendMessage(SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, L"Click to select.");
    const QUIStatusMessagePane* pPane = bar.GetMessagePane();
    ASSERT_NE(pPane, nullptr);
    EXPECT_TRUE(pPane->IsWindowVisible());
    // "Click" is the marked run and " to select." the plain one.
    EXPECT_EQ(pPane->GetRuns().size(), 2u);
    CRect paneRect, item;
    pPane->GetWindowRect(&paneRect);
    // GetItemRect answers in the bar's client coordinates, so the overlay's screen rectangle is
    // converted before comparing.
    bar.ScreenToClient(&paneRect);
    bar.GetItemRect(0, &item);
    EXPECT_TRUE(item.PtInRect(paneRect.TopLeft())) << "over the message pane";
    EXPECT_LE(paneRect.right, item.right);

    bar.InitializeProgressControl(L"Printing", 0, 10, 0, 1, 0, RGB(0, 0, 255), 0, 0, TRUE);
    EXPECT_FALSE(pPane->IsWindowVisible()) << "the progress display covers the pane";
    bar.UninitializeProgressControl();
    // Ending the progress display brings the marked text back without setting it again.
    EXPECT_TRUE(pPane->IsWindowVisible());

    // The bar's window text goes to the message pane. It has no marks, so the overlay is hidden
    // but not destroyed, and pPane can still be asked.
    bar.SetWindowText(L"Ready");
    EXPECT_FALSE(pPane->IsWindowVisible());
    bar.SendMessage(SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, L"Ready");
    parent.DestroyWindow();
}
