// Windows: creation and destruction, geometry, relations and window data.
#include "UserTestSupport.h"
#include <gtest/gtest.h>

using namespace usertest;

namespace {

// Starts each test with an empty record and destroys the windows handed to Keep afterwards. The
// children need no Keep, since they go with their parents.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { Record().Clear(); }
    void TearDown() override
    {
        // The hook goes first: it may hold references to locals of the finished test, and the
        // DestroyWindow calls below send messages that would reach it.
        Record().answer = nullptr;
        for (HWND hwnd : m_windows)
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        Pump();
    }
    HWND Keep(HWND hwnd)
    {
        m_windows.push_back(hwnd);
        return hwnd;
    }
    std::vector<HWND> m_windows;
};

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder)
{
    HWND top = Keep(MakeTopLevel());
    ASSERT_TRUE(top);
    // The filter drops other messages, so these six are compared by their order and not by being
    // adjacent.
    const std::vector<UINT> created = Record().Of(top, { WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE });
    // Stops the test here if fewer arrived, as begin() + 6 would then run past the end.
    ASSERT_GE(created.size(), 6u);
    EXPECT_EQ(std::vector<UINT>(created.begin(), created.begin() + 6),
              (std::vector<UINT> { WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE }));

    HWND child = MakeChild(top, 5, 5, 50, 50);
    HWND grandchild = MakeChild(child, 1, 1, 10, 10);
    // Drops the creation messages so that the record holds only the destruction.
    Record().Clear();
    ASSERT_TRUE(DestroyWindow(top));
    // WM_DESTROY goes parent first, WM_NCDESTROY children first.
    std::vector<std::pair<HWND, UINT>> order;
    for (const Received &r : Record().messages)
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY)
            order.emplace_back(r.hwnd, r.message);
    const std::vector<std::pair<HWND, UINT>> expected {
        { top, WM_DESTROY }, { child, WM_DESTROY }, { grandchild, WM_DESTROY },
        { grandchild, WM_NCDESTROY }, { child, WM_NCDESTROY }, { top, WM_NCDESTROY },
    };
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(grandchild));
}

TEST_F(WindowTest, CreateFailsWhenCreateAnswersMinusOneOrClassIsUnknown)
{
    // Answering -1 to WM_CREATE makes the creation fail after the window already existed. Other
    // messages, WM_NCCREATE among them, still go to the default procedure.
    Record().answer = [](HWND, UINT message, WPARAM, LPARAM, LRESULT &result) {
        if (message != WM_CREATE)
            return false;
        result = -1;
        return true;
    };
    EXPECT_EQ(MakeTopLevel(), nullptr);
    Record().answer = nullptr;
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    // A child needs a parent.
    EXPECT_EQ(MakeChild(nullptr, 0, 0, 10, 10), nullptr);
}

