// CViewCt: the view's own commands: how spreads are laid out, the zoom
// (steps of half again in and a third out, fixed percentages, the page,
// its width, the selection, the zoom dialog and the toolbar's zoom box),
// going to a page, snapping and the grid, the object defaults from the
// selection, showing the web objects, and the Options dialog.
#pragma once

#include "commands/targets/BaseCt.h"

class CViewCt : public CBaseCt
{
    DECLARE_DYNAMIC(CViewCt)
public:
    // Registers the zoom tool's and zoom box's "Zoom..." and the snapping
    // button's default in the popup-menu table.
    CViewCt();

    // Sets the zoom in percent; zooming in keeps the selection in the
    // middle of the window.
    void SetZoomPercent(int percent);
    // The zoom box's text: "Full Page", "Page Width" (case aside) or a
    // percentage, of which the whole part counts.
    void ApplyZoomText(const CString& text);

protected:
    afx_msg void OnSinglePageView();
    afx_msg void OnUpdateSinglePageView(CCmdUI* pCmdUI);
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnFitPage();
    afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFitPage(CCmdUI* pCmdUI);
    afx_msg void OnFixedZoom(UINT nID);
    afx_msg void OnUpdateFixedZoom(CCmdUI* pCmdUI);
    afx_msg void OnPageWidth();
    afx_msg void OnZoomSelection();
    afx_msg void OnUpdateZoomSelection(CCmdUI* pCmdUI);
    afx_msg void OnZoomDialog();
    afx_msg void OnZoomBox();
    afx_msg void OnUpdateZoomBox(CCmdUI* pCmdUI);
    afx_msg void OnPaletteZoom();
    afx_msg void OnUpdatePaletteZoom(CCmdUI* pCmdUI);
    afx_msg void OnSnapping();
    afx_msg void OnUpdateSnapping(CCmdUI* pCmdUI);
    afx_msg void OnSnappingGrid();
    afx_msg void OnUpdateSnappingGrid(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDefaults();
    afx_msg void OnUpdateUpdateDefaults(CCmdUI* pCmdUI);
    afx_msg void OnWebObjects();
    afx_msg void OnUpdateWebObjects(CCmdUI* pCmdUI);
    afx_msg void OnToolbars() {}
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
