// CStorySelectionHolder: the stretch of one frame's story that a text
// change acts on: the selection the user is editing in it while that one is
// its root's current selection (unless the whole story is asked for), else
// a selection of the whole story that the holder owns.
#pragma once

#include <Story/Selection.h>

#include <memory>

class CTextAtt;

class CStorySelectionHolder
{
public:
    CStorySelectionHolder(CTextAtt& frame, bool wholeStory);
    ~CStorySelectionHolder();
    CStorySelectionHolder(const CStorySelectionHolder&) = delete;
    CStorySelectionHolder& operator=(const CStorySelectionHolder&) = delete;

    // Null when the frame has no story.
    Story::CSelection* Get() const { return m_pSelection; }
    bool IsEdited() const { return m_pSelection != nullptr && !m_owned; }

private:
    std::unique_ptr<Story::CSelection> m_owned;
    Story::CSelection* m_pSelection { nullptr };
};
