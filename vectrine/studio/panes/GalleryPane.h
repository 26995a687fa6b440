// GalleryPane: the Gallery pane: the portfolio's drawings, by category. For now the tab itself: its title, help and show/hide
// command; its controls come with the work on the pane.
#pragma once

#include "studio/frame/VNDockPane.h"

class GalleryPane : public VNDockPane
{
    DECLARE_DYNCREATE(GalleryPane)
public:
    GalleryPane();

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 133; }
    UINT GetTabCommandID() const override;
};
