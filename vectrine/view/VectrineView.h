// CVectrineView: the drawing view of a document. It lays the document's
// spreads out as tiles in layout coordinates (the scroll view's paper),
// zooms and scrolls over them, draws them through a double-buffered screen
// context, keeps the current mouse tool and the command targets, and maps
// between spread, layout and window coordinates.
#pragma once

#include <Q2DScrollView32.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <QuarnGDI/contexts/Renderer.h>

#include "model/host/DocumentView.h"
#include "importexport/import/ImportView.h"
#include "view/RulerOwner.h"
#include "model/objects/ObjectsForward.h"

#include <memory>
#include <vector>

namespace QuiStory {
class CCaret;
}
namespace Story {
class CColumn;
class CRoot;
class CSelection;
struct CLayPos;
}

class CBaseCt;
class CBaseMt;
class CGuides;
struct CHitStop;
class CObjectDefaults;
class CPageHints;
class CSelection;
class CSnapGrid;
class CSpread;
class CSpreadRect;
class CTileModel;
class CVectrinePrintPreviewView;
class CToolCt;
class CVectrineDoc;
class CViewSnapper;
class CImportMan;
class CVnOleDropTarget;
class CVnDocModel;
class CObjectVisitor;
struct CSelectionBox;
struct CTile;
struct CViewHit;
struct PreferenceChange;

