// VNDockFarm: the dock farm of the main frame. It adds the studio's context
// menu to the docking library's farm.
#pragma once

#include <QUI/Dock/LimitFarm.h>

class VNDockFarm : public QUI::Dock::LimitFarm
{
public:
    VNDockFarm(CWnd* pFrame, bool allowFloating) : LimitFarm(pFrame, allowFloating) {}

    // "Expand" or "Collapse", the front pane's own items when the shed is
    // expanded, the "Studio Tabs" submenu, "Studio Options..." and "Help"
    // when the front pane has help.
    HMENU GetContextMenu(QUI::Dock::Shed* pShed) override;
};
