// The tables of windows, classes and threads, and how the user-interface
// thread serves Qt while it looks at and waits on its queue.
#include <user/Window.h>
#include "messages/Input.h"
#include "messages/Queue.h"
#include <vngdi_backend.h>
#include <win32/MessageQueue.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cwctype>
#include <unordered_map>
#include <unistd.h>

namespace vn::user {

namespace {

// The process-wide state behind the functions below. The window map is changed only with both
// mutex and hierarchy held, mutex first, so a reader needs just one of the two. The thread map has
// its own lock, which lets a thread be looked up without the main one.
struct Tables {
    // Recursive because functions that hold it call others that take it again, as UnregisterClassW
    // does with FindClass and SetClassLongPtrW with GetClassLongPtrW.
    std::recursive_mutex mutex;
    // Guards the handle map and parent links for the queue's window filter,
    // which runs under a queue's lock: the main lock is taken before queue
    // locks elsewhere, so the filter must not take it.
    std::mutex hierarchy;
    std::unordered_map<HWND, std::shared_ptr<Window>> windows;
    std::vector<HWND> topLevels;          // z-order, top first
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextAtom { 0xC000 };
    // Grows by 4 for each window, so the first handles are 0x10000 and 0x10004, and a larger
    // handle means a later window. AllWindowsOfThread relies on that order.
    uintptr_t nextHandle { 0x10000 };
    std::mutex threadMutex;
    std::unordered_map<DWORD, std::shared_ptr<ThreadState>> threads;
};

// Never destroyed: threads may send and post while the process winds down.
Tables &T()
{
    static Tables *tables = new Tables;
    return *tables;
}

// Compares without regard to case. The loop stops at the end of the shorter string, so the final
// test is what tells "Edit" from "EditBox".
bool SameName(const std::wstring &a, LPCWSTR b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return i == a.size() && b[i] == 0;
}

// Fails what was sent to a thread that ends and lets its windows go.
// Set once the thread's window state is gone: thread-local objects of other
// libraries may still unhook while the thread ends, after it.
thread_local bool t_threadEnded = false;

// Ties a thread's state to the thread's life: CurrentThread fills it on first use, and the
// destructor runs as the thread ends. A thread that never asked for its state has nothing to undo.
struct ThreadHolder {
    std::shared_ptr<ThreadState> state;
    ~ThreadHolder()
    {
        if (!state)
            return;
        std::deque<std::shared_ptr<SentMessage>> pending;
        {
            // The queue is swapped out under the lock and worked through after it is released, so
            // this thread's lock is not held while a sender's lock is taken.
            std::lock_guard lock(state->mutex);
            pending.swap(state->incoming);
        }
        for (auto &sent : pending) {
            // Notify messages are dropped without waking anyone; the others get done set, so that
            // their sender stops waiting.
            if (sent->notify)
                continue;
            // The sender may itself have ended, in which case ThreadFor finds nothing. Otherwise
            // done and the change count are set under the sender's lock before the notification,
            // so a waiter that checks them under that lock cannot miss the change.
            if (auto sender = ThreadFor(sent->senderThread)) {
                std::lock_guard lock(sender->mutex);
                sent->done = true;
                ++sender->changes;
                sender->changed.notify_all();
            }
        }
        // Works on a copy of the handles, since RemoveWindow changes the map. Parents come before
        // their children here.
        for (HWND hwnd : AllWindowsOfThread(state->threadId)) {
            KillWindowTimers(hwnd);
            RemoveWindow(hwnd);
        }
        std::lock_guard lock(T().threadMutex);
        // Only the table's reference goes here. The state member keeps the object alive until
        // after this body, when the lock is already released.
        T().threads.erase(state->threadId);
        t_threadEnded = true;
    }
};
thread_local ThreadHolder t_thread;

// Null until EnsureGuiApplication stores the application object's thread, and not changed after
// that. OnGuiThread therefore answers false everywhere before then.
std::atomic<QThread *> g_guiThread { nullptr };
std::atomic<DWORD> g_guiThreadId { 0 };

} // namespace

// Waits until the queue's version differs from seen while Qt's events go on being handled. Returns
// 1 when the queue changed, 0 on timeout and -1 when called off the user-interface thread, where
// nothing is waited for. If the version moved on before the call, it returns 1 at once.
int WaitServingQt(win32::MessageQueue &queue, uint64_t seen, DWORD timeoutMs)
{
    if (!OnGuiThread())
        return -1;
    QTimer timer;
    bool timedOut = false;
    if (timeoutMs != INFINITE) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&timedOut] { timedOut = true; });
        // QTimer takes a signed int, so long timeouts are cut to 0x7FFFFFFF ms, about 24.8 days;
        // 0xFFFFFFFE would otherwise turn negative. INFINITE starts no timer at all.
        timer.start(static_cast<int>(std::min<DWORD>(timeoutMs, 0x7FFFFFFF)));
    }
    // The version is tested before timedOut, so a change that arrives together with the timeout
    // still counts as a change.
    while (queue.Version() == seen) {
        if (timedOut)
            return 0;
        // Sleeps until Qt has something to do. The timer ends this sleep on timeout, and the wake
        // listener added in EnsureGuiApplication ends it when another thread posts or sends.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return 1;
}

