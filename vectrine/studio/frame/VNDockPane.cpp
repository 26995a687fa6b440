/*
 * Stores the title once, when the pane is built, and later swaps the document and view pointers it
 * is handed without owning them.
 */
#include "studio/frame/VNDockPane.h"

#include "model/base/VersionString.h"
#include "view/VectrineView.h"

// The run-time class macros take the base class's plain name.
using QUI::Dock::LimitPane;

IMPLEMENT_DYNAMIC(VNDockPane, LimitPane)

VNDockPane::VNDockPane(UINT titleId, CSize minimum, CSize best, CSize maximum)
    : LimitPane(titleId, -1, minimum, best, maximum), m_title(LoadVersionString(titleId))
{
}

VNDockPane::~VNDockPane() = default;

void VNDockPane::OnIdleUpdate()
{
    // Idle updates can come before the pane's window exists; there are no child controls to update
    // then.
    if (GetSafeHwnd())
        UpdateDialogControls(this, FALSE);
}

void VNDockPane::SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView)
{
    m_pDoc = pDoc;
    m_pView = pView;
}

bool VNDockPane::IsViewTextContext() const { return m_pView != nullptr && m_pView->IsTextContext(); }
