#include "studio/lines/LinePane.h"

#include "Vectrine/StudioRes.h"

IMPLEMENT_DYNCREATE(LinePane, VNDockPane)

LinePane::LinePane() : VNDockPane(IDS_PANE_LINE, CSize(150, 60), CSize(250, 150), CSize(2000, 2000)) {}

void LinePane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT LinePane::GetTabCommandID() const { return ID_TAB_LINE; }
