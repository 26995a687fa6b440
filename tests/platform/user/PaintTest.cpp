// Invalid regions and WM_PAINT: only what was invalidated is painted. The
// drawing layer is linked, so window DCs and regions are its own.
#include "UserTestSupport.h"
#include <vngdi.h>
#include <gtest/gtest.h>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <thread>

using namespace usertest;

namespace {

TEST(PaintTest, PaintingReachesOnlyTheInvalidatedRegion)
{
    Record().Clear();
    std::vector<RECT> painted;
    int paints = 0;
    Record().answer = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT &result) {
        if (message != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT all;
        GetClientRect(hwnd, &all);
        // The first paint lays the window colour, later ones a highlight:
        // whatever the DC lets through shows where painting reached.
        FillRect(dc, &all, reinterpret_cast<HBRUSH>((paints == 0 ? COLOR_WINDOW : COLOR_HIGHLIGHT) + 1));
        painted.push_back(ps.rcPaint);
        ++paints;
        EndPaint(hwnd, &ps);
        result = 0;
        return true;
    };
    HWND hwnd = MakeTopLevel(120, 100);
    UpdateWindow(hwnd);
    ASSERT_EQ(paints, 1);
    Pump();
    ASSERT_EQ(paints, 1);  // nothing is invalid any more

    const RECT a { 10, 10, 20, 20 }, b { 50, 60, 70, 80 };
    InvalidateRect(hwnd, &a, FALSE);
    InvalidateRect(hwnd, &b, FALSE);
    const RECT validated { 60, 70, 70, 80 };
    ValidateRect(hwnd, &validated);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.bottom, 80);
    Pump();
    ASSERT_EQ(paints, 2);  // both parts come in one WM_PAINT
    EXPECT_EQ(painted.back().left, 10);
    EXPECT_EQ(painted.back().top, 10);
    EXPECT_EQ(painted.back().right, 70);
    EXPECT_EQ(painted.back().bottom, 80);

    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), window = GetSysColor(COLOR_WINDOW);
    struct Probe {
        int x, y;
        bool painted;
    };
    for (const Probe &p : { Probe { 10, 10, true }, Probe { 19, 19, true }, Probe { 20, 20, false },
                            Probe { 35, 35, false }, Probe { 55, 65, true }, Probe { 65, 75, false },
                            Probe { 100, 90, false } })
        EXPECT_EQ(VnGetWindowPixel(hwnd, p.x, p.y), p.painted ? highlight : window) << p.x << "," << p.y;
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));

    // A hidden window is not painted; showing it invalidates all of it.
    ShowWindow(hwnd, SW_HIDE);
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    EXPECT_EQ(paints, 2);
    ShowWindow(hwnd, SW_SHOW);
    Pump();
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(painted.back().right, 120);
    Record().answer = nullptr;
    DestroyWindow(hwnd);
}

TEST(PaintTest, LockedWindowIsNotPaintedUntilUnlockedAndThenWhole)
{
    Record().Clear();
    std::vector<std::pair<HWND, RECT>> painted;
    Record().answer = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT &result) {
        if (message != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        painted.emplace_back(hwnd, ps.rcPaint);
        EndPaint(hwnd, &ps);
        result = 0;
        return true;
    };
    HWND hwnd = MakeTopLevel(120, 100);
    HWND child = MakeChild(hwnd, 10, 10, 40, 30);
    HWND other = MakeTopLevel(60, 60);
    Pump();
    painted.clear();

    ASSERT_TRUE(LockWindowUpdate(hwnd));
    // One window at a time.
    EXPECT_FALSE(LockWindowUpdate(other));
    const RECT part { 5, 5, 15, 15 };
    InvalidateRect(hwnd, &part, TRUE);
    InvalidateRect(child, nullptr, TRUE);
    InvalidateRect(other, nullptr, TRUE);
    UpdateWindow(hwnd);
    Pump();
    ASSERT_EQ(painted.size(), 1u);  // only the window not locked
    EXPECT_EQ(painted[0].first, other);
    painted.clear();

    ASSERT_TRUE(LockWindowUpdate(nullptr));
    Pump();
    RECT client;
    GetClientRect(hwnd, &client);
    bool window = false, inside = false;
    for (const auto &[h, r] : painted) {
        window |= h == hwnd && r.left == 0 && r.top == 0 && r.right == client.right && r.bottom == client.bottom;
        inside |= h == child;
    }
    EXPECT_TRUE(window);
    EXPECT_TRUE(inside);
    // Now another window can be locked.
    EXPECT_TRUE(LockWindowUpdate(other));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    Record().answer = nullptr;
    DestroyWindow(other);
    DestroyWindow(hwnd);
}

