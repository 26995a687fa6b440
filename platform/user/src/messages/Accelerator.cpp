// Accelerator tables and TranslateAccelerator.
#include <user/Window.h>
#include <unordered_map>

namespace {

// The handles and their entries, shared by the threads of the process; the mutex guards both the
// map and the counter.
struct AccelTable {
    std::mutex mutex;
    std::unordered_map<HACCEL, std::vector<ACCEL>> tables;
    // Handles are counted up by 4 and not reused, so the first is 0x30000 and the second 0x30004,
    // and a destroyed one stays unknown.
    uintptr_t next { 0x30000 };
};

AccelTable &Accels()
{
    // Allocated once and not deleted, so the tables can still be used while static objects are
    // being destroyed at exit.
    static AccelTable *table = new AccelTable;
    return *table;
}

bool Pressed(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The popup (at any depth) holding the command, and its position in its parent.
HMENU FindPopupOf(HMENU menu, UINT cmd, UINT &position)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if (!sub)
            continue;
        // Looks at the popup's own commands before going deeper. For a command in the popup at
        // index 3 of the first menu, the result is that inner popup and position 3. A command
        // directly on the bar gives null and leaves position alone.
        for (int j = 0; j < GetMenuItemCount(sub); ++j)
            if (!GetSubMenu(sub, j) && GetMenuItemID(sub, j) == cmd) {
                position = static_cast<UINT>(i);
                return sub;
            }
        if (HMENU deeper = FindPopupOf(sub, cmd, position))
            return deeper;
    }
    return nullptr;
}

} // namespace

HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel)
{
    if (!paccel || cAccel <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    AccelTable &table = Accels();
    std::lock_guard lock(table.mutex);
    HACCEL handle = reinterpret_cast<HACCEL>(table.next);
    table.next += 4;
    // The entries are copied, so the caller may free its array afterwards.
    table.tables.emplace(handle, std::vector<ACCEL>(paccel, paccel + cAccel));
    return handle;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    AccelTable &table = Accels();
    std::lock_guard lock(table.mutex);
    return table.tables.erase(hAccel) ? TRUE : FALSE;
}

int CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries)
{
    AccelTable &table = Accels();
    std::lock_guard lock(table.mutex);
    auto it = table.tables.find(hAccelSrc);
    if (it == table.tables.end())
        return 0;
    const int count = static_cast<int>(it->second.size());
    // Without a buffer the answer is the number of entries, which lets the caller size one.
    if (!lpAccelDst)
        return count;
    const int n = std::min(count, cAccelEntries);
    std::copy(it->second.begin(), it->second.begin() + n, lpAccelDst);
    return n;
}

// Returns 1 when the message has been used up and must not be translated or dispatched further,
// and 0 when no entry matches. The first matching entry decides.
int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    if (!lpMsg || !IsWindow(hWnd))
        return 0;
    const UINT message = lpMsg->message;
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool charMsg = message == WM_CHAR || message == WM_SYSCHAR;
    if (!keyDown && !charMsg)
        return 0;
    std::vector<ACCEL> entries;
    {
        AccelTable &table = Accels();
        std::lock_guard lock(table.mutex);
        auto it = table.tables.find(hAccTable);
        if (it == table.tables.end())
            return 0;
        // Copied so that the lock is released before messages are sent: a handler may create or
        // destroy tables, which takes the same mutex.
        entries = it->second;
    }
    const bool shift = Pressed(VK_SHIFT), control = Pressed(VK_CONTROL);
    // Bit 29 of lParam is the message's own record that Alt was held.
    const bool alt = Pressed(VK_MENU) || (lpMsg->lParam & (1 << 29));
    for (const ACCEL &accel : entries) {
        if (accel.fVirt & FVIRTKEY) {
            if (!keyDown || accel.key != lpMsg->wParam)
                continue;
            // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
            if (((accel.fVirt & FSHIFT) != 0) != shift || ((accel.fVirt & FCONTROL) != 0) != control
                || ((accel.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            if (!charMsg || accel.key != lpMsg->wParam)
                continue;
            // For character entries Shift and Ctrl are already part of the character, so Alt alone
            // is compared, through the message kind.
            if (((accel.fVirt & FALT) != 0) != (message == WM_SYSCHAR))
                continue;
        }
        // The command of a disabled menu item is not sent. The menu is
        // prepared as if it were about to open, so that the item's state is
        // the present one and not what it was when the menu was last shown.
        if (HMENU menu = GetMenu(GetAncestor(hWnd, GA_ROOT))) {
            SendMessageW(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
            UINT position = 0;
            if (HMENU popup = FindPopupOf(menu, accel.cmd, position))
                SendMessageW(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
            const UINT state = GetMenuState(menu, accel.cmd, MF_BYCOMMAND);
            // 0xFFFFFFFF means the menu does not have this command, and it is then sent
            // regardless. For a disabled item the key still counts as handled, so it does not go
            // on to become text.
            if (state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED)))
                return 1;
        }
        // The high word 1 tells the handler that the command came from an accelerator; a menu
        // choice has 0 there.
        SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(accel.cmd, 1), 0);
        return 1;
    }
    return 0;
}