// Called before a thread looks at its queue. On the user-interface thread Qt's events are handled
// first, and then, on every thread, the messages sent to it are delivered.
void ServeBeforeLooking()
{
    // An application the drawing layer made for text before any window is
    // taken up here, so that its thread serves Qt as the user-interface thread.
    if (!g_guiThread.load() && QCoreApplication::instance())
        EnsureGuiApplication();
    // The user-interface thread serves Qt's events wherever it looks at its
    // queue: they become messages (input, sizes, activation) before it looks.
    if (OnGuiThread()) {
        // Often enough for input to stay prompt; a thread that waits serves
        // Qt in its wait anyway. Peeking in a tight loop then costs little.
        static thread_local std::chrono::steady_clock::time_point last;
        const auto now = std::chrono::steady_clock::now();
        if (now - last >= std::chrono::milliseconds(1)) {
            // Set before the events run, so that a look at the queue from inside one of them does
            // not start another round within the same millisecond.
            last = now;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        // Outside the one-millisecond limit, so it runs at each look on this thread, even when
        // Qt's events are skipped.
        EmptyGraveyard();
    }
    DeliverSent(CurrentThread());
}

// Both bounds zero means no filter. When first is above last the range wraps around: with first
// 0x400 and last 0x100, messages 0x500 and 0x50 pass and 0x200 does not.
bool MessageInRange(UINT message, UINT first, UINT last)
{
    if (first == 0 && last == 0)
        return true;
    if (first <= last)
        return message >= first && message <= last;
    return message >= first || message <= last;
}

// Runs under a queue's lock (the posted messages' filter): it takes only the
// hierarchy lock, never the main one.
bool WindowPassesFilter(HWND filter, HWND hwnd)
{
    if (!filter)
        return true;
    // A filter of -1 asks only for messages that belong to no window.
    if (filter == reinterpret_cast<HWND>(-1))
        return hwnd == nullptr;
    if (hwnd == filter)
        return true;
    std::lock_guard lock(T().hierarchy);
    auto it = T().windows.find(hwnd);
    // Climbs the parent links, so a window passes if filter is any of its ancestors. A parent that
    // is no longer in the map ends the climb and the message does not pass.
    for (const Window *window = it == T().windows.end() ? nullptr : it->second.get(); window && window->parent;) {
        if (window->parent == filter)
            return true;
        auto parent = T().windows.find(window->parent);
        window = parent == T().windows.end() ? nullptr : parent->second.get();
    }
    return false;
}

std::recursive_mutex &Lock() { return T().mutex; }

// The shared pointer keeps the window object alive after the lock is released, but the window may
// be taken out of the table meanwhile.
std::shared_ptr<Window> Find(HWND hwnd)
{
    Guard guard(Lock());
    auto it = T().windows.find(hwnd);
    return it == T().windows.end() ? nullptr : it->second;
}

// The caller must hold Lock() and may use the plain pointer only while it does, since RemoveWindow
// on another thread could free the window afterwards.
Window *FindLocked(HWND hwnd)
{
    auto it = T().windows.find(hwnd);
    return it == T().windows.end() ? nullptr : it->second.get();
}

// Hands out the live list, not a copy: Lock() must be held for as long as the reference is used.
// TopLevelWindows gives a copy for use without the lock.
std::vector<HWND> &TopLevelListLocked() { return T().topLevels; }

// Must be held, after the main lock, when a window's parent changes, because WindowPassesFilter
// follows the parent links under this lock alone.
std::mutex &HierarchyLock() { return T().hierarchy; }

std::vector<HWND> TopLevelWindows()
{
    Guard guard(Lock());
    return T().topLevels;
}

// The hash map has no useful order, so the handles are sorted by number. The result is a copy, and
// the caller may remove windows while going through it.
std::vector<HWND> AllWindowsOfThread(DWORD threadId)
{
    Guard guard(Lock());
    std::vector<std::pair<uintptr_t, HWND>> found;
    for (const auto &[hwnd, window] : T().windows)
        if (window->threadId == threadId)
            found.emplace_back(reinterpret_cast<uintptr_t>(hwnd), hwnd);
    // Creation order: parents before their children.
    std::sort(found.begin(), found.end());
    std::vector<HWND> result;
    result.reserve(found.size());
    for (const auto &entry : found)
        result.push_back(entry.second);
    return result;
}

// Gives the window its handle before it enters the map, so nobody finds it there without one.
// Linking it into its parent's children or the top-level list is left to the caller.
HWND AddWindow(std::shared_ptr<Window> window)
{
    Guard guard(Lock());
    // Handles are never reused, so a stale handle never reaches a new window.
    HWND hwnd = reinterpret_cast<HWND>(T().nextHandle);
    T().nextHandle += 4;
    window->handle = hwnd;
    std::lock_guard lock(T().hierarchy);
    T().windows.emplace(hwnd, std::move(window));
    return hwnd;
}

void RemoveWindow(HWND hwnd)
{
    // Declared before the guard so that it is destroyed after both locks are released. If this is
    // the last reference, the window's destructor then runs without holding them.
    std::shared_ptr<Window> keep;
    Guard guard(Lock());
    auto it = T().windows.find(hwnd);
    if (it == T().windows.end())
        return;
    keep = it->second;
    // A window without a parent finds nothing here, since no handle is 0. A handle missing from
    // the top-level list is likewise no error below.
    if (Window *parent = FindLocked(keep->parent))
        std::erase(parent->children, hwnd);
    std::erase(T().topLevels, hwnd);
    std::lock_guard lock(T().hierarchy);
    T().windows.erase(it);
}

// ---------------------------------------------------------------------------
// Classes

std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE hInstance)
{
    if (!name)
        return nullptr;
    Guard guard(Lock());
    std::shared_ptr<WindowClass> global;
    for (const auto &cls : T().classes) {
        // name may be an atom in place of a string, and then only the number is compared; reading
        // it as text would dereference a small integer.
        const bool match = IS_INTRESOURCE(name) ? cls->atom == static_cast<ATOM>(reinterpret_cast<UINT_PTR>(name))
                                                : SameName(cls->name, name);
        if (!match)
            continue;
        // A module's own class comes before a global or system one.
        if (hInstance && cls->hInstance == hInstance)
            return cls;
        // The first match is the fallback. With a null hInstance a later class that is not a
        // system one replaces it, so a program's own "Button" is found rather than the system's.
        if (!global || (!hInstance && !cls->system))
            global = cls;
    }
    return global;
}

