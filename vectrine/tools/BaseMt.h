// CBaseMt: the base of the view's mouse tools. Drawing objects name the
// pointer tool that edits them by its run-time class; the view's tool
// command target switches to the tool of that class.
//
// The view calls a tool around every change it shows: the tool hides its
// feedback before the view scrolls or zooms, is deactivated and activated
// again around selection and spread changes, sees every update hint, and
// draws its feedback over the screen buffer after each paint (never into
// it), inverting, so that drawing it twice takes it off.
//
// A left-button gesture runs: OnLButtonDown -> HitTest -> OnPress ->
// (BeginDrag -> StartDrag -> OnDragStart, OnDragUpdate) -> OnMouseMove* ->
// ContinueDrag -> OnDragUpdate -> OnLButtonUp -> EndDrag -> OnDragUpdate,
// OnDragEnd, OnDragFinished -> HitTest. Points handed to the Hit/Press/Drag
// operations are layout points; the message handlers take window points.
#pragma once

#include <Q2DLtGeneral.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <afxwin.h>

#include "commands/targets/BaseCt.h"
#include "tools/BaseFbS.h"

#include <functional>
#include <vector>

class CBaseDo;
class CSelection;
class CVectrineView;
struct CSelectionBox;
struct CViewHit;

class CBaseMt : public CBaseCt, public CBaseFbS
{
    DECLARE_DYNAMIC(CBaseMt)
public:
    // Hit codes of the base; tools add their own above them.
    enum {
        HitNothing = 0,
        HitStartsRect = 1,
        HitRectDrag = 2,
        HitSelection = 3,
        HitSelectionLocked = 4,
        HitMarquee = 5,
        HitHandle = 6,
        HitGuideHorizontal = 7,
        HitGuideVertical = 8,
        HitPageHint = 9,
        HitDragOutline = 10,
        HitDragRealTime = 11,
        HitToolDefined = 12,
        HitPan = 13,
    };
    static constexpr COLORREF kHandleColour = 0xFF6000;
    // Above this many selected objects the selection is shown by its bounds
    // instead of an outline and end handles for each object.
    static constexpr int kMostOutlinedObjects = 5000;

    ~CBaseMt() override = default;
    using CBaseCt::OnDocumentUpdate;

