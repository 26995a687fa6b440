// The window manager's records: window classes, windows and what each thread
// keeps (sent messages waiting for it, hooks, focus, capture).
//
// Locking: one process-wide recursive mutex (Lock()) guards the tables and
// every record's fields. It is never held while a window procedure, a hook or
// Qt runs. A record's widget is touched only on the thread that owns the
// window, which is the user-interface thread whenever there is a widget.
// A window's pixels (its backing surface) have a lock of their own, which the
// window's DCs take around each drawing call on whichever thread draws; it
// is the innermost lock: taken inside Lock() at most, never around it.
#pragma once
#include <atomic>
#include <windows.h>
#include <vngdi_surface.h>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vn::user {

struct Window;

// Makes the Qt widget of a window whose class is backed by a Qt control
// (tool bar, status bar, the dialog controls). Null: the window layer's own
// painted widget.
using WidgetFactory = QWidget *(*)(Window &window, QWidget *parent);

struct WindowClass {
    std::wstring name;          // as registered
    ATOM atom { 0 };
    UINT style { 0 };
    WNDPROC proc { nullptr };
    int cbClsExtra { 0 };
    int cbWndExtra { 0 };
    HINSTANCE hInstance { nullptr };
    HICON hIcon { nullptr };
    HICON hIconSm { nullptr };
    HCURSOR hCursor { nullptr };
    HBRUSH hbrBackground { nullptr };
    std::wstring menuName;
    UINT_PTR menuId { 0 };      // MAKEINTRESOURCE menu name
    std::vector<BYTE> extra;
    WidgetFactory factory { nullptr };
    bool system { false };      // registered by the window layer, never unregistered
};

struct Window {
    HWND handle { nullptr };
    DWORD threadId { 0 };
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc { nullptr };
    DWORD style { 0 };
    DWORD exStyle { 0 };
    HWND parent { nullptr };              // null for top-level windows
    HWND owner { nullptr };
    std::vector<HWND> children;           // z-order, top first
    RECT rect {};                         // in the parent's client coordinates (screen for top level)
    RECT ncInsets {};                     // client edges inside the window rect
    std::wstring text;
    UINT_PTR id { 0 };                    // GWLP_ID of a child
    HMENU menu { nullptr };               // the menu bar of a top-level window
    HINSTANCE hInstance { nullptr };
    LONG_PTR userData { 0 };
    std::vector<BYTE> extra;              // cbWndExtra bytes
    std::map<std::wstring, HANDLE> props;
    UINT showState { SW_SHOWNORMAL };     // SW_SHOWNORMAL, SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED
    RECT normalRect {};                   // restored position of a maximized or minimized window
    HFONT font { nullptr };
    bool destroying { false };
    bool created { false };               // WM_NCCREATE has been answered
    bool messageOnly { false };

    // Painting: the update region in client coordinates.
    QRegion update;
    bool erase { false };
    bool internalPaint { false };
    int redrawOff { 0 };                  // WM_SETREDRAW FALSE

    // Scroll bars of WS_HSCROLL / WS_VSCROLL windows.
    SCROLLINFO scroll[2] {};

    // Qt side: the widget showing the window, and for the layer's own
    // windows the pixels that painting draws into (the client area), shared
    // with the window's DCs, which keep them alive and may draw on any thread.
    QPointer<QWidget> widget;
    bool ownWidget { false };
    bool selfDrawn { false };             // VnSetSelfDrawn: the layer's widget, never the class's
    const std::shared_ptr<VnGdi::WindowSurface> backing { std::make_shared<VnGdi::WindowSurface>() };
    int trackMouse { 0 };                 // TME_ flags while tracking
    bool ncActive { false };              // caption drawn active (WM_NCACTIVATE)
    HWND focusWhenDisabled { nullptr };   // where the focus goes back when the window is active again

    RECT ClientRect() const
    {
        return { 0, 0, std::max<LONG>(0, rect.right - rect.left - ncInsets.left - ncInsets.right),
                 std::max<LONG>(0, rect.bottom - rect.top - ncInsets.top - ncInsets.bottom) };
    }
};

// A message sent from another thread, waiting for the owning thread.
struct SentMessage {
    HWND hwnd { nullptr };
    UINT message { 0 };
    WPARAM wParam { 0 };
    LPARAM lParam { 0 };
    DWORD senderThread { 0 };
    bool notify { false };                // SendNotifyMessage: nobody waits
    // Queued, taken by the receiving thread, or withdrawn by a sender whose
    // time ran out before it was taken (never delivered then: its parameters
    // may point into the sender's frame).
    enum State { Queued, Taken, Withdrawn };
    std::atomic<int> state { Queued };
    bool done { false };
    LRESULT result { 0 };
};

struct Hook {
    HHOOK handle { nullptr };
    int idHook { 0 };
    HOOKPROC proc { nullptr };
    DWORD threadId { 0 };
};

// What one thread keeps. Incoming sent messages are shared with senders;
// the rest is the thread's own.
struct ThreadState {
    DWORD threadId { 0 };
    std::mutex mutex;                     // guards incoming and the replies below
    std::condition_variable changed;      // a reply arrived or a message was sent here
    std::deque<std::shared_ptr<SentMessage>> incoming;
    uint64_t changes { 0 };

    // The owner thread only.
    std::vector<std::shared_ptr<SentMessage>> inSend; // messages being handled, innermost last
    HWND focus { nullptr };
    HWND active { nullptr };
    HWND capture { nullptr };
    std::vector<Hook> hooks;
    int modalDepth { 0 };
};

