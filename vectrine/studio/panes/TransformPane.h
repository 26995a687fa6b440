// TransformPane: the Transform pane: the selection's position, size, rotation and shear about an anchor. For now the tab itself: its title, help and show/hide
// command; its controls come with the work on the pane.
#pragma once

#include "studio/frame/VNDockPane.h"

class TransformPane : public VNDockPane
{
    DECLARE_DYNCREATE(TransformPane)
public:
    TransformPane();

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 137; }
    UINT GetTabCommandID() const override;
};
