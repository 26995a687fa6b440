// Walks the nodes of every curve-editable object of a selection: the
// on-curve nodes, the control points or both, with or without the closing
// point that repeats a closed sub-curve's first.
#pragma once

#include "model/selection/NodeRef.h"

#include <atltypes.h>

class CSelection;
class Q2DCurve;

class CSelectionNodeIterator
{
public:
    void Init(const CSelection& selection, bool onCurve, bool allPoints, bool closingPoint);
    void Next() { Advance(); }
    bool IsDone() const { return m_bDone; }
    const NodeRef& GetRef() const { return m_ref; }
    CPoint GetPoint() const;

private:
    void Advance();
    bool IsStop(const Q2DCurve& curve, int index) const;

    bool m_bOnCurve { true };
    bool m_bAllPoints { false };
    bool m_bClosingPoint { false };
    bool m_bDone { true };
    const CSelection* m_pSelection { nullptr };
    NodeRef m_ref { 0, 0, -1 };
    const Q2DCurve* m_pCurve { nullptr };
};
