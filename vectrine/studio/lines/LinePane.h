// LinePane: the Line pane: the selection's line weight, dash, ends, caps, joins and pen angle. For now the tab itself: its title, help and show/hide
// command; its controls come with the work on the pane.
#pragma once

#include "studio/frame/VNDockPane.h"

class LinePane : public VNDockPane
{
    DECLARE_DYNCREATE(LinePane)
public:
    LinePane();

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 134; }
    UINT GetTabCommandID() const override;
};
