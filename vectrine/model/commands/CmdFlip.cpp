/*
 * Mirrors by swapping two opposite edges of the outline bounds and transforming the selection with
 * the map between the two rectangles.
 */
#include "model/commands/CmdFlip.h"

#include "Vectrine/CommandsRes.h"
#include "model/selection/Selection.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CCmdFlip, CCmdTransformBase)

CString CCmdFlip::GetDescription(int maxLength) const
{
    return Shorten(QCResString(m_bVertical ? IDS_CMD_VERTICAL_FLIP : IDS_CMD_HORIZONTAL_FLIP), maxLength);
}

void CCmdFlip::Do(CSelection& selection)
{
    selection.RecalcBounds();
    const CRect bounds = selection.GetOutlineBounds();
    CRect mirrored = bounds;
    if (m_bVertical)
        std::swap(mirrored.top, mirrored.bottom);
    else
        std::swap(mirrored.left, mirrored.right);
    // With left 10 and right 50, x 10 goes to 50 and x 50 to 10.
    selection.Transform(Q2DLtGeneral(bounds, mirrored), 0);
}
