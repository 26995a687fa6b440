// The screen context behind a window, as the drawing view uses it: paint
// updates the invalid region into the buffer and copies the painted part
// to the window; scrolling moves what the window shows.
#include <windows.h>
#include <vngdi.h>
#include "RenderCheck.h"
#include <gtest/gtest.h>
#include <functional>

using namespace QuarnGDI;
using namespace rendercheck;

namespace {

std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> g_proc;

LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_proc) return g_proc(hwnd, message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LPCWSTR ViewClass()
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &ViewProc;
        wc.lpszClassName = L"QuarnGDIScreenTestView";
        return RegisterClassExW(&wc);
    }();
    return atom ? L"QuarnGDIScreenTestView" : nullptr;
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

class CColourRenderer : public CRenderer {
public:
    void Render(CRenderContextStack *pStack) override
    {
        CFillSolid fill(colour);
        CBrushSession brush(pStack, &fill, nullptr);
        pStack->DrawRectangle(CRect(-100000, -100000, 100000, 100000));
    }
    COLORREF colour = RGB(0, 200, 0);
};

}  // namespace

TEST(QuarnGDIScreenWindow, PaintShowsTheBufferAndRedrawsOnlyWhatWasInvalid)
{
    CScreenRC screen;
    CColourRenderer renderer;
    screen.SetRenderer(&renderer);
    int paints = 0;
    g_proc = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_ERASEBKGND) return 1;
        if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        screen.AttachBitmapDC();
        screen.UpdateInvalidRegions();
        const CRect painted(ps.rcPaint);
        screen.UpdateDC(dc, &painted);
        screen.ReleaseBitmapDC();
        EndPaint(hwnd, &ps);
        ++paints;
        return 0;
    };
    HWND hwnd = CreateWindowExW(0, ViewClass(), L"View", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 160, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    RECT client;
    GetClientRect(hwnd, &client);
    ASSERT_GT(client.right, 100);
    ASSERT_GT(client.bottom, 80);
    ASSERT_TRUE(screen.SetScreenRect(CRect(client)));
    UpdateWindow(hwnd);
    Pump();
    ASSERT_GE(paints, 1);
    EXPECT_EQ(VnGetWindowPixel(hwnd, 5, 5), RGB(0, 200, 0));
    EXPECT_FALSE(screen.HasInvalidRegions());

    // The drawing changes within a rectangle: only it is invalidated, in
    // the buffer and in the window.
    renderer.colour = RGB(200, 0, 0);
    const RECT changed { 10, 10, 40, 30 };
    screen.AddInvalidDeviceRect(CRect(changed), FALSE);
    InvalidateRect(hwnd, &changed, FALSE);
    Pump();
    EXPECT_EQ(VnGetWindowPixel(hwnd, 10, 10), RGB(200, 0, 0));
    EXPECT_EQ(VnGetWindowPixel(hwnd, 39, 29), RGB(200, 0, 0));
    EXPECT_EQ(VnGetWindowPixel(hwnd, 40, 29), RGB(0, 200, 0));
    EXPECT_EQ(VnGetWindowPixel(hwnd, 60, 60), RGB(0, 200, 0));

    // A whole repaint of the window only copies: the buffer holds the picture.
    renderer.colour = RGB(0, 0, 200);
    InvalidateRect(hwnd, nullptr, FALSE);
    Pump();
    EXPECT_EQ(VnGetWindowPixel(hwnd, 60, 60), RGB(0, 200, 0));
    EXPECT_EQ(VnGetWindowPixel(hwnd, 20, 20), RGB(200, 0, 0));

    // Scrolling down by 25: the picture moves down, the uncovered strip at
    // the top is drawn anew (blue now).
    screen.Scroll(0, 25);
    InvalidateRect(hwnd, nullptr, FALSE);
    Pump();
    EXPECT_EQ(VnGetWindowPixel(hwnd, 20, 45), RGB(200, 0, 0));
    EXPECT_EQ(VnGetWindowPixel(hwnd, 20, 30), RGB(0, 200, 0));
    EXPECT_EQ(VnGetWindowPixel(hwnd, 20, 10), RGB(0, 0, 200));
    EXPECT_EQ(VnGetWindowPixel(hwnd, 20, 24), RGB(0, 0, 200));

    g_proc = nullptr;
    DestroyWindow(hwnd);
}
