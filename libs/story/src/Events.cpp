#include "Story/Events.h"

#include <algorithm>

namespace Story {

int CEventRouter::AddStoryListener(StoryListener listener)
{
    m_storyListeners.emplace_back(m_nextId, std::move(listener));
    return m_nextId++;
}

void CEventRouter::RemoveListener(int id)
{
    std::erase_if(m_storyListeners, [id](const auto& entry) { return entry.first == id; });
}

void CEventRouter::SendStoryChange(const CStoryChange& change) const
{
    // A listener may add or remove listeners: the present ones hear it.
    const auto listeners = m_storyListeners;
    for (const auto& entry : listeners)
        entry.second(change);
}

} // namespace Story
