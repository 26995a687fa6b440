#include "studio/panes/AlignPane.h"

#include "Vectrine/StudioRes.h"

IMPLEMENT_DYNCREATE(AlignPane, VNDockPane)

AlignPane::AlignPane() : VNDockPane(IDS_PANE_ALIGN, CSize(150, 60), CSize(250, 150), CSize(2000, 2000)) {}

void AlignPane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT AlignPane::GetTabCommandID() const { return ID_TAB_ALIGN; }
