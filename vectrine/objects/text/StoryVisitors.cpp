/*
 * Walks the object tree and passes the stories of filled objects on to the story visitor.
 */
#include "objects/text/StoryVisitors.h"

#include "objects/FilledDo.h"
#include "objects/text/TextAtt.h"

#include <Story/Story.h>
#include <Story/VisitorLogical.h>

void CStoryLogicalVisitor::VisitObject(CBaseDo* pObject)
{
    if (pObject == nullptr)
        return;
    if (dynamic_cast<CFilledDo*>(pObject) != nullptr) {
        if (CTextAtt* pFrame = pObject->GetTextAtt(); pFrame != nullptr && pFrame->GetStory() != nullptr)
            m_logical.VisitStory(*pFrame->GetStory());
        // Ends the walk here even without a story: a filled object's children are not visited.
        return;
    }
    VisitChildrenOf(pObject);
}
