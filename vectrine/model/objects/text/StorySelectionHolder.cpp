/*
 * Picks the selection a text change works on, once, at construction.
 */
#include "model/objects/text/StorySelectionHolder.h"

#include "model/objects/text/TextAtt.h"

#include <Story/Root.h>
#include <Story/Story.h>

CStorySelectionHolder::CStorySelectionHolder(CTextAtt& frame, bool wholeStory)
{
    Story::CStory* pStory = frame.GetStory();
    if (pStory == nullptr)
        return;
    Story::CRoot* pRoot = pStory->GetRoot();
    Story::CSelection* pCurrent = pRoot != nullptr ? pRoot->GetCurrentSelection() : nullptr;
    // The root's selection is borrowed, not owned; m_owned stays empty, which is how IsEdited
    // tells the two cases apart. A selection in another story does not count.
    if (!wholeStory && pCurrent != nullptr && pCurrent->GetStory() == pStory) {
        m_pSelection = pCurrent;
        return;
    }
    m_owned = std::make_unique<Story::CSelection>(pStory);
    m_owned->SelectAll();
    m_pSelection = m_owned.get();
}

CStorySelectionHolder::~CStorySelectionHolder() = default;
