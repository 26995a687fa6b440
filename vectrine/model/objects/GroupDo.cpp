/*
 * Draws a plain group and saves, restores and checks its placement by passing the work to its
 * children in index order. A placement is one flat run of numbers, the group's base values first
 * and then each child's, so RestorePlacement must read in the order SavePlacement wrote.
 */
#include "model/objects/GroupDo.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CGroupDo, CContainerDo, VERSIONABLE_SCHEMA | 10)

void CGroupDo::Serialize(CArchive& ar)
{
    SerializeBody(ar, QCFF::SerializeSchema(ar, 10, 13));
}

void CGroupDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (!IsVisibleIn(pStack))
        return;
    for (int i = 0; i < GetCount(); ++i)
        if (CBaseDo* pChild = GetAt(i))
            pChild->RenderEffects(pStack);
}

CBaseDo* CGroupDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    return CContainerDo::CopyFrom(other);
}

bool CGroupDo::SavePlacement(std::vector<double>& placement) const
{
    // A derived class may hold more than this saves, so it is refused. On false the vector may
    // already hold part of a placement.
    if (GetRuntimeClass() != RUNTIME_CLASS(CGroupDo) || !SaveBasePlacement(placement))
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        const CBaseDo* pChild = GetItem(i);
        if (pChild == nullptr || !pChild->SavePlacement(placement))
            return false;
    }
    return true;
}

void CGroupDo::RestorePlacement(const double*& from)
{
    RestoreBasePlacement(from);
    // Children are not checked for null here, which holds only after a SavePlacement that returned
    // true.
    for (int i = 0; i < GetCount(); ++i)
        GetItem(i)->RestorePlacement(from);
}

bool CGroupDo::MovesBackExactly(const CSize& offset) const
{
    if (GetRuntimeClass() != RUNTIME_CLASS(CGroupDo) || !BaseMovesBackExactly(offset))
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        const CBaseDo* pChild = GetItem(i);
        if (pChild == nullptr || !pChild->MovesBackExactly(offset))
            return false;
    }
    return true;
}

bool CGroupDo::BoundsFollowMove(const CSize& offset) const
{
    return GetRuntimeClass() == RUNTIME_CLASS(CGroupDo) && ChildrenBoundsFollowMove(offset);
}
