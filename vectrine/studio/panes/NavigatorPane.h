// NavigatorPane: the Navigator pane: a thumbnail of the active view's spread with the visible area and the zoom. For now the tab itself: its title, help and show/hide
// command; its controls come with the work on the pane.
#pragma once

#include "studio/frame/VNDockPane.h"

class NavigatorPane : public VNDockPane
{
    DECLARE_DYNCREATE(NavigatorPane)
public:
    NavigatorPane();

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 135; }
    UINT GetTabCommandID() const override;
};
