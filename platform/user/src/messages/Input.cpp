// Input: Qt's mouse and key events become posted messages of the window
// under the mouse (or with the capture) and of the focus window; activation,
// focus and capture; key state, cursors and TranslateMessage.
#include "Input.h"
#include <user/DragDrop.h>
#include <user/Cursor.h>
#include <win32/MessageQueue.h>
#include <QApplication>
#include <utility>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <array>
#include <atomic>

namespace vn::user {

namespace {

// The keys as they are now (GetAsyncKeyState), and as of the last input
// message taken from the queue (GetKeyState), which is what a program
// handling that message must see.
std::array<std::atomic<BYTE>, 256> g_keyState {};
// Written through SetSync, while NoteKeyState writes the table above. A key pressed after the
// message being handled therefore shows in g_keyState first.
std::array<std::atomic<BYTE>, 256> g_syncKeyState {};
// Flipped by NoteKeyState each time a key goes from up to down, for ordinary keys as well as lock
// keys. It supplies the low bit of GetKeyState and GetKeyboardState.
std::atomic<bool> g_keyToggled[256];
std::mutex g_cursorMutex;
POINT g_cursorPos {};

// The text of key presses, for TranslateMessage: the key message carries its
// slot in the scan-code bits (1-255; 0 means no text was kept).
struct KeyText {
    // Empty for a key release, and for a key that gives no text, such as an arrow.
    std::wstring text;
    int vk { 0 };
    Qt::KeyboardModifiers modifiers;
};
// Guards the slots and the counter below. KeyEvent fills a slot, and TranslateMessage and
// NoteRetrievedInput read it later, when the message is taken.
std::mutex g_keyTextMutex;
std::array<KeyText, 256> g_keyTexts;
unsigned g_nextKeyText = 1;

// Mouse messages made from Qt's events carry this mark in their wParam while
// they wait in the queue (mouse messages use only its low word): they alone
// follow the capture when taken, not messages a program posts.
constexpr WPARAM kQueuedMouseInput = static_cast<WPARAM>(1) << 40;
// Bit 40 lies in the sixth byte, so WPARAM needs at least six.
static_assert(sizeof(WPARAM) > 5, "the mark of queued mouse input needs a wide WPARAM");

bool IsQueuedMouseInput(const MSG &msg)
{
    return msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && (msg.wParam & kQueuedMouseInput) != 0;
}

// The window that last got a mouse move, which is the capturing one during a capture. SetCursor
// changes the cursor of its widget, and ForgetWindowInput clears it.
HWND g_hoverWindow = nullptr;
HCURSOR g_cursor = nullptr;
// SetCursor shows a cursor while this is 0 or more, and a blank one below that.
int g_cursorShowCount = 0;

WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// Each Qt event reports the modifiers as a whole, so noting all three also corrects a change that
// was missed, such as Shift released while another program had the keyboard.
void NoteModifiers(Qt::KeyboardModifiers modifiers)
{
    NoteKeyState(VK_SHIFT, (modifiers & Qt::ShiftModifier) != 0);
    NoteKeyState(VK_CONTROL, (modifiers & Qt::ControlModifier) != 0);
    NoteKeyState(VK_MENU, (modifiers & Qt::AltModifier) != 0);
}

void NoteButtons(Qt::MouseButtons buttons)
{
    NoteKeyState(VK_LBUTTON, (buttons & Qt::LeftButton) != 0);
    NoteKeyState(VK_RBUTTON, (buttons & Qt::RightButton) != 0);
    NoteKeyState(VK_MBUTTON, (buttons & Qt::MiddleButton) != 0);
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PostMessageW(hwnd, message, wParam, lParam);
}

// Activates the multiple-document child holding hwnd, as a click on it does.
void ActivateMdiChildOf(HWND hwnd)
{
    // Climbs to the nearest multiple-document child and stops at the first window that is not a
    // child, so that an owner is not searched.
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_MDICHILD) {
            HWND client = GetParent(h);
            // An already active child is left alone, so repeated clicks in it do not activate it
            // again.
            if (client && reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) != h)
                SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(h), 0);
            return;
        }
        if (!(GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
            return;
    }
}