class CVectrineView : public Q2DScrollView32, public RulerOwner, public QuarnGDI::CRenderer, public IDocumentView,
                      public IImportView
{
    DECLARE_DYNCREATE(CVectrineView)
public:
    enum TileKind { TileOneSpread = 0, TileAllSpreads = 1, TileInPlace = 2 };
    // Tolerances in window pixels.
    static constexpr int kObjectTolerance = 6;
    static constexpr int kGuideTolerance = 3;
    static constexpr int kPageHintSize = 32;

    // The view settings the preferences control.
    struct Settings {
        int snapping { 0 };
        bool rulers { true };
        bool grid { false };
        bool scrollBars { true };
        int guides { 1 };
        bool pageHints { true };
    };

    ~CVectrineView() override;
    const Settings& GetSettings() const { return m_settings; }
    // The last hint the view was sent, for the panes that follow the view.
    unsigned GetLastHint() const { return m_lastHint; }

    CVectrineDoc* GetDocument() const;
    CSelection* GetSelection() const;
    CVnDocModel* GetDocModel() const;
    COLORREF GetEraseColour() const { return m_eraseColour; }
    CSnapGrid& GetSnapGrid() { return *m_pSnapGrid; }
    CViewSnapper* GetSnapper() const { return m_pSnapper.get(); }
    // Registered on the window when it is made.
    CVnOleDropTarget* GetOleDropTarget() const { return m_pOleDropTarget.get(); }
    // Paste, drop and Paste Special of this view.
    CImportMan& GetImportMan();
    QuarnGDI::CScreenRC& GetScreen() { return *m_pScreen; }
    CSelectionBox& GetSelectionBox() { return *m_pSelectionBox; }
    CTileModel* GetTileModel() const { return m_pTiles.get(); }
    int GetColourTarget() const { return m_nColourTarget; }
    void SetColourTarget(int target);

    // Spreads.
    int GetSpreadCount() const;
    int GetCurrentSpreadIndex() const { return m_pTiles ? m_nCurrentSpread : 0; }
    int GetActiveSpreadIndex() const { return GetCurrentSpreadIndex(); }
    CSpread* GetCurrentSpread() const;
    int GetCurrentPageId() const;
    int GetCurrentPageCount() const;
    bool IsSpreadCurrent(int index) const;
    void SetCurrentSpread(int index);
    void GoToSpread(int index);
    void GoToPage(int pageId);
    // Print preview in place of this view (null when it cannot start).
    CVectrinePrintPreviewView* StartPrintPreview();
    bool IsObjectSpreadCurrent(const CBaseDo* pObject) const;
    int GetSpreadAtPoint(const CPoint& layout) const;
    int GetSpreadAtWindowPoint(const CPoint& window) const;
    CRect GetVisibleSpreadRect(int index) const;
    void VisitVisibleSpreads(CObjectVisitor& visitor, const CRect& window);
    int GetZoomedSpread() const { return m_nZoomedSpread; }

    // Transforms.
    Q2DLtGeneral GetSpreadToLayoutTransform(int index) const;
    Q2DLtGeneral GetLayoutToSpreadTransform(int index) const;
    Q2DLtGeneral GetSpreadToDeviceTransform(int index) const;
    Q2DLtGeneral GetDeviceToSpreadTransform(int index) const;
    Q2DLtGeneral GetDeviceToSpreadTransformAt(const CPoint& window) const;
    // Document to ruler coordinates (less the rulers' origin), and back.
    Q2DLtGeneral GetRulerOriginTransform() const;
    Q2DLtGeneral GetDocumentFromRulerTransform() const;
    Q2DLtGeneral GetLayoutToSpreadTransformAt(const CPoint& layout) const;
    // The text frame of a text object mapped to layout coordinates (its
    // spread's tile); the caret adds the layout-to-window transform.
    Q2DLtGeneral GetTextFrameToLayoutTransform(const CBaseDo* pText) const;
    // A length of window pixels in layout units.
    int WindowToLayoutLength(int pixels) const;

    // Zoom and screen.
    void ZoomToSpread(int index = -1);
    void ZoomToSpreadWidth(int index = -1);
    void ZoomToSelection(CSelection* pSelection = nullptr);
    int GetTileKind() const { return m_nTileKind; }
    void SetTileKind(int kind);
    void SetEraseColour(COLORREF colour);
    virtual void UpdateEraseColour();
    void SetRasterDpi();
    void SetScreenRect(bool invalidate);
    virtual void SetupScreen();
    void ApplyPreferences(const PreferenceChange& change) override;
    // The rulers' unit, page extent and transform, from the document.
    void UpdateRulersAndNavigator();
    void OnRulersChanged() override;
    // The corner box dropped: with a selection the rulers and the snap grid
    // count from the selection's top-left corner (dropped there again: from
    // the page's origin); Shift leaves them alone.
    void OnRulerCornerDropped(UINT flags, const CPoint& window) override;
    void OnRulerRightClick(const CPoint& screen) override;

    // Rendering and invalidation.
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    // Tiles drawn on several threads: the backdrop, a grid behind and the
    // layers on the workers, then the pages' overlays (page hints draw through
    // the screen's DC) and a grid in front; only for one spread of objects that
    // draw with nothing left to fill in lazily (the workers read the document,
    // never write it).
    bool BeginConcurrentRender() override;
    void RenderPass(QuarnGDI::CRenderContextStack* pStack, int pass) override;
    // The threads the screen may draw tiles on (1: one thread; 0: one per core).
    void SetRenderThreads(int threads);
    void RenderSpread(QuarnGDI::CRenderContextStack* pStack, int index);
    void RenderWithoutSelection();
    virtual void InvalidateClient();
    void InvalidateWindowRect(const CRect& window);
    void InvalidateBufferRect(const CRect& window, bool clearFirst, bool erase);
    void InvalidateSpreadArea(int index, const CRect& rect);
    void InvalidateSpreadRect(const CSpreadRect& area) override;
    void InvalidateSelection(CSelection* pSelection = nullptr);
    void InvalidateGuides();
    void InvalidateGuide(int spread, const CGuides& guides, int index);
    void InvalidatePageHint(int spread, const CPageHints& hints, int index);
    void InvalidateAllPageHints();
    void RedrawNow();
    // The draw flags of screen tiles: objects and backdrop, and guides and
    // page hints as the preferences say.
    static DWORD GetScreenDrawFlags();

    // Hit testing, in layout coordinates.
    int HitTestPoint(const CPoint& layout, bool objectItself, CBaseDoVector& hits) const;
    // Those under the point from the top down to where the stop ends the
    // walk: what a click wants, found without testing the whole stack.
    int HitTestPointUntil(const CPoint& layout, bool objectItself, CBaseDoVector& hits, const CHitStop& stop) const;
    int HitTestRect(const CRect& layout, bool objectItself, CBaseDoVector& hits) const;
    int HitTestGuide(const CPoint& layout, CGuides*& pGuides, int& index) const;
    int HitTestPageHint(const CPoint& layout, CPageHints*& pHints, int& index) const;
    void GetObjectAtPoint(const CPoint& layout, CViewHit& hit) const;
    bool GetObjectAtPointOnly(const CPoint& layout, CViewHit& hit) const;
    bool GetObjectAtPointIf(const CPoint& layout, CViewHit& hit) const;

    // Tools and command targets.
    CBaseMt* GetTool() const { return m_pTool; }
    void SetTool(CBaseMt* pTool);
    // The tool the tool command target holds for the class; nothing without one.
    void SetToolByClass(CRuntimeClass* pClass);
    void SelectPointerTool();
    bool IsCurrentTool(const CRuntimeClass* pClass) const;
    bool IsTextContext() const override;
    CToolCt* GetToolCt() const { return m_pToolCt; }
    void SetToolCt(CToolCt* pToolCt) { m_pToolCt = pToolCt; }
    // The tools are going: the view keeps no pointer to them.
    void ForgetTool() { m_pTool = m_pToolSet = nullptr; }
    // Rebuilds the main window's context toolbar from the tool's ids; an
    // unchanged list only refreshes the tool's controls, and only when forced.
    void UpdateContextToolbar(CBaseMt* pTool, bool force);
    const std::vector<UINT>& GetContextToolbarIds() const { return m_contextIds; }
    void SuspendToolFeedback(int reason);
    void ResumeToolFeedback(int reason);
    int GetFeedbackSuspendCount() const { return m_nFeedbackSuspend; }
    void AddCommandTarget(CBaseCt* pTarget);
    // Registers a target the view deletes with itself.
    void AdoptCommandTarget(CBaseCt* pTarget);
    // Forgets every target; the adopted ones stay alive until the view goes.
    void RemoveCommandTargets() { m_targets.clear(); }
    int GetCommandTargetCount() const { return static_cast<int>(m_targets.size()); }
    CBaseCt* GetCommandTarget(int index) const { return m_targets.at(static_cast<size_t>(index)); }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Selection changes, bracketed for the tool.
    void SetSelection(const CBaseDoVector& objects, int spread, bool replace);
    void SelectObject(CBaseDo* pObject, int spread, bool single);
    void ReplaceSelection(const CSelection& selection);
    bool ClearSelection(CSelection* pSelection = nullptr);
    void SelectAdded(CSelection* pSelection = nullptr);
    void UpdateMouseFeedback(int flags);
    bool CheckCurrentLayerEditable(int index = -1);

    BOOL IsSelected(const CObject* pDocItem) const override;

    // What the import manager asks of the view.
    CVectrineDoc* GetImportDocument() const override { return GetDocument(); }
    int GetImportSpread() const override { return GetCurrentSpreadIndex(); }
    Q2DLtGeneral GetImportSpreadToLayout(int spread) const override { return GetSpreadToLayoutTransform(spread); }
    CPoint GetImportViewCentre() const override;
    void FitImportRect(const CPoint& layout, const CSize& size, int flags, CRect& rect, int& spread) override;
    CPoint ConstrainImportDrop(CPoint& layout, bool shift, int& fitFlags) override;
    bool IsImportTextEditing() const override { return IsTextContext(); }
    void SelectImported(const CSelection& selection) override;

    // The text caret, shown while this view is the active one.
    QuiStory::CCaret& GetCaret() { return *m_pCaret; }

protected:
    CVectrineView();

    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

    void GetBorderSizes(CRect& borders) const override;
    void OnHideFeedback() override;
    void OnScrolledBy(int dx, int dy) override;
    void OnZoomChanged() override;
    void LayoutRulers() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnEscapeCommand();
    afx_msg void OnFilePrintPreview();
    afx_msg void OnUpdateFilePrintPreview(CCmdUI* pCmdUI);
    BOOL DoMouseWheel(UINT flags, int x, int y, short delta) override;

    DECLARE_MESSAGE_MAP()

private:
    // Render's drawing up to the layers, and what lies over them, as asked.
    void RenderPasses(QuarnGDI::CRenderContextStack* pStack, bool drawing, bool overlays);
    CTile TileOfSpread(int index) const;
    Q2DLtGeneral TileSpreadToLayout(const CTile& tile) const;
    // The point hit test, whole or ending where a stop says.
    int HitTestPointAt(const CPoint& layout, bool objectItself, CBaseDoVector& hits, const CHitStop* pStop) const;
    // Shapes the screen's tiles like the objects the visible spreads draw
    // (CScreenRC::SetTileAspect), just before an update draws them (never
    // from within a layer's index: it may bring the indexes up to date).
    void ShapeTiles();
    void PrepareScreen();
    template <typename Change> void ChangeSelection(Change change, bool autoLayer);
    // During a Shift or Ctrl drag only the newest waiting mouse move counts.
    void CoalesceMouseMove(UINT& flags, CPoint& point);
    CSelection* HintSelection(CObject* pHint) const;

    // The caret and the story events (draw, show-caret, selection) of the
    // document's text root, from the initial update to destruction.
    void AddStoryListeners();
    void RemoveStoryListeners();
    void OnTextDraw(Story::CColumn& column, const CRect& rect);
    void OnTextShowCaret(const Story::CLayPos& pos);
    void OnTextSelection(const Story::CSelection& selection);
    // The caret placed for the root's caret position and the view's transforms.
    void RefreshCaret();
    void SetCaretMode(bool active);
    // Copies the buffer to the paint DC within the clip, the caret undrawn
    // before and drawn after.
    void PaintWithCaret(CDC& dc, const CRect& clip);

    CBaseMt* m_pTool { nullptr };
    std::unique_ptr<CTileModel> m_pTiles;
    int m_nCurrentSpread { 0 };
    int m_nZoomedSpread { -1 };
    int m_nTileKind { TileOneSpread };
    std::vector<CBaseCt*> m_targets;
    std::vector<std::unique_ptr<CBaseCt>> m_ownedTargets;
    CBaseMt* m_pToolSet { nullptr };
    int m_nFeedbackReason { 0 };
    int m_nFeedbackSuspend { 1 };
    std::unique_ptr<RulerMan> m_pRulerMan;
    std::unique_ptr<CSnapGrid> m_pSnapGrid;
    std::unique_ptr<CViewSnapper> m_pSnapper;
    std::unique_ptr<CImportMan> m_pImportMan;
    std::unique_ptr<CVnOleDropTarget> m_pOleDropTarget;
    std::unique_ptr<CSelectionBox> m_pSelectionBox;
    COLORREF m_eraseColour { 0xFFFFFF };
    CToolCt* m_pToolCt { nullptr };
    std::unique_ptr<QuarnGDI::CScreenRC> m_pScreen;
    int m_nColourTarget { 1 };
    std::vector<UINT> m_contextIds;
    Settings m_settings;
    unsigned m_lastHint { 0 };
    std::unique_ptr<QuiStory::CCaret> m_pCaret;
    std::vector<int> m_storyListeners;
    Story::CRoot* m_pListenedRoot { nullptr };
};

// The active child frame's view when it is a drawing view, else none.
CVectrineView* GetActiveVectrineView();
