// A window's pixels drawn on another thread while the window is resized and
// shown: a video output draws its frames through a window DC on its
// streaming thread while the user resizes the window. Run under the thread
// and address sanitizers (the suite's name puts it in the threads preset).
#include "UserTestSupport.h"
#include <vngdi.h>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

using namespace usertest;

namespace {

// A frame of the given colour as a 32-bit bottom-up DIB.
struct Frame {
    BITMAPINFO info {};
    std::vector<DWORD> bits;

    Frame(int width, int height, COLORREF colour)
    {
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bits.assign(static_cast<size_t>(width) * height,
                    static_cast<DWORD>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour));
    }
    // Stretched over the whole client area as it is now, as the renderer draws.
    void DrawOver(HWND hwnd, HDC dc) const
    {
        RECT client {};
        GetClientRect(hwnd, &client);
        StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, info.bmiHeader.biWidth, info.bmiHeader.biHeight,
                      bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }
};

// Two drawing threads, as the two video outputs draw: one takes a DC for
// each frame, the other keeps one DC for as long as it plays. The main
// thread resizes the window a thousand times, shrinking it to nothing on the
// way, and paints and shows it between the sizes.
TEST(WindowSurfaceThreads, DrawingThreadsWhileTheWindowIsResizedAndPainted)
{
    Record().Clear();
    HWND hwnd = MakeTopLevel(160, 120);
    UpdateWindow(hwnd);
    Pump();
    QWidget *widget = WidgetOf(hwnd);
    ASSERT_TRUE(widget);

    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 };
    const Frame red(32, 24, RGB(255, 0, 0)), blue(32, 24, RGB(0, 0, 255));
    std::thread perFrame([&] {
        while (!stop) {
            if (HDC dc = GetDC(hwnd)) {
                red.DrawOver(hwnd, dc);
                ReleaseDC(hwnd, dc);
            }
            ++frames;
        }
    });
    HDC kept = nullptr;
    std::thread keeping([&] {
        kept = GetDC(hwnd);
        while (!stop) {
            blue.DrawOver(hwnd, kept);
            const RECT corner { 0, 0, 4, 4 };
            FillRect(kept, &corner, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
            ++frames;
        }
    });

    for (int i = 0; i < 1000; ++i) {
        const int width = i % 97 == 0 ? 0 : 40 + (i * 37) % 400;
        const int height = i % 89 == 0 ? 0 : 30 + (i * 53) % 300;
        SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (i % 4 == 0)
            UpdateWindow(hwnd);
        if (i % 8 == 0)
            widget->repaint();  // the copy to the screen, now
        if (i % 50 == 0)
            Pump();
    }
    // Both threads drew while the sizes changed.
    EXPECT_TRUE(PumpUntil([&] { return frames > 20; }, 10000));
    stop = true;
    perFrame.join();
    keeping.join();

    // The kept DC draws at the window's last size, all of it.
    SetWindowPos(hwnd, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client {};
    GetClientRect(hwnd, &client);
    ASSERT_GT(client.right, 100);
    ValidateRect(hwnd, nullptr);
    std::thread last([&] { blue.DrawOver(hwnd, kept); });
    last.join();
    EXPECT_EQ(VnGetWindowPixel(hwnd, client.right - 1, client.bottom - 1), RGB(0, 0, 255));
    EXPECT_EQ(VnGetWindowPixel(hwnd, client.right / 2, client.bottom / 2), RGB(0, 0, 255));

    // A DC that outlives its window draws into pixels nobody shows.
    DestroyWindow(hwnd);
    Pump();
    std::thread after([&] {
        blue.DrawOver(hwnd, kept);
        const RECT all { 0, 0, 300, 200 };
        FillRect(kept, &all, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        ReleaseDC(hwnd, kept);
    });
    after.join();
}

// Two threads copying between two windows in opposite directions through
// their DCs end (the two windows' pixels are locked together).
TEST(WindowSurfaceThreads, CopiesBetweenTwoWindowsBothWays)
{
    HWND a = MakeTopLevel(100, 80), b = MakeTopLevel(100, 80);
    UpdateWindow(a);
    UpdateWindow(b);
    Pump();
    auto copy = [](HWND from, HWND to) {
        HDC source = GetDC(from), target = GetDC(to);
        for (int i = 0; i < 300; ++i) {
            BitBlt(target, i % 20, 0, 60, 60, source, 0, i % 10, SRCCOPY);
            StretchBlt(target, 0, 0, 80, 70, source, 5, 5, 40, 30, SRCCOPY);
        }
        ReleaseDC(to, target);
        ReleaseDC(from, source);
    };
    std::thread one(copy, a, b), other(copy, b, a);
    one.join();
    other.join();
    SUCCEED();
    DestroyWindow(a);
    DestroyWindow(b);
    Pump();
}

} // namespace