// Notes the live state, chooses the target, works out client coordinates, settles activation for a
// press, and posts the message last. It returns true even when nothing is posted, so Qt does not
// handle the event too.
bool MouseEvent(HWND hwnd, QWidget *widget, QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    NoteCursorPos({ global.x(), global.y() });
    NoteButtons(event->buttons());
    NoteModifiers(event->modifiers());
    ThreadState &thread = CurrentThread();
    const bool captured = thread.capture && IsWindow(thread.capture);
    HWND target = captured ? thread.capture : hwnd;
    POINT pt;
    RECT insets {}, client {};
    {
        // The lock covers the lookup and the copies of the geometry. It is released before
        // messages are sent, because window procedures run inside SendMessageW.
        Guard guard(Lock());
        Window *window = FindLocked(target);
        if (!window)
            return true;
        insets = window->ncInsets;
        client = window->ClientRect();
        // The event's local position belongs to the window it arrived at. For another capturing
        // window the point is taken from the screen position instead, less that window's client
        // origin.
        if (captured && target != hwnd) {
            const POINT origin = ClientOriginLocked(*window);
            pt = { global.x() - origin.x, global.y() - origin.y };
        } else {
            const QPoint local = event->position().toPoint();
            // Widget coordinates include the frame: with insets of 3 and 25, a point at (13, 40)
            // becomes client point (10, 15).
            pt = { local.x() - insets.left, local.y() - insets.top };
        }
    }
    // With the capture, points outside the client area still give client messages, and their
    // coordinates may be negative or past the edge.
    const bool inClient = captured || PtInRect(&client, pt);
    UINT message = 0;
    const QEvent::Type type = event->type();
    const Qt::MouseButton button = event->button();
    if (type == QEvent::MouseMove) {
        message = inClient ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
        g_hoverWindow = target;
        // Sent at once and not queued, so the window can choose its cursor before the move itself
        // is taken from the queue.
        if (inClient)
            SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    } else {
        const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        bool dbl = type == QEvent::MouseButtonDblClick;
        if (dbl) {
            Guard guard(Lock());
            Window *window = FindLocked(target);
            // Without CS_DBLCLKS in its class, a window gets a second ordinary button-down instead
            // of a double click.
            dbl = window && (window->cls->style & CS_DBLCLKS);
        }
        const int base = button == Qt::LeftButton ? WM_LBUTTONDOWN : button == Qt::RightButton ? WM_RBUTTONDOWN
                         : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                      : 0;
        // Other buttons have no message here, and their events end at this point.
        if (!base)
            return true;
        // The messages of a button stand in the order down, up, double click. For the left one
        // 0x201 is down, +1 gives 0x202 for up, and +2 gives 0x203 for a double click.
        message = static_cast<UINT>(base + (down ? (dbl ? 2 : 0) : 1));
        // Activation comes before the click is posted, so the program handles the button message
        // with its window already active. It also comes before the client test, so a click on the
        // frame activates too.
        if (down) {
            ActivateMdiChildOf(target);
            HWND root = GetAncestor(target, GA_ROOT);
            // The window's answer decides two things separately: whether its root is activated,
            // and whether the click is dropped afterwards.
            const LRESULT activate = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                                  MAKELPARAM(HTCLIENT, message));
            if ((activate == MA_ACTIVATE || activate == MA_ACTIVATEANDEAT) && GetActiveWindow() != root)
                SetActiveWindow(root);
            if (activate == MA_ACTIVATEANDEAT || activate == MA_NOACTIVATEANDEAT)
                return true;
        }
        if (!inClient) {
            // Non-client clicks: a child's caption drags it.
            if (message == WM_LBUTTONDOWN)
                Post(target, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(global.x(), global.y()));
            return true;
        }
    }
    const WPARAM keys = KeyFlags(event->buttons(), event->modifiers());
    // A move over the frame has updated the noted position and the hover window, and nothing is
    // posted for it.
    if (message == WM_NCMOUSEMOVE)
        return true;
    // The casts keep the low 16 bits, so a negative coordinate survives: -5 travels as 0xFFFB and
    // reads back as -5 when taken as a short. The mark is removed by RouteRetrievedInput.
    Post(target, message, keys | kQueuedMouseInput, MAKELPARAM(static_cast<short>(pt.x), static_cast<short>(pt.y)));
    (void)widget;
    return true;
}

