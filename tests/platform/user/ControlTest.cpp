// Tool bars, status bars, the multiple-document client, input from Qt and
// windows drawn into image files.
#include "UserTestSupport.h"
#include <gtest/gtest.h>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <thread>

using namespace usertest;

namespace {

// Drives controls through their window messages and checks the outcome twice, with the Win32 calls
// and on the Qt widgets behind the handles. Each test gets its own 400 by 300 top-level window in
// m_top, and the tests read the shared message record to see which window received what, and in
// which order. Input goes in as Qt events and is looked for in the record after Pump() has run the
// queue.
class ControlTest : public ::testing::Test {
protected:
    // The record is emptied before the window is made, so whatever its creation records is still
    // there when a test starts. Tests that depend on exact sequences clear it again.
    void SetUp() override
    {
        Record().Clear();
        m_top = MakeTopLevel(400, 300);
        Pump();
    }
    void TearDown() override
    {
        // An answer may hold references to locals of the test body, which are gone by now, and
        // destroying the window sends messages that could still call it.
        Record().answer = nullptr;
        DestroyWindow(m_top);
        Pump();
    }
    // Picks the commands sent to m_top out of the record, in order of arrival. Only the low word
    // of wParam, the identifier, is kept.
    std::vector<UINT> Commands()
    {
        std::vector<UINT> ids;
        for (const Received &r : Record().messages)
            if (r.hwnd == m_top && r.message == WM_COMMAND)
                ids.push_back(LOWORD(r.wParam));
        return ids;
    }
    HWND m_top {};
};

TEST_F(ControlTest, ToolBarKeepsButtonStatesAndClicksBecomeCommands)
{
    // For a child window the menu argument carries the control's identifier, not a menu.
    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, 0, 0, 400, 28,
                               m_top, reinterpret_cast<HMENU>(59392), nullptr, nullptr);
    ASSERT_TRUE(bar);
    TBBUTTON buttons[3] {};
    // The fields run image, command, state, style. For the separator the first one is a width, 8,
    // instead of an image index.
    buttons[0] = { 0, 100, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1 };
    buttons[1] = { 8, 0, 0, TBSTYLE_SEP, {}, 0, -1 };
    buttons[2] = { 1, 101, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, -1 };
    ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons)));
    EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 3);
    // The separator takes index 1, so the second real button is at 2.
    EXPECT_EQ(SendMessageW(bar, TB_COMMANDTOINDEX, 101, 0), 2);
    // The new state is the low word. Zero drops TBSTATE_ENABLED, which is what disables the
    // button.
    SendMessageW(bar, TB_SETSTATE, 100, MAKELONG(0, 0));
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 100, 0), 0);
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONENABLED, 100, 0));
    SendMessageW(bar, TB_CHECKBUTTON, 101, TRUE);
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 101, 0));

    auto *qbar = qobject_cast<QToolBar *>(WidgetOf(bar));
    ASSERT_TRUE(qbar);
    const QList<QAction *> actions = qbar->actions();
    // The separator is an action as well, so the action indexes match the button indexes used
    // above.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[2]->isChecked());
    // A click on the check button unchecks it and tells the parent.
    actions[2]->trigger();
    Pump();
    EXPECT_EQ(Commands(), (std::vector<UINT> { 101 }));
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONCHECKED, 101, 0));
    // A disabled button gives nothing.
    actions[0]->trigger();
    Pump();
    // The record was not cleared in between, so the one command is still the 101 from the first
    // click.
    EXPECT_EQ(Commands().size(), 1u);
    RECT item;
    ASSERT_TRUE(SendMessageW(bar, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item)));
    // Item 2 has a button and a separator to its left, so it cannot start at the bar's edge.
    EXPECT_GT(item.left, 0);
}

TEST_F(ControlTest, StatusBarKeepsPartsAndTexts)
{
    HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE, 0, 270, 400, 30, m_top, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(status);
    // These are the right edges of the parts, not widths; -1 lets the last part run to the end of
    // the bar.
    const int rights[3] = { 200, 300, -1 };
    ASSERT_TRUE(SendMessageW(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights)));
    SendMessageW(status, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L"CAP"));
    wchar_t text[16];
    // The low word of the result is the text length, 3 for CAP; the high word holds the drawing
    // style and is left out of the comparison.
    EXPECT_EQ(LOWORD(SendMessageW(status, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text))), 3);
    EXPECT_STREQ(text, L"CAP");
    // Three parts were set, so 2 is the highest valid index and a text for part 5 is refused.
    EXPECT_FALSE(SendMessageW(status, SB_SETTEXTW, 5, reinterpret_cast<LPARAM>(L"x")));
    RECT part;
    ASSERT_TRUE(SendMessageW(status, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&part)));
    // Part 2 begins where part 1 ends, at the second entry of rights.
    EXPECT_EQ(part.left, 300);
}

