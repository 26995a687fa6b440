// The mouse-wheel service: a wheel turned over another window than the one
// with the focus scrolls the window under the pointer. In direct mode the
// service stays out of the way and each window gets its own wheel messages.
#pragma once

#include <afxwin.h>

class QUIMouseWheel
{
public:
    enum Policy : int {
        PolicyFocus = 0,  // the window with the focus takes the wheel
        PolicyUnderPointer = 1,  // the window under the pointer takes it
    };

    static QUIMouseWheel& Instance();

    void SetDirectMode(bool direct) { m_direct = direct; }
    bool IsDirectMode() const { return m_direct; }
    void SetPolicy(int policy) { m_policy = policy == PolicyUnderPointer ? PolicyUnderPointer : PolicyFocus; }
    int GetPolicy() const { return m_policy; }
    // Scroll even windows that are not active.
    void SetAlwaysScroll(bool always) { m_alwaysScroll = always; }
    bool IsAlwaysScroll() const { return m_alwaysScroll; }

    // A wheel message (MK_ flags, delta, screen point) that pFrom got with
    // the pointer elsewhere: under the pointer policy it goes to the window
    // under the pointer. TRUE when another window took it.
    BOOL HandleWheel(UINT flags, short delta, CPoint screenPoint, CWnd* pFrom);

private:
    QUIMouseWheel() = default;

    bool m_direct { false };
    int m_policy { PolicyFocus };
    bool m_alwaysScroll { false };
    bool m_busy { false };
};
