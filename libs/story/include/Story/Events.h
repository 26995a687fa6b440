// The root's events: listeners hear of changes to a story's text or
// attributes. Commands send them through the selection they act on.
#pragma once

#include "StoryForward.h"

#include <functional>
#include <vector>

namespace Story {

struct CStoryChange
{
    enum Kind { Text = 1, Paragraphs = 2, GlyphAtts = 3 };
    int kind { 0 };
    CStory* story { nullptr };
    int first { 0 };  // glyphs first..last (last excluded)
    int last { 0 };
};

class CEventRouter
{
public:
    using StoryListener = std::function<void(const CStoryChange&)>;

    // Returns the listener's number, for removing it.
    int AddStoryListener(StoryListener listener);
    void RemoveListener(int id);
    void SendStoryChange(const CStoryChange& change) const;

private:
    std::vector<std::pair<int, StoryListener>> m_storyListeners;
    int m_nextId { 1 };
};

} // namespace Story
