/*
 * Gives an OLE drag the cursor of the current tool in the view that holds the focus.
 */
#include "view/VnOleDropSource.h"

#include "tools/BaseMt.h"
#include "view/VectrineView.h"

CVectrineView* CVnOleDropSource::GetView()
{
    if (!m_bLookedForView) {
        // Set before the search, so that a failed one is not repeated either.
        m_bLookedForView = true;
        for (HWND hwnd = ::GetFocus(); hwnd != nullptr && m_pView == nullptr; hwnd = ::GetParent(hwnd))
            m_pView = dynamic_cast<CVectrineView*>(CWnd::FromHandlePermanent(hwnd));
    }
    return m_pView;
}

SCODE CVnOleDropSource::GiveFeedback(DROPEFFECT)
{
    if (!m_bDragStarted)
        return S_OK;
    CVectrineView* pView = GetView();
    CBaseMt* pTool = pView != nullptr ? pView->GetTool() : nullptr;
    HCURSOR cursor = nullptr;
    if (pTool != nullptr && pTool->GetCursor(cursor) && cursor != nullptr) {
        ::SetCursor(cursor);
        // Tells OLE that the cursor is already set.
        return S_OK;
    }
    return DRAGDROP_S_USEDEFAULTCURSORS;
}
