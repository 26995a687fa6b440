#include "studio/panes/NavigatorPane.h"

#include "Vectrine/StudioRes.h"

IMPLEMENT_DYNCREATE(NavigatorPane, VNDockPane)

NavigatorPane::NavigatorPane() : VNDockPane(IDS_PANE_NAVIGATOR, CSize(150, 60), CSize(250, 150), CSize(2000, 2000)) {}

void NavigatorPane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT NavigatorPane::GetTabCommandID() const { return ID_TAB_NAVIGATOR; }
