// LineStylePane: the Line Styles pane: the line styles and chains, by category. For now the tab itself: its title, help and show/hide
// command; its controls come with the work on the pane.
#pragma once

#include "studio/frame/VNDockPane.h"

class LineStylePane : public VNDockPane
{
    DECLARE_DYNCREATE(LineStylePane)
public:
    LineStylePane();

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 140; }
    UINT GetTabCommandID() const override;
};
