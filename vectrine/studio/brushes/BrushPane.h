// BrushPane: the Brushes pane: the stroke brushes, by category. For now the tab itself: its title, help and show/hide
// command; its controls come with the work on the pane.
#pragma once

#include "studio/frame/VNDockPane.h"

class BrushPane : public VNDockPane
{
    DECLARE_DYNCREATE(BrushPane)
public:
    BrushPane();

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 129; }
    UINT GetTabCommandID() const override;
};
