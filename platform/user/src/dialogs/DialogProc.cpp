// The dialog class and DefDlgProc: default buttons, focus kept across
// activation, Escape and the close box as IDCANCEL; EndDialog and the
// dialog item helpers.
#include "Dialog.h"
#include <cwctype>
#include <unordered_map>

namespace vn::user {

// Gives dialog windows their behaviour and keeps one record per dialog with its default id, saved
// focus, font, base units and result. A message reaches DefDlgProcW, which offers it to the
// dialog's own procedure first and passes it to DefaultDialogProcessing when that declines. The
// records live in one map shared under DialogLock, from WM_NCCREATE until WM_NCDESTROY. EndDialog
// only marks the record, hides the window and posts a wake-up; VnGetDialogResult then reads the
// result. The item helpers at the end find a control by id and talk to it through messages.
void DeleteDialogFont(HFONT font);

namespace {

// The records by window handle; callers hold DialogLock while they use the map.
std::unordered_map<HWND, std::unique_ptr<DialogInfo>> &Dialogs()
{
    // Allocated once and not freed, so the map outlives static destructors that may still tear
    // down windows.
    static auto *dialogs = new std::unordered_map<HWND, std::unique_ptr<DialogInfo>>;
    return *dialogs;
}

bool IsPushButton(HWND hwnd, UINT code) { return hwnd && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)); }

// Shows which push button Enter presses: the focused one, else the default.
void ShowDefaultButton(HWND dialog, HWND focus)
{
    // 0 stands for no default button; the comparison below tests for it, so a control with id 0 is
    // not matched by accident.
    UINT defId = 0;
    const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID)
        defId = LOWORD(def);
    const bool focusIsButton = focus && IsChild(dialog, focus) && IsPushButton(focus, DialogCodeOf(focus));
    std::vector<HWND> children;
    {
        // The child list is copied under the window lock, and the messages go out after it is
        // released, since a button's handler can run any code.
        Guard guard(Lock());
        if (Window *window = FindLocked(dialog))
            children = window->children;
    }
    for (HWND child : children) {
        const UINT code = DialogCodeOf(child);
        if (!IsPushButton(child, code))
            continue;
        // With focus on Cancel and a default id of 1, Cancel gets the default look and button 1
        // loses it; once focus moves to an edit, button 1 gets it back.
        const bool shouldBeDefault = focusIsButton ? child == focus : defId && static_cast<UINT>(GetDlgCtrlID(child)) == defId;
        const bool isDefault = (code & DLGC_DEFPUSHBUTTON) != 0;
        // Buttons already in the right state get no message, which avoids needless redraws.
        if (shouldBeDefault != isDefault)
            SendMessageW(child, kBmSetStyle, shouldBeDefault ? kBsDefPushButton : kBsPushButton, TRUE);
    }
}

void SetDialogFocus(HWND dialog, HWND control)
{
    if (!control || !IsWindow(control))
        return;
    SetFocus(control);
    // Focus handlers run inside SetFocus and may move the focus on; then neither the selection nor
    // the default look belongs to this control.
    if (GetFocus() != control)
        return;
    // Controls that report DLGC_HASSETSEL, such as edits, get their whole text selected; 0 to -1
    // means everything.
    if (DialogCodeOf(control) & DLGC_HASSETSEL)
        SendMessageW(control, kEmSetSel, 0, -1);
    ShowDefaultButton(dialog, control);
}

void RestoreFocus(HWND dialog)
{
    HWND focus = nullptr;
    {
        // The lock ends with this block because SetDialogFocus leads to DM_GETDEFID, which takes
        // the same non-recursive mutex.
        std::lock_guard lock(DialogLock());
        if (DialogInfo *info = FindDialog(dialog))
            focus = info->savedFocus;
    }
    // The saved handle may since have been destroyed, moved elsewhere, disabled or hidden; the
    // first tab stop replaces it then.
    if (!focus || !IsWindow(focus) || !IsChild(dialog, focus) || !IsWindowEnabled(focus) || !IsWindowVisible(focus))
        focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (focus)
        SetDialogFocus(dialog, focus);
}

// When the focus is outside the dialog, the earlier saved control stays on record.
void SaveFocus(HWND dialog)
{
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus)) {
        std::lock_guard lock(DialogLock());
        if (DialogInfo *info = FindDialog(dialog))
            info->savedFocus = focus;
    }
}

// The messages whose answer is the dialog procedure's own return value
// rather than DWLP_MSGRESULT.
bool AnswersDirectly(UINT message)
{
    // The range test relies on the WM_CTLCOLOR messages having consecutive numbers.
    return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_INITDIALOG
           || message == 0x0039 /* WM_COMPAREITEM */ || message == 0x002E /* WM_VKEYTOITEM */
           || message == 0x002F /* WM_CHARTOITEM */ || message == 0x0037 /* WM_QUERYDRAGICON */;
}

