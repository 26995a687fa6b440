// Drives a dialog from inside its own message loop: each step runs once
// everything the steps before it posted has been handled.
#pragma once
#include <windows.h>
#include <functional>
#include <vector>

class DialogScript {
public:
    static constexpr UINT kStepMessage = WM_APP + 0x100;

    void Add(std::function<void(HWND)> step)
    {
        m_steps.push_back([step = std::move(step)](HWND hDlg) {
            step(hDlg);
            return true;
        });
    }
    // A step that waits (the script stays on it) until ready answers true.
    void AddWait(std::function<bool(HWND)> ready) { m_steps.push_back(std::move(ready)); }
    // Posts the first step to the dialog.
    void Start(HWND hDlg) { PostMessageW(hDlg, kStepMessage, 0, 0); }
    // Runs the next step for a step message; true when it was one.
    bool Handle(HWND hDlg, UINT message)
    {
        if (message != kStepMessage)
            return false;
        if (m_next < m_steps.size()) {
            if (m_steps[m_next](hDlg))
                ++m_next;
            if (IsWindow(hDlg))
                PostMessageW(hDlg, kStepMessage, 0, 0);
        }
        return true;
    }
    bool Finished() const { return m_next == m_steps.size(); }

private:
    std::vector<std::function<bool(HWND)>> m_steps;
    size_t m_next { 0 };
};

// A key going down in the focus window: all the dialog manager acts on.
inline void PressKey(int vk) { PostMessageW(GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(vk), 1); }

// Shift goes to the dialog itself: the key state follows it as it is taken
// from the queue, and no control has to make anything of it.
inline void PressShiftKey(int vk)
{
    HWND focus = GetFocus();
    HWND dialog = GetAncestor(focus, GA_ROOT);
    PostMessageW(dialog, WM_KEYDOWN, VK_SHIFT, 1);
    PostMessageW(focus, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
    PostMessageW(dialog, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC0000001u));
}

// Alt and a letter: the mnemonic of a control.
inline void PressAlt(wchar_t ch)
{
    PostMessageW(GetFocus(), WM_SYSCHAR, static_cast<WPARAM>(ch), static_cast<LPARAM>(1 | (1 << 29)));
}