TEST_F(ControlTest, MultipleDocumentClientActivatesAndArrangesItsChildren)
{
    HMENU windowMenu = CreatePopupMenu();
    AppendMenuW(windowMenu, MF_STRING, 0xE132, L"&Cascade");
    // The second field is the identifier of the first child; the following children count up from
    // it, so it must lie above the frame's own commands.
    CLIENTCREATESTRUCT ccs { windowMenu, 0xFF00 };
    HWND client = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                  0, 400, 300, m_top, nullptr, nullptr, &ccs);
    ASSERT_TRUE(client);
    HWND first = CreateMDIWindowW(TestClass(), L"One", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  client, nullptr, 0);
    HWND second = CreateMDIWindowW(TestClass(), L"Two", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   client, nullptr, 0);
    ASSERT_TRUE(first && second);
    // A new child becomes active as it is created, so the one made last is expected here and at
    // the top of the z-order below.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)), second);
    EXPECT_EQ(GetWindow(client, GW_CHILD), second);
    EXPECT_FALSE(Record().Of(second, { WM_MDIACTIVATE }).empty());
    // The Window menu lists the children, the active one checked; its items activate them.
    ASSERT_EQ(GetMenuItemCount(windowMenu), 4);
    wchar_t text[32];
    // The four items are Cascade, a separator and the two children, so position 2 is the first
    // child and 3 the second.
    GetMenuStringW(windowMenu, 2, text, 32, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&1 One");
    EXPECT_EQ(GetMenuState(windowMenu, 3, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    // The choice has to go through DefFrameProcW with the client's handle: that is where child
    // identifiers are turned into an activation.
    DefFrameProcW(m_top, client, WM_COMMAND, GetMenuItemID(windowMenu, 2), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)), first);
    SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(second), 0);
    SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
    EXPECT_EQ(GetWindow(client, GW_CHILD), first);
    SendMessageW(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    RECT a, b;
    GetWindowRect(first, &a);
    GetWindowRect(second, &b);
    // Horizontal tiling stacks the children, but which one is on top is left open, so either order
    // passes.
    EXPECT_TRUE(a.bottom <= b.top || b.bottom <= a.top);
    SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(first), 0);
    BOOL maximized = FALSE;
    SendMessageW(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized));
    EXPECT_TRUE(maximized);
    // Closing the active child activates the other one.
    SendMessageW(first, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)), second);
    // The closed child's entry has left the menu: Cascade, the separator and the second child
    // remain.
    EXPECT_EQ(GetMenuItemCount(windowMenu), 3);
    // The menu was never attached to a window, so no window destroys it and the test has to.
    DestroyMenu(windowMenu);
}

