// The up-down control: two arrow buttons beside a buddy window. A step asks
// the parent first (UDN_DELTAPOS, which it may refuse), then moves the
// position, writes it into the buddy when asked to and sends the parent
// WM_VSCROLL (WM_HSCROLL when horizontal) with SB_THUMBPOSITION.
#include "CommonControls.h"
#include <QPainter>
#include <QStyleOption>
#include <map>

namespace vn::user {

namespace updown {

class ArrowsWidget;

// Per-window record that the message handlers below and the painting widget share. The lower and
// upper ends may be in either numeric order, so code that needs a numeric minimum or maximum has
// to sort them first, as Clamp and Step do.
struct UdState : ControlRecord {
    int lower { 100 }; // the control's default range runs from 100 down to 0
    int upper { 0 };
    // Kept within the range by passing through Clamp, or through the equivalent wrap and clamp in
    // Step, whenever it changes.
    int pos { 0 };
    // Only 10 or 16; OnSetBase refuses other values. It selects both the text Format writes and
    // the way ParseBuddy reads it back.
    int base { 10 };
    std::vector<UDACCEL> accel { { 0, 1 } };
    HWND buddy { nullptr };
    int pressed { 0 }; // +1 up, -1 down, 0 none
    // Tick count at the moment the button went down. Zero means no button is held, which gives key
    // steps the increment for a hold of 0 seconds.
    DWORD pressTime { 0 };
    // A QPointer becomes null by itself when Qt destroys the widget, so Repaint can test it
    // instead of touching a dead object.
    QPointer<ArrowsWidget> widget;
};

UdState *State(HWND hwnd) { return RecordOf<UdState>(hwnd); }
constexpr UINT_PTR kRepeatTimer = 1;

// Draws the two buttons from the shared record and keeps no state of its own; a handler that
// changes the pressed arrow must call Repaint for it to show.
class ArrowsWidget final : public QWidget {
public:
    ArrowsWidget(HWND hwnd, UdState *state, QWidget *parent) : QWidget(parent), m_hwnd(hwnd), m_state(state)
    {
        RouteInput(hwnd, this, this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool horizontal = (ControlStyle(m_hwnd) & UDS_HORZ) != 0;
        const QRect first = horizontal ? QRect(0, 0, width() / 2, height()) : QRect(0, 0, width(), height() / 2);
        // The second half takes what integer division leaves over, so no strip stays unpainted: a
        // width of 17 splits into 8 and 9. OnButtonDown splits at the same midpoint, and the two
        // must stay in step.
        const QRect second = horizontal ? QRect(width() / 2, 0, width() - width() / 2, height())
                                        : QRect(0, height() / 2, width(), height() - height() / 2);
        // First: down (left) when horizontal, up when vertical.
        Button(painter, first, horizontal ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowUp,
               m_state->pressed == (horizontal ? -1 : 1));
        Button(painter, second, horizontal ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowDown,
               m_state->pressed == (horizontal ? 1 : -1));
    }

private:
    void Button(QPainter &painter, const QRect &rect, QStyle::PrimitiveElement arrow, bool down)
    {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = rect;
        button.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
        QStyleOption option;
        option.initFrom(this);
        option.rect = rect.adjusted(3, 2, -3, -2);
        style()->drawPrimitive(arrow, &option, &painter, this);
    }

    HWND m_hwnd;
    UdState *m_state;
};

// Handed to RegisterUpDownClass as the widget factory. It needs the window's record to exist
// already and returns null without one.
QWidget *MakeArrowsWidget(Window &window, QWidget *parent)
{
    UdState *state = State(window.handle);
    if (!state)
        return nullptr;
    auto *widget = new ArrowsWidget(window.handle, state, parent);
    state->widget = widget;
    return widget;
}

void Repaint(UdState &state)
{
    if (state.widget)
        state.widget->update();
}

// Hexadecimal text has at least four digits and ignores the separator style, so 255 becomes
// 0x00FF. Decimal text is grouped by thousands unless UDS_NOTHOUSANDS is set.
std::wstring Format(HWND hwnd, const UdState &state, int value)
{
    if (state.base == 16) {
        wchar_t text[16];
        swprintf(text, 16, L"0x%04X", static_cast<unsigned>(value));
        return text;
    }
    // Widening before the negation matters: INT_MIN has no positive counterpart in an int.
    std::wstring digits = std::to_wstring(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
    if (!(ControlStyle(hwnd) & UDS_NOTHOUSANDS))
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(static_cast<size_t>(at), 1, L',');
    return value < 0 ? L"-" + digits : digits;
}

// The buddy's number; false when its text is none.
bool ParseBuddy(const UdState &state, int &value)
{
    if (!state.buddy || !IsWindow(state.buddy))
        return false;
    wchar_t text[64] {};
    GetWindowTextW(state.buddy, text, 64);
    // Drops the separators Format puts in, so 1,234 reads back as 1234.
    std::wstring clean;
    for (const wchar_t *p = text; *p; ++p)
        if (*p != L',' && *p != L' ')
            clean += *p;
    if (clean.empty())
        return false;
    wchar_t *end = nullptr;
    const long parsed = wcstol(clean.c_str(), &end, state.base == 16 ? 16 : 10);
    // Trailing characters that are not digits reject the whole text, so 12a is no number rather
    // than 12. The caller's value stays untouched on failure.
    if (!end || *end)
        return false;
    value = static_cast<int>(std::clamp<long>(parsed, INT_MIN, INT_MAX));
    return true;
}

void WriteBuddy(HWND hwnd, UdState &state)
{
    if ((ControlStyle(hwnd) & UDS_SETBUDDYINT) && state.buddy && IsWindow(state.buddy))
        SetWindowTextW(state.buddy, Format(hwnd, state, state.pos).c_str());
}

// std::clamp requires its low bound not to exceed its high one, and the default range of 100 down
// to 0 would break that without the sorting.
int Clamp(const UdState &state, int value)
{
    return std::clamp(value, std::min(state.lower, state.upper), std::max(state.lower, state.upper));
}

int Increment(const UdState &state)
{
    // The acceleration in force after the button has been held this long.
    const DWORD held = state.pressTime ? (GetTickCount() - state.pressTime) / 1000 : 0;
    UINT inc = state.accel.empty() ? 1 : state.accel.front().nInc;
    // The last entry whose time has been reached wins, so the table is expected in ascending order
    // of seconds. With {0,1}, {2,5}, {5,20}, a button held for 3 seconds steps by 5.
    for (const UDACCEL &a : state.accel)
        if (held >= a.nSec)
            inc = a.nInc;
    return static_cast<int>(inc);
}

// One step toward the upper end (up) or the lower end.
void Step(HWND hwnd, UdState &state, bool up)
{
    // Text the user typed into the buddy becomes the starting point; if it does not parse, the
    // stored position is used.
    if (ControlStyle(hwnd) & UDS_SETBUDDYINT) {
        int value;
        if (ParseBuddy(state, value))
            state.pos = Clamp(state, value);
    }
    const int inc = Increment(state);
    const bool rising = state.upper >= state.lower;
    // Up means toward the upper end, not toward larger numbers. With the default lower 100 and
    // upper 0, rising is false, so an up step has a delta of -1.
    const int delta = (up == rising) ? inc : -inc;
    NMUPDOWN nm {};
    nm.iPos = state.pos;
    nm.iDelta = delta;
    // A nonzero answer cancels the step. The delta is read back from nm below, so the parent may
    // also change its size or direction here.
    if (SendNotify(hwnd, UDN_DELTAPOS, &nm.hdr))
        return;
    // The parent's handler may have destroyed the control, and the state reference with it, so
    // both are checked before the state is touched again.
    if (!IsWindow(hwnd) || State(hwnd) != &state)
        return;
    const int low = std::min(state.lower, state.upper), high = std::max(state.lower, state.upper);
    // Summed in 64 bits so that a large delta near the limits of int cannot overflow before the
    // range check.
    long long next = static_cast<long long>(state.pos) + nm.iDelta;
    if (next < low || next > high) {
        // Wrapping lands on the opposite end and drops the excess: in a range of 0 to 10, position
        // 9 plus 3 gives 0 with UDS_WRAP and 10 without.
        if (ControlStyle(hwnd) & UDS_WRAP)
            next = next < low ? high : low;
        else
            next = std::clamp<long long>(next, low, high);
    }
    state.pos = static_cast<int>(next);
    WriteBuddy(hwnd, state);
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, (ControlStyle(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(state.pos)), reinterpret_cast<LPARAM>(hwnd));
}

// Arrow keys on the buddy step the control (UDS_ARROWKEYS).
std::mutex g_buddyMutex;
// Shared by all up-down controls and guarded by g_buddyMutex. An entry lasts from the hooking in
// SetBuddy until Unhook or the buddy's WM_NCDESTROY.
std::map<HWND, std::pair<HWND, WNDPROC>> g_buddies; // buddy -> (up-down, its procedure)

LRESULT CALLBACK BuddyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = nullptr;
    WNDPROC previous = nullptr;
    {
        // The entry is copied out and the lock released before anything is called. Step and the
        // previous procedure can send messages that come back here, and locking a std::mutex twice
        // on one thread is not allowed.
        std::lock_guard lock(g_buddyMutex);
        auto found = g_buddies.find(hwnd);
        if (found != g_buddies.end()) {
            control = found->second.first;
            previous = found->second.second;
        }
    }
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && control && IsWindow(control)
        && IsWindowEnabled(control)) {
        if (UdState *state = State(control))
            Step(control, *state, wParam == VK_UP);
        // The key is consumed, so the buddy's own procedure does not see it. When the control is
        // gone or disabled, the key takes the normal path below.
        return 0;
    }
    // The last message a window receives, so the entry goes now, before the handle can be reused.
    // The copied procedure still gets the message.
    if (message == WM_NCDESTROY) {
        std::lock_guard lock(g_buddyMutex);
        g_buddies.erase(hwnd);
    }
    return previous ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                    : DefWindowProcW(hwnd, message, wParam, lParam);
}

void Unhook(HWND buddy)
{
    std::lock_guard lock(g_buddyMutex);
    auto found = g_buddies.find(buddy);
    if (found == g_buddies.end())
        return;
    // Put back only while BuddyProc is the current procedure, so that one installed over it later
    // is not overwritten.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC)) == &BuddyProc)
        SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.second));
    g_buddies.erase(found);
}

