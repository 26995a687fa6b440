// What the window classes keep per thread and per process.
#pragma once
#include "afxwin.h"
#include <mutex>
#include <unordered_map>

namespace mfcwnd {

struct ThreadState {
    MSG lastSentMsg {};               // the message being handled, for CWnd::Default
    CWnd *pWndInit { nullptr };       // the object the next created window attaches to
    HHOOK hHookCbt { nullptr };
    std::unordered_map<HWND, CWnd *> temporaries;
    std::unordered_map<HMENU, CMenu *> tempMenus;
    CWinThread *pThread { nullptr };  // the CWinThread running on this thread
    ~ThreadState();
};

ThreadState &State();

// Objects attached to windows, for any thread.
CWnd *LookupPermanent(HWND hWnd);
void AddPermanent(HWND hWnd, CWnd *pWnd);
void RemovePermanent(HWND hWnd);

// The framework's window class names (registered on first use).
LPCTSTR WndClass();              // CS_DBLCLKS, arrow
LPCTSTR FrameOrViewClass();      // CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, window colour
LPCTSTR ControlBarClass();       // button face

} // namespace mfcwnd
