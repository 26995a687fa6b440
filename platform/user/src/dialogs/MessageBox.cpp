// Modal loops and message boxes.
#include <user/Window.h>
#include <user/Modal.h>
#include <win32/MessageQueue.h>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vn::user {

// Pumps the thread's messages until handle returns false, WM_QUIT arrives or GetMessageW fails,
// with the owner's root window disabled meanwhile. The loop neither translates nor dispatches:
// handle must do that itself, which lets PropertySheetW put IsDialogMessageW first.
void RunModalLoop(HWND owner, int msgf, const std::function<bool(MSG &msg)> &handle)
{
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // Only a root found enabled is disabled here and enabled again below, so a nested loop over
    // the same owner leaves it disabled for the outer one.
    const bool disable = root && IsWindowEnabled(root);
    if (disable)
        EnableWindow(root, FALSE);
    ++CurrentThread().modalDepth;
    for (;;) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // This loop has consumed WM_QUIT, so it is posted again with the same exit code for
            // the loop outside to end too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        // A message taken by a filter hook never reaches handle, so its end test does not run for
        // that message either.
        if (CallMsgFilterW(&msg, msgf))
            continue;
        if (!handle(msg))
            break;
    }
    --CurrentThread().modalDepth;
    // The root may have been destroyed while messages were dispatched.
    if (disable && IsWindow(root))
        EnableWindow(root, TRUE);
}

void RunModalLoopUntil(HWND owner, int msgf, const std::function<bool()> &done)
{
    // Tested before the first wait, since GetMessageW would block if nothing more were to arrive.
    if (done())
        return;
    // The condition is read again only after a message has been dispatched. Code that changes it
    // must therefore make sure a message follows, as MessageBoxW does by posting WM_NULL.
    RunModalLoop(owner, msgf, [&](MSG &msg) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        return !done();
    });
}

} // namespace vn::user

using namespace vn::user;

namespace {

// Atomic because MessageBoxW reads it on whatever thread calls, possibly while another one
// exchanges it.
std::atomic<VN_MESSAGEBOX_HOOK> g_messageBoxHook { nullptr };

std::vector<int> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return { IDOK, IDCANCEL };
    case MB_ABORTRETRYIGNORE: return { IDABORT, IDRETRY, IDIGNORE };
    case MB_YESNOCANCEL: return { IDYES, IDNO, IDCANCEL };
    case MB_YESNO: return { IDYES, IDNO };
    case MB_RETRYCANCEL: return { IDRETRY, IDCANCEL };
    case MB_CANCELTRYCONTINUE: return { IDCANCEL, IDTRYAGAIN, IDCONTINUE };
    default: return { IDOK };
    }
}

int DefaultButton(UINT type)
{
    const auto buttons = ButtonsOf(type);
    // The default button's number sits in bits 8 to 11. MB_YESNO with MB_DEFBUTTON2 (0x100) gives
    // index 1, so IDNO; MB_DEFBUTTON4 gives 3, past the end, and falls back to the first button.
    const size_t index = (type & MB_DEFMASK) >> 8;
    return buttons[index < buttons.size() ? index : 0];
}

std::string Utf8(LPCWSTR text)
{
    return text ? QString::fromWCharArray(text).toStdString() : std::string();
}

} // namespace

// Returns the hook that was set before, so the caller can put it back; null restores the ordinary
// boxes.
VN_MESSAGEBOX_HOOK VnSetMessageBoxHook(VN_MESSAGEBOX_HOOK pfnHook) { return g_messageBoxHook.exchange(pfnHook); }

namespace {

// Lives on the calling thread's stack and borrows its strings. That holds because SendMessageW
// keeps the caller waiting until ServiceProc has answered.
struct MessageBoxRequest {
    HWND hWnd;
    LPCWSTR lpText;
    LPCWSTR lpCaption;
    UINT uType;
};

UINT MessageBoxRequestMessage()
{
    static const UINT message = RegisterWindowMessageW(L"VnMessageBoxRequest");
    return message;
}

LRESULT CALLBACK ServiceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MessageBoxRequestMessage() && lParam) {
        const auto *request = reinterpret_cast<const MessageBoxRequest *>(lParam);
        // Calls MessageBoxW again, now on the service window's thread. The owner may have gone
        // while the request waited, in which case the box has none.
        return MessageBoxW(IsWindow(request->hWnd) ? request->hWnd : nullptr, request->lpText, request->lpCaption,
                           request->uType);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND g_serviceWindow = nullptr;

} // namespace

