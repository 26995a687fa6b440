// Activation as the desktop reports it back: the thread's active window
// follows the desktop without asking it for the same activation again.
#include "UserTestSupport.h"
#include <gtest/gtest.h>
#include <QWindow>

using namespace usertest;

namespace {

bool Exposed(HWND hwnd)
{
    QWidget *widget = WidgetOf(hwnd);
    return widget && widget->windowHandle() && widget->windowHandle()->isExposed();
}

size_t Activations(HWND hwnd)
{
    size_t count = 0;
    for (UINT message : Record().Of(hwnd, { WM_ACTIVATE }))
        count += message == WM_ACTIVATE;
    return count;
}

} // namespace

TEST(Activation, LateReportsOfTheDesktopSettleOnTheWindowAskedLast)
{
    if (!VnHasDisplay())
        GTEST_SKIP() << "the desktop's activations need a display";
    HWND first = MakeTopLevel(300, 200, WS_OVERLAPPEDWINDOW);
    HWND second = MakeTopLevel(300, 200, WS_OVERLAPPEDWINDOW);
    ShowWindow(first, SW_SHOW);
    ShowWindow(second, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return Exposed(first) && Exposed(second); }));
    PumpUntil([] { return false; }, 300);

    // Two requests in a row: the desktop reports the first one after the
    // second was made. Answering that report with a new request had the
    // two windows take turns for as long as the program ran.
    Record().Clear();
    SetActiveWindow(first);
    SetActiveWindow(second);
    PumpUntil([] { return false; }, 1500);

    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_LE(Activations(first) + Activations(second), 8u) << "the windows kept taking the activation in turns";
    const size_t settled = Activations(first) + Activations(second);
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(Activations(first) + Activations(second), settled) << "activation still changing hands";
    EXPECT_EQ(GetActiveWindow(), second);

    DestroyWindow(second);
    DestroyWindow(first);
}
