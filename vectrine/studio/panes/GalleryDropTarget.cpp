/*
 * Answers drags over a gallery pane: entering and moving both ask GetDropEffect afresh, which
 * offers a copy while the active view has a drag of its own and the pane can accept it. A drop
 * hands the work to the pane.
 */
#include "studio/panes/GalleryDropTarget.h"

#include "studio/GalleryDropFlag.h"
#include "studio/panes/GalleryPane.h"
#include "view/VectrineView.h"
#include "view/VnOleDropTarget.h"

DROPEFFECT CGalleryDropTarget::GetDropEffect() const
{
    CVectrineView* pView = GetActiveVectrineView();
    CVnOleDropTarget* pViewTarget = pView != nullptr ? pView->GetOleDropTarget() : nullptr;
    if (pViewTarget == nullptr || pViewTarget->GetOwnDragMode() == CVnOleDropTarget::DragNone)
        return DROPEFFECT_NONE;
    return m_pPane != nullptr && m_pPane->CanAcceptDrop() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DROPEFFECT CGalleryDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return GetDropEffect();
}

DROPEFFECT CGalleryDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return GetDropEffect();
}

BOOL CGalleryDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    if (m_pPane != nullptr)
        m_pPane->AddDesignFromSelection();
    // Set even when there is no pane to add to.
    SetGalleryDropFlag();
    return TRUE;
}
