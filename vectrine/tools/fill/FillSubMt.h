// CFillSubMt: the base of the on-canvas fill editors. An editor is a mouse
// tool that is never current in the view: the fill or transparency tool that
// owns it hands it the view's traffic. It keeps its own copy of the fill it
// edits, shows the fill's handles and path as inverting feedback, turns a
// press into a handle drag or a drag that lays out a new fill, applies the
// fill to the selection while dragging and records it when the drag ends.
// Kinds of fill supply the geometry: where the handles are and what a drag
// does to the control points.
#pragma once

#include "tools/BaseMt.h"

#include <QuarnGDI/fills/Fill.h>

#include <memory>
#include <vector>

class CFilledDo;

class CFillSubMt : public CBaseMt
{
    DECLARE_DYNAMIC(CFillSubMt)
public:
    enum { HitHandleDrag = 14 };
    // Box sides of the handles in pixels; the selected one is drawn larger.
    static constexpr int kHandleBox = 7, kSelectedHandleBox = 11;
    // Tolerances in document units: the path for hovering, and how far a
    // dragged key may leave it before it is removed.
    static constexpr int kPathTolerance = 9000, kKeepKeyTolerance = 40000;
    // Without real-time editing, how long the pointer rests before the
    // objects follow a drag.
    static constexpr DWORD kRestBeforeApply = 500;

    CFillSubMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill);
    ~CFillSubMt() override;

    // The mouse tool's part.
    void HitTestToolPart(CVectrineView*, const CPoint& layout, CViewHit& hit) override;
    void Activate(CVectrineView*) override;
    void Deactivate(CVectrineView*) override;
    void DrawFeedback(CVectrineView*, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void OnRButtonDown(CVectrineView*, UINT flags, const CPoint& window) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    // The editor's own operations.
    virtual bool IsNullEditor() const { return false; }
    virtual int HitTestHandle(const CPoint& layout);
    virtual int HandleToKey(int handle) const { return handle; }
    virtual int GetKeyCount() const { return 0; }
    // A transparency's level: -1 for a fill or a graded transparency, 255
    // for none, the opacity of a flat one.
    virtual int GetLevel(int key) const;
    // New fills the caller owns, or null.
    virtual QuarnGDI::CFill* GetFillColour() const;
    virtual QuarnGDI::CFill* GetLineColour() const;
    // level is the amount of transparency (0 none, 255 all).
    virtual void SetLevel(int level, int key);
    virtual void SetFill(const QuarnGDI::CFill& fill);
    virtual void ApplyTransparencyToSelection(const QuarnGDI::CFill& transparency);
    // The handles in layout coordinates, in index order.
    virtual void GetHandlePoints(std::vector<CPoint>& points) const { points.clear(); }
    virtual bool IsValid() const { return true; }
    virtual bool KeepsBitmapAspect() const { return false; }
    virtual float GetAspectRatio() const;
    virtual CPoint GetCtrlAnchor(const CRect& rect) const { return rect.CenterPoint(); }
    // Whether a layout point lies within the tolerance (document units) of the path.
    virtual bool IsOnPath(const CPoint& /*layout*/, int /*tolerance*/) const { return false; }
    virtual void DrawHandles(CDC& dc);
    // Draws the path in window pixels through the transform from spread coordinates.
    virtual void DrawPath(CDC& /*dc*/, const Q2DLtGeneral& /*spreadToWindow*/) {}
    // The spread rectangle that the control geometry covers.
    virtual void GetFillBounds(CRect& rect) const = 0;

    void SaveCopy();
    void CommitEdit();
    // CommitEdit as a step of its own, for edits made by commands and
    // controls rather than by a drag.
    void CommitNamedEdit();
    void ApplyDuringDrag(UINT flags);
    void ApplyFillToObject(CBaseDo& object, const QuarnGDI::CFill& fill) const;
    // The first selected object's fill before a default fill replaced it
    // for a new drag: the drag's commit records the change from it, and a
    // drag that comes to nothing puts it back.
    void SetOriginalFill(const QuarnGDI::CFill& fill) { m_pOriginal.reset(fill.Clone()); }
    void SetNamedChange(bool on) { m_bNamedChange = on; }
    bool IsNamedChange() const { return m_bNamedChange; }
    int GetColourTarget() const;
    bool IsApplying() const { return m_bApplying; }
    const QuarnGDI::CFill& GetEditedFill() const { return *m_pFill; }
    int GetSelectedHandle() const { return m_nSelectedHandle; }
    void SetSelectedHandle(int handle) { m_nSelectedHandle = handle; }
    int GetHitHandle() const { return m_nHitHandle; }
    CBaseMt* GetOwner() const { return m_pOwner; }
    // Whether the owner is the fill tool (not the transparency tool).
    bool IsOwnedByFillTool() const;

protected:
    // The first filled object of the selection (null when none).
    CFilledDo* FirstFilledObject() const;
    // The spread of the edit (the current spread while no drag runs).
    int EditSpread() const;
    Q2DLtGeneral SpreadToWindow() const;
    void DrawSelectionOutline(CDC& dc);

    std::unique_ptr<QuarnGDI::CFill> m_pFill;
    CBaseMt* m_pOwner { nullptr };
    int m_nSpread { -1 };
    int m_nHitHandle { -1 };
    int m_nSelectedHandle { 0 };
    bool m_bNamedChange { false };
    bool m_bApplying { false };
    std::unique_ptr<QuarnGDI::CFill> m_pSaved;
    bool m_bSkipLive { false };
    std::unique_ptr<QuarnGDI::CFill> m_pOriginal;
};
