/*
 * Walks nested child lists one object per call, chaining one iterator for each open level.
 */
#include "model/objects/DoContainerIterator.h"

#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"

CBaseDo* CDoContainerIterator::Next()
{
    if (m_pInner) {
        if (CBaseDo* pBelow = m_pInner->Next())
            return pBelow;
        m_pInner.reset();
    }
    while (m_pList != nullptr && m_next < m_pList->GetCount()) {
        CBaseDo* pChild = m_pList->GetAt(m_next++);
        if (pChild == nullptr)
            continue;
        // Set up before the child is returned, so the next call starts below it and an empty list
        // falls through to the siblings.
        if (CDoContainer* pList = pChild->GetContainer())
            m_pInner = std::make_unique<CDoContainerIterator>(pList);
        return pChild;
    }
    return nullptr;
}
