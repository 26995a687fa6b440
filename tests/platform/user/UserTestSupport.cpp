/*
 * Registers one window class whose procedure logs each message in a shared recorder, and gives
 * tests ways to create such windows and run their message loop. A message, pumped or sent, is
 * recorded first, then offered to the recorder's answer hook, and goes to the default procedure
 * only if the hook declines it. The recorder lives as long as the process, so a test must clear it
 * and reset the hook itself.
 */
#include "UserTestSupport.h"
#include <chrono>

namespace usertest {

namespace {

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Recorder &recorder = Record();
    {
        // The lock covers only the push. The hook and the default procedure may send messages that
        // re-enter this procedure, and a plain mutex would deadlock.
        std::lock_guard lock(recorder.mutex);
        recorder.messages.push_back({ hwnd, message, wParam, lParam, GetWindowThreadProcessId(hwnd, nullptr) });
    }
    LRESULT result = 0;
    if (recorder.answer && recorder.answer(hwnd, message, wParam, lParam, result))
        return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

Recorder &Record()
{
    static Recorder recorder;
    return recorder;
}

LPCWSTR TestClass()
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &RecordingProc;
        wc.cbWndExtra = 16;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"UserTestWindow";
        return RegisterClassExW(&wc);
    }();
    return atom ? L"UserTestWindow" : nullptr;
}

HWND MakeTopLevel(int width, int height, DWORD style)
{
    return CreateWindowExW(0, TestClass(), L"Test", style, 10, 10, width, height, nullptr, nullptr, nullptr, nullptr);
}

HWND MakeChild(HWND parent, int x, int y, int width, int height, DWORD style, int id)
{
    return CreateWindowExW(0, TestClass(), L"Child", style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message is taken off the queue and ends the pump, leaving later messages there.
        if (msg.message == WM_QUIT)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MSG msg;
        // Wakes at least every 20 ms, so a condition changed by another thread without a message
        // is noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

QWidget *WidgetOf(HWND hwnd)
{
    const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(hwnd));
    for (QWidget *top : QApplication::allWidgets())
        if (top->property("vn_hwnd") == wanted)
            return top;
    return nullptr;
}

} // namespace usertest
