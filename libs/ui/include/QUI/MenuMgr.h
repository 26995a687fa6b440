// The menu manager: remembers the images shown beside menu commands of the
// menus it manages, keeps the named context menus every part of the program
// shows by name, and forgets menus that have gone when the program is idle.
#pragma once

#include <afxstr.h>
#include <windef.h>

#include <map>
#include <vector>

class QUIBitmapManager;

class QUIMenuMgr
{
public:
    static QUIMenuMgr& Instance();

    // Takes the menu (and its submenus) under management.
    void AddMenu(HMENU hMenu);
    bool IsManaged(HMENU hMenu) const;
    int GetMenuCount() const { return static_cast<int>(m_menus.size()); }

    // An image (index in the command image list) for a command id; -1 for none.
    void SetCommandImage(UINT commandId, int image);
    int GetCommandImage(UINT commandId) const;

    // Named menus: a popup menu registered under a name (a later
    // registration of the name replaces it); null for a name not registered.
    void RegisterNamedMenu(LPCTSTR name, HMENU hPopup);
    HMENU GetNamedMenu(LPCTSTR name) const;
    // A fresh copy of the named menu (submenus copied too), for a caller
    // that changes it and destroys it after use; null for an unknown name.
    HMENU GetDefaultMenu(LPCTSTR name) const;
    void RemoveNamedMenus() { m_named.clear(); }
    // Shows the named menu at a screen point for the window; FALSE when no
    // menu has that name. With TPM_RETURNCMD the chosen command is answered.
    BOOL TrackNamedMenu(LPCTSTR name, UINT flags, int x, int y, HWND hWnd);

    // Where command images come from.
    void SetBitmapManager(QUIBitmapManager* pManager) { m_pBitmaps = pManager; }
    QUIBitmapManager* GetBitmapManager() const { return m_pBitmaps; }

    // Idle time: on the first pass of an idle period, menus destroyed since
    // are dropped. Answers whether it wants more idle time (never).
    BOOL OnIdle(LONG count);

private:
    QUIMenuMgr() = default;

    std::vector<HMENU> m_menus;
    std::map<UINT, int> m_images;
    std::map<CString, HMENU> m_named;
    QUIBitmapManager* m_pBitmaps { nullptr };
};
