/*
 * Resizes the selection about a corner of its box, measured in the selection's own frame. Do
 * builds the complete transform, keeps it in m_applied and applies it; UndoOn inverts the kept
 * transform and needs neither anchor nor frame.
 */
#include "model/commands/CmdScale.h"

#include "Vectrine/CommandsRes.h"
#include "model/selection/Selection.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CCmdScale, CCmdTransformBase)

CString CCmdScale::GetDescription(int maxLength) const { return Shorten(QCResString(IDS_CMD_RESIZE), maxLength); }

void CCmdScale::Do(CSelection& selection)
{
    const CRect box = selection.GetBox(false);
    CPoint anchor;
    switch (m_nAnchorKind) {
    case 2: anchor = CPoint(box.left, box.bottom); break;
    case 4:
    case 6:
    case 7: anchor = CPoint(box.left, box.top); break;
    case 5: anchor = CPoint(box.right, box.top); break;
    default: anchor = CPoint(box.right, box.bottom); break;
    }
    // In the selection's own frame: undo its transform, scale about the
    // anchor, transform back.
    const Q2DLtGeneral frame = selection.GetTransform();
    // With a frame that shifts x by 100, an anchor at x 0 and a factor of 2, a point at x 110 goes
    // to 10, then 20, then 120.
    Q2DLtGeneral applied = frame.GetInverse();
    applied += Q2DLtGeneral(anchor, m_scale);
    applied += frame;
    // UndoOn inverts this value, so one without an inverse must not be stored.
    m_applied = applied.HasInverse() ? applied : Q2DLtGeneral();
    selection.Transform(m_applied, 0);
}

void CCmdScale::UndoOn(CSelection& selection) { selection.Transform(m_applied.GetInverse(), 0); }
