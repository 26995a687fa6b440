/*
 * Walks document objects down to their text. A filled object ends the descent and yields its
 * frame's story, while other objects are opened for their children. Permission counting looks at
 * whole objects instead and opens just the containers that grant the permission.
 */
#include "model/objects/text/StoryVisitors.h"

#include "model/objects/ContainerDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/FilledDo.h"
#include "model/objects/text/TextAtt.h"

#include <Story/Story.h>
#include <Story/VisitorLogical.h>

void CStoryLogicalVisitor::VisitObject(CBaseDo* pObject)
{
    if (pObject == nullptr)
        return;
    if (dynamic_cast<CFilledDo*>(pObject) != nullptr) {
        if (CTextAtt* pFrame = pObject->GetTextAtt(); pFrame != nullptr && pFrame->GetStory() != nullptr)
            m_logical.VisitStory(*pFrame->GetStory());
        // Leaves even when there is no story, so children of a filled object are not visited.
        return;
    }
    VisitChildrenOf(pObject);
}

int CStoryPermissionCounter::Count(const CDoContainer& list, int kind)
{
    CStoryPermissionCounter counter(kind);
    // The walk wants a mutable list; this counter only reads, so casting const away changes
    // nothing.
    counter.VisitWholeObjects(const_cast<CDoContainer*>(&list));
    return counter.GetCount();
}

void CStoryPermissionCounter::VisitWholeObject(CBaseDo* pObject)
{
    if (pObject == nullptr || !pObject->HasStoryPermission(m_kind))
        return;
    // A container answers for its children; a combined curve holds text
    // itself, so it counts as one.
    if (dynamic_cast<CContainerDo*>(pObject) != nullptr)
        VisitWholeChildrenOf(pObject);
    else
        ++m_count;
}

void CStoryVisitor::VisitObject(CBaseDo* pObject)
{
    if (pObject == nullptr)
        return;
    if (auto* pFilled = dynamic_cast<CFilledDo*>(pObject)) {
        if (CTextAtt* pFrame = pFilled->GetTextAtt(); pFrame != nullptr && pFrame->GetStory() != nullptr)
            VisitStory(*pFilled, *pFrame);
        return;
    }
    VisitChildrenOf(pObject);
}
