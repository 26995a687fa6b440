// A parent window that records what its common controls tell it, and lets a
// test answer their notifications.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <functional>
#include <vector>

class QWidget;

namespace comctltest {

// One message a parent received, with the fields the tests look at copied
// out of the notification while it was valid.
struct Note {
    UINT message { 0 };
    UINT code { 0 }; // WM_NOTIFY code; the scroll code for WM_HSCROLL / WM_VSCROLL
    HWND from { nullptr };
    int item { 0 };  // list item, tree action, up-down position, scroll position
    int value { 0 }; // new state, delta
    int old { 0 };   // old state
    UINT changed { 0 };
    HTREEITEM treeItem { nullptr };
    HTREEITEM treeOld { nullptr };
};

struct Parent {
    std::vector<Note> notes;
    // Answers a notification; the default leaves DefWindowProc's answer.
    std::function<bool(NMHDR *, LRESULT &)> answer;

    std::vector<Note> Of(UINT message, UINT code) const;
    std::vector<UINT> Codes(std::initializer_list<UINT> interesting) const;
    void Clear() { notes.clear(); }
};

Parent &Recorded();
HWND MakeParent(int width = 400, int height = 300);
HWND MakeControl(HWND parent, LPCWSTR cls, DWORD style, int x, int y, int width, int height, int id = 100);
void Pump();
bool PumpUntil(const std::function<bool()> &done, int timeoutMs = 3000);
// A click in a control's client area as the program would see it.
void Click(HWND hwnd, int x, int y, WPARAM keys = 0);
void Key(HWND hwnd, UINT vk);
QWidget *WidgetOf(HWND hwnd);

} // namespace comctltest