TEST(PaintTest, EraseBackgroundFillsWithTheClassBrushBeforePaint)
{
    Record().Clear();
    HWND hwnd = MakeTopLevel(60, 40);
    Pump();
    const auto messages = Record().Of(hwnd, { WM_PAINT, WM_ERASEBKGND });
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(messages[1], static_cast<UINT>(WM_ERASEBKGND));  // sent from within BeginPaint
    EXPECT_EQ(VnGetWindowPixel(hwnd, 30, 20), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(VnGetWindowPixel(hwnd, 60, 20), CLR_INVALID);
    DestroyWindow(hwnd);
}

// The drawing layer's regions go in and out of the update region, and a
// paint DC takes any GDI drawing clipped to it.
TEST(PaintTest, GdiRegionsAndDrawingReachTheUpdateRegion)
{
    Record().Clear();
    int paints = 0;
    Record().answer = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT &result) {
        if (message != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        EXPECT_EQ(WindowFromDC(dc), hwnd);
        HBRUSH brush = CreateSolidBrush(paints == 0 ? RGB(255, 255, 255) : RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(dc, brush);
        SelectObject(dc, GetStockObject(NULL_PEN));
        Rectangle(dc, 0, 0, 201, 101);
        SelectObject(dc, old);
        DeleteObject(brush);
        ++paints;
        EndPaint(hwnd, &ps);
        result = 0;
        return true;
    };
    HWND hwnd = MakeTopLevel(200, 100, WS_POPUP | WS_VISIBLE);
    UpdateWindow(hwnd);
    ASSERT_EQ(paints, 1);

    // Two squares meeting at a corner: not one rectangle.
    HRGN invalid = CreateRectRgn(10, 10, 30, 30);
    HRGN second = CreateRectRgn(30, 30, 50, 50);
    CombineRgn(invalid, invalid, second, RGN_OR);
    InvalidateRgn(hwnd, invalid, FALSE);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(hwnd, update, FALSE), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(update, invalid));
    UpdateWindow(hwnd);
    ASSERT_EQ(paints, 2);
    EXPECT_EQ(GetUpdateRgn(hwnd, update, FALSE), NULLREGION);

    const struct {
        int x, y;
        COLORREF colour;
    } probes[] = { { 15, 15, RGB(255, 0, 0) }, { 45, 45, RGB(255, 0, 0) }, { 40, 15, RGB(255, 255, 255) },
                   { 15, 40, RGB(255, 255, 255) }, { 150, 80, RGB(255, 255, 255) } };
    for (const auto &p : probes)
        EXPECT_EQ(VnGetWindowPixel(hwnd, p.x, p.y), p.colour) << p.x << "," << p.y;

    // GetDC without a window is the screen.
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(screen);
    EXPECT_EQ(WindowFromDC(screen), nullptr);
    EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

    DeleteObject(invalid);
    DeleteObject(second);
    DeleteObject(update);
    Record().answer = nullptr;
    DestroyWindow(hwnd);
}

} // namespace

namespace {

// Measuring text before the first window is made (as start-up code may do)
// must not leave the process without widgets for the windows that follow.
TEST(PaintTest, TextMeasuredBeforeTheFirstWindowLeavesWindowsTheirWidgets)
{
    HDC memory = CreateCompatibleDC(nullptr);
    SIZE extent {};
    EXPECT_TRUE(GetTextExtentPoint32W(memory, L"Vectrine", 8, &extent));
    EXPECT_GT(extent.cx, 0);
    DeleteDC(memory);

    HWND hwnd = CreateWindowExW(0, TestClass(), L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 80, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    EXPECT_TRUE(WidgetOf(hwnd));
    DestroyWindow(hwnd);
}

// The drawing layer makes the application for text; the message loop of its
// thread then serves Qt's events as the user-interface thread's, window or not.
TEST(PaintTest, TextMeasuredBeforeAnyWindowLeavesTheLoopServingQt)
{
    HDC memory = CreateCompatibleDC(nullptr);
    SIZE extent {};
    EXPECT_TRUE(GetTextExtentPoint32W(memory, L"Vectrine", 8, &extent));
    DeleteDC(memory);

    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    MSG msg;
    for (int look = 0; look < 100 && !fired; ++look) {
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(fired);
}

// A frame painted through a window DC on another thread (as video outputs
// paint) is shown: the widget is told on its own thread.
TEST(PaintTest, PaintingOffTheInterfaceThreadRefreshesTheWidget)
{
    Record().Clear();
    HWND hwnd = MakeTopLevel(80, 60);
    UpdateWindow(hwnd);
    Pump();
    QWidget *widget = WidgetOf(hwnd);
    ASSERT_TRUE(widget);
    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    widget->installEventFilter(&counter);

    std::thread painter([hwnd] {
        HDC dc = GetDC(hwnd);
        RECT all { 0, 0, 80, 60 };
        FillRect(dc, &all, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
        ReleaseDC(hwnd, dc);
    });
    painter.join();
    EXPECT_EQ(VnGetWindowPixel(hwnd, 40, 30), GetSysColor(COLOR_HIGHLIGHT)) << "the backing image has the frame";
    EXPECT_EQ(counter.paints, 0) << "nothing touched the widget off its thread";
    EXPECT_TRUE(PumpUntil([&counter] { return counter.paints > 0; })) << "the widget was asked to show it";

    // A window gone before the interface thread gets to it is let be.
    std::thread late([hwnd] { ReleaseDC(hwnd, GetDC(hwnd)); });
    late.join();
    widget->removeEventFilter(&counter);
    DestroyWindow(hwnd);
    Pump();
}

} // namespace

