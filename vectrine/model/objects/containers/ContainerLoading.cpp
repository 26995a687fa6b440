/*
 * Searches a loaded part's own tree depth first for its owner, so a cycle is found before other
 * code walks into it.
 */
#include "model/objects/containers/ContainerLoading.h"

#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"

bool ObjectHolds(const CBaseDo* pObject, const CBaseDo* pTarget)
{
    if (pObject == nullptr)
        return false;
    if (pObject == pTarget)
        return true;
    const CDoContainer* pList = pObject->GetContainer();
    if (pList == nullptr)
        return false;
    for (int i = 0; i < pList->GetCount(); ++i)
        if (ObjectHolds(pList->GetAt(i), pTarget))
            return true;
    return false;
}

void CheckLoadedPart(CArchive& ar, const CBaseDo* pPart, const CBaseDo* pOwner)
{
    // A null part passes, and a part that already has a parent is refused without the tree walk.
    if (pPart != nullptr && (pPart->GetParent() != nullptr || ObjectHolds(pPart, pOwner)))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
}