// The wheel goes to the focus window, not to the one under the mouse, and carries screen
// coordinates. Without the queue mark it does not follow the capture either.
bool WheelEvent(HWND hwnd, QWheelEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    NoteCursorPos({ global.x(), global.y() });
    HWND target = GetFocus();
    if (!target)
        target = hwnd;
    const QPoint delta = event->angleDelta();
    const WPARAM keys = KeyFlags(event->buttons(), event->modifiers());
    const LPARAM where = MAKELPARAM(static_cast<short>(global.x()), static_cast<short>(global.y()));
    // Qt and the wheel message both count 120 to a notch, so the value passes unchanged.
    if (delta.y())
        Post(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<short>(delta.y())), where);
    // Qt counts horizontal turns the other way, so the sign is reversed: -120 is posted as 120,
    // one notch to the right.
    if (delta.x())
        Post(target, WM_MOUSEHWHEEL, MAKEWPARAM(keys, static_cast<short>(-delta.x())), where);
    return true;
}

// Posts a key message to the focus window and keeps Qt's text in a slot named by its lParam, where
// TranslateMessage finds it. The character messages are thus made when the program asks for them,
// not here.
bool KeyEvent(HWND hwnd, QKeyEvent *event)
{
    const bool down = event->type() == QEvent::KeyPress;
    int vk = VirtualKeyFromQt(event->key());
    NoteModifiers(event->modifiers());
    // After the modifiers, so that the key's own event has the last word: the release of Shift may
    // still report Shift as held.
    if (vk)
        NoteKeyState(vk, down);
    // A key with text but no virtual key is still posted, with wParam 0, since its slot can supply
    // the characters.
    if (!vk && event->text().isEmpty())
        return true;
    HWND target = GetFocus();
    if (!target)
        target = GetActiveWindow();
    if (!target)
        target = hwnd;
    // Ctrl together with Alt is how AltGr appears, and it types characters, so it does not make a
    // system key. F10 does so without Alt, and then bit 29 stays clear.
    const bool alt = (event->modifiers() & Qt::AltModifier) && !(event->modifiers() & Qt::ControlModifier);
    const bool sys = alt || vk == VK_F10;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    unsigned slot = 0;
    {
        std::lock_guard lock(g_keyTextMutex);
        slot = g_nextKeyText;
        // Runs from 1 to 255 and back: 254 gives 255, and 255 gives 1. Slot 0 is left out because
        // it means no text. A slot is overwritten after 255 further key events.
        g_nextKeyText = g_nextKeyText % 255 + 1;
        g_keyTexts[slot].text = down ? event->text().toStdWString() : std::wstring();
        g_keyTexts[slot].vk = vk;
        g_keyTexts[slot].modifiers = event->modifiers();
    }
    // The low word is the repeat count, 1, and bits 16 to 23 hold the slot: slot 5 gives
    // 0x00050001. Bit 29 below is the Alt mark.
    LPARAM lParam = 1 | static_cast<LPARAM>(slot) << 16;
    if (alt)
        lParam |= 1 << 29;
    // A release sets bits 30 and 31, for a key that was down and is going up. An auto-repeated
    // press sets bit 30 alone. The unsigned constant keeps bit 31 from spreading through a wider
    // LPARAM.
    if (!down)
        lParam |= static_cast<LPARAM>(3u << 30);
    else if (event->isAutoRepeat())
        lParam |= 1 << 30;
    Post(target, message, static_cast<WPARAM>(vk), lParam);
    return true;
}

// Text a key gives without Qt's help, for key messages made by the program.
wchar_t CharOfKey(int vk)
{
    // Uses the state as of the message being handled, so the character fits that message even if
    // Shift has changed since.
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // The codes of letter keys are the capitals, and 32 more is the small letter: 65 gives 65 with
    // Shift and 97 without.
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<wchar_t>(shift ? vk : vk + 32);
    // A digit with Shift falls through to 0, so no character message is made for it.
    if (vk >= '0' && vk <= '9' && !shift)
        return static_cast<wchar_t>(vk);
    switch (vk) {
    case VK_SPACE: return L' ';
    case VK_RETURN: return L'\r';
    case VK_BACK: return L'\b';
    case VK_TAB: return L'\t';
    case VK_ESCAPE: return 0x1B;
    default: return 0;
    }
}

} // namespace

