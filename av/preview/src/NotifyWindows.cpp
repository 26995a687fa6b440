// The hidden windows of the engine's notification objects: a window class of
// its own and popup windows that are never shown, on the thread that asks.
#include "AVPreview/NotifyWindows.h"

#include "engine/module/NotifyWnd.h"

#include <windows.h>

namespace QuarnAV {

namespace {

// The class keeps the procedure of the first successful registration, so later calls have to pass
// the same one. The window belongs to the calling thread, and its timer and posted messages arrive
// only while that thread pumps messages.
HWND CreateNotifyWindow(WNDPROC proc)
{
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_CLASSDC;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = L"QuarnAVNotify";
    // A second registration fails and the first class serves.
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, L"QuarnAVNotify", L"QVNotify", WS_POPUP, -1, -1, 0, 0, nullptr, nullptr, module, nullptr);
}

void DestroyNotifyWindow(HWND window)
{
    ::DestroyWindow(window);
}

UINT_PTR StartTimer(HWND window, UINT_PTR id, UINT milliseconds)
{
    // With no callback, the ticks reach the window procedure as WM_TIMER.
    return ::SetTimer(window, id, milliseconds, nullptr);
}

BOOL StopTimer(HWND window, UINT_PTR id)
{
    return ::KillTimer(window, id);
}

// FALSE covers a timeout, a hung receiver and a failed send alike; the receiver's own answer is
// dropped.
BOOL SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT ms)
{
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, ms, &answer) != 0;
}

// Handles at most one message, for whichever window of the calling thread, and does not wait for
// one. The result tells a caller whether to go on pumping.
BOOL PumpOne()
{
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return FALSE;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    return TRUE;
}

struct CInstallNotifyWindowsAtLoad
{
    CInstallNotifyWindowsAtLoad() { InstallNotifyWindows(); }
};

// Built during static initialization, so SetNotifyWindowServices has to work before main and
// whatever the order of other files' statics.
const CInstallNotifyWindowsAtLoad g_installNotifyWindowsAtLoad;

} // namespace

void InstallNotifyWindows()
{
    CNotifyWindowServices services;
    services.create = &CreateNotifyWindow;
    services.destroy = &DestroyNotifyWindow;
    services.setTimer = &StartTimer;
    services.killTimer = &StopTimer;
    services.defWindowProc = &::DefWindowProcW;
    services.postMessage = &::PostMessageW;
    services.sendMessageTimeout = &SendWithin;
    services.screenToClient = &::ScreenToClient;
    services.pumpMessage = &PumpOne;
    SetNotifyWindowServices(services);
}

} // namespace QuarnAV
