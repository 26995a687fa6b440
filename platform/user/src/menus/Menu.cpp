// Menus: HMENU records of items, shown through Qt's menu bar and menus.
// The records are the truth; a Qt menu is rebuilt from its record each time
// it opens, after WM_INITMENUPOPUP has let the owner update the items.
#include "messages/Input.h"
#include <user/Window.h>
#include <user/MenuTemplate.h>
#include <user/Modal.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <utility>
#include <atomic>
#include <unordered_map>

namespace vn::user {

namespace {

// Keeps menus as records in one table keyed by handles made here, and shows them through Qt. Calls
// such as InsertMenuW change a record under the table's mutex, release it, and then call
// MenuChanged, which rebuilds the menu bar if that menu is on one. Popups need no such push, as
// they are filled when they open. A picked item posts WM_COMMAND to its owner, or, under
// TrackPopupMenuEx, stores its id in a variable that the tracking loop watches.
struct MenuItem {
    UINT type { MFT_STRING };   // MFT_ bits
    UINT state { 0 };           // MFS_ bits
    UINT id { 0 };
    HMENU sub { nullptr };
    std::wstring text;
    ULONG_PTR data { 0 };
};

// The order of items is their position on screen and in the API. A pointer to an item lasts until
// the vector next changes, so it must not be kept past the lock.
struct Menu {
    bool popup { false };
    std::vector<MenuItem> items;
};

struct MenuTable {
    std::recursive_mutex mutex;
    std::unordered_map<HMENU, std::shared_ptr<Menu>> menus;
    uintptr_t next { 0x20000 };
};

// The table is allocated once and never freed, so menu calls made while static objects are being
// destroyed still find it.
MenuTable &Menus()
{
    static MenuTable *table = new MenuTable;
    return *table;
}

using MenuGuard = std::lock_guard<std::recursive_mutex>;

// The caller holds the table's mutex, and the pointer is good just as long as it does. An unknown
// handle gives null.
Menu *FindMenuLocked(HMENU hmenu)
{
    auto it = Menus().menus.find(hmenu);
    return it == Menus().menus.end() ? nullptr : it->second.get();
}

// Handles count up by 4 (0x20000, 0x20004, and so on) and are not handed out again, so the handle
// of a destroyed menu is not found instead of naming a newer one.
HMENU NewMenu(bool popup)
{
    MenuGuard guard(Menus().mutex);
    HMENU handle = reinterpret_cast<HMENU>(Menus().next);
    Menus().next += 4;
    auto menu = std::make_shared<Menu>();
    menu->popup = popup;
    Menus().menus.emplace(handle, std::move(menu));
    return handle;
}

// The item by position or by command, searching submenus for a command as
// Windows does; the menu holding it is returned too.
MenuItem *FindItemLocked(HMENU hmenu, UINT item, bool byPosition, HMENU *holder = nullptr, int *index = nullptr)
{
    Menu *menu = FindMenuLocked(hmenu);
    if (!menu)
        return nullptr;
    // A position counts within this menu alone; submenus are not entered.
    if (byPosition) {
        if (item >= menu->items.size())
            return nullptr;
        if (holder)
            *holder = hmenu;
        if (index)
            *index = static_cast<int>(item);
        return &menu->items[item];
    }
    // Depth first, in item order, so the first match wins when a command id occurs twice. Items
    // with a submenu are passed over as matches because their id may be a cut-down handle (see
    // ItemFromFlags), and separators because their id is no command.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem &entry = menu->items[i];
        if (!entry.sub && entry.id == item && !(entry.type & MFT_SEPARATOR)) {
            if (holder)
                *holder = hmenu;
            if (index)
                *index = static_cast<int>(i);
            return &entry;
        }
        // The inner call fills in holder and index, so they name the nested menu and the position
        // there, not the menu the search began with.
        if (entry.sub)
            if (MenuItem *found = FindItemLocked(entry.sub, item, false, holder, index))
                return found;
    }
    return nullptr;
}

// Builds an item from the older MF_ flags, whose values match the MFT_ and MFS_ bits and so can be
// copied straight over. The other two arguments change meaning with the flags: idNew is a submenu
// handle with MF_POPUP, and text is plain data, not a string, for bitmap and owner-drawn items.
MenuItem ItemFromFlags(UINT flags, UINT_PTR idNew, LPCWSTR text)
{
    MenuItem item;
    if (flags & MF_POPUP) {
        item.sub = reinterpret_cast<HMENU>(idNew);
        item.id = static_cast<UINT>(idNew);
    } else {
        item.id = static_cast<UINT>(idNew);
    }
    // Tested first, so a separator keeps neither text nor data even when the caller passes some.
    if (flags & MF_SEPARATOR) {
        item.type = MFT_SEPARATOR;
    } else if (flags & (MF_BITMAP | MF_OWNERDRAW)) {
        item.type = flags & (MF_BITMAP | MF_OWNERDRAW);
        item.data = reinterpret_cast<ULONG_PTR>(text);
    } else if (text) {
        item.text = text;
    }
    item.type |= flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_HILITE);
    return item;
}