std::recursive_mutex &Lock();
using Guard = std::lock_guard<std::recursive_mutex>;

// Window records by handle; null for a handle that is no window (any more).
std::shared_ptr<Window> Find(HWND hwnd);
// The same with the lock held by the caller.
Window *FindLocked(HWND hwnd);
std::vector<HWND> TopLevelWindows();      // z-order, top first
std::vector<HWND> AllWindowsOfThread(DWORD threadId);
HWND AddWindow(std::shared_ptr<Window> window);
void RemoveWindow(HWND hwnd);
// The top-level list in z-order (lock held).
std::vector<HWND> &TopLevelListLocked();
// Taken (inside Lock()) to change a window's parent.
std::mutex &HierarchyLock();

std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE hInstance);
// Registers a class of the window layer's own (controls and the like).
void RegisterSystemClass(LPCWSTR name, WNDPROC proc, UINT style, int cbWndExtra, HCURSOR cursor, HBRUSH background,
                         WidgetFactory factory);
void EnsureSystemClasses();

ThreadState &CurrentThread();
std::shared_ptr<ThreadState> ThreadFor(DWORD threadId);
DWORD CurrentThreadId();

// The layer is set up (its system classes) before first use.
void EnsureInitialized();

// Qt: the application object exists and this is its thread.
bool EnsureGuiApplication();
bool OnGuiThread();
// The user-interface thread's id, 0 before it starts.
DWORD GuiThreadId();
// The user-interface thread's hidden window, through which other threads
// hand it work (message boxes) and window changes its widgets must show.
void CreateServiceWindow();
HWND ServiceWindow();
UINT SyncWidgetMessage();

// Calls a window procedure; the caller holds no lock.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends on the owning thread (direct call) or across threads.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the WH_CBT hooks of this thread; nonzero forbids the action.
LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam);

// Geometry helpers (lock held): a window's client origin in screen coordinates.
POINT ClientOriginLocked(const Window &window);
// Recomputes the non-client insets from the styles, the menu bar and WM_NCCALCSIZE.
void RecalcNonClient(HWND hwnd);
// DefWindowProc's WM_NCCALCSIZE: the client rectangle the styles leave.
RECT DefaultNcCalcSize(HWND hwnd, const RECT &windowRect);
// The private message by which SetWindowPos runs on the owning thread.
UINT SetWindowPosMessage();
// Sizes of the parts the layer draws itself.
constexpr int kCaptionHeight = 20;
constexpr int kMenuBarHeight = 22;
constexpr int kScrollBarSize = 16;

// Painting (Paint.cpp).
void InvalidateLocked(Window &window, const QRegion &region, bool erase);
void SetPaintFlagForThread(DWORD threadId);
bool TakePaintMessage(DWORD threadId, HWND filter, MSG &msg);
// Gives the backing surface the client area's size after a move or size;
// new parts are invalid. The pixels are reallocated when next needed.
void ResizeBacking(HWND hwnd);
// A copy of a window's pixels as they are now.
QImage CopyBacking(const Window &window);
// Draws a window's pixels (their lock held) at a point, as far as they fall
// in the area (the painter's coordinates).
void DrawBacking(class QPainter &painter, const QPoint &at, const QImage &pixels, const QRegion &area);
void PaintNonClient(HWND hwnd, class QPainter &painter);
void FlushPaint(HWND hwnd, bool children);
// Shows what other threads painted since the last call (user-interface thread).
void ShowPaintedElsewhere();

// Timers (Timer.cpp).
bool TakeTimerMessage(DWORD threadId, HWND filter, UINT first, UINT last, bool remove, MSG &msg);
void KillWindowTimers(HWND hwnd);

// Widgets (Widget.cpp).
void CreateWidget(HWND hwnd);
void DestroyWidget(HWND hwnd);
// Brings the widget in line with the record: geometry, visibility, enabling, z-order, title.
void SyncWidget(HWND hwnd);
void SyncWidgetZOrder(HWND parent);
HWND HwndFromWidget(const QWidget *widget);
QWidget *WidgetOf(HWND hwnd);

// Menus (Menu.cpp): the menu bar widget of a top-level window.
void SyncMenuBar(HWND hwnd);
bool MenuHasBar(HWND hwnd);
// Alt and a letter: drops down the menu of the bar whose access key it is.
bool OpenMenuBarByKey(HWND hwnd, wchar_t key);

// Input (Input.cpp).
void ForgetWindowInput(HWND hwnd);
void NoteKeyState(int vk, bool down);
// The key state of GetKeyState follows the input messages as they are taken.
void NoteRetrievedInput(const MSG &msg);
// Mouse input goes, as it is taken from the queue, to the window that has
// the capture then: a press whose handler takes the capture gets the
// release that was queued behind it. The window a queued message of the
// mouse goes to (filters), and the message made ready for that window.
HWND InputTarget(const MSG &msg);
void RouteRetrievedInput(MSG &msg);
POINT CursorPos();
void NoteCursorPos(POINT pt);
// A module's cursor resource (ResourceLoad.cpp).
HCURSOR LoadResourceCursor(HINSTANCE hInstance, LPCWSTR lpCursorName);
// A module's icon resource, as a drawing-layer icon that DrawIcon draws.
HICON LoadResourceIcon(HINSTANCE hInstance, LPCWSTR lpIconName);

// Sent messages (Send.cpp).
void DeliverSent(ThreadState &thread);

// DefWindowProc's parts.
LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace vn::user