namespace {

// Names must be unique per module: the same name under another hInstance is accepted. Returns the
// new atom, or 0 with the last error set.
ATOM AddClass(std::shared_ptr<WindowClass> cls)
{
    Guard guard(Lock());
    for (const auto &existing : T().classes)
        if (SameName(existing->name, cls->name.c_str()) && existing->hInstance == cls->hInstance) {
            SetLastError(1410); // ERROR_CLASS_ALREADY_EXISTS
            return 0;
        }
    cls->atom = T().nextAtom++;
    T().classes.push_back(cls);
    return cls->atom;
}

// Splits a resource name into its two forms: a number goes to id with an empty string returned,
// and text is copied with id left 0. Null gives neither. GetClassInfoExW joins the two again.
std::wstring ResourceName(LPCWSTR name, UINT_PTR &id)
{
    id = 0;
    if (!name)
        return {};
    if (IS_INTRESOURCE(name)) {
        id = reinterpret_cast<UINT_PTR>(name);
        return {};
    }
    return name;
}

} // namespace

// Goes straight to AddClass. RegisterClassExW calls EnsureInitialized, which would enter call_once
// again if used while the system classes are being set up. The system flag keeps UnregisterClassW
// from removing the class.
void RegisterSystemClass(LPCWSTR name, WNDPROC proc, UINT style, int cbWndExtra, HCURSOR cursor, HBRUSH background,
                         WidgetFactory factory)
{
    auto cls = std::make_shared<WindowClass>();
    cls->name = name;
    cls->proc = proc;
    cls->style = style | CS_GLOBALCLASS;
    cls->cbWndExtra = cbWndExtra;
    cls->hCursor = cursor;
    cls->hbrBackground = background;
    cls->factory = factory;
    cls->system = true;
    AddClass(std::move(cls));
}