void MenuChanged(HMENU hmenu);

// --- Qt side ---------------------------------------------------------------

// Which window owns the menu bar showing a menu (for WM_COMMAND).
std::unordered_map<HMENU, HWND> &BarOwners()
{
    static std::unordered_map<HMENU, HWND> owners;
    return owners;
}

QString QtText(const std::wstring &text)
{
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

void FillQMenu(QMenu *qmenu, HMENU hmenu, HWND owner, UINT *chosen);

// Prepares a Qt menu to show hmenu: WM_INITMENUPOPUP first, then the items.
void PrepareOnShow(QMenu *qmenu, HMENU hmenu, HWND owner, HMENU parent, int index, UINT *chosen)
{
    WatchMenuKeys(qmenu);
    // The signal comes at each opening, so the contents are fresh each time. SendMessageW returns
    // after the owner has handled the message, and its changes are therefore in the record before
    // FillQMenu copies it. The lambda holds handles and not record pointers: a menu destroyed in
    // the meantime simply opens empty.
    QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, hmenu, owner, index, chosen] {
        if (IsWindow(owner))
            SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hmenu), MAKELPARAM(index, 0));
        FillQMenu(qmenu, hmenu, owner, chosen);
    });
    (void)parent;
}

void FillQMenu(QMenu *qmenu, HMENU hmenu, HWND owner, UINT *chosen)
{
    // Without this a menu opened twice would show its items twice.
    qmenu->clear();
    // The items are copied under the mutex and the Qt objects are built after it is released, so
    // Qt code does not run with the table locked.
    std::vector<MenuItem> items;
    {
        MenuGuard guard(Menus().mutex);
        Menu *menu = FindMenuLocked(hmenu);
        if (!menu)
            return;
        items = menu->items;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem &item = items[i];
        if (item.type & MFT_SEPARATOR) {
            qmenu->addSeparator();
            continue;
        }
        if (item.sub) {
            QMenu *sub = qmenu->addMenu(QtText(item.text));
            sub->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
            // The submenu stays empty until it opens itself. Passing chosen down lets a pick at a
            // deeper level end the same tracking loop.
            PrepareOnShow(sub, item.sub, owner, hmenu, static_cast<int>(i), chosen);
            continue;
        }
        QAction *action = qmenu->addAction(QtText(item.text));
        action->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
        if (item.state & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (item.state & MF_DEFAULT) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        // The id is copied for the lambda, since the items vector is gone by the time the action
        // fires.
        const UINT id = item.id;
        QObject::connect(action, &QAction::triggered, action, [owner, id, chosen] {
            // With chosen set, a popup is being tracked: the id goes to TrackPopupMenuEx, and the
            // posted WM_NULL wakes its loop so that it tests its condition again. With chosen null
            // the menu belongs to a menu bar and the owner gets WM_COMMAND, where the zero high
            // word says the command came from a menu.
            if (chosen) {
                *chosen = id;
                PostMessageW(nullptr, WM_NULL, 0, 0);
            } else if (IsWindow(owner)) {
                PostMessageW(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
            }
        });
    }
}

std::atomic<VN_TRACKPOPUPMENU_HOOK> g_trackPopupHook { nullptr };

} // namespace

// A bar needs a top-level window that has a menu and is not message-only.
bool MenuHasBar(HWND hwnd)
{
    Guard guard(Lock());
    Window *window = FindLocked(hwnd);
    return window && !window->parent && window->menu && !window->messageOnly;
}

// Finds the bar entry whose letter after the first '&' is the key, ignoring case: for "&File" the
// '&' is at 0, the letter at 1 is 'F', and both 'f' and 'F' open it. False tells the caller that
// no menu was opened.
bool OpenMenuBarByKey(HWND hwnd, wchar_t key)
{
    if (!OnGuiThread() || !key)
        return false;
    QWidget *widget = WidgetOf(hwnd);
    auto *bar = widget ? widget->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!bar)
        return false;
    const QChar wanted = QChar(key).toLower();
    for (QAction *action : bar->actions()) {
        const QString text = action->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= text.size() || text.at(amp + 1).toLower() != wanted)
            continue;
        // A disabled or hidden match ends the search; later entries with the same letter are not
        // tried.
        if (!action->isEnabled() || !action->isVisible())
            return false;
        bar->setActiveAction(action);
        return true;
    }
    return false;
}

