/*
 * Builds the context menu of a shed by starting from the menu manager's general menu and adding to
 * it in display order. An expanded shed contributes its front pane's items and help id; a
 * collapsed one gets just the studio's own entries.
 */
#include "studio/frame/VNDockFarm.h"

#include "Vectrine/StudioRes.h"
#include "studio/frame/VNDockPane.h"

#include <QUI/Dock/Shed.h>
#include <QUI/MenuMgr.h>

namespace {

// Appends the items of the pane's menu; its submenus move over as they are.
void AppendPaneMenu(HMENU hMenu, HMENU hPaneMenu)
{
    // The count is taken once for both loops. The second loop runs from the end because removing
    // an item shifts the positions after it.
    const int count = ::GetMenuItemCount(hPaneMenu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        ::GetMenuStringW(hPaneMenu, i, text, 255, MF_BYPOSITION);
        // An item that opens a submenu has no command id, so it is carried over by its handle
        // instead.
        if (HMENU hSub = ::GetSubMenu(hPaneMenu, i))
            ::AppendMenuW(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hSub), text);
        else
            ::AppendMenuW(hMenu, MF_STRING, ::GetMenuItemID(hPaneMenu, i), text);
    }
    // The submenus now belong to the studio menu; the pane's menu goes alone.
    for (int i = count - 1; i >= 0; --i)
        if (::GetSubMenu(hPaneMenu, i))
            ::RemoveMenu(hPaneMenu, i, MF_BYPOSITION);
    ::DestroyMenu(hPaneMenu);
}

} // namespace

HMENU VNDockFarm::GetContextMenu(QUI::Dock::Shed* pShed)
{
    if (!pShed)
        return nullptr;
    QUIMenuMgr& menus = QUIMenuMgr::Instance();
    HMENU hMenu = menus.GetDefaultMenu(L"VectrineStudioGeneral");
    // With an empty popup the deletion below finds nothing, and the later items are still
    // appended.
    if (!hMenu)
        hMenu = ::CreatePopupMenu();
    const bool expanded = pShed->IsExpanded();
    ::DeleteMenu(hMenu, expanded ? ID_STUDIO_EXPAND : ID_STUDIO_COLLAPSE, MF_BYCOMMAND);
    UINT helpId = 0;
    // While the shed is collapsed helpId stays 0, so no Help item appears.
    if (expanded)
        if (auto* pPane = dynamic_cast<VNDockPane*>(pShed->GetFrontPane())) {
            if (HMENU hPaneMenu = pPane->GetContextMenu()) {
                ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
                AppendPaneMenu(hMenu, hPaneMenu);
            }
            helpId = pPane->GetHelpID();
        }
    if (HMENU hVisibility = menus.GetDefaultMenu(L"VectrineStudioVisibility")) {
        ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hVisibility), L"Studio Tabs");
    }
    ::AppendMenuW(hMenu, MF_STRING, ID_STUDIO_OPTIONS, L"Studio Options...");
    if (helpId != 0)
        ::AppendMenuW(hMenu, MF_STRING, ID_STUDIO_HELP, L"Help");
    return hMenu;
}
