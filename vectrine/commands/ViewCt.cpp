/*
 * Switches the view between showing all spreads and one spread, and keeps the menu item's state in
 * step with the view's tile kind.
 */
#include "commands/ViewCt.h"

#include "view/VectrineView.h"
#include "Vectrine/ViewRes.h"

IMPLEMENT_DYNAMIC(CViewCt, CBaseCt)

BEGIN_MESSAGE_MAP(CViewCt, CBaseCt)
    ON_COMMAND(ID_VIEW_SINGLE_PAGE, &CViewCt::OnSinglePageView)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SINGLE_PAGE, &CViewCt::OnUpdateSinglePageView)
END_MESSAGE_MAP()

void CViewCt::OnSinglePageView()
{
    if (m_pView == nullptr)
        return;
    const int kind = m_pView->GetTileKind();
    // Any other tile kind stays as it is, though the screen is still set up again.
    if (kind == CVectrineView::TileAllSpreads)
        m_pView->SetTileKind(CVectrineView::TileOneSpread);
    else if (kind == CVectrineView::TileOneSpread)
        m_pView->SetTileKind(CVectrineView::TileAllSpreads);
    m_pView->SetupScreen();
}

void CViewCt::OnUpdateSinglePageView(CCmdUI* pCmdUI)
{
    // Without a view the item is disabled and unchecked.
    pCmdUI->Enable(m_pView != nullptr && m_pView->GetTileKind() != CVectrineView::TileInPlace);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->GetTileKind() == CVectrineView::TileOneSpread);
}