// Makes the Qt menu bar of a window agree with its menu record, creating, refilling or deleting
// it. Off the GUI thread it returns without doing anything, because Qt widgets may be touched on
// that thread alone.
void SyncMenuBar(HWND hwnd)
{
    if (!OnGuiThread())
        return;
    QWidget *widget;
    HMENU menu;
    int width;
    {
        // What is needed is copied out under the window lock, which is released before the Qt
        // calls and before the menu mutex is taken.
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        if (!window || !window->widget || !window->ownWidget || window->parent)
            return;
        widget = window->widget.data();
        menu = window->menu;
        width = window->rect.right - window->rect.left;
    }
    auto *bar = widget->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
    // No menu means no bar. When there was none to begin with, bar is null and the delete does
    // nothing.
    if (!menu) {
        delete bar;
        return;
    }
    if (!bar) {
        bar = new QMenuBar(widget);
        // Keeps the bar inside the window even on desktops that have a global menu bar, so that it
        // fills the strip of kMenuBarHeight set below.
        bar->setNativeMenuBar(false);
        WatchMenuKeys(bar);
    }
    bar->setGeometry(0, 0, width, kMenuBarHeight);
    // Lets MenuChanged find the window from the menu. One menu maps to one window, so the window
    // synced last takes the entry.
    BarOwners()[menu] = hwnd;
    bar->clear();
    std::vector<MenuItem> items;
    {
        MenuGuard guard(Menus().mutex);
        // If the menu was destroyed, items stays empty and the bar is shown without entries.
        if (Menu *record = FindMenuLocked(menu))
            items = record->items;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem &item = items[i];
        if (item.type & MFT_SEPARATOR)
            continue;
        if (item.sub) {
            QMenu *sub = bar->addMenu(QtText(item.text));
            sub->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
            // The index is the position in the record, counting separators that the bar leaves
            // out. The null at the end makes picks in this menu go to the window as WM_COMMAND.
            PrepareOnShow(sub, item.sub, hwnd, menu, static_cast<int>(i), nullptr);
        } else {
            QAction *action = bar->addAction(QtText(item.text));
            action->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
            const UINT id = item.id;
            QObject::connect(action, &QAction::triggered, action,
                             [hwnd, id] { PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
        }
    }
    bar->show();
}

// Parses the template, then builds the menus through the public calls. The outermost menu is a bar
// menu and the nested ones are popups. Null when the data is missing, shorter than the four-byte
// header, or not parsed.
HMENU BuildMenuFromTemplate(const BYTE *data, size_t size)
{
    if (!data || size < 4)
        return nullptr;
    ParsedMenu parsed;
    if (!ParseMenuTemplate(data, size, parsed))
        return nullptr;
    // A std::function, because a lambda has no name by which to call itself. It captures itself by
    // reference, which holds since it is used just within this function.
    std::function<HMENU(const std::vector<ParsedMenuItem> &, bool)> build =
        [&build](const std::vector<ParsedMenuItem> &items, bool popup) -> HMENU {
        HMENU hmenu = popup ? CreatePopupMenu() : CreateMenu();
        for (const ParsedMenuItem &item : items) {
            MENUITEMINFOW info {};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
            info.fType = item.type;
            info.fState = item.state;
            info.wID = item.id;
            info.dwTypeData = const_cast<LPWSTR>(item.text.c_str());
            if (item.popup) {
                info.fMask |= MIIM_SUBMENU;
                // The submenu is complete before the item that holds it is inserted, as the item
                // needs its handle.
                info.hSubMenu = build(item.children, true);
            }
            // The current count as position puts the item at the end, which keeps the template's
            // order.
            InsertMenuItemW(hmenu, static_cast<UINT>(GetMenuItemCount(hmenu)), TRUE, &info);
        }
        return hmenu;
    };
    return build(parsed.items, false);
}

namespace {

// Call this after the menu mutex is released. It takes the window lock through GetMenu, while
// SetMenu takes the menu mutex with the window lock held; the opposite order here could deadlock.
// A change in a submenu usually finds no owner and needs none, since that menu is refilled when it
// opens.
void MenuChanged(HMENU hmenu)
{
    // A menu bar on show follows its record.
    auto it = BarOwners().find(hmenu);
    if (it == BarOwners().end())
        return;
    // The entry may be out of date after SetMenu gave the window another menu, so the window is
    // asked what it has now.
    if (GetMenu(it->second) == hmenu)
        SyncMenuBar(it->second);
}

} // namespace

} // namespace vn::user

using namespace vn::user;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU hMenu)
{
    // The submenu handles are gathered first, because erasing the record frees its items. The
    // recursion then runs with the mutex released. A submenu that was already destroyed just fails
    // its own call, and the result here is still TRUE.
    std::vector<HMENU> subs;
    {
        MenuGuard guard(Menus().mutex);
        auto it = Menus().menus.find(hMenu);
        if (it == Menus().menus.end()) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        for (const MenuItem &item : it->second->items)
            if (item.sub)
                subs.push_back(item.sub);
        Menus().menus.erase(it);
    }
    if (OnGuiThread())
        BarOwners().erase(hMenu);
    // Submenus go with their menu.
    for (HMENU sub : subs)
        DestroyMenu(sub);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu)
{
    MenuGuard guard(Menus().mutex);
    return FindMenuLocked(hMenu) != nullptr;
}

