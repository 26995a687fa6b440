/*
 * Leans the selection about a corner of its outline bounds. Do gets the transform from MakeShear,
 * keeps it in m_applied and applies it. UndoOn inverts the kept transform, because the bounds have
 * changed by then and would give another corner.
 */
#include "model/commands/CmdShear.h"

#include "Vectrine/CommandsRes.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"

#include <Common/ResString.h>
#include <Q2DLtShear.h>

IMPLEMENT_DYNAMIC(CCmdShear, CCmdTransformBase)

CString CCmdShear::GetDescription(int maxLength) const { return Shorten(QCResString(IDS_CMD_SHEAR), maxLength); }

// One corner is enough to hold a whole edge: a shear along x leaves every point level with the
// corner where it is, and a shear along y does the same for points straight above or below it.
Q2DLtGeneral CCmdShear::MakeShear(const CRect& bounds, double factor, int kind)
{
    switch (kind) {
    case 0: return Q2DLtGeneral(CPoint(bounds.right, bounds.bottom), Q2DLtShearX(factor));
    case 2: return Q2DLtGeneral(CPoint(bounds.left, bounds.top), Q2DLtShearY(factor));
    case 3: return Q2DLtGeneral(CPoint(bounds.left, bounds.top), Q2DLtShearX(factor));
    // Serves kind 1 and any value not listed above.
    default: return Q2DLtGeneral(CPoint(bounds.right, bounds.bottom), Q2DLtShearY(factor));
    }
}

Q2DLtGeneral CCmdShear::MakeShear(CSelection& selection, double factor, int kind)
{
    selection.RecalcBounds();
    return MakeShear(selection.GetOutlineBounds(), factor, kind);
}

void CCmdShear::Do(CSelection& selection)
{
    m_applied = MakeShear(selection, m_dFactor, m_nKind);
    selection.Transform(m_applied, 0);
}

void CCmdShear::UndoOn(CSelection& selection) { selection.Transform(m_applied.GetInverse(), 0); }
