/*
 * Walks groups depth first: a group holding A, a group of B and C, then D gives A, B, C, D.
 */
#include "tools/ObjectFlat.h"

#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/GroupDo.h"

void CVObjectFlat::Flatten(CBaseDo& object)
{
    m_objects.clear();
    VisitChildrenOf(&object);
}

void CVObjectFlat::VisitChildrenOf(CBaseDo* pObject)
{
    // Only a CGroupDo is opened; any other object is kept whole as a leaf. An empty group adds
    // nothing.
    CDoContainer* pChildren = pObject->IsKindOf(RUNTIME_CLASS(CGroupDo)) ? pObject->GetContainer() : nullptr;
    if (pChildren == nullptr) {
        m_objects.emplace_back(pObject);
        return;
    }
    // First to last, unlike the document walk: Tab goes forwards.
    for (int i = 0; i < pChildren->GetCount(); ++i)
        VisitChildrenOf(pChildren->GetItem(i));
}