// Gives 0 for a key with no counterpart, which callers must test before using it as a key code.
// Letters, digits and function keys are consecutive in both sets, so an offset converts them:
// Key_C is 'A' + 2.
int VirtualKeyFromQt(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, and Shift is known from the
    // modifiers.
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Qt names the symbol that was typed, while a virtual key names the key, so the plain and
    // shifted symbols of a key share one code.
    case Qt::Key_Semicolon: case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Plus: case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Comma: case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus: case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period: case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash: case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash: case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return VK_OEM_7;
    // The shifted digits go back to their digit keys as on a US keyboard: Shift+2 arrives as
    // Key_At and becomes '2'.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
    }
}

// Makes hWnd the thread's active window; askDesktop also raises and
// activates its widget, which an activation the desktop made already did.
HWND ActivateWindow(HWND hWnd, bool askDesktop);

// Returns true when the event is used up and Qt should do nothing more with it, and false when the
// widget's own handling is to go on.
bool HandleWindowEvent(HWND hwnd, QWidget *widget, QEvent *event)
{
    // A widget may still receive events after its window is gone.
    if (!IsWindow(hwnd))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return MouseEvent(hwnd, widget, static_cast<QMouseEvent *>(event));
    case QEvent::Wheel:
        return WheelEvent(hwnd, static_cast<QWheelEvent *>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return KeyEvent(hwnd, static_cast<QKeyEvent *>(event));
    case QEvent::ShortcutOverride:
        // Every key reaches the window procedure; Qt's shortcuts do not take it.
        event->accept();
        return true;
    case QEvent::Close:
        // Ignored so that Qt does not close the widget itself: what happens is up to the window
        // procedure's answer to WM_CLOSE.
        event->ignore();
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return true;
    case QEvent::Leave: {
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        if (window && (window->trackMouse & TME_LEAVE)) {
            // A request for WM_MOUSELEAVE is good for one message; the program must call
            // TrackMouseEvent again for the next.
            window->trackMouse &= ~TME_LEAVE;
            PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
        }
        return false;
    }
    case QEvent::WindowActivate:
        // The desktop's report, perhaps of an activation since replaced by a
        // newer request: asking for it again would have two windows take
        // turns for ever.
        if (widget->isWindow() && GetActiveWindow() != hwnd)
            ActivateWindow(hwnd, false);
        return false;
    case QEvent::Move:
    case QEvent::Resize:
        // A top-level window moved or sized by the desktop.
        if (widget->isWindow() && event->spontaneous()) {
            const QRect g = widget->geometry();
            RECT r;
            GetWindowRect(hwnd, &r);
            // When the window already has this rectangle there is nothing to pass on, which keeps
            // a change made through SetWindowPos from coming round again.
            if (r.left != g.x() || r.top != g.y() || r.right - r.left != g.width() || r.bottom - r.top != g.height())
                SetWindowPos(hwnd, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return DragEvent(hwnd, event);
    default:
        return false;
    }
}

void NoteQtFocus(HWND hwnd)
{
    // SetFocus gives Qt's focus to the widget in turn, so a report of the focus already held has
    // to end here.
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
}

namespace {

// There is no range check here, so vk must be from 0 to 255. The general Shift, Ctrl and Alt codes
// also set their left-hand keys, since the side is not known.
void SetSync(int vk, bool down)
{
    g_syncKeyState[vk] = down ? 0x80 : 0;
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU)
        g_syncKeyState[vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU] = down ? 0x80 : 0;
}

} // namespace

// A key handled by a menu is not posted from here, so no retrieved message would bring the
// synchronous state up to date. Both states are therefore set at once.
void NoteKeyTakenByMenu(QKeyEvent *event)
{
    const bool down = event->type() == QEvent::KeyPress;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    NoteModifiers(modifiers);
    SetSync(VK_SHIFT, (modifiers & Qt::ShiftModifier) != 0);
    SetSync(VK_CONTROL, (modifiers & Qt::ControlModifier) != 0);
    SetSync(VK_MENU, (modifiers & Qt::AltModifier) != 0);
    // The key itself last: the release of a modifier may still carry it.
    if (const int vk = VirtualKeyFromQt(event->key())) {
        NoteKeyState(vk, down);
        SetSync(vk, down);
    }
}

namespace {

// Watches without taking: returning false lets the menu handle the key as usual.
class MenuKeyWatcher : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            NoteKeyTakenByMenu(static_cast<QKeyEvent *>(event));
        return false;
    }
};

} // namespace

