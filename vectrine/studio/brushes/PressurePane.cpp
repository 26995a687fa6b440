#include "studio/brushes/PressurePane.h"

#include "Vectrine/StudioRes.h"

IMPLEMENT_DYNCREATE(PressurePane, VNDockPane)

PressurePane::PressurePane() : VNDockPane(IDS_PANE_PRESSURE, CSize(150, 60), CSize(250, 150), CSize(2000, 2000)) {}

void PressurePane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT PressurePane::GetTabCommandID() const { return ID_TAB_PRESSURE; }