namespace vn::user {

UINT SyncWidgetMessage()
{
    static const UINT message = RegisterWindowMessageW(L"VnSyncWidget");
    return message;
}

void CreateServiceWindow()
{
    RegisterSystemClass(L"VnUserInterfaceService", &ServiceProc, 0, 0, nullptr, nullptr, nullptr);
    g_serviceWindow = CreateWindowExW(0, L"VnUserInterfaceService", nullptr, WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, nullptr, nullptr);
}

HWND ServiceWindow() { return g_serviceWindow; }

} // namespace vn::user

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    // Comes before the thread check, so a hook runs on the calling thread and replaces the box
    // altogether.
    if (VN_MESSAGEBOX_HOOK hook = g_messageBoxHook.load())
        return hook(hWnd, lpText, lpCaption, uType);
    // Only the user-interface thread shows windows: another thread's box is
    // shown by it, and the caller waits for the answer.
    if (!OnGuiThread() && GuiThreadId() && IsWindow(ServiceWindow())) {
        MessageBoxRequest request { hWnd, lpText, lpCaption, uType };
        return static_cast<int>(SendMessageW(ServiceWindow(), MessageBoxRequestMessage(), 0,
                                             reinterpret_cast<LPARAM>(&request)));
    }
    // Nobody could answer: say it where a person reading the log sees it.
    if (!EnsureGuiApplication() || !VnHasDisplay()) {
        fprintf(stderr, "%s: %s\n", lpCaption ? Utf8(lpCaption).c_str() : "Message", Utf8(lpText).c_str());
        // The caller still gets one of the buttons it offered, as if the default had been pressed.
        return DefaultButton(uType);
    }
    QMessageBox box(OnGuiThread() && hWnd ? WidgetOf(GetAncestor(hWnd, GA_ROOT)) : nullptr);
    box.setWindowTitle(lpCaption ? QString::fromWCharArray(lpCaption) : QStringLiteral("Error"));
    box.setText(lpText ? QString::fromWCharArray(lpText) : QString());
    switch (uType & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const int defaultId = DefaultButton(uType);
    int answer = 0;
    for (int id : ButtonsOf(uType)) {
        // Indexed by button id, from IDOK (1) to IDCONTINUE (11), so the order is fixed by the
        // Windows constants and entry 0 is only a filler.
        static const wchar_t *const names[] = { L"", L"OK", L"Cancel", L"&Abort", L"&Retry", L"&Ignore", L"&Yes",
                                                L"&No", L"&Close", L"Help", L"&Try Again", L"&Continue" };
        QPushButton *button = box.addButton(QString::fromWCharArray(names[id]), QMessageBox::ActionRole);
        QObject::connect(button, &QPushButton::clicked, [&answer, id] {
            answer = id;
            // Wakes GetMessageW so that the loop tests the answer again.
            PostMessageW(nullptr, WM_NULL, 0, 0);
        });
        if (id == defaultId)
            box.setDefaultButton(button);
        // Escape answers Cancel, or OK in a box with nothing else, as the close button does.
        if (id == IDCANCEL || (id == IDOK && ButtonsOf(uType).size() == 1))
            box.setEscapeButton(button);
    }
    const bool cancellable = (uType & MB_TYPEMASK) != MB_YESNO && (uType & MB_TYPEMASK) != MB_ABORTRETRYIGNORE;
    QObject::connect(&box, &QDialog::rejected, [&answer, cancellable, &uType] {
        // An answer already clicked is kept. For Yes/No and Abort/Retry/Ignore it stays 0, so the
        // loop ends on the box's visibility and DefaultButton supplies the result.
        if (!answer)
            answer = cancellable ? (ButtonsOf(uType).size() == 1 ? IDOK : IDCANCEL) : 0;
        PostMessageW(nullptr, WM_NULL, 0, 0);
    });
    box.setModal(true);
    box.show();
    // The lambdas hold references to answer and box, both of which outlive this loop.
    RunModalLoopUntil(hWnd, MSGF_MESSAGEBOX, [&] { return answer != 0 || !box.isVisible(); });
    box.hide();
    return answer ? answer : DefaultButton(uType);
}

BOOL MessageBeep(UINT)
{
    if (OnGuiThread() && VnHasDisplay())
        QApplication::beep();
    return TRUE;
}
