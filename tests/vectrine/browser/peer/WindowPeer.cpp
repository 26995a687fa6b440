// The other program of the remote-process tests. It writes what happens to
// it, one line at a time, to a log file:
//
//   window_peer window <log> [argument...]  (logs "arg <argument>" for each,
//       shows a window, logs "data <kind> <bytes> <sender's process id>" for
//       each WM_COPYDATA and "close" for WM_CLOSE, then ends)
//   window_peer late <log> <ms>     (the same, showing its window after ms)
//   window_peer nowindow <log> <ms> (shows no window; ends after ms)
//   window_peer /ZelOwner=0x<hex>   (as the clip-art browser: logs
//       "owner <hex>" to the log named by VN_PEER_LOG, then as window)
//
// Data bytes are logged as they are, but for bytes outside printable ASCII,
// which are logged as \xNN.
#include <vntext.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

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
        std::string bytes;
        for (DWORD i = 0; i < data->cbData; ++i) {
            const auto c = static_cast<const unsigned char *>(data->lpData)[i];
            if (c >= 0x20 && c < 0x7f) {
                bytes += static_cast<char>(c);
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                bytes += escaped;
            }
        }
        Log("data " + std::to_string(data->dwData) + " " + bytes + " " + std::to_string(sender));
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
    if (argc < 2)
        return 2;
    // A peer its test forgot ends by itself, rather than keep the test
    // runner waiting on the output it holds.
    alarm(120);
    std::string mode = argv[1];
    const bool browser = mode.rfind("/ZelOwner=0x", 0) == 0;
    if (!browser && argc < 3)
        return 2;
    const char *log = browser ? std::getenv("VN_PEER_LOG") : argv[2];
    g_log = log ? std::fopen(log, "a") : nullptr;
    if (!g_log)
        return 3;
    if (browser) {
        Log("owner " + mode.substr(12) + " args " + std::to_string(argc - 1));
        mode = "window";
        argc = 3;
    }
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
