// Modal loops keep the rest of the program alive: other windows paint and
// timers fire while the owner waits, disabled.
#include "UserTestSupport.h"
#include <user/Modal.h>
#include <gtest/gtest.h>

using namespace usertest;

namespace {

// Runs modal loops and watches from a timer and a message hook what goes on inside them. Those
// callbacks are plain function pointers and can't capture, so they report through g_modal, which
// has to be reset before use. One loop ends by its condition, the other by a quit.
struct ModalState {
    HWND owner {};
    HWND other {};
    int ticks { 0 };
    bool ownerEnabledInside { true };
    int filtered { 0 };
};
ModalState g_modal;

TEST(ModalTest, OtherWindowsPaintAndTimersFireWhileTheOwnerWaitsDisabled)
{
    Record().Clear();
    g_modal = {};
    g_modal.owner = MakeTopLevel(200, 100);
    g_modal.other = MakeTopLevel(120, 80);
    Pump();
    HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, [](int code, WPARAM, LPARAM) -> LRESULT {
        if (code == MSGF_DIALOGBOX)
            ++g_modal.filtered;
        return 0;
    }, nullptr, 0);
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        ++g_modal.ticks;
        g_modal.ownerEnabledInside = IsWindowEnabled(g_modal.owner) != FALSE;
        // Asks for a new paint on each tick; the loop's condition needs two, so it ends only if
        // other is painted meanwhile.
        InvalidateRect(g_modal.other, nullptr, TRUE);
    });
    const size_t paintsBefore = Record().Of(g_modal.other, { WM_PAINT }).size();
    vn::user::RunModalLoopUntil(g_modal.owner, MSGF_DIALOGBOX, [&] {
        return g_modal.ticks >= 2 && Record().Of(g_modal.other, { WM_PAINT }).size() >= paintsBefore + 2;
    });
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(hook);
    EXPECT_GE(g_modal.ticks, 2);
    EXPECT_FALSE(g_modal.ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(g_modal.owner));
    EXPECT_GT(g_modal.filtered, 0);
    DestroyWindow(g_modal.owner);
    DestroyWindow(g_modal.other);
}

TEST(ModalTest, QuitEndsAModalLoopAndReachesTheOuterLoop)
{
    HWND owner = MakeTopLevel(100, 100);
    PostQuitMessage(3);
    // The condition never holds, so only the quit can end this loop. The peek below must still
    // find it, with its code 3.
    vn::user::RunModalLoopUntil(owner, MSGF_DIALOGBOX, [] { return false; });
    EXPECT_TRUE(IsWindowEnabled(owner));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    DestroyWindow(owner);
}

} // namespace
