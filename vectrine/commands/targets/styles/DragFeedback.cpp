/*
 * Picks the mouse cursor for a drag over the drawing by hit-testing the current mouse position,
 * with cursors drawn from a cache kept for the life of the program.
 */
#include "commands/targets/styles/DragFeedback.h"

#include "model/selection/SelectionQueries.h"
#include "view/VectrineView.h"
#include "view/ViewHit.h"

#include <map>

HCURSOR DropCursor(UINT id)
{
    static std::map<UINT, HCURSOR> loaded;
    // Indexing inserts a null entry for a new id, so a failed load is tried again next time.
    HCURSOR& cursor = loaded[id];
    if (cursor == nullptr)
        cursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
    return cursor;
}

HCURSOR DragFeedbackCursor(CVectrineView* pView, UINT objectCursorId)
{
    if (pView == nullptr || pView->GetSafeHwnd() == nullptr)
        return nullptr;
    CPoint client = GetCursorScreenPos();
    pView->ScreenToClient(&client);
    CRect area;
    pView->GetClientRect(&area);
    if (!area.PtInRect(client))
        return nullptr;
    CViewHit hit;
    pView->GetObjectAtPoint(pView->WindowToLayout(client), hit);
    const UINT id = hit.m_nKind == CViewHit::Object ? objectCursorId : IDC_DROP_NOTHING;
    return DropCursor(id);
}
