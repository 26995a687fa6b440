#include "commands/targets/ViewCt.h"

#include "model/document/VectrineDoc.h"
#include "dialogs/document/PageManager.h"
#include "dialogs/options/OptionsManager.h"
#include "view/VectrineView.h"
#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "Vectrine/OptionsRes.h"

IMPLEMENT_DYNAMIC(CViewCt, CBaseCt)

BEGIN_MESSAGE_MAP(CViewCt, CBaseCt)
    ON_COMMAND(ID_VIEW_SINGLE_PAGE, &CViewCt::OnSinglePageView)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SINGLE_PAGE, &CViewCt::OnUpdateSinglePageView)
    ON_COMMAND(ID_VIEW_ZOOM_IN, &CViewCt::OnZoomIn)
    ON_COMMAND(ID_VIEW_ZOOM_OUT, &CViewCt::OnZoomOut)
    ON_COMMAND(ID_VIEW_FIT_PAGE, &CViewCt::OnFitPage)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_IN, &CViewCt::OnUpdateZoom)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_OUT, &CViewCt::OnUpdateZoom)
    ON_UPDATE_COMMAND_UI(ID_VIEW_FIT_PAGE, &CViewCt::OnUpdateZoom)
    ON_COMMAND(ID_VIEW_GOTO_PAGE, &CViewCt::OnGoToPage)
    ON_UPDATE_COMMAND_UI(ID_VIEW_GOTO_PAGE, &CViewCt::OnUpdateGoToPage)
    ON_COMMAND(ID_OPTIONS_GENERAL, &CViewCt::OnOptions)
    ON_COMMAND(ID_OPTIONS_SNAPPING, &CViewCt::OnSnappingOptions)
    ON_COMMAND(ID_OPTIONS_DRAWING_SCALE, &CViewCt::OnDrawingScaleOptions)
    ON_COMMAND(ID_OPTIONS_SNAPPING_BAR, &CViewCt::OnSnappingBar)
    ON_UPDATE_COMMAND_UI(ID_OPTIONS_GENERAL, &CViewCt::OnUpdateOptions)
    ON_UPDATE_COMMAND_UI(ID_OPTIONS_SNAPPING, &CViewCt::OnUpdateOptions)
    ON_UPDATE_COMMAND_UI(ID_OPTIONS_DRAWING_SCALE, &CViewCt::OnUpdateOptions)
    ON_UPDATE_COMMAND_UI(ID_OPTIONS_SNAPPING_BAR, &CViewCt::OnUpdateOptions)
END_MESSAGE_MAP()

void CViewCt::OnOptions() { RunOptionsDialog(m_pView, IDD_OPTIONS_GENERAL, true); }
void CViewCt::OnSnappingOptions() { RunOptionsDialog(m_pView, IDD_OPTIONS_SNAPPING, true); }
void CViewCt::OnDrawingScaleOptions() { RunOptionsDialog(m_pView, IDD_OPTIONS_DRAWING_SCALE, true); }
void CViewCt::OnSnappingBar() { RunOptionsDialog(m_pView, IDD_OPTIONS_SNAPPING, false); }
void CViewCt::OnUpdateOptions(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pView != nullptr); }

void CViewCt::OnSinglePageView()
{
    if (m_pView == nullptr)
        return;
    const int kind = m_pView->GetTileKind();
    if (kind == CVectrineView::TileAllSpreads)
        m_pView->SetTileKind(CVectrineView::TileOneSpread);
    else if (kind == CVectrineView::TileOneSpread)
        m_pView->SetTileKind(CVectrineView::TileAllSpreads);
    m_pView->SetupScreen();
}

void CViewCt::OnUpdateSinglePageView(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pView != nullptr && m_pView->GetTileKind() != CVectrineView::TileInPlace);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->GetTileKind() == CVectrineView::TileOneSpread);
}

namespace {

// The zoom in whole percent times num / den, as integers.
double StepZoom(double zoom, int num, int den)
{
    const long long percent = static_cast<long long>(zoom * 100.0 + 0.5);
    return static_cast<double>(percent * num / den) / 100.0;
}

} // namespace

void CViewCt::OnZoomIn()
{
    if (m_pView != nullptr)
        m_pView->SetZoom(StepZoom(m_pView->GetZoom(), 3, 2));
}

void CViewCt::OnZoomOut()
{
    if (m_pView != nullptr)
        m_pView->SetZoom(StepZoom(m_pView->GetZoom(), 2, 3));
}

void CViewCt::OnFitPage()
{
    if (m_pView != nullptr)
        m_pView->ZoomToSpread(m_pView->GetCurrentSpreadIndex());
}

void CViewCt::OnUpdateZoom(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pView != nullptr); }

void CViewCt::OnGoToPage()
{
    if (m_pView == nullptr || m_pDoc == nullptr || m_pDoc->GetPageCount() == 0)
        return;
    CPageManager manager(m_pView, CPageManager::TabGoto);
    manager.DoModal();
}

void CViewCt::OnUpdateGoToPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pView != nullptr && m_pDoc != nullptr && m_pDoc->GetPageCount() > 0);
}