void WatchMenuKeys(QObject *menu)
{
    // One watcher for every menu of the user-interface thread, which makes them all.
    static MenuKeyWatcher *watcher = new MenuKeyWatcher;
    // Qt keeps a filter once per object, so watching the same menu again does not note its keys
    // twice.
    menu->installEventFilter(watcher);
}

// Tells the queue, without changing the message, which window it will go to. The choice must agree
// with RouteRetrievedInput, or a filter by window would pick the wrong messages.
HWND InputTarget(const MSG &msg)
{
    // Read without the window lock: the queue's lock is held here. A window
    // gone meanwhile is seen when the message is routed.
    HWND capture = CurrentThread().capture;
    return IsQueuedMouseInput(msg) && capture && capture != msg.hwnd ? capture : msg.hwnd;
}

void RouteRetrievedInput(MSG &msg)
{
    if (!IsQueuedMouseInput(msg))
        return;
    // Removed before the program sees the message. It also means that routing the same message a
    // second time does nothing.
    msg.wParam &= ~kQueuedMouseInput;
    HWND capture = GetCapture();
    if (!capture || capture == msg.hwnd)
        return;
    // Taken by the capture since the event came: there, at the same place on
    // the screen.
    msg.hwnd = capture;
    // The posted coordinates belong to the old window, so they are worked out again from the
    // screen position kept in the message.
    POINT pt = msg.pt;
    ScreenToClient(capture, &pt);
    msg.lParam = MAKELPARAM(static_cast<short>(pt.x), static_cast<short>(pt.y));
}

// Moves the synchronous key state forward to the moment this message was made, so that GetKeyState
// agrees with it however long it waited in the queue.
void NoteRetrievedInput(const MSG &msg)
{
    const UINT m = msg.message;
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST) {
        const unsigned slot = static_cast<unsigned>((msg.lParam >> 16) & 0xFF);
        // Character messages repeat the lParam of their key, so they carry the slot too. Slot 0
        // means the modifiers are unknown, and they are left as they are.
        if (slot) {
            Qt::KeyboardModifiers modifiers;
            {
                std::lock_guard lock(g_keyTextMutex);
                modifiers = g_keyTexts[slot].modifiers;
            }
            SetSync(VK_SHIFT, (modifiers & Qt::ShiftModifier) != 0);
            SetSync(VK_CONTROL, (modifiers & Qt::ControlModifier) != 0);
            SetSync(VK_MENU, (modifiers & Qt::AltModifier) != 0);
        }
        // Done after the modifiers, so the key's own change wins. Character messages are left out
        // because their wParam is a character and not a key code.
        if ((m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP) && msg.wParam < 256)
            SetSync(static_cast<int>(msg.wParam), m == WM_KEYDOWN || m == WM_SYSKEYDOWN);
    } else if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST && m != WM_MOUSEWHEEL && m != WM_MOUSEHWHEEL) {
        // The button and modifier bits lie in the low word. There is none for Alt, so its state is
        // not touched here.
        const WPARAM keys = msg.wParam;
        SetSync(VK_LBUTTON, (keys & MK_LBUTTON) != 0);
        SetSync(VK_RBUTTON, (keys & MK_RBUTTON) != 0);
        SetSync(VK_MBUTTON, (keys & MK_MBUTTON) != 0);
        SetSync(VK_SHIFT, (keys & MK_SHIFT) != 0);
        SetSync(VK_CONTROL, (keys & MK_CONTROL) != 0);
    }
}

void NoteKeyState(int vk, bool down)
{
    if (vk < 0 || vk > 255)
        return;
    const BYTE old = g_keyState[vk].load();
    // Auto-repeat finds the key already down and does not flip it again: press, repeat, release
    // and press make two flips.
    if (down && !(old & 0x80))
        g_keyToggled[vk] = !g_keyToggled[vk];
    g_keyState[vk] = down ? 0x80 : 0;
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        // The side is not known, so the left-hand key follows the general code, as in SetSync.
        const int left = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        g_keyState[left] = down ? 0x80 : 0;
    }
}

POINT CursorPos()
{
    std::lock_guard lock(g_cursorMutex);
    return g_cursorPos;
}

void NoteCursorPos(POINT pt)
{
    std::lock_guard lock(g_cursorMutex);
    g_cursorPos = pt;
}

