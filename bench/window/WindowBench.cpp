// What the message machinery costs per message: a window procedure called
// through SendMessage, the same through a framework window's message map, a
// posted message's round trip through the queue, a command routed from a
// frame to a document, a small invalid rectangle painted, and a window grown
// in steps while it opens.
#include <afxwin.h>
#include <afxpriv.h>
#include <vngdi.h>
#include <benchmark/benchmark.h>
#include <QImage>
#include <QPainter>
#include <cstdlib>

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP)
        return static_cast<LRESULT>(wParam) + 1;
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        FillRect(ps.hdc, &ps.rcPaint, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND PlainWindow()
{
    static HWND hwnd = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        WNDCLASSW wc {};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = L"BenchPlain";
        RegisterClassW(&wc);
        return CreateWindowExW(0, L"BenchPlain", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
    }();
    return hwnd;
}

// A window whose handler sits after many others in its map, as in a big view.
class CBenchWnd : public CWnd {
public:
    int m_nCommands { 0 };

protected:
    afx_msg LRESULT OnAsk(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) + 1; }
    afx_msg void OnPaint() { Default(); }
    afx_msg void OnSize(UINT, int, int) {}
    afx_msg void OnMouseMove(UINT, CPoint) {}
    afx_msg void OnLButtonDown(UINT, CPoint) {}
    afx_msg void OnLButtonUp(UINT, CPoint) {}
    afx_msg void OnTimer(UINT_PTR) {}
    afx_msg void OnCommandHere() { ++m_nCommands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBenchWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_COMMAND(40001, &CBenchWnd::OnCommandHere)
    ON_MESSAGE(WM_APP, &CBenchWnd::OnAsk)
END_MESSAGE_MAP()

CBenchWnd &MapWindow()
{
    static CBenchWnd *wnd = [] {
        PlainWindow();
        auto *w = new CBenchWnd;
        w->CreateEx(0, AfxRegisterWndClass(0), L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr);
        return w;
    }();
    return *wnd;
}

void BM_SendToWindowProc(benchmark::State &state)
{
    HWND hwnd = PlainWindow();
    WPARAM i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageW(hwnd, WM_APP, ++i, 0));
}
BENCHMARK(BM_SendToWindowProc);

void BM_SendThroughMessageMap(benchmark::State &state)
{
    HWND hwnd = MapWindow().m_hWnd;
    WPARAM i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageW(hwnd, WM_APP, ++i, 0));
}
BENCHMARK(BM_SendThroughMessageMap);

void BM_CommandThroughMessageMap(benchmark::State &state)
{
    CBenchWnd &wnd = MapWindow();
    for (auto _ : state)
        wnd.SendMessage(WM_COMMAND, 40001, 0);
    benchmark::DoNotOptimize(wnd.m_nCommands);
}
BENCHMARK(BM_CommandThroughMessageMap);

void BM_PostAndDispatch(benchmark::State &state)
{
    HWND hwnd = PlainWindow();
    MSG msg;
    for (auto _ : state) {
        PostMessageW(hwnd, WM_APP, 1, 0);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
}
BENCHMARK(BM_PostAndDispatch);

void BM_InvalidateAndPaintSmallRect(benchmark::State &state)
{
    HWND hwnd = PlainWindow();
    const RECT rect { 10, 10, 30, 30 };
    for (auto _ : state) {
        InvalidateRect(hwnd, &rect, FALSE);
        UpdateWindow(hwnd);
    }
}
BENCHMARK(BM_InvalidateAndPaintSmallRect);

// A window grown in steps to 2000 x 1500 while nothing paints it, as a view
// grows while it opens, then painted once: what the window layer does now.
// Beside it, the same steps done to the pixels as the layer did them before:
// a new image for each size, filled white, the old one drawn over it.
constexpr int kGrowSteps = 24;

QSize GrowStep(int i) { return QSize(200 + 1800 * (i + 1) / kGrowSteps, 150 + 1350 * (i + 1) / kGrowSteps); }

void BM_WindowGrownWhileOpening(benchmark::State &state)
{
    static HWND hwnd = [] {
        PlainWindow();
        return CreateWindowExW(0, L"BenchPlain", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                               nullptr, nullptr);
    }();
    for (auto _ : state) {
        SetWindowPos(hwnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(hwnd);
        for (int i = 0; i < kGrowSteps; ++i) {
            const QSize size = GrowStep(i);
            SetWindowPos(hwnd, nullptr, 0, 0, size.width(), size.height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        UpdateWindow(hwnd);
    }
}
BENCHMARK(BM_WindowGrownWhileOpening)->Unit(benchmark::kMillisecond);

void BM_WindowGrownWhileOpening_RefilledEachStep(benchmark::State &state)
{
    for (auto _ : state) {
        QImage backing(200, 150, QImage::Format_RGB32);
        backing.fill(Qt::white);
        for (int i = 0; i < kGrowSteps; ++i) {
            QImage image(GrowStep(i), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.drawImage(0, 0, backing);
            painter.end();
            backing = std::move(image);
        }
        benchmark::DoNotOptimize(backing.constBits());
    }
}
BENCHMARK(BM_WindowGrownWhileOpening_RefilledEachStep)->Unit(benchmark::kMillisecond);

} // namespace
