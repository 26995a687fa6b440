/*
 * A left press starts the base class's drag with the pan hit code, and the base does the rest.
 */
#include "tools/PanMt.h"

#include "Vectrine/ToolsRes.h"
#include "view/VectrineView.h"

IMPLEMENT_DYNCREATE(CPanMt, CBaseMt)

void CPanMt::OnPress(UINT flags, const CPoint& layout)
{
    BeginDrag(HitPan, flags, layout);
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(2);
}

bool CPanMt::GetCursor(HCURSOR& cursor)
{
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(439) : nullptr;
    // False when the cursor did not load, so the caller gets no null handle as an answer.
    return cursor != nullptr;
}

bool CPanMt::GetStatusText(CString& text, CSelectionBox&)
{
    text.LoadString(IDS_TOOL_PAN_HINT);
    return true;
}
