// A parent window that records what its controls tell it, and helpers to
// make controls under it and to reach their Qt widgets.
#pragma once
#include <windows.h>
#include <vngdi.h>
#include <vngdi_user.h>
#include <QWidget>
#include <functional>
#include <vector>

namespace ctltest {

struct Note {
    UINT message;
    HWND from;
    UINT id;
    int code;                 // WM_COMMAND code, WM_xSCROLL code
    int pos;                  // WM_xSCROLL position
    DRAWITEMSTRUCT draw;      // WM_DRAWITEM copy (hDC not to be used)
    MEASUREITEMSTRUCT measure;
};

class Parent {
public:
    Parent();
    ~Parent();
    HWND hwnd() const { return m_hwnd; }
    // A control of the class at the bottom of the z-order, as a dialog
    // places them (so GetWindow walks them in creation order).
    HWND Make(LPCWSTR cls, DWORD style, int id, LPCWSTR text = L"", int x = 10, int y = 10, int w = 120, int h = 24);

    std::vector<Note> notes;
    // Answers the parent's messages before recording: WM_MEASUREITEM, WM_DRAWITEM...
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT &)> answer;

    std::vector<int> Codes(HWND from) const;          // WM_COMMAND codes from one control
    std::vector<Note> Of(UINT message) const;
    void Clear() { notes.clear(); }

private:
    HWND m_hwnd {};
};

void Pump();
QWidget *WidgetOf(HWND hwnd);
// Draws the window with its children now, as a screenshot does.
QImage Grab(HWND hwnd);

} // namespace ctltest