// Inserts before the given item, or at the end when there is no such item. By position in a menu
// of three, 1 makes the new item the second and 7 appends it.
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    {
        MenuGuard guard(Menus().mutex);
        Menu *menu = FindMenuLocked(hMenu);
        if (!menu) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        size_t at = menu->items.size();
        if (uFlags & MF_BYPOSITION) {
            if (uPosition < menu->items.size())
                at = uPosition;
        } else {
            HMENU holder = nullptr;
            int index = -1;
            // An index found in a submenu counts that menu's items and would mean nothing in this
            // list, so such a match appends as well.
            if (FindItemLocked(hMenu, uPosition, false, &holder, &index) && holder == hMenu)
                at = static_cast<size_t>(index);
        }
        menu->items.insert(menu->items.begin() + static_cast<ptrdiff_t>(at),
                           ItemFromFlags(uFlags, uIDNewItem, lpNewItem));
    }
    // Outside the block above, so that the menu mutex is released first, as MenuChanged requires.
    MenuChanged(hMenu);
    return TRUE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    // 0xFFFFFFFF lies past the end of the list, which InsertMenuW takes as an append.
    return InsertMenuW(hMenu, 0xFFFFFFFF, (uFlags & ~MF_BYCOMMAND) | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

// Replaces the whole item: a check mark, data or text not given again in this call is lost.
// SetMenuItemInfoW is the call that changes single fields.
BOOL ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    {
        MenuGuard guard(Menus().mutex);
        MenuItem *item = FindItemLocked(hMnu, uPosition, (uFlags & MF_BYPOSITION) != 0);
        if (!item)
            return FALSE;
        HMENU oldSub = item->sub;
        *item = ItemFromFlags(uFlags, uIDNewItem, lpNewItem);
        // A replaced submenu is not destroyed, as on Windows.
        (void)oldSub;
    }
    MenuChanged(hMnu);
    return TRUE;
}

