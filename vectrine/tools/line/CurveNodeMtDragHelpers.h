// The four drags of the curve node tool.
#pragma once

#include "model/selection/NodeRefList.h"
#include "tools/line/CurveNodeMtDragHelper.h"

#include <Q2DPolyCurve.h>

#include <memory>
#include <vector>

// A press on empty space: the nodes inside the rectangle join the node list.
class CCurveNodeMtMarqueeDragHelper : public CCurveNodeMtDragHelper
{
public:
    using CCurveNodeMtDragHelper::CCurveNodeMtDragHelper;

    bool OnDragUpdate(UINT flags, const CRect& drag, const Q2DLtGeneral& layoutToSpread) override;
    void OnDragEnd(UINT flags) override;
    void Draw(CDC& dc, const CRect& drag, const Q2DLtGeneral& spreadToLayout) override;
    bool IsMarked(const NodeRef& ref) const override { return m_marked.Contains(ref); }
    UINT GetHint() const override;
    bool IsClick() const override { return true; }

private:
    NodeRefList m_marked;
};

// A press on a node: every selected node moves; a single end node dropped
// on the other end of its open curve closes it.
class CCurveNodeMtHandleDragHelper : public CCurveNodeMtDragHelper
{
public:
    CCurveNodeMtHandleDragHelper(CCurveNodeMt* pTool, const CPoint& press);
    ~CCurveNodeMtHandleDragHelper() override { ClearAxis(); }

    bool OnDragUpdate(UINT flags, const CRect& drag, const Q2DLtGeneral& layoutToSpread) override;
    void OnDragEnd(UINT flags) override;
    void Draw(CDC& dc, const CRect& drag, const Q2DLtGeneral& spreadToLayout) override;
    UINT GetHint() const override;
    bool CanClose(const CSize& offset) const;
    const CSize& GetOffset() const { return m_offset; }

private:
    Q2DPolyCurve m_work;
    std::unique_ptr<Q2DPolyCurve> m_pMoved;
    // Per work curve, the listed node indices in it.
    std::vector<std::vector<INT_PTR>> m_workNodes;
    CSize m_offset { 0, 0 };
    bool m_bClosingAllowed { true };
};

// A press on a control point of the single selected node.
class CCurveNodeMtNodeDragHelper : public CCurveNodeMtDragHelper
{
public:
    CCurveNodeMtNodeDragHelper(CCurveNodeMt* pTool, const NodeRef& controlPoint, const CPoint& press);
    ~CCurveNodeMtNodeDragHelper() override { ClearAxis(); }

    bool OnDragUpdate(UINT flags, const CRect& drag, const Q2DLtGeneral& layoutToSpread) override;
    void OnDragEnd(UINT flags) override;
    void Draw(CDC& dc, const CRect& drag, const Q2DLtGeneral& spreadToLayout) override;
    UINT GetHint() const override;

private:
    NodeRef m_ref;
    Q2DCurve m_around;
    std::unique_ptr<Q2DCurve> m_pMoved;
    CSize m_offset { 0, 0 };
    INT_PTR m_nIndex { -1 };
};

// A press on a segment: the segment bends so that the grabbed point
// follows the pointer.
class CCurveNodeMtCurveDragHelper : public CCurveNodeMtDragHelper
{
public:
    CCurveNodeMtCurveDragHelper(CCurveNodeMt* pTool, const NodeRef& segment, double t, const CPoint& press);
    ~CCurveNodeMtCurveDragHelper() override { ClearAxis(); }

    bool OnDragUpdate(UINT flags, const CRect& drag, const Q2DLtGeneral& layoutToSpread) override;
    void OnDragEnd(UINT flags) override;
    void Draw(CDC& dc, const CRect& drag, const Q2DLtGeneral& spreadToLayout) override;
    UINT GetHint() const override;

    // A straight segment starting at the index becomes a cubic of sharp
    // handles at its thirds.
    static void ToCubic(Q2DCurve& curve, INT_PTR start);
    // Moves the segment's control points so that its point at t moves by
    // the offset.
    static void Bend(Q2DCurve& curve, INT_PTR start, float t, const CSize& offset);

private:
    NodeRef m_ref;
    Q2DCurve m_around;
    std::unique_ptr<Q2DCurve> m_pMoved;
    CSize m_offset { 0, 0 };
    float m_t { 0 };
    INT_PTR m_nStart { 0 };
};