// Returns the previous buddy, or null if there was none. A null or dead handle detaches: the old
// buddy is unhooked and nothing is hooked, moved or written.
HWND SetBuddy(HWND hwnd, UdState &state, HWND buddy)
{
    const HWND old = state.buddy;
    if (old && old != buddy)
        Unhook(old);
    state.buddy = buddy && IsWindow(buddy) ? buddy : nullptr;
    if (!state.buddy)
        return old;
    const DWORD style = ControlStyle(hwnd);
    if (style & UDS_ARROWKEYS) {
        std::lock_guard lock(g_buddyMutex);
        // Hooking the same buddy twice would record BuddyProc as its own predecessor and make it
        // call itself without end.
        if (!g_buddies.count(buddy)) {
            const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC));
            // Recorded before the procedure is swapped, so that BuddyProc finds its predecessor
            // from the first message on.
            g_buddies[buddy] = { hwnd, previous };
            SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
        }
    }
    if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        // The control sits against the buddy's edge, which gives up the room.
        RECT b, self;
        GetWindowRect(buddy, &b);
        GetWindowRect(hwnd, &self);
        HWND parent = GetParent(buddy);
        // GetWindowRect gives screen coordinates, while MoveWindow expects a child's position in
        // its parent's client area.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&b), 2);
        const int width = std::max<LONG>(self.right - self.left, 1);
        const int height = b.bottom - b.top;
        // For a buddy from 100 to 200 and a control 16 wide, right alignment leaves the buddy 100
        // to 184 and puts the control at 184 to 200; left alignment gives the control 100 to 116
        // and the buddy the rest.
        if (style & UDS_ALIGNRIGHT) {
            MoveWindow(buddy, b.left, b.top, std::max<LONG>(b.right - b.left - width, 0), height, TRUE);
            MoveWindow(hwnd, b.right - width, b.top, width, height, TRUE);
        } else {
            MoveWindow(buddy, b.left + width, b.top, std::max<LONG>(b.right - b.left - width, 0), height, TRUE);
            MoveWindow(hwnd, b.left, b.top, width, height, TRUE);
        }
    }
    WriteBuddy(hwnd, state);
    return old;
}

