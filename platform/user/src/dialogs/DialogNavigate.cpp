// Keyboard navigation of dialogs: the tab order (the z-order of the
// dialog's controls, the controls of child control parents in their
// place), groups, the default button, Escape and mnemonics.
#include "Dialog.h"
#include <cwctype>

namespace vn::user {

namespace {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
DWORD ExStyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)); }

// The visible controls of a dialog in tab order; a child control parent
// (a page, a pane) gives its own controls in its place.
void CollectControls(HWND parent, std::vector<HWND> &out, int depth = 0)
{
    if (depth > 32)
        return;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const DWORD style = StyleOf(child);
        if (!(style & WS_VISIBLE))
            continue;
        if ((ExStyleOf(child) & WS_EX_CONTROLPARENT) && (style & WS_CHILD)) {
            const size_t before = out.size();
            if (!(style & WS_DISABLED))
                CollectControls(child, out, depth + 1);
            // A control parent with nothing to tab to stands for itself.
            if (out.size() == before)
                out.push_back(child);
            continue;
        }
        out.push_back(child);
    }
}

// Where hwnd (or the control holding it, as a combo box holds its edit) is in the list.
ptrdiff_t IndexIn(const std::vector<HWND> &controls, HWND hwnd)
{
    for (HWND h = hwnd; h; h = GetParent(h)) {
        auto it = std::find(controls.begin(), controls.end(), h);
        if (it != controls.end())
            return it - controls.begin();
        if (!(StyleOf(h) & WS_CHILD))
            break;
    }
    return -1;
}

bool IsTabStop(HWND hwnd)
{
    // Visibility is the control's own: a dialog not shown yet has its tab order too.
    const DWORD style = StyleOf(hwnd);
    return (style & WS_TABSTOP) && !(style & WS_DISABLED) && (style & WS_VISIBLE);
}

// The character after a single '&' of a control's text, 0 for none.
wchar_t MnemonicOf(HWND hwnd)
{
    wchar_t text[256];
    const int n = GetWindowTextW(hwnd, text, 256);
    for (int i = 0; i + 1 < n; ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towlower(text[i + 1]));
    }
    return 0;
}

void UncheckOthersInGroup(HWND root, HWND checked)
{
    for (HWND other = GetNextDlgGroupItem(root, checked, FALSE); other && other != checked;
         other = GetNextDlgGroupItem(root, other, FALSE)) {
        if (DialogCodeOf(other) & DLGC_RADIOBUTTON)
            SendMessageW(other, kBmSetCheck, BST_UNCHECKED, 0);
    }
}

