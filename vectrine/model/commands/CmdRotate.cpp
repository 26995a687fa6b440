/*
 * Turns the selection about a pivot that is found when the command runs, not when it is created.
 * Do keeps that point in m_pivot, and UndoOn turns back about the kept point, so it relies on an
 * earlier Do.
 */
#include "model/commands/CmdRotate.h"

#include "Vectrine/CommandsRes.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"

#include <Common/ResString.h>
#include <Q2DLtRotate.h>

IMPLEMENT_DYNAMIC(CCmdRotate, CCmdTransformBase)

CString CCmdRotate::GetDescription(int maxLength) const { return Shorten(QCResString(IDS_CMD_ROTATE), maxLength); }

CPoint CCmdRotate::FindPivot(CSelection& selection, int kind)
{
    if (kind == 0)
        return selection.GetCentre();
    const CRect box = selection.GetBox(false);
    // Half the width is rounded towards zero before it is added: edges at 10 and 21 give 10 + 5 =
    // 15.
    const int midX = box.left + (box.right - box.left) / 2;
    const int midY = box.top + (box.bottom - box.top) / 2;
    CPoint point;
    switch (kind) {
    case 1: point = CPoint(midX, midY); break;
    case 2: point = CPoint(box.left, box.top); break;
    case 3: point = CPoint(box.right, box.top); break;
    case 4: point = CPoint(box.left, box.bottom); break;
    case 5: point = CPoint(box.right, box.bottom); break;
    case 6: point = CPoint(midX, box.top); break;
    case 7: point = CPoint(box.left, midY); break;
    case 8: point = CPoint(box.right, midY); break;
    case 9: point = CPoint(midX, box.bottom); break;
    default: return CPoint(-1, -1);
    }
    // The box lies in the selection's own frame, so the chosen point has to pass through the
    // selection's transform. Kind 0 and unknown kinds have already returned and skip this step.
    selection.GetTransform().ApplyTo(point);
    return point;
}

void CCmdRotate::Do(CSelection& selection)
{
    m_pivot = FindPivot(selection, m_nPivotKind);
    selection.Transform(Q2DLtGeneral(m_pivot, Q2DLtRotate(static_cast<int>(m_nAngle))), m_nAngle);
}

void CCmdRotate::UndoOn(CSelection& selection)
{
    const int back = AngleDifference(0, m_nAngle);
    selection.Transform(Q2DLtGeneral(m_pivot, Q2DLtRotate(back)), back);
}