LRESULT DefaultDialogProcessing(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DM_GETDEFID: {
        UINT id = 0;
        {
            std::lock_guard lock(DialogLock());
            if (DialogInfo *info = FindDialog(hwnd))
                id = info->defId;
        }
        // The id goes in the low word and DC_HASDEFID in the high word, so callers test the high
        // word before they trust the id.
        if (id)
            return MAKELRESULT(id, DC_HASDEFID);
        // With no id recorded, the first child that calls itself a default push button supplies
        // it.
        for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (DialogCodeOf(child) & DLGC_DEFPUSHBUTTON)
                return MAKELRESULT(GetDlgCtrlID(child), DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID: {
        {
            std::lock_guard lock(DialogLock());
            if (DialogInfo *info = FindDialog(hwnd))
                info->defId = static_cast<UINT>(wParam);
        }
        // Runs after the lock is released, as ShowDefaultButton sends DM_GETDEFID back to this
        // dialog and would deadlock otherwise.
        HWND focus = GetFocus();
        ShowDefaultButton(hwnd, focus && IsChild(hwnd, focus) ? focus : nullptr);
        return TRUE;
    }
    case DM_REPOSITION:
        return 0;
    case WM_NCCREATE: {
        // A dialog-class window made without a template gets its record now,
        // with the system font's units; a template's creation sets its own.
        const LONG units = GetDialogBaseUnits();
        std::lock_guard lock(DialogLock());
        AddDialog(hwnd).baseUnits = { LOWORD(units), HIWORD(units) };
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // The low word of lParam decides what wParam means: nonzero makes it the control's handle,
    // zero makes it a direction. Shift+Tab arrives as wParam 1, lParam 0 and goes to the previous
    // tab stop. The search starts at the root dialog, so Tab can leave a nested page.
    case WM_NEXTDLGCTL: {
        HWND target;
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(RootDialogOf(hwnd), GetFocus(), wParam != 0);
        SetDialogFocus(hwnd, target);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            SaveFocus(hwnd);
        else
            RestoreFocus(hwnd);
        return 0;
    // The dialog window does not keep the focus itself but hands it to a control.
    case WM_SETFOCUS:
        RestoreFocus(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam)
            SaveFocus(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        // Posted rather than sent, so WM_CLOSE has returned before the cancel handler runs and
        // perhaps destroys the dialog. Without a cancel button the command still goes out, with a
        // null handle.
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_GETFONT: {
        std::lock_guard lock(DialogLock());
        if (DialogInfo *info = FindDialog(hwnd))
            return reinterpret_cast<LRESULT>(info->font);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_SETFONT: {
        {
            std::lock_guard lock(DialogLock());
            // Setting the font already on record changes nothing; otherwise an owned font would be
            // deleted while still in use.
            if (DialogInfo *info = FindDialog(hwnd); info && info->font != reinterpret_cast<HFONT>(wParam)) {
                if (info->ownFont)
                    DeleteDialogFont(info->font);
                info->font = reinterpret_cast<HFONT>(wParam);
                // The new font belongs to whoever sent it, so RemoveDialog must not delete it.
                info->ownFont = false;
            }
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_NCDESTROY:
        RemoveDialog(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

// Guards the map and the records' contents. The mutex is not recursive: code holding it must not
// send a message whose handler takes it again.
std::mutex &DialogLock()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}

// Takes no lock itself. The pointer holds only while the caller keeps DialogLock, since
// RemoveDialog may free the record afterwards.
DialogInfo *FindDialog(HWND hwnd)
{
    auto it = Dialogs().find(hwnd);
    return it == Dialogs().end() ? nullptr : it->second.get();
}

// The caller holds DialogLock. Records sit behind unique_ptr, so adding other dialogs to the map
// does not move them.
DialogInfo &AddDialog(HWND hwnd)
{
    // A handle reused after a dialog went keeps nothing of it.
    auto &slot = Dialogs()[hwnd];
    slot = std::make_unique<DialogInfo>();
    return *slot;
}

void RemoveDialog(HWND hwnd)
{
    std::unique_ptr<DialogInfo> info;
    {
        std::lock_guard lock(DialogLock());
        auto it = Dialogs().find(hwnd);
        if (it == Dialogs().end())
            return;
        // The record is moved out so that its font is deleted after the lock is released.
        info = std::move(it->second);
        Dialogs().erase(it);
    }
    if (info->ownFont)
        DeleteDialogFont(info->font);
}

// With a message, the control can answer for that very key; without one, it describes itself in
// general.
UINT DialogCodeOf(HWND hwnd, const MSG *msg)
{
    if (!hwnd)
        return 0;
    return static_cast<UINT>(SendMessageW(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

// Climbs from a nested page to the dialog whose tab order contains it, stopping at the first
// window that is not both a child and a control parent.
HWND RootDialogOf(HWND hDlg)
{
    HWND root = hDlg;
    for (;;) {
        const LONG style = GetWindowLongW(root, GWL_STYLE);
        const LONG exStyle = GetWindowLongW(root, GWL_EXSTYLE);
        HWND parent = GetParent(root);
        if (!(style & WS_CHILD) || !(exStyle & WS_EX_CONTROLPARENT) || !parent)
            return root;
        root = parent;
    }
}

void RegisterDialogClass()
{
    // DLGWINDOWEXTRA reserves the window bytes that hold the DWLP_ slots; a system colour used as
    // a class brush is passed as its index plus 1.
    RegisterSystemClass(L"#32770", &DefDlgProcW, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA,
                        LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
}

} // namespace vn::user

using namespace vn::user;

LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hDlg))
        return 0;
    // The result slot is cleared first, so a procedure that handles a
    // message without setting it answers 0.
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
    if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC))) {
        const INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        if (handled) {
            if (AnswersDirectly(Msg))
                return handled;
            // The procedure may have destroyed the dialog, and its result slot with it.
            return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
        }
        if (!IsWindow(hDlg))
            return 0;
    }
    return DefaultDialogProcessing(hDlg, Msg, wParam, lParam);
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    // Copied under the lock, because the record may be gone by the time it is needed below.
    bool modal;
    {
        std::lock_guard lock(DialogLock());
        DialogInfo *info = FindDialog(hDlg);
        if (!info) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        info->ended = true;
        info->result = nResult;
        modal = info->modal;
    }
    // Called from another thread, only the result is recorded and the dialog's own thread woken.
    if (GetWindowThreadProcessId(hDlg, nullptr) == CurrentThreadId()) {
        // The owner of a modal dialog comes back before the dialog hides, so
        // that it is what gets activated.
        if (HWND owner = GetWindow(hDlg, GW_OWNER); modal && owner)
            EnableWindow(owner, TRUE);
        ShowWindow(hDlg, SW_HIDE);
    }
    // Wakes the dialog's loop if nothing else would.
    PostMessageW(hDlg, WM_NULL, 0, 0);
    return TRUE;
}

// FALSE means the dialog is still running or has no record any more; pnResult is left untouched
// then.
BOOL VnGetDialogResult(HWND hDlg, INT_PTR *pnResult)
{
    std::lock_guard lock(DialogLock());
    DialogInfo *info = FindDialog(hDlg);
    if (!info || !info->ended)
        return FALSE;
    if (pnResult)
        *pnResult = info->result;
    return TRUE;
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    if (!lpRect)
        return FALSE;
    SIZE units;
    {
        std::lock_guard lock(DialogLock());
        DialogInfo *info = FindDialog(hDlg);
        if (!info) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        units = info->baseUnits;
    }
    // Horizontal units are quarters of the base width, vertical ones eighths of the base height.
    // With a base of 6 by 13, x 50 becomes 75 and y 14 becomes 23, as MulDiv rounds 22.75.
    lpRect->left = MulDiv(lpRect->left, units.cx, 4);
    lpRect->right = MulDiv(lpRect->right, units.cx, 4);
    lpRect->top = MulDiv(lpRect->top, units.cy, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, units.cy, 8);
    return TRUE;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextW(item, lpString) : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax)
{
    // Emptied first, so a missing control leaves an empty string instead of old buffer contents.
    if (lpString && cchMax > 0)
        lpString[0] = 0;
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? static_cast<UINT>(GetWindowTextW(item, lpString, cchMax)) : 0;
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
    // 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
    const std::wstring text = bSigned ? std::to_wstring(static_cast<int>(uValue)) : std::to_wstring(uValue);
    return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL bSigned)
{
    // Stays FALSE on every early return, which is how a caller tells a failure from a genuine 0.
    if (lpTranslated)
        *lpTranslated = FALSE;
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item)
        return 0;
    const int length = GetWindowTextLengthW(item);
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    // Cut to the count really copied, which drops the room for the terminator and copes with text
    // that got shorter since it was measured.
    text.resize(static_cast<size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    // A sign is accepted only for signed reads; "-5" read as unsigned stops before any digit and
    // fails.
    if (bSigned && i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        negative = text[i] == L'-';
        ++i;
    }
    const size_t digits = i;
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Stopping here keeps value far from overflowing, however many digits follow.
        if (value > 0xFFFFFFFFLL)
            return 0;
    }
    if (i == digits)
        return 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    // Only trailing spaces may follow the digits: "12 " gives 12, "12a" fails.
    if (i != text.size())
        return 0;
    if (negative)
        value = -value;
    // Signed reads accept -2147483648 but reject 2147483648, which passes as unsigned.
    if (bSigned ? (value < INT32_MIN || value > INT32_MAX) : value > 0xFFFFFFFFLL)
        return 0;
    if (lpTranslated)
        *lpTranslated = TRUE;
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    HWND item = GetDlgItem(hDlg, nIDButton);
    if (!item)
        return FALSE;
    SendMessageW(item, kBmSetCheck, uCheck, 0);
    return TRUE;
}

// 0 means unchecked or no such control.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    HWND item = GetDlgItem(hDlg, nIDButton);
    return item ? static_cast<UINT>(SendMessageW(item, kBmGetCheck, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    if (!IsWindow(hDlg) || nIDFirstButton > nIDLastButton)
        return FALSE;
    // Ids without a control are skipped. If nIDCheckButton lies outside the range, the whole range
    // ends up unchecked.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (HWND item = GetDlgItem(hDlg, id))
            SendMessageW(item, kBmSetCheck, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
