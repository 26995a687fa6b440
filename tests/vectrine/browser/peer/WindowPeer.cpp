// The other program of the remote-process tests. It writes what happens to
// it, one line at a time, to a log file:
//
//   window_peer window <log> [argument...]  (logs "arg <argument>" for each,
//       shows a window, logs "data <kind> <bytes> <sender's process id>" for
//       each WM_COPYDATA and "close" for WM_CLOSE, then ends)
//   window_peer late <log> <ms>     (the same, showing its window after ms)
//   window_peer nowindow <log> <ms> (shows no window; ends after ms)
#include <vntext.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::FILE *g_log = nullptr;

void Log(const std::string &line)
{
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

LRESULT CALLBACK PeerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA: {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        DWORD sender = 0;
        if (wParam)
            GetWindowThreadProcessId(reinterpret_cast<HWND>(wParam), &sender);
        Log("data " + std::to_string(data->dwData) + " "
            + std::string(static_cast<const char *>(data->lpData), data->cbData) + " " + std::to_string(sender));
        return 1;
    }
    case WM_CLOSE:
        Log("close");
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    g_log = std::fopen(argv[2], "a");
    if (!g_log)
        return 3;
    if (mode == "nowindow") {
        Sleep(argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 1000);
        return 0;
    }
    if (mode == "window")
        for (int i = 3; i < argc; ++i)
            Log(std::string("arg ") + argv[i]);
    else if (mode == "late")
        Sleep(argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 1000);
    else
        return 2;

    WNDCLASSW cls {};
    cls.lpfnWndProc = PeerProc;
    cls.lpszClassName = L"VnWindowPeer";
    RegisterClassW(&cls);
    HWND hwnd = CreateWindowExW(0, L"VnWindowPeer", L"Peer", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
    if (!hwnd)
        return 4;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    Log("shown");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    Log("ended");
    return 0;
}
