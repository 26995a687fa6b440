/*
 * Replaces the selected glyphs by the contents of another story and can put them back. Apply saves
 * the old glyphs in a story of their own before deleting them, then works out from the growth in
 * glyph count where the insertion ends. Unapply deletes that span, copies the saved glyphs back
 * and selects them, so that a redo replaces the same range.
 */
#include "Story/CmdInsertStory.h"

#include "Story/Selection.h"
#include "Story/Story.h"

namespace Story {

namespace {

// Glyphs first..last of one story into another at a position, attributes
// and all; paragraph ends become line ends, which split paragraphs again.
void CopyStoryGlyphs(const CStory& from, int first, int last, CStory& to, int at)
{
    for (int g = first; g < last; ++g) {
        const wchar_t c = from.GetChar(g);
        to.Insert(at + g - first, CString(c == L'\r' ? L'\n' : c), from.GetGlyphAtts(g));
    }
}

} // namespace

CCmdInsertStory::CCmdInsertStory(CStory* pInserted) : m_inserted(pInserted) {}

CCmdInsertStory::~CCmdInsertStory() = default;

void CCmdInsertStory::Apply(CSelection& selection)
{
    CStory& story = *selection.GetStory();
    m_first = selection.GetFirst();
    const int last = selection.GetLast();
    m_removed = new CStory;
    CopyStoryGlyphs(story, m_first, last, *m_removed, 0);
    story.Delete(m_first, last);
    const int before = story.GetClientGlyphCount();
    // With no story to insert, this only deletes: the count does not grow, and the end equals the
    // start.
    if (m_inserted)
        CopyStoryGlyphs(*m_inserted, 0, m_inserted->GetClientGlyphCount(), story, m_first);
    m_insertedEnd = m_first + story.GetClientGlyphCount() - before;
    selection.Select(m_first, m_insertedEnd);
}

void CCmdInsertStory::Unapply(CSelection& selection)
{
    CStory& story = *selection.GetStory();
    story.Delete(m_first, m_insertedEnd);
    const int n = m_removed ? m_removed->GetClientGlyphCount() : 0;
    if (m_removed)
        CopyStoryGlyphs(*m_removed, 0, n, story, m_first);
    selection.Select(m_first, m_first + n);
}

} // namespace Story
