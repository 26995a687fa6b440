#include "studio/brushes/BrushPane.h"

#include "Vectrine/StudioRes.h"

IMPLEMENT_DYNCREATE(BrushPane, VNDockPane)

BrushPane::BrushPane() : VNDockPane(IDS_PANE_BRUSHES, CSize(150, 60), CSize(250, 150), CSize(2000, 2000)) {}

void BrushPane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT BrushPane::GetTabCommandID() const { return ID_TAB_BRUSHES; }