TEST_F(ControlTest, QtInputBecomesMouseKeyAndCharacterMessages)
{
    HWND child = MakeChild(m_top, 50, 40, 100, 100);
    SetFocus(child);
    QWidget *widget = WidgetOf(child);
    ASSERT_TRUE(widget);
    // Cleared after SetFocus, so the messages of the focus change do not mix with those of the
    // input.
    Record().Clear();
    const QPoint local(10, 12);
    QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // The key is sent to the top window's widget on purpose; it must still arrive at the child,
    // which has the focus.
    QApplication::sendEvent(WidgetOf(m_top), &key);
    Pump();
    LPARAM where = 0;
    WPARAM keys = 0;
    for (const Received &r : Record().messages)
        if (r.hwnd == child && r.message == WM_LBUTTONDOWN) {
            where = r.lParam;
            keys = r.wParam;
        }
    EXPECT_EQ(GET_X_LPARAM(where), 10);
    EXPECT_EQ(GET_Y_LPARAM(where), 12);
    EXPECT_EQ(keys, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
    // Keys go to the focus window; TranslateMessage adds the character.
    const auto keyMessages = Record().Of(child, { WM_KEYDOWN, WM_CHAR });
    // Comparing the whole list also proves that the key came once and that the character followed
    // it.
    EXPECT_EQ(keyMessages, (std::vector<UINT> { WM_KEYDOWN, WM_CHAR }));
    for (const Received &r : Record().messages) {
        if (r.message == WM_CHAR) {
            EXPECT_EQ(r.wParam, static_cast<WPARAM>(L'a'));
        }
    }
    EXPECT_TRUE(GetKeyState('A') & 0x8000);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(WidgetOf(m_top), &up);
    // The key is up now, but not yet for whoever handles the messages before it.
    EXPECT_FALSE(GetAsyncKeyState('A') & 0x8000);
    EXPECT_TRUE(GetKeyState('A') & 0x8000);
    // Taking the release out of the queue is what brings GetKeyState up to date.
    Pump();
    EXPECT_FALSE(GetKeyState('A') & 0x8000);
}

// A press and its release that arrive together (a quick click) while the
// top window has the capture: the top window's handler of the press gives
// the capture to the child under the pointer, and the release queued behind
// the press follows the capture to the child, at the child's own point, with
// the keys as sent. Messages a program posts go where they were posted.
TEST_F(ControlTest, MouseInputQueuedBehindAPressFollowsTheCaptureItsHandlerTook)
{
    HWND child = MakeChild(m_top, 50, 40, 100, 100);
    QWidget *widget = WidgetOf(child);
    ASSERT_TRUE(widget);
    // With the capture here, the press sent to the child's widget below is delivered to the top
    // window.
    SetCapture(m_top);
    Record().Clear();
    const QPoint local(10, 12);
    QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Both events are sent before anything is pumped, so the release is already waiting when the
    // press is handled.
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
    // A window filter sees the release as the capture's.
    MSG peeked {};
    Record().answer = [this, child, &peeked](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT &) {
        if (hwnd == m_top && message == WM_LBUTTONDOWN) {
            SetCapture(child);
            // PM_NOREMOVE leaves the release in the queue, so the Pump() below still delivers it
            // and the record shows it.
            PeekMessageW(&peeked, child, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE);
        }
        return false;
    };
    PostMessageW(m_top, WM_LBUTTONUP, 0, MAKELPARAM(1, 2));
    Pump();
    EXPECT_EQ(peeked.hwnd, child);
    EXPECT_EQ(peeked.wParam, static_cast<WPARAM>(0)) << "no button is down any more";
    std::vector<Received> ups;
    for (const Received &r : Record().messages)
        if (r.message == WM_LBUTTONUP || r.message == WM_LBUTTONDOWN)
            ups.push_back(r);
    ASSERT_EQ(ups.size(), 3u);
    EXPECT_EQ(ups[0].hwnd, m_top) << "the press, where the capture was";
    EXPECT_EQ(ups[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    // The child sits at 50, 40 in the top window, so its point 10, 12 becomes 50 + 10 = 60 and 40
    // + 12 = 52.
    EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), 60);
    EXPECT_EQ(GET_Y_LPARAM(ups[0].lParam), 52);
    EXPECT_EQ(ups[1].hwnd, child) << "the release, where the capture went";
    EXPECT_EQ(ups[1].message, static_cast<UINT>(WM_LBUTTONUP));
    // Seen from the child the same position is 10, 12 again; the point is recalculated for the
    // window that now has the capture.
    EXPECT_EQ(GET_X_LPARAM(ups[1].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(ups[1].lParam), 12);
    EXPECT_EQ(ups[1].wParam, static_cast<WPARAM>(0));
    EXPECT_EQ(ups[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(ups[2].hwnd, m_top) << "posted by the program";
    EXPECT_EQ(ups[2].lParam, MAKELPARAM(1, 2));
    ReleaseCapture();
}

TEST_F(ControlTest, ChangesFromOtherThreadsReachTheWidgets)
{
    HWND child = MakeChild(m_top, 10, 10, 50, 50);
    std::thread other([child] {
        EnableWindow(child, FALSE);
        SetWindowPos(child, nullptr, 30, 40, 60, 20, SWP_NOZORDER);
    });
    // The move waits for this thread; pumping lets it through.
    EXPECT_TRUE(PumpUntil([child] {
        RECT r;
        GetWindowRect(child, &r);
        // The child starts 50 wide and the move makes it 60, so the width shows that the other
        // thread's call has gone through.
        return r.right - r.left == 60;
    }));
    // Joining before the pumping would hang: the other thread waits in SetWindowPos for this one,
    // which would be waiting for it.
    other.join();
    Pump();
    QWidget *widget = WidgetOf(child);
    ASSERT_TRUE(widget);
    EXPECT_FALSE(widget->isEnabled());
    EXPECT_EQ(widget->geometry(), QRect(30, 40, 60, 20));
}

TEST_F(ControlTest, WindowsAreSavedAsImageFiles)
{
    HWND child = MakeChild(m_top, 10, 10, 100, 50, WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME);
    ASSERT_TRUE(child);
    const std::wstring path = QString(VN_TEST_OUTPUT "/window.png").toStdWString();
    ASSERT_TRUE(VnSaveWindowImage(m_top, path.c_str()));
    QImage image(QString::fromStdWString(path));
    ASSERT_FALSE(image.isNull());
    // The image covers the whole window, at the size SetUp asked for.
    EXPECT_EQ(image.width(), 400);
    EXPECT_EQ(image.height(), 300);
    // The child's caption is drawn in the active or inactive caption colour.
    const QRgb caption = image.pixel(10 + 30, 10 + 4 + 5);
    // The first point, 40 across and 19 down, is in the child's caption. The second lies outside
    // the child, which ends at 110, 60.
    EXPECT_NE(caption, image.pixel(300, 200));
}

} // namespace