TEST_F(WindowTest, GeometryAndCoordinateMappingFollowTheFrames)
{
    HWND top = Keep(MakeTopLevel(300, 200));
    HWND child = MakeChild(top, 20, 30, 100, 80, WS_CHILD | WS_VISIBLE | WS_BORDER);
    RECT rect;
    ASSERT_TRUE(GetClientRect(top, &rect));
    // The client area is as large as the window asked for: the top-level frame takes nothing from
    // the 300 by 200.
    EXPECT_EQ(rect.right, 300);
    EXPECT_EQ(rect.bottom, 200);
    ASSERT_TRUE(GetClientRect(child, &rect));
    EXPECT_EQ(rect.right, 98);  // a one-pixel border on each side
    EXPECT_EQ(rect.bottom, 78);
    ASSERT_TRUE(GetWindowRect(child, &rect));
    // MakeTopLevel puts its window at 10, 10, and the child's place counts from the parent's
    // client area.
    EXPECT_EQ(rect.left, 10 + 20);
    EXPECT_EQ(rect.top, 10 + 30);
    POINT pt { 0, 0 };
    ClientToScreen(child, &pt);
    // The client origin lies inside the border: 10 + 20 + 1 = 31 across and 10 + 30 + 1 = 41 down.
    EXPECT_EQ(pt.x, 31);
    EXPECT_EQ(pt.y, 41);
    ScreenToClient(top, &pt);
    // Back into the parent's client area the window's own 10, 10 comes off: 31 - 10 = 21 and 41 -
    // 10 = 31.
    EXPECT_EQ(pt.x, 21);
    EXPECT_EQ(pt.y, 31);
    POINT mapped { 5, 5 };
    MapWindowPoints(child, top, &mapped, 1);
    // The point moves by the child's place and border: 5 + 1 + 20 = 26 and 5 + 1 + 30 = 36.
    EXPECT_EQ(mapped.x, 26);
    EXPECT_EQ(mapped.y, 36);
    EXPECT_EQ(WindowFromPoint({ 35, 45 }), child);
    EXPECT_EQ(WindowFromPoint({ 15, 15 }), top);
    // This call takes client coordinates of the parent, so 25, 35 is the screen point 35, 45
    // tested above.
    EXPECT_EQ(ChildWindowFromPoint(top, { 25, 35 }), child);

    ASSERT_TRUE(MoveWindow(child, 40, 50, 60, 70, TRUE));
    ASSERT_TRUE(GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.right - rect.left, 60);
    const auto sizes = Record().Of(child, { WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE });
    ASSERT_GE(sizes.size(), 4u);
    // Only the last four count, because the record still holds the messages of the creation. The
    // move changes both place and size, so WM_MOVE and WM_SIZE both come.
    EXPECT_EQ(std::vector<UINT>(sizes.end() - 4, sizes.end()),
              (std::vector<UINT> { WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE }));

    // A window may refuse a size in WM_GETMINMAXINFO.
    Record().answer = [](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
        if (message != WM_GETMINMAXINFO)
            return false;
        // The sender reads the structure back after the call, so writing through lParam is the
        // answer. The 50 by 50 asked for below then becomes 150 by 120.
        reinterpret_cast<MINMAXINFO *>(lParam)->ptMinTrackSize = { 150, 120 };
        result = 0;
        return true;
    };
    SetWindowPos(top, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(top, &rect);
    EXPECT_EQ(rect.right - rect.left, 150);
    EXPECT_EQ(rect.bottom - rect.top, 120);
}

TEST_F(WindowTest, RelationsAndZOrderFollowSetWindowPos)
{
    HWND top = Keep(MakeTopLevel());
    // Both children cover the same 10 by 10 pixels, so the hit test at 12, 12 tells which one is
    // on top.
    HWND first = MakeChild(top, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE, 1);
    HWND second = MakeChild(top, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE, 2);
    EXPECT_EQ(GetParent(first), top);
    EXPECT_TRUE(IsChild(top, second));
    EXPECT_EQ(GetDlgItem(top, 2), second);
    EXPECT_EQ(GetDlgCtrlID(first), 1);
    // A new child goes below its siblings, so children walk in creation order.
    EXPECT_EQ(GetWindow(top, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(WindowFromPoint({ 12, 12 }), first);
    SetWindowPos(first, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), second);
    EXPECT_EQ(WindowFromPoint({ 12, 12 }), second);
    EXPECT_EQ(GetAncestor(first, GA_ROOT), top);

    // For a popup the parent argument names an owner. GetParent returns that owner too, though the
    // window is no child of it.
    HWND owned = Keep(CreateWindowExW(0, TestClass(), L"Owned", WS_POPUP | WS_CAPTION, 0, 0, 50, 50, top, nullptr,
                                      nullptr, nullptr));
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    EXPECT_EQ(GetParent(owned), top);
    // Destroying the owner takes the owned window along.
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowTest, WindowDataPropertiesAndSubclassing)
{
    HWND top = Keep(MakeTopLevel());
    // The call returns the former value, 0 for fresh extra bytes. Offset 8 is the last
    // pointer-sized slot in the 16 bytes of the class.
    EXPECT_EQ(SetWindowLongPtrW(top, 8, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(top, 8), 1234);
    EXPECT_EQ(GetWindowLongPtrW(top, 16), 0);  // past the extra bytes
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetWindowLongPtrW(top, GWLP_USERDATA, 99);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_USERDATA), 99);

    EXPECT_TRUE(SetPropW(top, L"Answer", reinterpret_cast<HANDLE>(42)));
    EXPECT_EQ(GetPropW(top, L"answer"), nullptr);  // property names are as given
    EXPECT_EQ(RemovePropW(top, L"Answer"), reinterpret_cast<HANDLE>(42));
    EXPECT_EQ(GetPropW(top, L"Answer"), nullptr);

    ASSERT_TRUE(SetWindowTextW(top, L"Drawing 1"));
    wchar_t text[32];
    EXPECT_EQ(GetWindowTextW(top, text, 32), 9);
    EXPECT_STREQ(text, L"Drawing 1");
    // A buffer of four takes three characters and the terminator, and the terminator is not
    // counted.
    EXPECT_EQ(GetWindowTextW(top, text, 4), 3);
    EXPECT_STREQ(text, L"Dra");

    // A lambda can become a plain window procedure only if it captures nothing, so the replaced
    // procedure is kept in a static.
    static WNDPROC previous = nullptr;
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_APP)
                return 7 + CallWindowProcW(previous, h, m, w, l);
            return CallWindowProcW(previous, h, m, w, l);
        })));
    Record().answer = [](HWND, UINT message, WPARAM, LPARAM, LRESULT &result) {
        result = 100;
        return message == WM_APP;
    };
    // The sum shows that both procedures ran: 100 from the hook through the old one, and 7 added
    // by the new one.
    EXPECT_EQ(SendMessageW(top, WM_APP, 0, 0), 107);
    // Unlike the property names above, registered message names ignore case, so both spellings
    // give one number.
    EXPECT_EQ(RegisterWindowMessageW(L"VnTest.Message"), RegisterWindowMessageW(L"vntest.message"));
    EXPECT_GE(RegisterWindowMessageW(L"VnTest.Message"), 0xC000u);
}

