#include "studio/lines/LineStylePane.h"

#include "Vectrine/StudioRes.h"

IMPLEMENT_DYNCREATE(LineStylePane, VNDockPane)

LineStylePane::LineStylePane() : VNDockPane(IDS_PANE_LINE_STYLES, CSize(150, 60), CSize(250, 150), CSize(2000, 2000)) {}

// The pane shows nothing of the document.
void LineStylePane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT LineStylePane::GetTabCommandID() const { return ID_TAB_LINE_STYLES; }
