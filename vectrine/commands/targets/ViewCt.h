// CViewCt: the view's own commands: how spreads are laid out and the
// zoom steps (half again in, a third out), going to a page, and the
// Options dialog.
#pragma once

#include "commands/targets/BaseCt.h"

class CViewCt : public CBaseCt
{
    DECLARE_DYNAMIC(CViewCt)
public:
    CViewCt() = default;

protected:
    afx_msg void OnSinglePageView();
    afx_msg void OnUpdateSinglePageView(CCmdUI* pCmdUI);
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnFitPage();
    afx_msg void OnUpdateZoom(CCmdUI* pCmdUI);
    afx_msg void OnGoToPage();
    afx_msg void OnUpdateGoToPage(CCmdUI* pCmdUI);
    // The Options dialog at its General, Snapping or Drawing Scale page; the
    // Snapping button of the bar saves no defaults after OK.
    afx_msg void OnOptions();
    afx_msg void OnSnappingOptions();
    afx_msg void OnDrawingScaleOptions();
    afx_msg void OnSnappingBar();
    afx_msg void OnUpdateOptions(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