// ---------------------------------------------------------------------------
// Threads

DWORD CurrentThreadId() { return win32::CurrentThreadId(); }

// Creates and registers the state on the thread's first call. The reference belongs to the calling
// thread and lasts until that thread ends.
ThreadState &CurrentThread()
{
    if (!t_thread.state) {
        auto state = std::make_shared<ThreadState>();
        state->threadId = CurrentThreadId();
        std::lock_guard lock(T().threadMutex);
        T().threads[state->threadId] = state;
        t_thread.state = std::move(state);
    }
    return *t_thread.state;
}

// Null for a thread that has no state yet or has ended. The shared pointer keeps the state usable
// even if the thread ends right after the lookup.
std::shared_ptr<ThreadState> ThreadFor(DWORD threadId)
{
    std::lock_guard lock(T().threadMutex);
    auto it = T().threads.find(threadId);
    return it == T().threads.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// Set-up

void EnsureInitialized()
{
    static std::once_flag once;
    // The system classes are registered once for the process, while the state below is needed for
    // each thread that comes here.
    std::call_once(once, [] { EnsureSystemClasses(); });
    CurrentThread();
}

bool OnGuiThread()
{
    QThread *gui = g_guiThread.load();
    return gui && QThread::currentThread() == gui;
}

// Returns true only on the user-interface thread, after choosing that thread if none is chosen
// yet. The choice is made once for the process under a lock; the set-up after it is done once, by
// the first call on the chosen thread.
bool EnsureGuiApplication()
{
    EnsureInitialized();
    if (!g_guiThread.load()) {
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        // Checked again under the lock, as another thread may have chosen while this one waited.
        if (!g_guiThread.load()) {
            if (!QCoreApplication::instance()) {
                // Only the program's main thread starts the user interface; a
                // window another thread makes first stays without a widget.
                // (Thread ids are the base layer's own numbers, not the kernel's:
                // the main thread is the one whose kernel id is the process id.)
                if (gettid() != getpid())
                    return false;
                // The drawing layer makes the one application object (offscreen
                // without a display); it may have made it already for text.
                VnGdi::EnsureGuiApp();
            }
            // Taken from the application object and not from the caller: when the application
            // already exists, any thread can get this far, and the test below then turns the
            // others away.
            g_guiThread.store(QCoreApplication::instance()->thread());
        }
    }
    QThread *gui = g_guiThread.load();
    if (QThread::currentThread() != gui)
        return false;
    static bool setUp = false;  // the user-interface thread's own
    if (setUp)
        return true;
    // Set before the steps below, so that a nested call made from within them returns true and
    // does not repeat them.
    setUp = true;
    g_guiThreadId = CurrentThreadId();
    // Posts and sends from other threads end the Qt wait of this thread.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(gui);
    win32::MessageQueue::Current().AddWakeListener([dispatcher] { dispatcher->wakeUp(); });
#if QT_CONFIG(sessionmanager)
    // The desktop session ending asks the top-level windows first.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager &manager) {
        // The handles are collected first because a window procedure may destroy windows while it
        // answers; IsWindow is asked again before each send for the same reason.
        std::vector<HWND> windows;
        for (HWND top : TopLevelWindows())
            if (GetWindowThreadProcessId(top, nullptr) == CurrentThreadId())
                windows.push_back(top);
        bool ending = true;
        for (HWND top : windows)
            if (IsWindow(top) && !SendMessageW(top, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF))) {
                ending = false;
                // The first refusal ends the asking, but WM_ENDSESSION still goes to each
                // collected window that exists, with the outcome in wParam.
                break;
            }
        if (!ending && manager.allowsInteraction())
            manager.cancel();
        for (HWND top : windows)
            if (IsWindow(top))
                SendMessageW(top, WM_ENDSESSION, ending, static_cast<LPARAM>(ENDSESSION_LOGOFF));
    });
