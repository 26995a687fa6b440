#include "commands/targets/DockTabCt.h"

#include "Vectrine/StudioRes.h"
#include "studio/frame/StudioManager.h"

#include <QUI/Dock/Shed.h>

#include <afxdlgs.h>

IMPLEMENT_DYNAMIC(CDockTabCt, CBaseCt)

BEGIN_MESSAGE_MAP(CDockTabCt, CBaseCt)
    ON_COMMAND(ID_STUDIO_SHOW_HIDE_TABS, &CDockTabCt::OnShowHideTabs)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_SHOW_HIDE_TABS, &CDockTabCt::OnUpdateShowHideTabs)
    ON_COMMAND(ID_STUDIO_SAVE_WORKSPACE, &CDockTabCt::OnSaveWorkspace)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_SAVE_WORKSPACE, &CDockTabCt::EnableAlways)
    ON_COMMAND(ID_STUDIO_LOAD_WORKSPACE, &CDockTabCt::OnLoadWorkspace)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_LOAD_WORKSPACE, &CDockTabCt::EnableAlways)
    ON_COMMAND(ID_STUDIO_RESET_WORKSPACE, &CDockTabCt::OnResetWorkspace)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_RESET_WORKSPACE, &CDockTabCt::EnableAlways)
    // The tab commands lie around Expand and Collapse.
    ON_COMMAND_RANGE(ID_TAB_COLOUR, ID_TAB_SWATCHES, &CDockTabCt::OnTab)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TAB_COLOUR, ID_TAB_SWATCHES, &CDockTabCt::OnUpdateTab)
    ON_COMMAND_RANGE(ID_TAB_EFFECTS, ID_TAB_PRESSURE, &CDockTabCt::OnTab)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TAB_EFFECTS, ID_TAB_PRESSURE, &CDockTabCt::OnUpdateTab)
    ON_COMMAND_RANGE(ID_TAB_LINE_STYLES, ID_TAB_LINE_STYLES, &CDockTabCt::OnTab)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TAB_LINE_STYLES, ID_TAB_LINE_STYLES, &CDockTabCt::OnUpdateTab)
    ON_COMMAND(ID_STUDIO_EXPAND, &CDockTabCt::OnExpand)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_EXPAND, &CDockTabCt::OnUpdateExpand)
    ON_COMMAND(ID_STUDIO_COLLAPSE, &CDockTabCt::OnCollapse)
    ON_UPDATE_COMMAND_UI(ID_STUDIO_COLLAPSE, &CDockTabCt::OnUpdateCollapse)
END_MESSAGE_MAP()

void CDockTabCt::OnShowHideTabs()
{
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->ToggleTabs();
}

void CDockTabCt::OnUpdateShowHideTabs(CCmdUI* pCmdUI)
{
    CStudioManager* pStudio = GetStudioManager();
    pCmdUI->Enable(pStudio != nullptr);
    pCmdUI->SetCheck(pStudio != nullptr && !pStudio->AreTabsHidden() ? 1 : 0);
}

namespace {

CString WorkspaceFilter()
{
    CString filter;
    filter.LoadString(IDS_WORKSPACE_FILTER);
    return filter;
}

} // namespace

void CDockTabCt::OnSaveWorkspace()
{
    CStudioManager* pStudio = GetStudioManager();
    if (!pStudio)
        return;
    CFileDialog dialog(FALSE, L"wtb", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, WorkspaceFilter());
    if (dialog.DoModal() == IDOK)
        pStudio->SaveLayout(dialog.GetPathName());
}

void CDockTabCt::OnLoadWorkspace()
{
    CStudioManager* pStudio = GetStudioManager();
    if (!pStudio)
        return;
    CFileDialog dialog(TRUE, L"wtb", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, WorkspaceFilter());
    if (dialog.DoModal() == IDOK)
        pStudio->LoadLayout(dialog.GetPathName());
}

void CDockTabCt::OnResetWorkspace()
{
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->ResetLayout();
}

void CDockTabCt::OnTab(UINT nID)
{
    CStudioManager* pStudio = GetStudioManager();
    VNDockPane* pPane = pStudio ? pStudio->GetPaneOfTabCommand(nID) : nullptr;
    if (!pPane)
        return;
    pPane->SetVisible(!pPane->IsVisible(), true, true);
    pStudio->GetFarm().UpdateLayout();
    if (CFrameWnd* pFrame = pStudio->GetMainFrame(); pFrame && pFrame->GetSafeHwnd())
        pFrame->RecalcLayout(TRUE);
}

void CDockTabCt::OnUpdateTab(CCmdUI* pCmdUI)
{
    CStudioManager* pStudio = GetStudioManager();
    VNDockPane* pPane = pStudio ? pStudio->GetPaneOfTabCommand(pCmdUI->m_nID) : nullptr;
    pCmdUI->Enable(pPane != nullptr);
    pCmdUI->SetCheck(pPane != nullptr && pPane->IsVisible() ? 1 : 0);
}

void CDockTabCt::OnExpand()
{
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->ExpandShed(pStudio->GetFarm().GetCurrentShed());
}

void CDockTabCt::OnCollapse()
{
    if (CStudioManager* pStudio = GetStudioManager())
        pStudio->CollapseShed(pStudio->GetFarm().GetCurrentShed());
}

void CDockTabCt::OnUpdateExpand(CCmdUI* pCmdUI)
{
    CStudioManager* pStudio = GetStudioManager();
    QUI::Dock::Shed* pShed = pStudio ? pStudio->GetFarm().GetCurrentShed() : nullptr;
    pCmdUI->Enable(pShed != nullptr && !pShed->IsExpanded());
}

void CDockTabCt::OnUpdateCollapse(CCmdUI* pCmdUI)
{
    CStudioManager* pStudio = GetStudioManager();
    QUI::Dock::Shed* pShed = pStudio ? pStudio->GetFarm().GetCurrentShed() : nullptr;
    pCmdUI->Enable(pShed != nullptr && pShed->IsExpanded());
}