using Control = ControlWindow<UdState>;
using Msg = Control::Msg;

LRESULT OnCreate(const Msg &m)
{
    // The buddy is the sibling made just before, which a new child sits right below.
    if (m.Style() & UDS_AUTOBUDDY)
        SetBuddy(m.hwnd, m.state, GetWindow(m.hwnd, GW_HWNDPREV));
    return 0;
}

// Takes the hook off so that the buddy's arrow keys no longer lead to a control that is going
// away.
LRESULT OnDestroy(const Msg &m)
{
    if (m.state.buddy)
        Unhook(m.state.buddy);
    return 0;
}

LRESULT OnButtonDown(const Msg &m)
{
    UdState &state = m.state;
    if (!IsWindowEnabled(m.hwnd))
        return 0;
    RECT client;
    GetClientRect(m.hwnd, &client);
    const int x = GET_X_LPARAM(m.lParam), y = GET_Y_LPARAM(m.lParam);
    // The right half counts as up when horizontal, the top half when vertical. In a client area 20
    // high, y of 9 is up and 10 is down.
    const bool up = (m.Style() & UDS_HORZ) ? x >= client.right / 2 : y < client.bottom / 2;
    state.pressed = up ? 1 : -1;
    state.pressTime = GetTickCount();
    // Capture brings the button release here even when the mouse has left the control; without it
    // the repeat would go on.
    SetCapture(m.hwnd);
    if (state.buddy && IsWindow(state.buddy))
        SetFocus(state.buddy);
    Repaint(state);
    Step(m.hwnd, state, up);
    // The first repeat waits 400 ms, so a short click makes a single step; OnTimer then shortens
    // the interval.
    SetTimer(m.hwnd, kRepeatTimer, 400, nullptr);
    return 0;
}