// Clears the handles without sending messages, as the window is going away. It changes the calling
// thread's state, so it has to run on the thread that holds the window's focus, activation or
// capture.
void ForgetWindowInput(HWND hwnd)
{
    ThreadState &thread = CurrentThread();
    if (thread.focus == hwnd)
        thread.focus = nullptr;
    if (thread.active == hwnd)
        thread.active = nullptr;
    if (thread.capture == hwnd)
        thread.capture = nullptr;
    if (g_hoverWindow == hwnd)
        g_hoverWindow = nullptr;
}

} // namespace vn::user

using namespace vn::user;

// Posts one character message for each unit of the key's text, so a key that yields several
// characters gives several messages. TRUE means a key press was seen, even when it has no text, as
// with an arrow key.
BOOL TranslateMessage(const MSG *lpMsg)
{
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
        return FALSE;
    const unsigned slot = static_cast<unsigned>((lpMsg->lParam >> 16) & 0xFF);
    std::wstring text;
    // Text kept from Qt respects the keyboard layout and is preferred. CharOfKey serves messages
    // with slot 0, and the lock is released before anything is posted.
    if (slot) {
        std::lock_guard lock(g_keyTextMutex);
        text = g_keyTexts[slot].text;
    } else if (const wchar_t ch = CharOfKey(static_cast<int>(lpMsg->wParam))) {
        text.assign(1, ch);
    }
    // The system form is kept, so TranslateAcceleratorW can tell Alt with a character from the
    // plain character.
    const UINT message = lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (wchar_t ch : text)
        PostMessageW(lpMsg->hwnd, message, static_cast<WPARAM>(ch), lpMsg->lParam);
    return TRUE;
}

// The top bit says the key is down, which makes the SHORT negative, and bit 0 is the toggle: a key
// held and toggled on gives 0x8001.
SHORT GetKeyState(int nVirtKey)
{
    if (nVirtKey < 0 || nVirtKey > 255)
        return 0;
    SHORT state = (g_syncKeyState[nVirtKey].load() & 0x80) ? static_cast<SHORT>(0x8000) : 0;
    if (g_keyToggled[nVirtKey])
        state |= 1;
    return state;
}

