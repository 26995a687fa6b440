/*
 * Builds the windows for the control tests and turns what the controls tell their parent into
 * plain records. ParentProc copies notifications and scroll messages into the one Parent that
 * Recorded returns, and that object's answer callback may decide a notification's result.
 * MakeParent comes before MakeControl, since it registers the window class and the common
 * controls. Click and Key send their messages directly, while posted ones wait for Pump or
 * PumpUntil. Parents made here share the record, so a test has to clear what an earlier one left.
 */
#include "ComctlTestSupport.h"
#include <user/Window.h>
#include <algorithm>
#include <chrono>

namespace comctltest {

namespace {

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Parent &parent = Recorded();
    if (message == WM_NOTIFY && lParam) {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        Note note;
        note.message = message;
        note.code = header->code;
        note.from = header->hwndFrom;
        // The code tells which larger structure the header begins, so a cast is right only for the
        // codes listed above it. Other codes keep just message, code and sender.
        switch (header->code) {
        case LVN_ITEMCHANGING:
        case LVN_ITEMCHANGED:
        case LVN_COLUMNCLICK:
        case LVN_DELETEITEM:
        case LVN_INSERTITEM:
        case LVN_BEGINDRAG: {
            auto *nm = reinterpret_cast<NMLISTVIEW *>(lParam);
            note.item = nm->iItem;
            note.value = static_cast<int>(nm->uNewState);
            note.old = static_cast<int>(nm->uOldState);
            note.changed = nm->uChanged;
            // A column click reports no state change; the clicked column is in iSubItem and
            // replaces the state stored above.
            if (header->code == LVN_COLUMNCLICK)
                note.value = nm->iSubItem;
            break;
        }
        case LVN_ODCACHEHINT: {
            auto *nm = reinterpret_cast<NMLVCACHEHINT *>(lParam);
            note.item = nm->iFrom;
            note.value = nm->iTo;
            break;
        }
        case LVN_GETDISPINFOW: {
            auto *nm = reinterpret_cast<NMLVDISPINFOW *>(lParam);
            note.item = nm->item.iItem;
            note.value = nm->item.iSubItem;
            break;
        }
        case TVN_SELCHANGINGW:
        case TVN_SELCHANGEDW:
        case TVN_ITEMEXPANDINGW:
        case TVN_ITEMEXPANDEDW:
        case TVN_DELETEITEMW:
        case TVN_BEGINDRAGW: {
            auto *nm = reinterpret_cast<NMTREEVIEWW *>(lParam);
            note.item = static_cast<int>(nm->action);
            note.treeItem = nm->itemNew.hItem;
            note.treeOld = nm->itemOld.hItem;
            break;
        }
        case TVN_ITEMCHANGINGW:
        case TVN_ITEMCHANGEDW: {
            auto *nm = reinterpret_cast<NMTVITEMCHANGE *>(lParam);
            note.treeItem = nm->hItem;
            note.value = static_cast<int>(nm->uStateNew);
            note.old = static_cast<int>(nm->uStateOld);
            break;
        }
        case UDN_DELTAPOS: {
            auto *nm = reinterpret_cast<NMUPDOWN *>(lParam);
            note.item = nm->iPos;
            note.value = nm->iDelta;
            break;
        }
        default:
            break;
        }
        // Recorded before the callback runs, so the callback finds the current notification last
        // in notes, and an answered one is still on record.
        parent.notes.push_back(note);
        LRESULT result = 0;
        // When the callback returns false, whatever it wrote to result is dropped and
        // DefWindowProc answers.
        if (parent.answer && parent.answer(header, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
        Note note;
        note.message = message;
        note.code = LOWORD(wParam);
        // HIWORD is unsigned; the cast to short brings back the sign, so 0xFFFB is noted as -5 and
        // not 65531.
        note.item = static_cast<short>(HIWORD(wParam));
        note.from = reinterpret_cast<HWND>(lParam);
        parent.notes.push_back(note);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

std::vector<Note> Parent::Of(UINT message, UINT code) const
{
    std::vector<Note> found;
    std::copy_if(notes.begin(), notes.end(), std::back_inserter(found),
                 [&](const Note &n) { return n.message == message && n.code == code; });
    return found;
}

std::vector<UINT> Parent::Codes(std::initializer_list<UINT> interesting) const
{
    std::vector<UINT> codes;
    for (const Note &n : notes)
        if (n.message == WM_NOTIFY && std::find(interesting.begin(), interesting.end(), n.code) != interesting.end())
            codes.push_back(n.code);
    return codes;
}

Parent &Recorded()
{
    // Made on the first call and kept until the program ends, so messages sent while a window is
    // being destroyed still find it.
    static Parent parent;
    return parent;
}

HWND MakeParent(int width, int height)
{
    // Runs once per process, because registering the same class name again would fail. If the
    // first attempt fails, later calls return null too.
    static const bool registered = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &ParentProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"ComctlTestParent";
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    InitCommonControls();
    return CreateWindowExW(0, L"ComctlTestParent", L"Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, width, height,
                           nullptr, nullptr, nullptr, nullptr);
}

HWND MakeControl(HWND parent, LPCWSTR cls, DWORD style, int x, int y, int width, int height, int id)
{
    return CreateWindowExW(0, cls, nullptr, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Sleeps until a message arrives or 10 ms pass, so a condition that changes without any
        // message is still looked at again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    return true;
}

void Click(HWND hwnd, int x, int y, WPARAM keys)
{
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
    SendMessageW(hwnd, WM_LBUTTONUP, keys, MAKELPARAM(x, y));
}

void Key(HWND hwnd, UINT vk)
{
    SendMessageW(hwnd, WM_KEYDOWN, vk, 1);
    // Bits 30 and 31 say that the key was down and is now released; the low word is a repeat count
    // of 1.
    SendMessageW(hwnd, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
}

QWidget *WidgetOf(HWND hwnd) { return vn::user::WidgetOf(hwnd); }

} // namespace comctltest
