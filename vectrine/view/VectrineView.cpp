#include "view/VectrineView.h"

#include "core/VectrineDoc.h"

IMPLEMENT_DYNCREATE(CVectrineView, CView)

BEGIN_MESSAGE_MAP(CVectrineView, CView)
END_MESSAGE_MAP()

CVectrineView::CVectrineView() = default;

CVectrineDoc* CVectrineView::GetDocument() const { return dynamic_cast<CVectrineDoc*>(m_pDocument); }

void CVectrineView::OnDraw(CDC* pDC)
{
    // The pasteboard around the spreads.
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, ::GetSysColor(COLOR_APPWORKSPACE));
}

void CVectrineView::OnUpdate(CView*, LPARAM lHint, CObject*)
{
    m_lastHint = static_cast<unsigned>(lHint);
    Invalidate(FALSE);
}

void CVectrineView::ApplyPreferences(int snapping, int rulers, int grid, int, int scrollBars, int guides,
                                     int pageHints, int redraw, int redrawEffects)
{
    if (snapping != -1)
        m_settings.snapping = snapping;
    if (rulers != -1)
        m_settings.rulers = rulers != 0;
    if (grid != -1)
        m_settings.grid = grid != 0;
    if (scrollBars != -1)
        m_settings.scrollBars = scrollBars != 0;
    if (guides != -1)
        m_settings.guides = guides;
    if (pageHints != -1)
        m_settings.pageHints = pageHints != 0;
    const bool changedLook = rulers != -1 || grid != -1 || scrollBars != -1 || guides != -1 || pageHints != -1;
    if (GetSafeHwnd() && (changedLook || redraw > 0 || redrawEffects > 0))
        Invalidate(FALSE);
}

CVectrineView* GetActiveVectrineView()
{
    auto* pFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!pFrame || !pFrame->GetSafeHwnd())
        return nullptr;
    CMDIChildWnd* pChild = pFrame->MDIGetActive();
    return pChild ? dynamic_cast<CVectrineView*>(pChild->GetActiveView()) : nullptr;
}
