/*
 * Keeps the list of stories in a document, tracks the current layout and selection, and drives
 * composing. Each listed story holds a pointer back to its root and its own index in the list, and
 * both must change together with the list. Removing a story leaves a null gap that Compact closes
 * later, so loops over the list must compact first or test for null. Changes of layout or
 * selection go out as caret events.
 */
#include "Story/Root.h"

#include "Story/Factory.h"
#include "Story/Layout.h"
#include "Story/Selection.h"
#include "Story/Story.h"

#include <Common/FF.h>

#include <algorithm>

namespace Story {

IMPLEMENT_DYNAMIC(CRoot, CObject)

namespace {

constexpr int kRootSchema = 11;

} // namespace

CRoot::CRoot(CFactory* pFactory, const CUnit& unit) : m_pFactory(pFactory), m_unit(unit) {}

// Stories are detached, not deleted; one that outlives the root must not keep a pointer to it.
CRoot::~CRoot()
{
    for (CStory* p : m_stories)
        if (p)
            p->m_pRoot = nullptr;
}

void CRoot::Init()
{
    ClearCurrentLayout();
    m_pCurrentSelection = nullptr;
    for (CStory* p : m_stories)
        if (p)
            p->m_pRoot = nullptr;
    m_stories.clear();
    m_gaps = 0;
}

// Closing gaps moves stories, so their indexes are rewritten: A, null, B becomes A, B and B goes
// from 2 to 1. An index held across this call may be stale.
void CRoot::Compact() const
{
    if (m_gaps == 0)
        return;
    m_stories.erase(std::remove(m_stories.begin(), m_stories.end(), nullptr), m_stories.end());
    for (size_t i = 0; i < m_stories.size(); ++i)
        m_stories[i]->m_rootIndex = i;
    m_gaps = 0;
}

void CRoot::Append(CStory* pStory)
{
    if (!pStory || pStory->m_pRoot == this)
        return;
    // The former root must let go before the two fields below are overwritten, since Remove finds
    // a story through them.
    pStory->RemoveFromRoot();
    pStory->m_pRoot = this;
    pStory->m_rootIndex = m_stories.size();
    m_stories.push_back(pStory);
}

void CRoot::Remove(CStory* pStory)
{
    // A story lists itself here only through Append, which notes its place.
    if (!pStory || pStory->m_pRoot != this || pStory->m_rootIndex >= m_stories.size() ||
        m_stories[pStory->m_rootIndex] != pStory)
        return;
    if (m_pCurrentLayout && m_pCurrentLayout->GetStory() == pStory)
        m_pCurrentLayout = nullptr;
    // Nulling the slot instead of erasing it keeps the indexes of the other stories valid.
    m_stories[pStory->m_rootIndex] = nullptr;
    ++m_gaps;
    pStory->m_pRoot = nullptr;
}

void CRoot::SetCurrentLayout(CLayout* pLayout)
{
    m_pCurrentLayout = pLayout;
    m_events.SendShowCaret(GetCaretPos());
}

void CRoot::SetCurrentSelection(CSelection* pSelection)
{
    m_pCurrentSelection = pSelection;
    m_events.SendShowCaret(GetCaretPos());
}

// The glyph is set only when layout and selection show the same story; otherwise it keeps its
// default. A selection from 3 to 7 puts the caret at 7.
CLayPos CRoot::GetCaretPos() const
{
    CLayPos pos;
    pos.layout = m_pCurrentLayout;
    if (m_pCurrentLayout && m_pCurrentSelection && m_pCurrentSelection->GetStory() &&
        m_pCurrentSelection->GetStory() == m_pCurrentLayout->GetStory())
        pos.glyph = m_pCurrentSelection->GetLast();
    return pos;
}

// CSelection calls this after each change; a selection that is not the current one sends no
// events.
void CRoot::NoteSelectionChanged(const CSelection& selection)
{
    if (&selection != m_pCurrentSelection)
        return;
    m_events.SendShowCaret(GetCaretPos());
    m_events.SendSelection(selection);
}

// The factory edits a copy of the story's default attributes, which is then set back. The new
// story belongs to no root until Append.
CStory* CRoot::NewStory() const
{
    auto* story = new CStory;
    if (m_pFactory) {
        Kernel::CPtr<CGlyphAtts> atts(new CGlyphAtts(story->GetDefaultGlyphAtts()));
        m_pFactory->SetDefaultAtts(*atts);
        story->SetDefaultGlyphAtts(atts);
    }
    return story;
}

// Returns true after composing a layout and false when none was stale, so a caller can repeat it
// until false.
bool CRoot::PartialUpdate()
{
    // Composes one stale layout a call, so idle time spreads the work.
    Compact();
    for (CStory* story : m_stories)
        for (int i = 0; i < story->GetLayoutCount(); ++i, ++m_layoutsLookedAt)
            if (!story->GetLayout(i)->IsCurrent()) {
                story->GetLayout(i)->ComposeClient(true);
                return true;
            }
    return false;
}

void CRoot::FullUpdate(bool)
{
    // One pass: composing a layout leaves every other as it was.
    Compact();
    // Indexing and the null test allow for the list changing while a layout composes: an append
    // could invalidate iterators, and a removal leaves a null.
    for (size_t s = 0; s < m_stories.size(); ++s) {
        CStory* story = m_stories[s];
        if (story == nullptr)
            continue;
        for (int i = 0; i < story->GetLayoutCount(); ++i, ++m_layoutsLookedAt)
            story->GetLayout(i)->ComposeClient(true);
    }
}

void CRoot::SerializeMain(CArchive& ar, int type)
{
    if (type != TypeMain)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    const int schema = QCFF::SerializeSchema(ar, 10, kRootSchema);
    // The unit the stories were measured in; a root reads stories in its own.
    int unitsPerInch = m_unit.GetUnitsPerInch();
    QCFF::Serialize(ar, unitsPerInch);
    if (ar.IsLoading() && unitsPerInch <= 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // The stories themselves travel with the text objects that show them;
    // the count says how many the document held.
    DWORD stories = static_cast<DWORD>(GetStoryCount());
    QCFF::SerializeAsDWord(ar, stories);
    // Before schema 11 only a count of 0 is accepted: schema 10 with 2 stories throws, schema 11
    // with 2 loads.
    if (ar.IsLoading() && schema < 11 && stories != 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    if (schema >= 11)
        m_fontMap.Serialize(ar);
}

} // namespace Story
