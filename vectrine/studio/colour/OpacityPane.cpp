#include "studio/colour/OpacityPane.h"

#include "Vectrine/StudioRes.h"

IMPLEMENT_DYNCREATE(OpacityPane, VNDockPane)

OpacityPane::OpacityPane() : VNDockPane(IDS_PANE_TRANSPARENCY, CSize(150, 60), CSize(250, 150), CSize(2000, 2000)) {}

void OpacityPane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT OpacityPane::GetTabCommandID() const { return ID_TAB_TRANSPARENCY; }