LRESULT OnTimer(const Msg &m)
{
    if (m.wParam == kRepeatTimer && m.state.pressed) {
        Step(m.hwnd, m.state, m.state.pressed > 0);
        // Setting a timer with the same id replaces it, which turns the first delay into a steady
        // 80 ms repeat.
        SetTimer(m.hwnd, kRepeatTimer, 80, nullptr);
    }
    return 0;
}

// Ends the press on button release and also on loss of capture, so a press cut short by another
// window stops repeating too.
LRESULT OnButtonUp(const Msg &m)
{
    UdState &state = m.state;
    if (state.pressed) {
        // Cleared first, because ReleaseCapture below sends WM_CAPTURECHANGED back into this
        // handler; finding nothing pressed, it does not send a second SB_ENDSCROLL.
        state.pressed = 0;
        state.pressTime = 0;
        KillTimer(m.hwnd, kRepeatTimer);
        Repaint(state);
        if (HWND parent = GetParent(m.hwnd))
            SendMessageW(parent, (m.Style() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                         MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(state.pos)), reinterpret_cast<LPARAM>(m.hwnd));
    }
    if (m.message == WM_LBUTTONUP && GetCapture() == m.hwnd)
        ReleaseCapture();
    return 0;
}

LRESULT OnKeyDown(const Msg &m)
{
    if (m.wParam == VK_UP || m.wParam == VK_DOWN)
        Step(m.hwnd, m.state, m.wParam == VK_UP);
    return 0;
}

LRESULT OnSetRange(const Msg &m)
{
    // The upper end is in the low word and the lower end in the high word. Both are signed 16-bit
    // values, so 0xFFFF means -1.
    m.state.upper = static_cast<short>(LOWORD(m.lParam));
    m.state.lower = static_cast<short>(HIWORD(m.lParam));
    m.state.pos = Clamp(m.state, m.state.pos);
    return 0;
}

LRESULT OnGetRange(const Msg &m)
{
    return MAKELONG(static_cast<WORD>(m.state.upper), static_cast<WORD>(m.state.lower));
}

LRESULT OnSetRange32(const Msg &m)
{
    m.state.lower = static_cast<int>(m.wParam);
    m.state.upper = static_cast<int>(m.lParam);
    m.state.pos = Clamp(m.state, m.state.pos);
    return 0;
}

LRESULT OnGetRange32(const Msg &m)
{
    // Either pointer may be null when the caller wants only one end.
    if (m.wParam)
        *reinterpret_cast<int *>(m.wParam) = m.state.lower;
    if (auto *upper = m.Pointer<int>())
        *upper = m.state.upper;
    return 0;
}

// Handles both widths of the message and returns the old position. It updates the buddy but,
// unlike Step, neither asks nor notifies the parent.
LRESULT OnSetPos(const Msg &m)
{
    UdState &state = m.state;
    const int old = state.pos;
    // The 16-bit form is sign-extended from the low word, so a caller's 0xFFFF sets -1 if the
    // range allows it.
    const int wanted = m.message == UDM_SETPOS ? static_cast<short>(LOWORD(m.lParam)) : static_cast<int>(m.lParam);
    state.pos = Clamp(state, wanted);
    WriteBuddy(m.hwnd, state);
    return m.message == UDM_SETPOS ? static_cast<LRESULT>(static_cast<short>(old)) : old;
}

