// CLineMt: the base of the tools that draw lines (pencil, paintbrush,
// straight line, curve). It keeps the single selected line object as the
// target a new stroke may extend from one of its ends or partly redraw,
// tells by hover which of those a press starts, and joins strokes into the
// target and gives new lines their defaults. Drawing the stroke itself is
// the derived tool's.
#pragma once

#include "model/objects/PolyCurveDo.h"
#include "tools/BaseMt.h"

#include <vector>

class CLineMt : public CBaseMt
{
    DECLARE_DYNAMIC(CLineMt)
public:
    // Hit codes of the line tools.
    enum {
        HitTargetEnd = 6,
        HitNewLine = 14,
        HitExtendStart = 15,
        HitExtendEnd = 16,
        HitOnTarget = 17,
        HitNewBrushLine = 18,
    };
    // A node of the target in layout coordinates.
    struct TargetNode {
        CPoint layout;
        INT_PTR index;
    };

    CLineMt() = default;

    int IsCreationTool() const override { return 1; }
    void Activate(CVectrineView* pView) override;
    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void FillContextToolbarIds() override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    bool GetCursor(HCURSOR& cursor) override;

    virtual bool IsBrushTool() const { return false; }
    // The document's defaults for a new line; the closed flag keeps a
    // filled shape's line as the defaults say.
    virtual void ApplyDefaults(CBaseDo* pObject, bool closed);
    virtual void DrawStroke(CDC&) {}
    virtual void DrawNewStrokeMarks(CDC& dc);
    virtual void DrawTargetEnds(CDC& dc);
    virtual int MapCursor(int id) const { return id; }
    // The target's sub-curve under a layout point.
    virtual bool HitTarget(const CPoint& layout, int& index) const;
    // 5 window pixels in spread units (0 without a spread).
    virtual int GetHitTolerance() const;
    virtual void GetTargetNodes(std::vector<TargetNode>& nodes) const;
    // Whether the current drag point is on the target's other end: the last
    // node when extending from the start, else the first.
    virtual bool IsOnOtherEnd(int hitCode) const;
    // The target's sub-curve on which both ends of the stroke lie; -1.
    virtual int FindJoinCurve(const Q2DCurve& stroke) const;
    virtual bool JoinStroke(Q2DCurve& target, const Q2DCurve& stroke);
    virtual void TrimStroke(Q2DCurve& stroke, const CPoint& a, const CPoint& b);
    virtual int GetDefaultCursor() const { return 160; }

    CPolyCurveDo* GetTarget() const { return m_target.Get(); }
    void SetTarget(CPolyCurveDo* pTarget) { m_target = pTarget; }
    int GetHitEnd() const { return m_nHitEnd; }
    int GetHitCurve() const { return m_nHitCurve; }
    int GetStrokeSpread() const { return m_nSpread; }

protected:
    // The target's first sub-curve (document coordinates), or null.
    const Q2DCurve* GetTargetCurve() const;
    // The selection's single line object, or null.
    CPolyCurveDo* GetSelectedLine() const;
    // A layout point in the coordinates of the spread (the stroke's, or the
    // selection's when the stroke has none).
    CPoint ToSpread(const CPoint& layout, int spread) const;
    CPoint ToLayout(const CPoint& spreadPoint, int spread) const;
    // Window pixels of a spread point.
    CPoint ToWindow(const CPoint& spreadPoint, int spread) const;
    int SelectionSpread() const;
    void DrawSquare(CDC& dc, const CPoint& window, int size) const;
    HCURSOR LoadToolCursor(int id) const;

    Kernel::CPtr<CPolyCurveDo> m_target;
    int m_nHitCurve { -1 };
    int m_nHitEnd { -1 };
    int m_nSpread { -1 };
    CPoint m_ptStrokeStart { 0, 0 };
    CPoint m_ptStrokeEnd { 0, 0 };
};
