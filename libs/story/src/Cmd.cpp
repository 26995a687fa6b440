/*
 * Carries out and reverses edits of a story through a selection. BaseDo copies the target
 * selection, runs Apply on the copy and then hands the result back; Undo and Redo work on that
 * kept copy. Each Apply records afresh what its Unapply needs: old attributes, removed glyphs or a
 * whole old story. A redo starts from the selection Unapply left, so where the range matters
 * Unapply must leave it as Apply first found it.
 */
#include "Story/Cmd.h"

#include "Story/Story.h"

#include <algorithm>
#include <cmath>

namespace Story {

IMPLEMENT_DYNAMIC(CCmd, QCCmd)
IMPLEMENT_DYNAMIC(CCmdWithSelection, CCmd)
IMPLEMENT_DYNAMIC(CCmdFormatAll, CCmdWithSelection)

bool CCmd::CanBaseDo(CObject* target) const
{
    const auto* p = dynamic_cast<CSelection*>(target);
    return p && p->GetStory();
}

void CCmd::BaseDo(CObject* target)
{
    auto* p = dynamic_cast<CSelection*>(target);
    if (!p || !p->GetStory())
        return;
    m_selection = *p;
    Apply(m_selection);
    *p = m_selection;
}

void CCmd::Undo()
{
    if (m_selection.GetStory())
        Unapply(m_selection);
}

void CCmd::Redo()
{
    if (m_selection.GetStory())
        Apply(m_selection);
}

// Keeps counted pointers, not copies, so it holds only while edits put new attribute objects in
// place of shared ones. The range is clamped to client glyphs; an empty one stores nothing.
void CUndoGlyphAtts::StoreRange(const CStory& story, int first, int last)
{
    m_atts.clear();
    m_first = std::max(first, 0);
    last = std::min(last, story.GetClientGlyphCount());
    for (int g = m_first; g < last; ++g)
        m_atts.emplace_back(const_cast<CGlyphAtts*>(&story.GetGlyphAtts(g)));
}

// Entry i belongs to glyph m_first + i, so the story must have the same glyphs as when the range
// was stored.
void CUndoGlyphAtts::RestoreRange(CStory& story) const
{
    for (size_t i = 0; i < m_atts.size(); ++i)
        story.SetGlyphAtts(m_first + static_cast<int>(i), m_atts[i]);
}

void CCmdApplyGlyphDelta::Apply(CSelection& selection)
{
    CStory& story = *selection.GetStory();
    m_undo.StoreRange(story, selection.GetFirst(), selection.GetLast());
    story.ApplyGlyphDelta(selection.GetFirst(), selection.GetLast(), *m_delta);
    selection.UpdateAtts();
}

void CCmdApplyGlyphDelta::Unapply(CSelection& selection)
{
    m_undo.RestoreRange(*selection.GetStory());
    selection.UpdateAtts();
}

void CCmdFormatAll::Apply(CSelection& selection)
{
    CStory& story = *selection.GetStory();
    const int first = story.GetLogPos(selection.GetFirst()).para;
    const int last = story.GetLogPos(selection.GetLast()).para;
    m_firstPara = first;
    m_old.clear();
    for (int p = first; p <= last; ++p) {
        const CParaAtts& atts = story.GetParaAtts(p);
        // Every paragraph is stored, even one the delta leaves alone, because Unapply finds
        // paragraphs by position: with m_firstPara 2, m_old[1] is paragraph 3.
        m_old.emplace_back(const_cast<CParaAtts*>(&atts));
        CParaAttsDelta delta;
        FormatPara(atts, delta);
        if (!delta.IsEmpty())
            story.SetParaAtts(p, delta.Apply(atts));
    }
}

void CCmdFormatAll::Unapply(CSelection& selection)
{
    for (size_t i = 0; i < m_old.size(); ++i)
        selection.GetStory()->SetParaAtts(m_firstPara + static_cast<int>(i), m_old[i]);
}

void CCmdApplyParaDelta::FormatPara(const CParaAtts& atts, CParaAttsDelta& delta)
{
    (void)atts;
    // The same delta serves every paragraph, whatever its present attributes.
    delta = *m_delta;
}

void CCmdInsertGlyphs::Apply(CSelection& selection)
{
    CStory& story = *selection.GetStory();
    m_first = selection.GetFirst();
    const int last = selection.GetLast();
    // The counted pointer keeps the attributes alive: the deletion below may drop the story's own
    // references to them.
    const Kernel::CPtr<CGlyphAtts> atts(const_cast<CGlyphAtts*>(&selection.GetCurrentGlyphAtts()));
    // The replaced glyphs go into a story of their own, attributes and all.
    m_removed = new CStory;
    // Glyphs go one at a time so that each keeps its own attributes. An end mark reads as '\r' and
    // is inserted as '\n', which splits the paragraph again.
    for (int g = m_first; g < last; ++g) {
        const int at = g - m_first;
        m_removed->Insert(at, CString(story.GetChar(g) == L'\r' ? L'\n' : story.GetChar(g)), story.GetGlyphAtts(g));
    }
    story.Delete(m_first, last);
    const int before = story.GetClientGlyphCount();
    story.Insert(m_first, m_text, *atts);
    // The story's growth, not the text's length, gives the end: from 4, with the count going from
    // 10 to 13, it is 7.
    m_insertedEnd = m_first + story.GetClientGlyphCount() - before;
    selection.Select(m_first, m_insertedEnd);
}

void CCmdInsertGlyphs::Unapply(CSelection& selection)
{
    CStory& story = *selection.GetStory();
    story.Delete(m_first, m_insertedEnd);
    const int n = m_removed ? m_removed->GetClientGlyphCount() : 0;
    for (int g = 0; g < n; ++g) {
        const wchar_t c = m_removed->GetChar(g);
        story.Insert(m_first + g, CString(c == L'\r' ? L'\n' : c), m_removed->GetGlyphAtts(g));
    }
    selection.Select(m_first, m_first + n);
}

// The replacement is copied, so later changes to the caller's story do not reach the command.
CCmdReplaceStory::CCmdReplaceStory(const CStory& replacement) : m_new(new CStory) { *m_new = replacement; }

void CCmdReplaceStory::Apply(CSelection& selection)
{
    CStory& story = *selection.GetStory();
    if (!m_old)
        m_old = new CStory;
    *m_old = story;
    // Assigning into the existing story leaves its layouts and root in place; its old contents
    // must be saved before this.
    story = *m_new;
    const int end = story.GetClientGlyphCount();
    selection.Select(end, end);
}

void CCmdReplaceStory::Unapply(CSelection& selection)
{
    CStory& story = *selection.GetStory();
    if (m_old)
        story = *m_old;
    const int end = story.GetClientGlyphCount();
    selection.Select(end, end);
}

void CCmdScaleText::Apply(CSelection& selection)
{
    CStory& story = *selection.GetStory();
    const int first = selection.GetFirst(), last = selection.GetLast();
    m_undo.StoreRange(story, first, last);
    for (int g = first; g < last; ++g)
        story.SetGlyphAtts(g, Scale(story.GetGlyphAtts(g)));
    selection.UpdateAtts();
}

CGlyphAtts* CCmdScaleText::Scale(const CGlyphAtts& atts) const
{
    const double mean = std::sqrt(std::fabs(m_sx * m_sy));
    CGlyphAttsDelta delta;
    // The size never falls below 1. With both factors 2, a size of 12 becomes 24 and the width
    // factor stays, being multiplied by 2 / 2. A mean of 0 skips the width, which would otherwise
    // be divided by it.
    delta.SetInt(GlyphIntSize, std::max(1, static_cast<int>(std::lround(atts.GetInt(GlyphIntSize) * mean))));
    if (mean > 0)
        delta.SetFloat(GlyphFloatWidth, atts.GetFloat(GlyphFloatWidth) * std::fabs(m_sx) / mean);
    return delta.Apply(atts);
}

void CCmdScaleText::Unapply(CSelection& selection)
{
    m_undo.RestoreRange(*selection.GetStory());
    selection.UpdateAtts();
}

} // namespace Story