LRESULT OnGetPos(const Msg &m)
{
    UdState &state = m.state;
    // With a number in the buddy, the buddy's text is the position.
    bool error = false;
    if (m.Style() & UDS_SETBUDDYINT) {
        int value;
        // Reading also stores the result: in a range of 0 to 100, a buddy showing 250 makes the
        // position 100. Unreadable text or a missing buddy keeps the stored position and reports
        // an error.
        if (ParseBuddy(state, value))
            state.pos = Clamp(state, value);
        else
            error = true;
    }
    if (m.message == UDM_GETPOS32) {
        if (auto *failed = m.Pointer<BOOL>())
            *failed = error ? TRUE : FALSE;
        return state.pos;
    }
    // The error goes in the high word, so callers must take the position from the low word alone.
    return MAKELONG(static_cast<WORD>(state.pos), error ? 1 : 0);
}

LRESULT OnSetBuddy(const Msg &m)
{
    return reinterpret_cast<LRESULT>(SetBuddy(m.hwnd, m.state, reinterpret_cast<HWND>(m.wParam)));
}

LRESULT OnSetAccel(const Msg &m)
{
    const auto *accel = m.Pointer<const UDACCEL>();
    // Refusing an empty table or one over 64 entries leaves the current table in force.
    if (!accel || m.wParam == 0 || m.wParam > 64)
        return FALSE;
    m.state.accel.assign(accel, accel + m.wParam);
    return TRUE;
}

LRESULT OnGetAccel(const Msg &m)
{
    if (auto *accel = m.Pointer<UDACCEL>())
        for (size_t i = 0; i < std::min<size_t>(m.wParam, m.state.accel.size()); ++i)
            accel[i] = m.state.accel[i];
    // Returns the full number of entries, not the number copied, so a caller can ask for the size
    // with a count of zero.
    return static_cast<LRESULT>(m.state.accel.size());
}

LRESULT OnSetBase(const Msg &m)
{
    if (m.wParam != 10 && m.wParam != 16)
        return 0;
    const LRESULT old = m.state.base;
    m.state.base = static_cast<int>(m.wParam);
    // The buddy's text is still in the old base and must be rewritten, or ParseBuddy would read it
    // in the new one: 10 would turn into 16.
    WriteBuddy(m.hwnd, m.state);
    return old;
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Built once and shared by all windows of the class, so it must hold nothing that belongs to
    // one window; that arrives through Msg.
    static const Control control {
        { WM_CREATE, &OnCreate },
        { WM_DESTROY, &OnDestroy },
        { WM_PAINT, &Control::PaintedByWidget },
        { WM_LBUTTONDOWN, &OnButtonDown },
        { WM_TIMER, &OnTimer },
        { WM_LBUTTONUP, &OnButtonUp },
        { WM_CAPTURECHANGED, &OnButtonUp },
        { WM_KEYDOWN, &OnKeyDown },
        { UDM_SETRANGE, &OnSetRange },
        { UDM_GETRANGE, &OnGetRange },
        { UDM_SETRANGE32, &OnSetRange32 },
        { UDM_GETRANGE32, &OnGetRange32 },
        { UDM_SETPOS, &OnSetPos },
        { UDM_SETPOS32, &OnSetPos },
        { UDM_GETPOS, &OnGetPos },
        { UDM_GETPOS32, &OnGetPos },
        { UDM_SETBUDDY, &OnSetBuddy },
        { UDM_GETBUDDY, [](const Msg &m) -> LRESULT { return reinterpret_cast<LRESULT>(m.state.buddy); } },
        { UDM_SETACCEL, &OnSetAccel },
        { UDM_GETACCEL, &OnGetAccel },
        { UDM_SETBASE, &OnSetBase },
        { UDM_GETBASE, [](const Msg &m) -> LRESULT { return m.state.base; } },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace updown

void RegisterUpDownClass()
{
    RegisterSystemClass(UPDOWN_CLASSW, &updown::UpDownProc, 0, sizeof(LONG_PTR), LoadCursorW(nullptr, IDC_ARROW),
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), &updown::MakeArrowsWidget);
}

} // namespace vn::user

HWND CreateUpDownControl(DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent, int nID, HINSTANCE hInst,
                         HWND hBuddy, int nUpper, int nLower, int nPos)
{
    HWND hwnd = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, dwStyle, x, y, cx, cy, hParent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(nID)), hInst, nullptr);
    if (!hwnd)
        return nullptr;
    // The range must come before the position, which is clamped to it: under the default range an
    // initial 500 would be cut to 100. The buddy comes last, so the text SetBuddy writes is
    // already the final position.
    SendMessageW(hwnd, UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
    SendMessageW(hwnd, UDM_SETPOS32, 0, nPos);
    if (hBuddy)
        SendMessageW(hwnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hBuddy), 0);
    return hwnd;
}
