#include "view/VectrineView.h"

#include "core/PreferenceChange.h"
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

void CVectrineView::ApplyPreferences(const PreferenceChange& change)
{
    m_settings.snapping = change.snapping.value_or(m_settings.snapping);
    m_settings.rulers = change.rulers.value_or(m_settings.rulers);
    m_settings.grid = change.grid.value_or(m_settings.grid);
    m_settings.scrollBars = change.scrollBars.value_or(m_settings.scrollBars);
    m_settings.guides = change.guides.value_or(m_settings.guides);
    m_settings.pageHints = change.pageHints.value_or(m_settings.pageHints);
    // Snapping and the undo depth change nothing drawn.
    const bool changedLook = change.rulers || change.grid || change.scrollBars || change.guides || change.pageHints;
    if (GetSafeHwnd() && (changedLook || change.redraw || change.redrawEffects))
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
