/*
 * Keeps one entry per context id in a flat list and shows or runs what the entry names. The
 * setters go through FindOrAdd, so a menu and a default command can be registered in either order;
 * the queries, Track and RunDefault use Find and add nothing. Track builds or loads the menu and
 * hands it to TrackPopup, while RunDefault sends its command directly.
 */
#include "model/stdobj/PopupMenuDef.h"

#include "model/host/DocumentHost.h"
#include "model/stdobj/CommandFunctions.h"

#include "Vectrine/StdObjRes.h"

CPopupMenuDef& CPopupMenuDef::GetCommandGroupTable()
{
    static CPopupMenuDef table;
    return table;
}

CPopupMenuDef::Entry* CPopupMenuDef::Find(UINT contextId)
{
    for (Entry& entry : m_entries)
        if (entry.contextId == contextId)
            return &entry;
    return nullptr;
}

const CPopupMenuDef::Entry* CPopupMenuDef::Find(UINT contextId) const
{
    return const_cast<CPopupMenuDef*>(this)->Find(contextId);
}

// The reference points into m_entries, so it holds only until the next entry is added or the table
// is cleared.
CPopupMenuDef::Entry& CPopupMenuDef::FindOrAdd(UINT contextId)
{
    if (Entry* entry = Find(contextId))
        return *entry;
    Entry entry;
    entry.contextId = contextId;
    m_entries.push_back(entry);
    return m_entries.back();
}

void CPopupMenuDef::SetItem(UINT contextId, UINT menu, UINT item)
{
    Entry& entry = FindOrAdd(contextId);
    entry.menu = menu;
    entry.item = item;
}

void CPopupMenuDef::SetCommandItem(UINT contextId, UINT commandId, LPCWSTR text)
{
    Entry& entry = FindOrAdd(contextId);
    // A context known only by its default command still has kNoMenu and takes the item.
    if (entry.menu != kNoMenu)
        return;
    entry.menu = kOneItemMenu;
    entry.item = commandId;
    if (text)
        entry.text = text;
    else
        entry.text.LoadString(IDS_POPUP_PROPERTIES);
}

void CPopupMenuDef::SetDefault(UINT contextId, UINT commandId)
{
    Entry& entry = FindOrAdd(contextId);
    // 0 stands for no default, so registering 0 leaves the place open for a later call.
    if (entry.defaultCommand == 0)
        entry.defaultCommand = commandId;
}

bool CPopupMenuDef::HasMenu(UINT contextId) const
{
    const Entry* entry = Find(contextId);
    return entry && entry->menu != kNoMenu;
}

bool CPopupMenuDef::HasDefault(UINT contextId) const
{
    const Entry* entry = Find(contextId);
    return entry && entry->defaultCommand != 0;
}

UINT CPopupMenuDef::GetDefault(UINT contextId) const
{
    const Entry* entry = Find(contextId);
    return entry ? entry->defaultCommand : 0;
}

UINT CPopupMenuDef::GetMenu(UINT contextId) const
{
    const Entry* entry = Find(contextId);
    return entry ? entry->menu : kNoMenu;
}

UINT CPopupMenuDef::GetItem(UINT contextId) const
{
    const Entry* entry = Find(contextId);
    return entry ? entry->item : 0;
}

CString CPopupMenuDef::GetItemText(UINT contextId) const
{
    const Entry* entry = Find(contextId);
    return entry ? entry->text : CString();
}

bool CPopupMenuDef::Track(UINT contextId, int x, int y, CWnd* window) const
{
    const Entry* entry = Find(contextId);
    if (!entry || entry->menu == kNoMenu)
        return false;
    CMenu menu;
    CMenu* popup = nullptr;
    // For a one-item menu the item is the command id; for a resource it is the sub-menu's
    // zero-based position, so 2 picks the third.
    if (entry->menu == kOneItemMenu) {
        if (!menu.CreatePopupMenu() || !menu.AppendMenu(MF_STRING, entry->item, entry->text))
            return false;
        popup = &menu;
    } else {
        if (!menu.LoadMenu(entry->menu))
            return false;
        popup = menu.GetSubMenu(static_cast<int>(entry->item));
        if (!popup)
            return false;
    }
    const bool tracked = TrackPopup(nullptr, popup->GetSafeHmenu(), x + 2, y + 2, window);
    // The sub-menu belongs to the loaded menu, which must therefore last until tracking has ended.
    menu.DestroyMenu();
    return tracked;
}

bool CPopupMenuDef::RunDefault(UINT contextId, CWnd* window) const
{
    const Entry* entry = Find(contextId);
    if (!entry)
        return false;
    // A known context without a default answers true although nothing is sent.
    if (entry->defaultCommand == 0)
        return true;
    if (window)
        window->SendMessage(WM_COMMAND, MAKEWPARAM(entry->defaultCommand, 0), 0);
    else
        GetDocumentHost().SendCommand(entry->defaultCommand);
    return true;
}