void FocusControl(HWND root, HWND control)
{
    SendMessageW(root, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

// Clicks an auto radio button that the keyboard moved to, and clears the
// rest of its group.
void CheckAutoRadio(HWND root, HWND button)
{
    if (!(DialogCodeOf(button) & DLGC_RADIOBUTTON) || (StyleOf(button) & kBsTypeMask) != kBsAutoRadioButton)
        return;
    SendMessageW(button, kBmClick, 0, 0);
    if (IsWindow(button) && SendMessageW(button, kBmGetCheck, 0, 0) == BST_CHECKED)
        UncheckOthersInGroup(root, button);
}

bool MoveInGroup(HWND root, bool previous)
{
    HWND focus = GetFocus();
    if (!focus || (focus != root && !IsChild(root, focus)))
        return false;
    HWND next = focus;
    for (int step = 0; step < 512; ++step) {
        next = GetNextDlgGroupItem(root, next, previous);
        if (!next || next == focus || !(DialogCodeOf(next) & DLGC_STATIC))
            break;
    }
    if (!next || next == focus)
        return true;
    FocusControl(root, next);
    CheckAutoRadio(root, next);
    return true;
}

void PressDefault(HWND root)
{
    HWND focus = GetFocus();
    HWND button = nullptr;
    UINT id = IDOK;
    if (focus && IsChild(root, focus) && (DialogCodeOf(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        button = focus;
        id = static_cast<UINT>(GetDlgCtrlID(focus));
    } else {
        const LRESULT def = SendMessageW(root, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID)
            id = LOWORD(def);
        button = GetDlgItem(root, static_cast<int>(id));
    }
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    HWND target = button ? GetParent(button) : root;
    SendMessageW(target, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void PressCancel(HWND root)
{
    HWND button = GetDlgItem(root, IDCANCEL);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessageW(root, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// A control whose mnemonic is ch: a label gives the focus to the control
// after it, a button is pressed, anything else takes the focus.
bool Mnemonic(HWND root, wchar_t ch)
{
    ch = static_cast<wchar_t>(std::towlower(ch));
    if (!ch)
        return false;
    std::vector<HWND> controls;
    CollectControls(root, controls);
    if (controls.empty())
        return false;
    const ptrdiff_t start = IndexIn(controls, GetFocus());
    const size_t n = controls.size();
    for (size_t step = 1; step <= n; ++step) {
        HWND control = controls[(static_cast<size_t>(start < 0 ? -1 : start) + step) % n];
        if ((StyleOf(control) & WS_DISABLED) || MnemonicOf(control) != ch)
            continue;
        const UINT code = DialogCodeOf(control);
        if (code & DLGC_STATIC) {
            if (HWND next = GetNextDlgTabItem(root, control, FALSE))
                FocusControl(root, next);
        } else if (code & DLGC_RADIOBUTTON) {
            FocusControl(root, control);
            CheckAutoRadio(root, control);
        } else if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            FocusControl(root, control);
            SendMessageW(control, kBmClick, 0, 0);
        } else {
            FocusControl(root, control);
        }
        return true;
    }
    return false;
}

} // namespace

} // namespace vn::user

using namespace vn::user;

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    if (!IsWindow(hDlg))
        return nullptr;
    std::vector<HWND> controls;
    CollectControls(hDlg, controls);
    const size_t n = controls.size();
    if (n == 0)
        return nullptr;
    const ptrdiff_t at = hCtl ? IndexIn(controls, hCtl) : -1;
    if (at < 0) {
        // From nowhere: the first tab stop (the last one going back).
        for (size_t i = 0; i < n; ++i) {
            HWND candidate = controls[bPrevious ? n - 1 - i : i];
            if (IsTabStop(candidate))
                return candidate;
        }
        return nullptr;
    }
    for (size_t step = 1; step <= n; ++step) {
        const size_t index = bPrevious ? (static_cast<size_t>(at) + n - step) % n : (static_cast<size_t>(at) + step) % n;
        if (IsTabStop(controls[index]))
            return controls[index];
    }
    return hCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    if (!IsWindow(hDlg))
        return nullptr;
    std::vector<HWND> controls;
    CollectControls(hDlg, controls);
    const ptrdiff_t at = hCtl ? IndexIn(controls, hCtl) : -1;
    if (at < 0)
        return controls.empty() ? nullptr : controls.front();
    // The group runs from a WS_GROUP control to the next one.
    size_t first = static_cast<size_t>(at);
    while (first > 0 && !(StyleOf(controls[first]) & WS_GROUP))
        --first;
    size_t end = static_cast<size_t>(at) + 1;
    while (end < controls.size() && !(StyleOf(controls[end]) & WS_GROUP))
        ++end;
    const size_t size = end - first;
    const size_t offset = static_cast<size_t>(at) - first;
    for (size_t step = 1; step < size; ++step) {
        const size_t index = first + (bPrevious ? (offset + size - step) % size : (offset + step) % size);
        if (!(StyleOf(controls[index]) & WS_DISABLED))
            return controls[index];
    }
    return controls[static_cast<size_t>(at)];
}

BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg)
{
    if (!lpMsg || !IsWindow(hDlg))
        return FALSE;
    if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))
        return FALSE;
    HWND root = RootDialogOf(hDlg);
    switch (lpMsg->message) {
    case WM_KEYDOWN: {
        const UINT code = DialogCodeOf(lpMsg->hwnd, lpMsg);
        if (code & DLGC_WANTMESSAGE)
            break;
        switch (lpMsg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            SendMessageW(root, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS)
                break;
            if (MoveInGroup(root, lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP))
                return TRUE;
            break;
        case VK_RETURN:
            PressDefault(root);
            return TRUE;
        case VK_ESCAPE:
            PressCancel(root);
            return TRUE;
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        const UINT code = DialogCodeOf(lpMsg->hwnd, lpMsg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))
            break;
        if (Mnemonic(root, static_cast<wchar_t>(lpMsg->wParam)))
            return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (Mnemonic(root, static_cast<wchar_t>(lpMsg->wParam)))
            return TRUE;
        break;
    default:
        break;
    }
    TranslateMessage(lpMsg);
    DispatchMessageW(lpMsg);
    return TRUE;
}
