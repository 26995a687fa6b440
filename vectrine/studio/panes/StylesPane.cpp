#include "studio/panes/StylesPane.h"

#include "Vectrine/StudioRes.h"

IMPLEMENT_DYNCREATE(StylesPane, VNDockPane)

StylesPane::StylesPane() : VNDockPane(IDS_PANE_EFFECTS, CSize(150, 60), CSize(250, 150), CSize(2000, 2000)) {}

// The pane shows nothing of the document.
void StylesPane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT StylesPane::GetTabCommandID() const { return ID_TAB_EFFECTS; }
