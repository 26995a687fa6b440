#include "model/commands/CmdUnrotateOrShear.h"

#include "Vectrine/CommandsRes.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"

#include <Common/ResString.h>
#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

IMPLEMENT_DYNAMIC(CCmdUnrotateOrShear, CCmdTransformBase)

CString CCmdUnrotateOrShear::GetDescription(int maxLength) const
{
    return Shorten(QCResString(IDS_CMD_ROTATE), maxLength);
}

bool CCmdUnrotateOrShear::CanDoOn(const CSelection& selection) const
{
    if (!CCmdTransformBase::CanDoOn(selection))
        return false;
    return selection.GetRotation() != 0 || (selection.GetCount() == 1 && selection.GetTransform().IsRotateOrShear());
}

void CCmdUnrotateOrShear::Do(CSelection& selection)
{
    // Redo applies what was found the first time: worked out again from the
    // state undo left, which rounding may have moved by a unit, it could
    // come out different.
    if (m_bPerformed) {
        selection.Transform(m_applied, AngleDifference(0, m_nAngle));
        return;
    }
    m_bPerformed = true;
    const CPoint centre = selection.GetCentre();
    const Q2DLtGeneral current = selection.GetTransform();
    m_nAngle = selection.GetRotation();
    // The turn that takes the recorded rotation off.
    const int back = AngleDifference(0, m_nAngle);
    Q2DLtGeneral applied(centre, Q2DLtRotate(back));
    // A single object's own transform may lean or turn beyond its recorded
    // rotation: replace what is left by its scale, keeping the centre where
    // it is. A selection of several objects has no transform of its own,
    // and the turn alone is what it can take off.
    Q2DLtGeneral composed = current;
    composed += applied;
    if (selection.GetCount() == 1 && composed.IsRotateOrShear() && composed.HasInverse()) {
        Q2DLtGeneral remainder;
        Q2DLtScale scale;
        Q2DLtRotate rotation;
        Q2DLtTranslate translation;
        composed.PolarDecompose(remainder, scale, rotation, translation);
        applied += composed.GetInverse();
        applied += scale;
        CPoint moved = centre;
        applied.ApplyTo(moved);
        applied += Q2DLtTranslate(static_cast<double>(centre.x) - moved.x, static_cast<double>(centre.y) - moved.y);
    }
    m_applied = applied;
    selection.Transform(m_applied, back);
}

void CCmdUnrotateOrShear::UndoOn(CSelection& selection) { selection.Transform(m_applied.GetInverse(), m_nAngle); }