// Takes the item out of whichever menu holds it, which for a command may be a submenu of hMenu. A
// submenu attached to the item is detached and lives on; DeleteMenu is the call that destroys it
// too.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    {
        MenuGuard guard(Menus().mutex);
        HMENU holder = nullptr;
        int index = -1;
        if (!FindItemLocked(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0, &holder, &index))
            return FALSE;
        Menu *menu = FindMenuLocked(holder);
        menu->items.erase(menu->items.begin() + index);
    }
    MenuChanged(hMenu);
    return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    // The submenu handle is read before RemoveMenu erases the item that stores it. A command
    // search does not match items with a submenu, so this is set just for deletion by position.
    HMENU sub = nullptr;
    {
        MenuGuard guard(Menus().mutex);
        MenuItem *item = FindItemLocked(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0);
        if (!item)
            return FALSE;
        sub = item->sub;
    }
    if (!RemoveMenu(hMenu, uPosition, uFlags))
        return FALSE;
    if (sub)
        DestroyMenu(sub);
    return TRUE;
}

// Takes over the fields named in fMask; the others keep the defaults of MenuItem, an enabled,
// unchecked string item with id 0. The place is chosen as in InsertMenuW.
BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi)
{
    if (!lpmi)
        return FALSE;
    {
        MenuGuard guard(Menus().mutex);
        Menu *menu = FindMenuLocked(hmenu);
        if (!menu)
            return FALSE;
        MenuItem entry;
        if (lpmi->fMask & (MIIM_FTYPE | MIIM_TYPE))
            entry.type = lpmi->fType;
        if (lpmi->fMask & MIIM_STATE)
            entry.state = lpmi->fState;
        if (lpmi->fMask & MIIM_ID)
            entry.id = lpmi->wID;
        if (lpmi->fMask & MIIM_SUBMENU)
            entry.sub = lpmi->hSubMenu;
        if (lpmi->fMask & MIIM_DATA)
            entry.data = lpmi->dwItemData;
        // MIIM_TYPE asks for type and text together, but for separators and bitmaps dwTypeData is
        // not a string and must not be read as one. MIIM_STRING always means text.
        if (((lpmi->fMask & MIIM_STRING) || ((lpmi->fMask & MIIM_TYPE) && !(lpmi->fType & (MFT_SEPARATOR | MFT_BITMAP))))
            && lpmi->dwTypeData)
            entry.text = lpmi->dwTypeData;
        size_t at = menu->items.size();
        if (fByPosition) {
            if (item < menu->items.size())
                at = item;
        } else {
            HMENU holder = nullptr;
            int index = -1;
            if (FindItemLocked(hmenu, item, false, &holder, &index) && holder == hmenu)
                at = static_cast<size_t>(index);
        }
        menu->items.insert(menu->items.begin() + static_cast<ptrdiff_t>(at), entry);
    }
    MenuChanged(hmenu);
    return TRUE;
}

BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii)
{
    if (!lpmii)
        return FALSE;
    MenuGuard guard(Menus().mutex);
    MenuItem *entry = FindItemLocked(hmenu, item, fByPosition != FALSE);
    if (!entry)
        return FALSE;
    if (lpmii->fMask & (MIIM_FTYPE | MIIM_TYPE))
        lpmii->fType = entry->type;
    if (lpmii->fMask & MIIM_STATE)
        lpmii->fState = entry->state;
    if (lpmii->fMask & MIIM_ID)
        lpmii->wID = entry->id;
    if (lpmii->fMask & MIIM_SUBMENU)
        lpmii->hSubMenu = entry->sub;
    if (lpmii->fMask & MIIM_DATA)
        lpmii->dwItemData = entry->data;
    // On entry cch is the buffer size including the terminator, on return the full text length
    // without it. For "Paste" and a cch of 4, "Pas" and a zero are written and cch becomes 5. With
    // a null buffer the caller learns the length and adds one for the terminator.
    if (lpmii->fMask & (MIIM_STRING | MIIM_TYPE)) {
        if (lpmii->dwTypeData && lpmii->cch > 0) {
            const size_t n = std::min<size_t>(entry->text.size(), lpmii->cch - 1);
            wmemcpy(lpmii->dwTypeData, entry->text.data(), n);
            lpmii->dwTypeData[n] = 0;
        }
        lpmii->cch = static_cast<UINT>(entry->text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii)
{
    if (!lpmii)
        return FALSE;
    {
        MenuGuard guard(Menus().mutex);
        MenuItem *entry = FindItemLocked(hmenu, item, fByPositon != FALSE);
        if (!entry)
            return FALSE;
        // The type is stored before the text is looked at, so the separator test below sees the
        // new type when one is given.
        if (lpmii->fMask & (MIIM_FTYPE | MIIM_TYPE))
            entry->type = lpmii->fType;
        if (lpmii->fMask & MIIM_STATE)
            entry->state = lpmii->fState;
        if (lpmii->fMask & MIIM_ID)
            entry->id = lpmii->wID;
        // The submenu that was here before is not destroyed; its handle stays valid.
        if (lpmii->fMask & MIIM_SUBMENU)
            entry->sub = lpmii->hSubMenu;
        if (lpmii->fMask & MIIM_DATA)
            entry->data = lpmii->dwItemData;
        if ((lpmii->fMask & (MIIM_STRING | MIIM_TYPE)) && lpmii->dwTypeData && !(entry->type & MFT_SEPARATOR))
            entry->text = lpmii->dwTypeData;
    }
    MenuChanged(hmenu);
    return TRUE;
}

// Null stands both for a bad position and for an item without a submenu.
HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    MenuGuard guard(Menus().mutex);
    Menu *menu = FindMenuLocked(hMenu);
    if (!menu || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size())
        return nullptr;
    return menu->items[static_cast<size_t>(nPos)].sub;
}

int GetMenuItemCount(HMENU hMenu)
{
    MenuGuard guard(Menus().mutex);
    Menu *menu = FindMenuLocked(hMenu);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    MenuGuard guard(Menus().mutex);
    Menu *menu = FindMenuLocked(hMenu);
    if (!menu || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size())
        return 0xFFFFFFFF;
    const MenuItem &item = menu->items[static_cast<size_t>(nPos)];
    // An item with a submenu has no command, and its id may be part of a handle, so it gives the
    // same answer as a bad position. A separator gives 0.
    if (item.sub)
        return 0xFFFFFFFF;
    return (item.type & MFT_SEPARATOR) ? 0 : item.id;
}

// Combines state and type bits in one value. An item that is not found gives 0xFFFFFFFF, which has
// every flag set, so callers must compare with it before testing bits.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    MenuGuard guard(Menus().mutex);
    MenuItem *item = FindItemLocked(hMenu, uId, (uFlags & MF_BYPOSITION) != 0);
    if (!item)
        return 0xFFFFFFFF;
    UINT state = item->state | (item->type & (MFT_SEPARATOR | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_BITMAP));
    if (item->sub) {
        Menu *sub = FindMenuLocked(item->sub);
        // For a submenu the item count sits above the low byte: an enabled submenu of three items
        // gives 0x300 | 0x10 = 0x310. Masking with 0xFF first keeps higher bits, such as
        // MFT_OWNERDRAW, from mixing with the count.
        state = (state & 0xFF) | MF_POPUP | (sub ? static_cast<UINT>(sub->items.size()) << 8 : 0);
    }
    return state;
}

int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags)
{
    MenuGuard guard(Menus().mutex);
    MenuItem *item = FindItemLocked(hMenu, uIDItem, (flags & MF_BYPOSITION) != 0);
    if (!item)
        return 0;
    // Without a buffer the full length is returned. With one, the result is the number of
    // characters copied: "Open" with cchMax 3 stores "Op" and a zero and returns 2.
    if (!lpString || cchMax <= 0)
        return static_cast<int>(item->text.size());
    const size_t n = std::min<size_t>(item->text.size(), static_cast<size_t>(cchMax - 1));
    wmemcpy(lpString, item->text.data(), n);
    lpString[n] = 0;
    return static_cast<int>(n);
}

// Returns the earlier check bit, MF_CHECKED or 0, or 0xFFFFFFFF when there is no such item. Other
// state bits are kept.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    DWORD old;
    {
        MenuGuard guard(Menus().mutex);
        MenuItem *item = FindItemLocked(hMenu, uIDCheckItem, (uCheck & MF_BYPOSITION) != 0);
        if (!item)
            return 0xFFFFFFFF;
        old = item->state & MF_CHECKED;
        item->state = (item->state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    }
    MenuChanged(hMenu);
    return old;
}

BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags)
{
    {
        MenuGuard guard(Menus().mutex);
        const bool byPosition = (flags & MF_BYPOSITION) != 0;
        bool found = false;
        // Numbers in the range with no item are passed over. For first 10, last 12 and check 11,
        // items 10 and 12 lose their mark and 11 gets it together with the radio type.
        for (UINT i = first; i <= last && i >= first; ++i) {
            MenuItem *item = FindItemLocked(hmenu, i, byPosition);
            if (!item)
                continue;
            if (i == check) {
                item->state |= MF_CHECKED;
                item->type |= MFT_RADIOCHECK;
                found = true;
            } else {
                item->state &= ~MF_CHECKED;
            }
            if (i == 0xFFFFFFFF)
                break;
        }
        if (!found)
            return FALSE;
    }
    MenuChanged(hmenu);
    return TRUE;
}

// Returns the earlier grayed and disabled bits, or -1 when there is no such item. MF_ENABLED is 0,
// so passing it clears both bits.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    UINT old;
    {
        MenuGuard guard(Menus().mutex);
        MenuItem *item = FindItemLocked(hMenu, uIDEnableItem, (uEnable & MF_BYPOSITION) != 0);
        if (!item)
            return static_cast<BOOL>(-1);
        old = item->state & (MF_GRAYED | MF_DISABLED);
        item->state = (item->state & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    }
    MenuChanged(hMenu);
    return static_cast<BOOL>(old);
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos)
{
    MenuGuard guard(Menus().mutex);
    Menu *menu = FindMenuLocked(hMenu);
    if (!menu)
        return FALSE;
    // The old default is cleared first, so this menu does not end up with two. That also makes
    // 0xFFFFFFFF the way to have none. MenuChanged is not needed, as the default shows as bold
    // text in popups, which read it on opening.
    for (MenuItem &item : menu->items)
        item.state &= ~MF_DEFAULT;
    if (uItem == 0xFFFFFFFF)
        return TRUE;
    MenuItem *item = FindItemLocked(hMenu, uItem, fByPos != 0);
    if (!item)
        return FALSE;
    item->state |= MF_DEFAULT;
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT)
{
    MenuGuard guard(Menus().mutex);
    Menu *menu = FindMenuLocked(hMenu);
    if (!menu)
        return 0xFFFFFFFF;
    // Looks at this menu's own items and not into submenus.
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (menu->items[i].state & MF_DEFAULT)
            return fByPos ? static_cast<UINT>(i) : menu->items[i].id;
    return 0xFFFFFFFF;
}

BOOL HiliteMenuItem(HWND, HMENU hMenu, UINT uIDHiliteItem, UINT uHilite)
{
    MenuGuard guard(Menus().mutex);
    MenuItem *item = FindItemLocked(hMenu, uIDHiliteItem, (uHilite & MF_BYPOSITION) != 0);
    if (!item)
        return FALSE;
    // The bit is recorded and reported by GetMenuState; the Qt menus are not filled from it.
    item->state = (item->state & ~MF_HILITE) | (uHilite & MF_HILITE);
    return TRUE;
}

HMENU GetMenu(HWND hWnd)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    // A child window reports no menu, whatever its record holds.
    return window && !(window->style & WS_CHILD) ? window->menu : nullptr;
}

