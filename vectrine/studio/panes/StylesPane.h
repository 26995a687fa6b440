// StylesPane: the Effects pane: the instant effect styles, by category. For now the tab itself: its title, help and show/hide
// command; its controls come with the work on the pane.
#pragma once

#include "studio/frame/VNDockPane.h"

class StylesPane : public VNDockPane
{
    DECLARE_DYNCREATE(StylesPane)
public:
    StylesPane();

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 131; }
    UINT GetTabCommandID() const override;
};
