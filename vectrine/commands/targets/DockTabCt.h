// CDockTabCt: the command target of the studio tabs and their workspaces:
// showing and hiding the whole studio and each tab (with its check mark),
// saving, loading and resetting workspaces, and expanding and collapsing
// the shed the studio's context menu was opened on.
#pragma once

#include "commands/targets/BaseCt.h"

class CDockTabCt : public CBaseCt
{
    DECLARE_DYNAMIC(CDockTabCt)
public:
    CDockTabCt() = default;

    // A workspace is saved under a name as the palettes are: its file's
    // name without ".wtb" must be one (not empty, no separator, no full
    // stop, nothing a file name cannot hold). Otherwise says why and
    // answers false.
    static bool CheckWorkspaceName(const CString& path);

protected:
    afx_msg void OnShowHideTabs();
    afx_msg void OnUpdateShowHideTabs(CCmdUI* pCmdUI);
    afx_msg void OnSaveWorkspace();
    afx_msg void OnLoadWorkspace();
    afx_msg void OnResetWorkspace();
    // The Options dialog at its Studio page.
    afx_msg void OnStudioOptions();
    afx_msg void OnTab(UINT nID);
    afx_msg void OnUpdateTab(CCmdUI* pCmdUI);
    afx_msg void OnExpand();
    afx_msg void OnCollapse();
    afx_msg void OnUpdateExpand(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCollapse(CCmdUI* pCmdUI);
    // The Colour pane's context menu, and the commands of the pane in front.
    afx_msg void OnAddToPalette(UINT nID);
    afx_msg void OnUpdateAddToPalette(CCmdUI* pCmdUI);
    afx_msg void OnAutoAddPalette();
    afx_msg void OnUpdateAutoAddPalette(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGalleryCategory(CCmdUI* pCmdUI);
    afx_msg void OnPaneCommand(UINT nID);
    afx_msg void OnStudioHelp();
    DECLARE_MESSAGE_MAP()
};
