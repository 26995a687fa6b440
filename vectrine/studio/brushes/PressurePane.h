// PressurePane: the Pressure pane: the pen pressure profiles. For now the tab itself: its title, help and show/hide
// command; its controls come with the work on the pane.
#pragma once

#include "studio/frame/VNDockPane.h"

class PressurePane : public VNDockPane
{
    DECLARE_DYNCREATE(PressurePane)
public:
    PressurePane();

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 139; }
    UINT GetTabCommandID() const override;
};
