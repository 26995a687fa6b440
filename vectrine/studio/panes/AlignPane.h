// AlignPane: the Align pane: aligning and spacing the selected objects. For now the tab itself: its title, help and show/hide
// command; its controls come with the work on the pane.
#pragma once

#include "studio/frame/VNDockPane.h"

class AlignPane : public VNDockPane
{
    DECLARE_DYNCREATE(AlignPane)
public:
    AlignPane();

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 21; }
    UINT GetTabCommandID() const override;
};
