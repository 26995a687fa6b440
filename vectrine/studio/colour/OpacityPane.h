// OpacityPane: the Transparency pane: the transparency swatches of the selection and the defaults. For now the tab itself: its title, help and show/hide
// command; its controls come with the work on the pane.
#pragma once

#include "studio/frame/VNDockPane.h"

class OpacityPane : public VNDockPane
{
    DECLARE_DYNCREATE(OpacityPane)
public:
    OpacityPane();

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 138; }
    UINT GetTabCommandID() const override;
};
