// The print preview: a view of the drawing that shows one printer sheet as
// printing would make it (the paper, its page marks and the pages imposed on
// it), with zoom commands. The drawing view that started it gets the frame
// back when it closes.
#pragma once

#include "view/VectrineView.h"

#include <QuarnUiGdi/Imposition.h>

#include <memory>

class CZoomMt;

class CVectrinePrintPreviewView : public CVectrineView
{
    DECLARE_DYNCREATE(CVectrinePrintPreviewView)
public:
    CVectrinePrintPreviewView();
    ~CVectrinePrintPreviewView() override;

    // Opens the preview of the view's document in place of the view, in the
    // view's frame; null when it cannot be made.
    static CVectrinePrintPreviewView* Start(CVectrineView* pStartingView);
    // Closes the preview and gives the frame back to the starting view.
    void End();

    // Binds the document (the view is one of its views).
    void SetDocument(CVectrineDoc* pDoc);
    CVectrineView* GetStartingView() const { return m_pStartingView; }
    void SetStartingView(CVectrineView* pView) { m_pStartingView = pView; }

    // The preview's own zoom tool, made when the document is first bound.
    CZoomMt* GetZoomTool() const { return m_pZoomTool.get(); }
    QuarnUiGdi::CImposition* GetImposition() const { return m_pImposition.get(); }
    CSize GetSheetSize() const { return m_sheetSize; }
    bool IsMonochrome() const { return m_bMonochrome; }
    // The sheet shown: the last one holding the starting view's current page.
    int GetShownSheet() const;

    void SetupScreen() override;
    // The preview has no command targets: printing goes to the print target
    // of the view that started it.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void UpdateEraseColour() override;
    // The preview repaints only for its own reasons.
    void InvalidateClient() override {}
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    // The sheet draws in one pass, on one thread.
    bool BeginConcurrentRender() override { return false; }

    // Commands of the preview.
    void ZoomIn();
    void ZoomOut();
    void ZoomToSheet();
    // True while the zoom is the one that fitted the whole sheet.
    bool IsZoomedToSheet() const;

    static constexpr COLORREF kEraseColour = RGB(0xC8, 0xC8, 0xC8);

protected:
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    // Whole-view invalidation does nothing here, so a new zoom repaints itself.
    void OnZoomChanged() override;
    void InvalidateAll();
    // The layout rectangle the window shows.
    CRect GetVisibleLayout() const;

    afx_msg void OnClose();
    afx_msg void OnUpdateClosePreview(CCmdUI* pCmdUI);
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnActualSize();
    afx_msg void OnFullPage();
    afx_msg void OnSheets();
    afx_msg void OnNothing() {}
    afx_msg void OnZoomToolCommand();
    afx_msg void OnSelectZoomTool();
    afx_msg void OnUpdateZoomTool(CCmdUI* pCmdUI);
    afx_msg void OnZoomBox();
    afx_msg void OnUpdateZoomBox(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFullPage(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
    afx_msg void OnUpdateActualSize(CCmdUI* pCmdUI);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()

private:
    CVectrineView* m_pStartingView { nullptr };
    bool m_bActive { false };
    std::unique_ptr<CZoomMt> m_pZoomTool;
    std::unique_ptr<QuarnUiGdi::CImposition> m_pImposition;
    CSize m_sheetSize { 1000, 1000 };
    int m_nPreviousDrawMode { 0 };
    bool m_bMonochrome { false };
    CRect m_rcPaper { 0, 0, 1000, 1000 };
    double m_dSheetZoom { 0.0 };
};
