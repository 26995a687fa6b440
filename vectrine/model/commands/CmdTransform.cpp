/*
 * Applies a ready-made transform and undoes it through its inverse; no former state is saved, so
 * undo depends on the transform being invertible.
 */
#include "model/commands/CmdTransform.h"

#include "model/selection/Selection.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CCmdTransform, CCmdTransformBase)

CString CCmdTransform::GetDescription(int maxLength) const
{
    return Shorten(QCResString(m_nDescription), maxLength);
}

void CCmdTransform::Do(CSelection& selection) { selection.Transform(m_transform, 0); }

void CCmdTransform::UndoOn(CSelection& selection) { selection.Transform(m_transform.GetInverse(), 0); }