TEST_F(WindowTest, ShowEnableFocusAndCaptureSendTheirMessages)
{
    // Created without WS_VISIBLE, so that showing it is a step of the test.
    HWND top = Keep(MakeTopLevel(300, 200, WS_OVERLAPPEDWINDOW));
    HWND child = MakeChild(top, 0, 0, 50, 50, WS_CHILD | WS_VISIBLE);
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    ShowWindow(top, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);

    // Drops what showing the window sent, so the counts below cover only the focus change.
    Record().Clear();
    SetFocus(child);
    EXPECT_EQ(Record().Of(top, { WM_KILLFOCUS }).size(), 1u);
    EXPECT_EQ(Record().Of(child, { WM_SETFOCUS }).size(), 1u);
    EnableWindow(child, FALSE);
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_EQ(GetFocus(), nullptr);  // a disabled window loses the focus
    EXPECT_EQ(Record().Of(child, { WM_ENABLE }).size(), 1u);

    SetCapture(child);
    EXPECT_EQ(GetCapture(), child);
    SetCapture(top);
    // Moving the capture to another window tells the one that loses it.
    EXPECT_EQ(Record().Of(child, { WM_CAPTURECHANGED }).size(), 1u);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);

    ShowWindow(top, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(top));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(top));
    RECT rect;
    GetWindowRect(top, &rect);
    // Restoring brings back the width from before the window was maximized.
    EXPECT_EQ(rect.right - rect.left, 300);
}

TEST_F(WindowTest, AltF4ClosesTheTopLevelWindowOnceUnlessItIsDisabled)
{
    HWND top = Keep(MakeTopLevel());
    HWND child = MakeChild(top, 0, 0, 50, 50);
    int closes = 0;
    Record().answer = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT &result) {
        // WM_CLOSE for another window is left alone, so a close sent to the child would not be
        // counted.
        if (message != WM_CLOSE || hwnd != top)
            return false;
        ++closes;
        result = 0;
        return true;  // kept open, so the cases can follow one another
    };
    // The low bits are a repeat count of 1, and bit 29 says that Alt is down.
    const LPARAM alt = 1 | 1 << 29;
    const struct {
        const char *what;
        WPARAM key;
        LPARAM lParam;
        bool disabled;
        int closes;
    } cases[] = {
        { "Alt+F4 at the focused child", VK_F4, alt, false, 1 },
        { "the key held down", VK_F4, alt | 1 << 30, false, 0 },
        { "F4 without Alt", VK_F4, 1, false, 0 },
        { "Alt with another key", VK_F5, alt, false, 0 },
        { "the window disabled", VK_F4, alt, true, 0 },
    };
    for (const auto &c : cases) {
        closes = 0;
        // Set anew for each case, so that one case's state does not leak into the next.
        EnableWindow(top, c.disabled ? FALSE : TRUE);
        // The key goes to the child while the close is expected at the top-level window, so the
        // default handling has to find its way up.
        SendMessageW(child, WM_SYSKEYDOWN, c.key, c.lParam);
        EXPECT_EQ(closes, c.closes) << c.what;
    }
    EnableWindow(top, TRUE);
}

} // namespace
