/*
 * Tracks a span of glyphs in a story and the attributes pending for typing there. Select keeps the
 * span ordered and inside the story, and moving it drops the pending attributes. Changes are
 * reported through the story's root, which passes them on only for its current selection.
 */
#include "Story/Selection.h"

#include "Story/Root.h"
#include "Story/Story.h"

#include <algorithm>

namespace Story {

IMPLEMENT_DYNAMIC(CSelection, CObject)

CSelection::CSelection() = default;

CSelection::CSelection(CStory* pStory) : m_story(pStory) {}

// The root holds a plain pointer to its current selection, so it must be cleared before this
// object goes.
CSelection::~CSelection()
{
    CRoot* pRoot = m_story ? m_story->GetRoot() : nullptr;
    if (pRoot && pRoot->GetCurrentSelection() == this)
        pRoot->SetCurrentSelection(nullptr);
}

CSelection::CSelection(const CSelection& other)
    : CObject(), m_story(other.m_story), m_typing(other.m_typing), m_first(other.m_first), m_last(other.m_last)
{
}

CSelection& CSelection::operator=(const CSelection& other)
{
    m_story = other.m_story;
    m_typing = other.m_typing;
    m_first = other.m_first;
    m_last = other.m_last;
    Changed();
    return *this;
}

void CSelection::SetStory(CStory* pStory)
{
    m_story = pStory;
    m_typing.Reset();
    m_first = m_last = 0;
    Changed();
}

// The ends may come in either order: Select(9, 2) with 5 glyphs gives 2 to 5. Without a story both
// are 0.
void CSelection::Select(int first, int last)
{
    const int count = m_story ? m_story->GetClientGlyphCount() : 0;
    m_first = std::clamp(std::min(first, last), 0, count);
    m_last = std::clamp(std::max(first, last), 0, count);
    m_typing.Reset();
    Changed();
}

void CSelection::SelectAll()
{
    Select(0, m_story ? m_story->GetClientGlyphCount() : 0);
}

const CGlyphAtts& CSelection::GetCurrentGlyphAtts() const
{
    static const CGlyphAtts none;
    if (m_typing)
        return *m_typing;
    if (!m_story)
        return none;
    if (m_story->IsClientEmpty())
        return m_story->GetDefaultGlyphAtts();
    // A caret after the last glyph has none of its own: at 5 of 5 it uses glyph 4.
    return m_story->GetGlyphAtts(std::min(m_first, m_story->GetClientGlyphCount() - 1));
}

void CSelection::ApplyToGlyphAtts(const CGlyphAttsDelta& delta)
{
    // Starting from the current attributes lets successive deltas add up. No glyph changes here;
    // an empty story also takes the result as its default.
    m_typing = delta.Apply(GetCurrentGlyphAtts());
    if (m_story && m_story->IsClientEmpty())
        m_story->SetDefaultGlyphAtts(m_typing);
}

void CSelection::UpdateAtts()
{
    m_typing.Reset();
    // Selecting again fits the span to the story's present length: 2 to 8 becomes 2 to 5 once only
    // 5 glyphs remain.
    Select(m_first, m_last);
}

CEventRouter* CSelection::GetEventRouter() const
{
    CRoot* pRoot = m_story ? m_story->GetRoot() : nullptr;
    return pRoot ? &pRoot->GetEventRouter() : nullptr;
}

void CSelection::Changed() const
{
    if (CRoot* pRoot = m_story ? m_story->GetRoot() : nullptr)
        pRoot->NoteSelectionChanged(*this);
}

} // namespace Story
