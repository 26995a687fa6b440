#include "studio/panes/GalleryPane.h"

#include "Vectrine/StudioRes.h"

IMPLEMENT_DYNCREATE(GalleryPane, VNDockPane)

GalleryPane::GalleryPane() : VNDockPane(IDS_PANE_GALLERY, CSize(150, 60), CSize(250, 150), CSize(2000, 2000)) {}

// The pane shows nothing of the document.
void GalleryPane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT GalleryPane::GetTabCommandID() const { return ID_TAB_GALLERY; }
