#include "studio/panes/TransformPane.h"

#include "Vectrine/StudioRes.h"

IMPLEMENT_DYNCREATE(TransformPane, VNDockPane)

TransformPane::TransformPane() : VNDockPane(IDS_PANE_TRANSFORM, CSize(150, 60), CSize(250, 150), CSize(2000, 2000)) {}

void TransformPane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT TransformPane::GetTabCommandID() const { return ID_TAB_TRANSFORM; }