#endif
    CreateServiceWindow();
    return true;
}

DWORD GuiThreadId() { return g_guiThreadId.load(); }

// ---------------------------------------------------------------------------
// Hooks

namespace {
std::atomic<uintptr_t> g_nextHook { 0x100 };
}

// Calls only the newest CBT hook. Older ones run if that hook passes the call on through
// CallNextHookEx. Without a CBT hook the answer is 0.
LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam)
{
    ThreadState &thread = CurrentThread();
    for (auto it = thread.hooks.rbegin(); it != thread.hooks.rend(); ++it)
        if (it->idHook == WH_CBT)
            return it->proc(code, wParam, lParam);
    return 0;
}

} // namespace vn::user

using namespace vn::user;

// Accepts four kinds of hook and only for the calling thread, where a thread id of 0 also means
// the caller. New hooks go to the end of the thread's list, which is why the callers walk it
// backwards.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId)
{
    if (!lpfn || (idHook != WH_CBT && idHook != WH_MSGFILTER && idHook != WH_GETMESSAGE && idHook != WH_CALLWNDPROC)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Hooks are kept for the calling thread; the program sets them for itself.
    if (dwThreadId != 0 && dwThreadId != vn::user::CurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    EnsureInitialized();
    Hook hook;
    hook.handle = reinterpret_cast<HHOOK>(g_nextHook.fetch_add(4));
    hook.idHook = idHook;
    hook.proc = lpfn;
    hook.threadId = vn::user::CurrentThreadId();
    CurrentThread().hooks.push_back(hook);
    return hook.handle;
}

BOOL UnhookWindowsHookEx(HHOOK hhk)
{
    // After the thread's holder is destroyed, CurrentThread would build a new state inside it, so
    // late calls stop here.
    if (t_threadEnded)
        return FALSE;
    // Looks only in the calling thread's list, so a hook set by another thread is not found and
    // the result is FALSE.
    auto &hooks = CurrentThread().hooks;
    const auto removed = std::erase_if(hooks, [hhk](const Hook &hook) { return hook.handle == hhk; });
    return removed ? TRUE : FALSE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam)
{
    auto &hooks = CurrentThread().hooks;
    // The chain runs from the newest hook to the oldest.
    int idHook = 0;
    // idHook doubles as the "found" mark: it is 0 until hhk turns up, and none of the accepted
    // kinds is 0. After that the next older hook of the same kind is called. An unknown hhk or the
    // end of the chain gives 0.
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        if (idHook) {
            if (it->idHook == idHook)
                return it->proc(nCode, wParam, lParam);
        } else if (it->handle == hhk) {
            idHook = it->idHook;
        }
    }
    return 0;
}

BOOL CallMsgFilterW(LPMSG lpMsg, int nCode)
{
    auto &hooks = CurrentThread().hooks;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (it->idHook == WH_MSGFILTER)
            return it->proc(nCode, 0, reinterpret_cast<LPARAM>(lpMsg)) != 0;
    return FALSE;
}

ATOM RegisterClassExW(const WNDCLASSEXW *lpWndClass)
{
    // The extra byte counts must lie between 0 and 40000; cbClsExtra sizes an allocation below.
    if (!lpWndClass || !lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc || lpWndClass->cbClsExtra < 0
        || lpWndClass->cbWndExtra < 0 || lpWndClass->cbClsExtra > 40000 || lpWndClass->cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    EnsureInitialized();
    auto cls = std::make_shared<WindowClass>();
    if (IS_INTRESOURCE(lpWndClass->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    cls->name = lpWndClass->lpszClassName;
    cls->style = lpWndClass->style;
    cls->proc = lpWndClass->lpfnWndProc;
    cls->cbClsExtra = lpWndClass->cbClsExtra;
    cls->cbWndExtra = lpWndClass->cbWndExtra;
    cls->hInstance = lpWndClass->hInstance;
    cls->hIcon = lpWndClass->hIcon;
    cls->hIconSm = lpWndClass->hIconSm;
    cls->hCursor = lpWndClass->hCursor;
    cls->hbrBackground = lpWndClass->hbrBackground;
    cls->menuName = ResourceName(lpWndClass->lpszMenuName, cls->menuId);
    // The class's extra bytes start as zeros; GetClassLongPtrW and SetClassLongPtrW reach them
    // with indexes from 0 up.
    cls->extra.assign(static_cast<size_t>(lpWndClass->cbClsExtra), 0);
    return AddClass(std::move(cls));
}

ATOM RegisterClassW(const WNDCLASSW *lpWndClass)
{
    if (!lpWndClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The small icon has no counterpart in WNDCLASSW and stays null.
    WNDCLASSEXW ex {};
    ex.cbSize = sizeof(ex);
    ex.style = lpWndClass->style;
    ex.lpfnWndProc = lpWndClass->lpfnWndProc;
    ex.cbClsExtra = lpWndClass->cbClsExtra;
    ex.cbWndExtra = lpWndClass->cbWndExtra;
    ex.hInstance = lpWndClass->hInstance;
    ex.hIcon = lpWndClass->hIcon;
    ex.hCursor = lpWndClass->hCursor;
    ex.hbrBackground = lpWndClass->hbrBackground;
    ex.lpszMenuName = lpWndClass->lpszMenuName;
    ex.lpszClassName = lpWndClass->lpszClassName;
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance)
{
    Guard guard(Lock());
    auto cls = FindClass(lpClassName, hInstance);
    // FindClass may fall back to a class of another module or a system class, and neither may be
    // removed through this call.
    if (!cls || cls->system || cls->hInstance != hInstance) {
        SetLastError(1411); // ERROR_CLASS_DOES_NOT_EXIST
        return FALSE;
    }
    // The lock taken above covers this search and the removal, so no window can be added to the
    // table in between.
    for (const auto &[hwnd, window] : T().windows)
        if (window->cls == cls) {
            SetLastError(1412); // ERROR_CLASS_HAS_WINDOWS
            return FALSE;
        }
    std::erase(T().classes, cls);
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx)
{
    EnsureInitialized();
    auto cls = FindClass(lpszClass, hInstance);
    if (!cls || !lpwcx) {
        SetLastError(1411);
        return FALSE;
    }
    lpwcx->style = cls->style;
    lpwcx->lpfnWndProc = cls->proc;
    lpwcx->cbClsExtra = cls->cbClsExtra;
    lpwcx->cbWndExtra = cls->cbWndExtra;
    lpwcx->hInstance = cls->hInstance;
    lpwcx->hIcon = cls->hIcon;
    lpwcx->hCursor = cls->hCursor;
    lpwcx->hbrBackground = cls->hbrBackground;
    // The menu and class name pointers lead into the class's own strings, so they last only as
    // long as the class does.
    lpwcx->lpszMenuName = cls->menuId ? MAKEINTRESOURCEW(cls->menuId) : (cls->menuName.empty() ? nullptr : cls->menuName.c_str());
    lpwcx->lpszClassName = cls->name.c_str();
    lpwcx->hIconSm = cls->hIconSm;
    return cls->atom;
}

BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass)
{
    WNDCLASSEXW ex {};
    if (!lpWndClass || !GetClassInfoExW(hInstance, lpClassName, &ex))
        return FALSE;
    lpWndClass->style = ex.style;
    lpWndClass->lpfnWndProc = ex.lpfnWndProc;
    lpWndClass->cbClsExtra = ex.cbClsExtra;
    lpWndClass->cbWndExtra = ex.cbWndExtra;
    lpWndClass->hInstance = ex.hInstance;
    lpWndClass->hIcon = ex.hIcon;
    lpWndClass->hCursor = ex.hCursor;
    lpWndClass->hbrBackground = ex.hbrBackground;
    lpWndClass->lpszMenuName = ex.lpszMenuName;
    lpWndClass->lpszClassName = ex.lpszClassName;
    return TRUE;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    auto window = Find(hWnd);
    if (!window || !lpClassName || nMaxCount <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::wstring &name = window->cls->name;
    // Leaves room for the terminator: "Button" with nMaxCount 4 is cut to "But" and returns 3. An
    // nMaxCount of 1 writes just the terminator and returns 0.
    const int n = std::min<int>(static_cast<int>(name.size()), nMaxCount - 1);
    wmemcpy(lpClassName, name.data(), static_cast<size_t>(n));
    lpClassName[n] = 0;
    return n;
}

ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WindowClass &cls = *window->cls;
    if (nIndex >= 0) {
        // The whole value must fit: with 16 extra bytes and an 8-byte LONG_PTR, index 8 is the
        // last that works. The read goes through memcpy because the index need not be aligned.
        if (static_cast<size_t>(nIndex) + sizeof(LONG_PTR) > cls.extra.size())
            return 0;
        LONG_PTR value;
        memcpy(&value, cls.extra.data() + nIndex, sizeof(value));
        return static_cast<ULONG_PTR>(value);
    }
    switch (nIndex) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(cls.hbrBackground);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(cls.hCursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(cls.hIcon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(cls.hIconSm);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(cls.hInstance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(cls.cbWndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(cls.cbClsExtra);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(cls.proc);
    case GCL_STYLE: return cls.style;
    case GCW_ATOM: return cls.atom;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

// Changes the class object shared by its windows, not just hWnd. Sizes, module and atom can be
// read through GetClassLongPtrW but are refused here.
ULONG_PTR SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WindowClass &cls = *window->cls;
    // Read before anything is written; the lock is recursive, so the nested call is fine and no
    // other thread can change the value in between.
    const ULONG_PTR old = GetClassLongPtrW(hWnd, nIndex);
    if (nIndex >= 0) {
        if (static_cast<size_t>(nIndex) + sizeof(LONG_PTR) > cls.extra.size()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        memcpy(cls.extra.data() + nIndex, &dwNewLong, sizeof(dwNewLong));
        return old;
    }
    switch (nIndex) {
    case GCLP_HBRBACKGROUND: cls.hbrBackground = reinterpret_cast<HBRUSH>(dwNewLong); break;
    case GCLP_HCURSOR: cls.hCursor = reinterpret_cast<HCURSOR>(dwNewLong); break;
    case GCLP_HICON: cls.hIcon = reinterpret_cast<HICON>(dwNewLong); break;
    case GCLP_HICONSM: cls.hIconSm = reinterpret_cast<HICON>(dwNewLong); break;
    case GCLP_WNDPROC: cls.proc = reinterpret_cast<WNDPROC>(dwNewLong); break;
    case GCL_STYLE: cls.style = static_cast<UINT>(dwNewLong); break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
    return old;
}