// Attaches a menu to a window, or with null takes it away. The menu that was there before is not
// destroyed and remains the caller's to deal with.
BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
    bool hadBar;
    {
        Guard guard(Lock());
        Window *window = FindLocked(hWnd);
        if (!window || (window->style & WS_CHILD)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // IsMenu takes the menu mutex while the window lock is held. This fixes the order of the
        // two locks: window first, then menu.
        if (hMenu && !IsMenu(hMenu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        // Read before the new menu is stored; the comparison at the end needs to know whether a
        // bar appeared or went away.
        hadBar = window->menu != nullptr;
        window->menu = hMenu;
    }
    SyncMenuBar(hWnd);
    // The client area gives room to the bar or takes it back.
    if (hadBar != (hMenu != nullptr))
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL DrawMenuBar(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return FALSE;
    SyncMenuBar(hWnd);
    return TRUE;
}

HMENU GetSystemMenu(HWND, BOOL) { return nullptr; }

// Returns the previous hook so that a caller can put it back. Passing null returns tracking to the
// Qt menu.
VN_TRACKPOPUPMENU_HOOK VnSetTrackPopupMenuHook(VN_TRACKPOPUPMENU_HOOK pfnHook)
{
    return g_trackPopupHook.exchange(pfnHook);
}

namespace {

// The popup menu this thread tracks, which EndMenu closes without a choice.
struct MenuTracking {
    // Stays null while a hook runs the menu; EndMenu can then just set the flag.
    QMenu *qmenu { nullptr };
    bool ended { false };
};
// Points to a local of the innermost TrackPopupMenuEx on this thread, and is null when none is
// running.
thread_local MenuTracking *t_tracking = nullptr;

} // namespace

// Shows a popup menu and waits until it is finished. With TPM_RETURNCMD the result is the chosen
// id, or 0 for none; otherwise the choice is posted as WM_COMMAND and the result is TRUE even
// without one. An id of 0 cannot be told from no choice.
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS)
{
    if (!IsMenu(hMenu) || !IsWindow(hwnd)) {
        SetLastError(IsMenu(hMenu) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    UINT chosen = 0;
    MenuTracking tracking;
    // A window procedure may track another menu while this one is open, so the outer record is
    // kept and put back at the end.
    MenuTracking *const outer = std::exchange(t_tracking, &tracking);
    if (VN_TRACKPOPUPMENU_HOOK hook = g_trackPopupHook.load()) {
        if (!(uFlags & TPM_NONOTIFY)) {
            SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
            // No Qt menu opens on this path to send the message, so it is sent here, before the
            // hook looks at the items.
            SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), 0);
        }
        // GetMenuState answers 0xFFFFFFFF for an id the menu does not have, and that has the
        // disabled bits set, so an unknown id from the hook is dropped by the same test.
        chosen = hook(hMenu, uFlags, x, y, hwnd);
        // A disabled item cannot be chosen, nor anything once the menu was ended.
        if (tracking.ended || (chosen && (GetMenuState(hMenu, chosen, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))))
            chosen = 0;
        if (!(uFlags & TPM_NONOTIFY))
            SendMessageW(hwnd, WM_EXITMENULOOP, TRUE, 0);
    } else if (EnsureGuiApplication() && VnHasDisplay()) {
        QMenu qmenu(WidgetOf(GetAncestor(hwnd, GA_ROOT)));
        bool closed = false;
        if (!(uFlags & TPM_NONOTIFY))
            SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
        // Must come before popup(), which emits aboutToShow; connected later, the menu would open
        // empty.
        PrepareOnShow(&qmenu, hMenu, hwnd, nullptr, 0, &chosen);
        // Covers closing without a pick, such as Escape or a click elsewhere. The posted message
        // wakes the loop to see the flag.
        QObject::connect(&qmenu, &QMenu::aboutToHide, [&closed] {
            closed = true;
            PostMessageW(nullptr, WM_NULL, 0, 0);
        });
        tracking.qmenu = &qmenu;
        qmenu.popup(QPoint(x, y));
        // popup() returns at once, so the waiting is done here. The locals captured by reference
        // stay alive because the function does not leave before the loop ends.
        RunModalLoopUntil(nullptr, MSGF_MENU, [&] { return closed || chosen != 0 || tracking.ended; });
        qmenu.hide();
        // EndMenu wins over a pick made at the same time.
        if (tracking.ended)
            chosen = 0;
        if (!(uFlags & TPM_NONOTIFY))
            SendMessageW(hwnd, WM_EXITMENULOOP, TRUE, 0);
    }
    t_tracking = outer;
    if (uFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen)
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT *)
{
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

BOOL EndMenu()
{
    // The popup menu being tracked ends without a choice; a menu of a menu
    // bar that is open closes.
    if (t_tracking) {
        // Set before hiding, since hide() emits aboutToHide and the loop must then find the menu
        // ended and drop a choice.
        t_tracking->ended = true;
        if (t_tracking->qmenu)
            t_tracking->qmenu->hide();
        // Wakes the thread's message loop even when there is no Qt menu whose hiding would do so.
        PostMessageW(nullptr, WM_NULL, 0, 0);
    }
    if (OnGuiThread())
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    return TRUE;
}

HMENU LoadMenuIndirectW(const void *lpMenuTemplate)
{
    // The caller vouches for the template; no size comes with it.
    return BuildMenuFromTemplate(static_cast<const BYTE *>(lpMenuTemplate), 0x10000);
}
