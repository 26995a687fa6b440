// A window class whose procedure records what it gets, and helpers to pump.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <QApplication>
#include <QWidget>
#include <functional>
#include <mutex>
#include <vector>

namespace usertest {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

// What every window of the test class received, and a hook to answer.
struct Recorder {
    std::mutex mutex;
    std::vector<Received> messages;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT &)> answer;

    void Clear()
    {
        std::lock_guard lock(mutex);
        messages.clear();
    }
    std::vector<UINT> Of(HWND hwnd, std::initializer_list<UINT> interesting = {})
    {
        std::lock_guard lock(mutex);
        std::vector<UINT> result;
        for (const Received &r : messages)
            if (r.hwnd == hwnd
                && (interesting.size() == 0 || std::find(interesting.begin(), interesting.end(), r.message) != interesting.end()))
                result.push_back(r.message);
        return result;
    }
};

Recorder &Record();
LPCWSTR TestClass();
HWND MakeTopLevel(int width = 300, int height = 200, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE);
HWND MakeChild(HWND parent, int x, int y, int width, int height, DWORD style = WS_CHILD | WS_VISIBLE, int id = 1);
// Dispatches everything that is there now, paint and timers included.
void Pump();
// Pumps until the predicate holds or the time runs out.
bool PumpUntil(const std::function<bool()> &done, int timeoutMs = 3000);
QWidget *WidgetOf(HWND hwnd);

} // namespace usertest