    virtual void OnDocumentUpdate(CVectrineView*, CObject* pSender, LPARAM hint, CObject* pHint);
    // Called once the tool is bound to its document and view.
    virtual void OnAttach() {}
    virtual bool AcceptsTyping() const { return false; }
    virtual int IsCreationTool() const { return 0; }
    virtual bool IsNodeTool() const { return false; }
    virtual bool IsSelectTool() const { return false; }
    // A press of another tool on a guide or a page hint (HitGuideHorizontal,
    // HitGuideVertical, HitPageHint): the tool that moves them starts the
    // move and says so; every other tool declines.
    virtual bool BeginGuideMove(int /*hitCode*/, UINT /*flags*/, const CPoint& /*layout*/) { return false; }
    // The tool's own part under a layout point (handles and the like).
    virtual void HitTestToolPart(CVectrineView*, const CPoint& /*layout*/, CViewHit& /*hit*/) {}
    virtual bool GetSelectOnCreate() const;
    virtual void SetSelectOnCreate(bool on);
    virtual void Activate(CVectrineView*);
    virtual void Deactivate(CVectrineView*);
    // True when the tool looked at the selection (it may have switched tools).
    virtual bool AdaptToSelection(CVectrineView*) { return false; }
    virtual void DrawFeedback(CVectrineView*, QuarnGDI::CScreenRC* pScreen, int erasing);
    // Erase (true) before the view changes what it shows, draw again after.
    virtual void RedrawFeedback(CVectrineView*, bool erase);
    virtual void DrawSelection(CDC* pDC, int handleSize);
    virtual void OnSelectionChanged(CSelection* pSelection, int margin);
    // The same for feedback drawn only along the selection's box (its frame
    // and handles): only the bands along the edges are redrawn.
    void OnSelectionFrameChanged(CSelection* pSelection, int margin);
    // Mouse messages, with the message's flags and window point.
    virtual void OnMouseMove(CVectrineView*, UINT flags, const CPoint& window);
    virtual void OnLButtonDown(CVectrineView*, UINT flags, const CPoint& window);
    virtual void OnLButtonUp(CVectrineView*, UINT flags, const CPoint& window);
    virtual void OnLButtonDblClk(CVectrineView*, UINT flags, const CPoint& window);
    virtual void OnRButtonDown(CVectrineView*, UINT flags, const CPoint& window);
    virtual void OnRButtonUp(CVectrineView*, UINT flags, const CPoint& window);
    virtual void OnRButtonDblClk(CVectrineView* pView, UINT flags, const CPoint& window) { OnRButtonDown(pView, flags, window); }
    virtual void OnMButtonDown(CVectrineView*, UINT flags, const CPoint& window);
    virtual void OnMButtonUp(CVectrineView*, UINT flags, const CPoint& window);
    virtual BOOL OnMouseWheel(CVectrineView*, UINT flags, int x, int y, short delta);
    virtual void OnEscape(CVectrineView*);
    // A pen-tablet packet arrived (the main window passes each one on).
    virtual void OnTabletPacket(WPARAM /*serial*/, LPARAM /*context*/) {}
    virtual void HideFeedback(CVectrineView*);
    virtual void OnViewChanged(CVectrineView*) {}
    virtual void RefreshHandles();
    // Keys; the view passes them on to the default handling afterwards.
    virtual void OnKeyDown(CVectrineView*, UINT key, UINT repeat, UINT flags) { HandleKeyDown(key, repeat, flags); }
    virtual void OnKeyUp(CVectrineView*, UINT key, UINT repeat, UINT flags) { HandleKeyUp(key, repeat, flags); }
    // True when the tool acted on the key.
    bool HandleKeyDown(UINT key, UINT repeat, UINT flags);
    bool HandleKeyUp(UINT key, UINT repeat, UINT flags);
    virtual BOOL OnChar(CVectrineView*, UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { return FALSE; }
    virtual BOOL OnSysKeyDown(CVectrineView*, UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { return FALSE; }
    virtual BOOL OnSysKeyUp(CVectrineView*, UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { return FALSE; }
    const std::vector<UINT>& GetContextToolbarIds() const { return m_contextIds; }
    virtual void FillContextToolbarIds();
    virtual void UpdateContextControls() {}
    virtual void OnContextToolbarReset() {}
    void ResetContextToolbarIds();
    // Shows or takes off the hover feedback (none in the base).
    virtual void ToggleFeedback(CVectrineView*) { m_bFeedbackShowing = !m_bFeedbackShowing; }
    bool IsFeedbackShowing() const { return m_bFeedbackShowing; }
    virtual CSize GetHandleSize() const { return CSize(4, 4); }
    virtual void HitTest(UINT flags, const CPoint& layout);
    virtual void OnPress(UINT flags, const CPoint& layout);
    virtual void OnDragStart();
    virtual void OnDragUpdate(UINT flags);
    virtual void OnDragClick(UINT) {}
    virtual bool IsClickDrag() const { return false; }
    virtual void OnDragEnd(UINT flags);
    virtual bool OnDragFinished() { return false; }
    virtual void OnDoubleClick(const CPoint& layout);
    virtual void OnModifierKey(UINT key, UINT repeat, UINT flags);
    virtual bool HidesFeedbackOnMove() const { return m_nHitCode != HitPan; }
    virtual void SelectInMarquee(UINT flags);
    virtual bool SelectAtPoint(UINT flags, const CPoint& layout);
    virtual bool OnKeyPreview(UINT key, UINT repeat, UINT flags);

    // The feedback surface.
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    // Drags.
    void SuspendFeedback();
    void ResumeFeedback();
    void BeginDrag(int hitCode, UINT flags, const CPoint& layout);
    void StartDrag(UINT flags, const CPoint& layout);
    void ContinueDrag(UINT flags, const CPoint& layout);
    void ClickDrag(UINT flags, const CPoint& layout);
    bool EndDrag(UINT flags, const CPoint& layout);
    void CancelDrag();
    CRect GetDragRect(bool raw = false) const;
    bool IsOverSmallDragRect() const;
    void AddContextToolbarId(UINT id) { m_contextIds.push_back(id); }

    // Keys and selection steps.
    int PickOleDragMode(UINT flags);
    // The selection dragged out of the view as data (press point in layout
    // coordinates); a move dropped outside the view removes it as "Drag".
    bool StartOleDrag(const CPoint& layout, bool realTime);
    // After a drag out of the view: a copy that did not land in the Gallery
    // pane shows the "Copying Objects" tip on the main window (effect: the
    // drag's DROPEFFECT_ bits).
    static void ShowDragOutTip(DWORD effect);
    // The selection dropped back into its view: moved, or copied.
    void DropSelection(const Q2DLtGeneral& move, bool copy);
    void KeyboardMove(UINT key, bool down);
    void SelectNextObject();
    void SelectNextInGroup();
    void DrawNudgeOutline();

    COLORREF GetObjectHandleColour(const CBaseDo* pObject) const;
    bool IsSpreadVisible(int index) const;
    Q2DLtGeneral GetWindowToLayout() const;
    Q2DLtGeneral GetSpreadToLayout(int index) const;
    Q2DLtGeneral GetLayoutToSpread(int index) const;
    // Spread coordinates to the rulers' (shifted by the rulers' origin), the
    // view transform of the selection box's status texts.
    Q2DLtGeneral GetSpreadToRuler() const;
    // Both axes within (handle size / 2 + 1) window pixels.
    bool IsClose(const CPoint& a, const CPoint& b, int handleSize) const;
    static double DistanceSquared(const CPoint& a, const CPoint& b);
    bool IsCurrentLayerEditableAt(const CPoint& layout);

    // State the view and tests read.
    int GetHitCode() const { return m_nHitCode; }
    void SetHitCode(int code) { m_nHitCode = code; }
    bool IsDragging() const { return m_bDragging; }
    COLORREF GetHandleColour() const { return m_handleColour; }
    bool IsNudgePending() const { return m_bNudgePending; }
    // Move x, move y, width change, height change.
    const int* GetNudgeSums() const { return m_nudge; }
    const Q2DLtGeneral& GetNudgeTransform() const { return m_ltNudge; }
    const CPoint& GetDragStart() const { return m_ptDragStart; }
    const CPoint& GetDragPoint() const { return m_ptDragCurrent; }

protected:
    CBaseMt();

    // The cursor position in layout coordinates.
    CPoint GetCursorLayout() const;
    // Shift, Ctrl and Alt as the last message retrieved saw them.
    static bool IsShiftDown();
    static bool IsCtrlDown();
    static bool IsAltDown();
    // Sends a command to the main window's routing (the view's when there
    // is no main window, as in a view of its own).
    void SendCommand(UINT id);
    void MoveSelection(const Q2DLtGeneral& transform, UINT titleId);
    // Copies the selection, moves the copies by the transform and selects them.
    void CopySelection(const Q2DLtGeneral& transform, UINT titleId);
    // The move (or, with Ctrl, copy) that a drag of the selection gives.
    Q2DLtGeneral GetMoveTransform(UINT flags) const;
    // Draws an outline of spread coordinates, mapped by the transform and
    // then to the window, in the inverting mode.
    void DrawOutline(CDC& dc, const Q2DPolyPolyCurve& outline, const Q2DLtGeneral& transform, COLORREF colour) const;
    // The outlines (spread coordinates) of the selected objects whose 3-D
    // effects are on; with othersAsBox the selection's box joins them for the
    // rest. False, adding nothing, when no selected object has 3-D effects.
    static bool Add3dOutlines(CSelection& selection, Q2DPolyPolyCurve& outline, bool othersAsBox);
    // Draws Add3dOutlines' outline of the selection in the pen and mode the
    // caller has chosen; false when it drew nothing.
    bool Draw3dOutlines(CDC& dc, CSelection& selection, bool othersAsBox) const;
    // Each ring of the outline flattened and mapped to window pixels.
    static void ForEachRing(const Q2DPolyPolyCurve& outline, const Q2DLtGeneral& toWindow,
                            const std::function<void(POINT*, int)>& draw);
    // A layout rectangle in window pixels, normalised.
    CRect LayoutToWindowRect(const CRect& layout) const;

    int m_nHitCode { HitNothing };
    bool m_bDragging { false };
    bool m_bInDragStep { false };
    bool m_bButtonUpSeen { false };
    bool m_bFeedbackShowing { false };
    bool m_bPenPressure { false };
    COLORREF m_handleColour { kHandleColour };
    CPoint m_ptDragStart { 0, 0 };
    CPoint m_ptDragCurrent { 0, 0 };
    int m_nGuidePosition { 0 };
    CPoint m_ptLastPointer { 0, 0 };
    CPoint m_ptPanStartPointer { 0, 0 };
    CPoint m_ptPanStartScroll { 0, 0 };
    bool m_bNudgePending { false };
    int m_nudge[4] { 0, 0, 0, 0 };
    Q2DLtGeneral m_ltNudgePreview;
    Q2DLtGeneral m_ltNudge;
    Q2DPolyPolyCurve m_nudgeOutline;
    // The selection's outline while it is dragged within the view.
    Q2DPolyPolyCurve m_moveOutline;
    UINT m_nMoveFlags { 0 };
    std::vector<UINT> m_contextIds;

private:
    void PanTo(const CPoint& window);
    // A drag of the selection that leaves the view's window goes on as data.
    void DragOutOfView(const CPoint& layout);
};
