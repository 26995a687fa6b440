/*
 * Gives the control tests a real top-level window whose procedure keeps a note of each command,
 * scroll, draw, measure, delete and compare message it receives. A test may set an answer
 * function, which runs before the note is taken, and later reads the notes by control or by
 * message. The procedure finds its Parent through one shared pointer, so only the Parent created
 * last records. Pump moves Qt events and window messages along, and is needed before reading
 * results that arrive through the queue.
 */
#include "ControlTestSupport.h"
#include <QApplication>
#include <QImage>

namespace ctltest {

namespace {

Parent *g_current = nullptr;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Parent *parent = g_current;
    // While CreateWindowExW is still running the handle is not yet stored, so those early messages
    // go straight to the default handling.
    if (parent && parent->hwnd() == hwnd) {
        LRESULT result = 0;
        const bool answered = parent->answer && parent->answer(message, wParam, lParam, result);
        Note note {};
        note.message = message;
        switch (message) {
        case WM_COMMAND:
            note.from = reinterpret_cast<HWND>(lParam);
            note.id = LOWORD(wParam);
            // Taken as signed, so that negative notification codes keep their value.
            note.code = static_cast<short>(HIWORD(wParam));
            parent->notes.push_back(note);
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            note.from = reinterpret_cast<HWND>(lParam);
            note.code = LOWORD(wParam);
            note.pos = static_cast<short>(HIWORD(wParam));
            parent->notes.push_back(note);
            break;
        case WM_DRAWITEM:
            // The answer has already run, so its drawing is done. The copy outlives the message
            // but its hDC does not.
            note.draw = *reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
            note.from = note.draw.hwndItem;
            parent->notes.push_back(note);
            // Returns TRUE whatever the answer function said, so the control takes the message as
            // handled.
            return TRUE;
        case WM_MEASUREITEM:
            note.measure = *reinterpret_cast<const MEASUREITEMSTRUCT *>(lParam);
            note.id = static_cast<UINT>(wParam);
            parent->notes.push_back(note);
            return TRUE;
        case WM_DELETEITEM:
        case WM_COMPAREITEM:
            parent->notes.push_back(note);
            break;
        default:
            break;
        }
        if (answered)
            return result;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LPCWSTR ParentClass()
{
    // A static initialised once registers the class for the first Parent; later ones reuse it, as
    // a second registration would fail.
    static const ATOM atom = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &ParentProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"ControlTestParent";
        return RegisterClassExW(&wc);
    }();
    return atom ? L"ControlTestParent" : nullptr;
}

} // namespace

Parent::Parent()
{
    g_current = this;
    m_hwnd = CreateWindowExW(0, ParentClass(), L"Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 420, 320, nullptr,
                             nullptr, nullptr, nullptr);
    Pump();
}

Parent::~Parent()
{
    // The function may refer to locals of the test that are already gone, so it is dropped before
    // destruction sends more messages.
    answer = nullptr;
    DestroyWindow(m_hwnd);
    Pump();
    g_current = nullptr;
}

HWND Parent::Make(LPCWSTR cls, DWORD style, int id, LPCWSTR text, int x, int y, int w, int h)
{
    HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (control)
        SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return control;
}

std::vector<int> Parent::Codes(HWND from) const
{
    std::vector<int> codes;
    for (const Note &note : notes)
        if (note.message == WM_COMMAND && note.from == from)
            codes.push_back(note.code);
    return codes;
}

std::vector<Note> Parent::Of(UINT message) const
{
    std::vector<Note> result;
    for (const Note &note : notes)
        if (note.message == message)
            result.push_back(note);
    return result;
}

void Pump()
{
    MSG msg;
    // Repeated because handling a message can raise Qt events, and those can queue further
    // messages.
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

QWidget *WidgetOf(HWND hwnd)
{
    const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(hwnd));
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->property("vn_hwnd") == wanted)
            return widget;
    // Null when no widget carries this handle, so callers check before use.
    return nullptr;
}

QImage Grab(HWND hwnd)
{
    Pump();
    QWidget *widget = WidgetOf(hwnd);
    return widget ? widget->grab().toImage() : QImage();
}

} // namespace ctltest