// Reads the live table, so it can differ from GetKeyState while input waits in the queue. The
// toggle bit is not reported.
SHORT GetAsyncKeyState(int vKey)
{
    if (vKey < 0 || vKey > 255)
        return 0;
    return (g_keyState[vKey].load() & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(PBYTE lpKeyState)
{
    if (!lpKeyState)
        return FALSE;
    // The caller's buffer must have room for 256 bytes. A key that is down and toggled on gives
    // 0x81.
    for (int i = 0; i < 256; ++i)
        lpKeyState[i] = static_cast<BYTE>(g_syncKeyState[i].load() | (g_keyToggled[i] ? 1 : 0));
    return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    // Qt is asked for the position on the user-interface thread. Other threads get the last one
    // noted by an event or an earlier call.
    if (OnGuiThread()) {
        const QPoint pos = QCursor::pos();
        NoteCursorPos({ pos.x(), pos.y() });
    }
    *lpPoint = CursorPos();
    return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
    // Noted first, so that CursorPos gives the new position at once, also on threads that cannot
    // move Qt's cursor.
    NoteCursorPos({ X, Y });
    if (OnGuiThread())
        QCursor::setPos(X, Y);
    return TRUE;
}

UINT GetDoubleClickTime()
{
    return OnGuiThread() ? static_cast<UINT>(QApplication::doubleClickInterval()) : 500;
}

BOOL SwapMouseButton(BOOL) { return FALSE; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
    if (!lpEventTrack || lpEventTrack->cbSize < sizeof(TRACKMOUSEEVENT))
        return FALSE;
    Guard guard(Lock());
    Window *window = FindLocked(lpEventTrack->hwndTrack);
    // A query fills in the caller's structure and succeeds even for an unknown window, which has
    // nothing tracked and gives 0.
    if (lpEventTrack->dwFlags & TME_QUERY) {
        lpEventTrack->dwFlags = window ? static_cast<DWORD>(window->trackMouse) : 0;
        return TRUE;
    }
    if (!window)
        return FALSE;
    const int flags = static_cast<int>(lpEventTrack->dwFlags & (TME_HOVER | TME_LEAVE));
    // Cancelling removes the kinds that are named and keeps the others; a new request adds to
    // those already there.
    if (lpEventTrack->dwFlags & TME_CANCEL)
        window->trackMouse &= ~flags;
    else
        window->trackMouse |= flags;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Activation, focus, capture

HWND SetActiveWindow(HWND hWnd) { return vn::user::ActivateWindow(hWnd, true); }

// Returns the window that was active before. Null means either that there was none or that the
// change was refused.
HWND vn::user::ActivateWindow(HWND hWnd, bool askDesktop)
{
    ThreadState &thread = CurrentThread();
    HWND old = thread.active;
    if (hWnd)
        hWnd = GetAncestor(hWnd, GA_ROOT);
    // Ends here when nothing changes, which also stops a handler that activates its own window
    // again from going round without end.
    if (old == hWnd)
        return old;
    // A thread can activate its own windows; one that belongs to another thread is refused before
    // anything changes.
    if (hWnd && (!IsWindow(hWnd) || GetWindowThreadProcessId(hWnd, nullptr) != vn::user::CurrentThreadId()))
        return nullptr;
    // A hook can refuse the activation, so it is asked before the state changes or a message goes
    // out.
    if (CallCbtHooks(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hWnd), 0) != 0)
        return nullptr;
    // Set before the messages, so that handlers asking for the active window see the new one.
    thread.active = hWnd;
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hWnd));
        SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hWnd));
    } else {
        // With no live window active before, the activation comes from outside the program, and
        // the application message is sent as well.
        if (hWnd)
            SendMessageW(hWnd, WM_ACTIVATEAPP, TRUE, 0);
    }
    // Checked again, because the handlers of the old window may have destroyed the new one.
    if (hWnd && IsWindow(hWnd)) {
        SendMessageW(hWnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
        SendMessageW(hWnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
        if (askDesktop && OnGuiThread())
            if (QWidget *widget = WidgetOf(hWnd); widget && widget->isVisible() && VnHasDisplay()) {
                widget->raise();
                widget->activateWindow();
            }
    }
    return old;
}

HWND GetActiveWindow()
{
    HWND active = CurrentThread().active;
    // The window may have been destroyed since, so a stale handle is reported as none.
    return IsWindow(active) ? active : nullptr;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return FALSE;
    SetActiveWindow(hWnd);
    return TRUE;
}

// Activates the root first if needed, then tells the old window, then the new one. A handler may
// move the focus at any of these steps, so the state is read again after each.
HWND SetFocus(HWND hWnd)
{
    ThreadState &thread = CurrentThread();
    HWND old = thread.focus;
    if (old && !IsWindow(old))
        old = nullptr;
    if (hWnd == old)
        return old;
    if (hWnd) {
        if (!IsWindow(hWnd) || GetWindowThreadProcessId(hWnd, nullptr) != vn::user::CurrentThreadId())
            return nullptr;
        // A hook can refuse, and neither the focus nor the activation has changed yet.
        if (CallCbtHooks(HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hWnd), reinterpret_cast<LPARAM>(old)) != 0)
            return nullptr;
        HWND root = GetAncestor(hWnd, GA_ROOT);
        if (GetActiveWindow() != root) {
            SetActiveWindow(root);
            // Activation may have set the focus already.
            if (thread.focus == hWnd)
                return old;
            // Handlers run by the activation may have given the focus to another window, which is
            // then the one to be told it is losing it.
            old = thread.focus;
        }
    }
    // Set before WM_KILLFOCUS, so that GetFocus in its handler already gives the new window.
    thread.focus = hWnd;
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    // Skipped if the WM_KILLFOCUS handler moved the focus elsewhere or destroyed this window; a
    // window that no longer has the focus must not be told it gained it.
    if (hWnd && thread.focus == hWnd && IsWindow(hWnd)) {
        if (OnGuiThread())
            if (QWidget *widget = WidgetOf(hWnd); widget && !widget->hasFocus())
                widget->setFocus(Qt::OtherFocusReason);
        SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus()
{
    HWND focus = CurrentThread().focus;
    return IsWindow(focus) ? focus : nullptr;
}

HWND SetCapture(HWND hWnd)
{
    ThreadState &thread = CurrentThread();
    HWND old = thread.capture;
    if (!IsWindow(hWnd))
        return nullptr;
    // Stored before the old owner is told, so that GetCapture in its handler gives the new owner.
    // The message names the new owner in lParam.
    thread.capture = hWnd;
    if (old && old != hWnd && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return IsWindow(old) ? old : nullptr;
}

HWND GetCapture()
{
    HWND capture = CurrentThread().capture;
    return IsWindow(capture) ? capture : nullptr;
}

BOOL ReleaseCapture()
{
    ThreadState &thread = CurrentThread();
    HWND old = thread.capture;
    // Cleared before the message: a handler of WM_CAPTURECHANGED that calls ReleaseCapture again
    // finds no owner, and the calls do not repeat for ever.
    thread.capture = nullptr;
    if (old && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// The result tells whether the window was disabled before, not whether the call succeeded.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    auto window = Find(hWnd);
    if (!window)
        return FALSE;
    bool wasDisabled;
    {
        Guard guard(Lock());
        wasDisabled = (window->style & WS_DISABLED) != 0;
        // Nothing to do when the state is already as asked: enabling an enabled window compares
        // false with false and returns without sending WM_ENABLE.
        if (wasDisabled == !bEnable)
            return wasDisabled;
        if (bEnable)
            window->style &= ~WS_DISABLED;
        else
            window->style |= WS_DISABLED;
    }
    if (!bEnable) {
        ThreadState &thread = CurrentThread();
        // The focus must not stay in a disabled window or its children. Its place is remembered
        // first, because SetFocus(nullptr) clears it.
        if (thread.focus == hWnd || IsChild(hWnd, thread.focus)) {
            {
                Guard guard(Lock());
                window->focusWhenDisabled = thread.focus;
            }
            SetFocus(nullptr);
        }
        if (thread.capture == hWnd)
            ReleaseCapture();
    }
    SyncWidget(hWnd);
    SendMessageW(hWnd, WM_ENABLE, bEnable, 0);
    // A modal window that was no window of ours (a common dialog of Qt's)
    // leaves the window active: the focus goes back at once. Otherwise
    // WM_ACTIVATE brings it back when the window is activated again.
    if (bEnable && !GetFocus() && GetActiveWindow() == hWnd) {
        HWND saved;
        {
            Guard guard(Lock());
            // Taken out under the lock and cleared, so that a remembered focus is given back once
            // and not again at a later call.
            saved = std::exchange(window->focusWhenDisabled, nullptr);
        }
        // The remembered window may have been destroyed, moved elsewhere, hidden or disabled
        // since, so each of these is checked before it gets the focus.
        if (saved && (saved == hWnd || IsChild(hWnd, saved)) && IsWindowEnabled(saved) && IsWindowVisible(saved))
            SetFocus(saved);
    }
    return wasDisabled;
}

BOOL FlashWindow(HWND hWnd, BOOL)
{
    if (OnGuiThread())
        if (QWidget *widget = WidgetOf(hWnd))
            QApplication::alert(widget);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Cursors

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
    // A number without a module names a system cursor. An unknown number goes on to the resources,
    // like a name.
    if (!hInstance && IS_INTRESOURCE(lpCursorName))
        if (HCURSOR cursor = SystemCursor(reinterpret_cast<UINT_PTR>(lpCursorName)))
            return cursor;
    return LoadResourceCursor(hInstance, lpCursorName);
}

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    // System icons stand as their own ids; a module's are read from its resources.
    if (!hInstance && IS_INTRESOURCE(lpIconName))
        return reinterpret_cast<HICON>(const_cast<wchar_t *>(lpIconName));
    if (HICON icon = LoadResourceIcon(hInstance, lpIconName))
        return icon;
    SetLastError(1812); // ERROR_RESOURCE_DATA_NOT_FOUND
    return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR old = g_cursor;
    g_cursor = hCursor;
    if (OnGuiThread()) {
        // The cursor belongs to a widget in Qt, so it is set on the one under the mouse. A null
        // handle or a negative show count gives the blank cursor, which hides it.
        QWidget *widget = g_hoverWindow ? WidgetOf(g_hoverWindow) : nullptr;
        if (widget) {
            if (hCursor && g_cursorShowCount >= 0)
                widget->setCursor(CursorFor(hCursor));
            else
                widget->setCursor(QCursor(Qt::BlankCursor));
        }
    }
    return old;
}

HCURSOR GetCursor() { return g_cursor; }

int ShowCursor(BOOL bShow)
{
    // Calls add up, so two hides need two shows: 0, -1, -2, -1, 0. The count is returned after the
    // change.
    g_cursorShowCount += bShow ? 1 : -1;
    return g_cursorShowCount;
}

BOOL DestroyCursor(HCURSOR) { return TRUE; }  // shared resources live as long as the process
