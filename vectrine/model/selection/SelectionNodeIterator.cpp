/*
 * Walks a selection with a cursor of object, curve and node, which Advance moves to the next point
 * that IsStop accepts. Init already stands on the first one, so a caller tests IsDone before
 * reading and calls Next afterwards. The selection and the current curve are held by plain pointer
 * and must outlive the walk.
 */
#include "model/selection/SelectionNodeIterator.h"

#include "model/selection/Selection.h"

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>

void CSelectionNodeIterator::Init(const CSelection& selection, bool onCurve, bool allPoints, bool closingPoint)
{
    m_bOnCurve = onCurve;
    m_bAllPoints = allPoints;
    m_bClosingPoint = closingPoint;
    m_pSelection = &selection;
    m_ref = NodeRef { 0, 0, -1 };
    m_bDone = false;
    m_pCurve = nullptr;
    Advance();
}

CPoint CSelectionNodeIterator::GetPoint() const
{
    if (m_bDone || m_pCurve == nullptr || m_ref.node < 0 || m_ref.node >= m_pCurve->GetPointCount())
        return CPoint(0, 0);
    return m_pCurve->GetPoint(m_ref.node);
}

bool CSelectionNodeIterator::IsStop(const Q2DCurve& curve, int index) const
{
    // allPoints with onCurve takes every point, allPoints alone only control points, onCurve alone
    // only on-curve nodes, and neither flag takes none.
    const bool onCurve = (curve.GetType(index) & Q2DPR_MASK) == Q2DPR_ONCURVE;
    if (!m_bAllPoints && !onCurve)
        return false;
    return m_bOnCurve || !onCurve;
}

void CSelectionNodeIterator::Advance()
{
    if (m_bDone || m_pSelection == nullptr)
        return;
    // Resumes at the stored position; stepping to another curve or object puts node back to -1, so
    // that its scan starts at point 0.
    for (; m_ref.object < m_pSelection->GetCount(); ++m_ref.object, m_ref.curve = 0, m_ref.node = -1) {
        const Q2DPolyCurve* pCurves = m_pSelection->GetNodeCurves(m_ref);
        if (pCurves == nullptr)
            continue;
        for (; m_ref.curve < pCurves->GetSize(); ++m_ref.curve, m_ref.node = -1) {
            const Q2DCurve* pCurve = pCurves->GetAt(m_ref.curve);
            if (pCurve == nullptr)
                continue;
            INT_PTR limit = pCurve->GetPointCount();
            // A closed sub-curve's last point repeats its first.
            if (pCurve->IsClosed() && !m_bClosingPoint)
                --limit;
            for (int index = m_ref.node + 1; index < limit; ++index) {
                if (IsStop(*pCurve, index)) {
                    m_ref.node = index;
                    m_pCurve = pCurve;
                    return;
                }
            }
        }
    }
    m_bDone = true;
    m_pCurve = nullptr;
}
