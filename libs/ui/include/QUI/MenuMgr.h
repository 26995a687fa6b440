// The menu manager: remembers the images shown beside menu commands of the
// menus it manages, and forgets menus that have gone when the program is
// idle.
#pragma once

#include <windef.h>

#include <map>
#include <vector>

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

    // Idle time: on the first pass of an idle period, menus destroyed since
    // are dropped. Answers whether it wants more idle time (never).
    BOOL OnIdle(LONG count);

private:
    QUIMenuMgr() = default;

    std::vector<HMENU> m_menus;
    std::map<UINT, int> m_images;
};
