/*
 * Keeps a list of managed menus, an image number for command ids and popups under names, all in
 * one shared instance. Registering a named popup also puts it and its submenus on the managed
 * list, and an idle pass drops handles that are no longer menus. The name map isn't pruned, so
 * lookups by name test the handle again.
 */
#include <QUI/MenuMgr.h>

#include <windows.h>

#include <algorithm>

QUIMenuMgr& QUIMenuMgr::Instance()
{
    static QUIMenuMgr manager;
    return manager;
}

void QUIMenuMgr::AddMenu(HMENU hMenu)
{
    if (!hMenu || !::IsMenu(hMenu) || IsManaged(hMenu))
        return;
    // Stored before the recursion, so that the IsManaged test ends it for a submenu reached a
    // second time.
    m_menus.push_back(hMenu);
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i)
        if (HMENU hSub = ::GetSubMenu(hMenu, i))
            AddMenu(hSub);
}

bool QUIMenuMgr::IsManaged(HMENU hMenu) const
{
    return std::find(m_menus.begin(), m_menus.end(), hMenu) != m_menus.end();
}

void QUIMenuMgr::SetCommandImage(UINT commandId, int image)
{
    // A negative image removes the entry, after which GetCommandImage answers -1 for the command
    // again.
    if (image < 0)
        m_images.erase(commandId);
    else
        m_images[commandId] = image;
}

int QUIMenuMgr::GetCommandImage(UINT commandId) const
{
    const auto found = m_images.find(commandId);
    return found == m_images.end() ? -1 : found->second;
}

BOOL QUIMenuMgr::OnIdle(LONG count)
{
    // Once per idle period is enough: menus go away only through commands.
    if (count == 1)
        m_menus.erase(std::remove_if(m_menus.begin(), m_menus.end(), [](HMENU hMenu) { return !::IsMenu(hMenu); }),
                      m_menus.end());
    return FALSE;
}

void QUIMenuMgr::RegisterNamedMenu(LPCTSTR name, HMENU hPopup)
{
    if (!name || !*name || !hPopup)
        return;
    m_named[CString(name)] = hPopup;
    AddMenu(hPopup);
}

HMENU QUIMenuMgr::GetNamedMenu(LPCTSTR name) const
{
    if (!name)
        return nullptr;
    const auto found = m_named.find(CString(name));
    // A menu destroyed since is not handed out.
    return found != m_named.end() && ::IsMenu(found->second) ? found->second : nullptr;
}

namespace {

HMENU CopyPopup(HMENU hSource)
{
    // The caller has to destroy the copy. Submenu copies are attached to it, so DestroyMenu on the
    // top one frees them all.
    HMENU hCopy = ::CreatePopupMenu();
    const int count = ::GetMenuItemCount(hSource);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        ::GetMenuStringW(hSource, i, text, 255, MF_BYPOSITION);
        const UINT state = ::GetMenuState(hSource, i, MF_BYPOSITION);
        // Submenus must be tested before separators: for a popup item GetMenuState returns the
        // item count in the high byte, so a submenu of 8 items gives 0x800, the same bit as
        // MF_SEPARATOR.
        if (HMENU hSub = ::GetSubMenu(hSource, i))
            ::AppendMenuW(hCopy, MF_POPUP | (state & (MF_GRAYED | MF_DISABLED)), reinterpret_cast<UINT_PTR>(CopyPopup(hSub)),
                          text);
        else if (state & MF_SEPARATOR)
            ::AppendMenuW(hCopy, MF_SEPARATOR, 0, nullptr);
        else
            ::AppendMenuW(hCopy, MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                          ::GetMenuItemID(hSource, i), text);
    }
    return hCopy;
}

} // namespace

HMENU QUIMenuMgr::GetDefaultMenu(LPCTSTR name) const
{
    HMENU hMenu = GetNamedMenu(name);
    return hMenu ? CopyPopup(hMenu) : nullptr;
}

BOOL QUIMenuMgr::TrackNamedMenu(LPCTSTR name, UINT flags, int x, int y, HWND hWnd)
{
    HMENU hMenu = GetNamedMenu(name);
    if (!hMenu)
        return FALSE;
    // With TPM_RETURNCMD in flags the result is the chosen command id, or 0 for none; otherwise it
    // only tells success.
    return ::TrackPopupMenu(hMenu, flags, x, y, 0, hWnd, nullptr);
}
