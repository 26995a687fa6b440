/*
 * Keeps a column's story attached to its manager's root, together with the box measured at the
 * last composing. A story that is new, cloned or loaded goes through Adopt, which needs the text
 * engine's lock already held, while assignment shares the other column's story. Compose lays out
 * and measures again only when the layout is out of date, and GetBBox merely returns what was
 * kept.
 */
#include "effects/text/TextColumn.h"

#include "effects/text/TextBBox.h"
#include "engine/archive/PersistRef.h"
#include "engine/module/ProcessLocks.h"

#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <afxmt.h>

namespace QuarnAV {

namespace {

constexpr LONG kTextColumnSchema = 10;
// Lines break only at paragraph ends; the flow box follows the longest line.
constexpr int kArtisticWrapping = 1;

// A story's first column, made with its layout when it has none.
Story::CColumn* FirstColumn(Story::CStory& story, bool make)
{
    // With make false this only looks, and a missing layout or column gives null. With make true
    // it adds just what is missing, so a loaded story that has its column keeps it.
    if (story.GetLayoutCount() == 0) {
        if (!make)
            return nullptr;
        Kernel::CPtr<Story::CLayout> layout(new Story::CLayout);
        layout->SetColumnWrapping(kArtisticWrapping);
        story.Append(layout);
    }
    Story::CLayout* layout = story.GetLayout(0);
    if (layout->GetColumnCount() == 0) {
        if (!make)
            return nullptr;
        layout->ClientAppend(new Story::CColumn);
    }
    return layout->GetColumn(0);
}

} // namespace

CTextColumn::CTextColumn() = default;

CTextColumn::CTextColumn(CTextManager* manager) : m_manager(manager)
{
    // A null manager leaves the same state as the default constructor.
    if (!manager)
        return;
    CSingleLock lock(&g_csStory, TRUE);
    Kernel::CPtr<Story::CStory> story(manager->GetStoryRoot().NewStory());
    FirstColumn(*story, true);
    Adopt(story);
}

CTextColumn::CTextColumn(const CTextColumn& other)
    : CPersist(), Kernel::CRefCount(), m_manager(other.m_manager)
{
    // The box too is read under the lock: a thread composing the other
    // column writes it.
    CSingleLock lock(&g_csStory, TRUE);
    m_bbox = other.m_bbox;
    if (other.m_story) {
        Kernel::CPtr<Story::CStory> story(other.m_story->Clone());
        Adopt(story);
    }
}

CTextColumn& CTextColumn::operator=(const CTextColumn& other)
{
    if (this == &other)
        return *this;
    CSingleLock lock(&g_csStory, TRUE);
    m_readOnly = other.m_readOnly;
    m_bbox = other.m_bbox;
    m_manager = other.m_manager;
    m_story = other.m_story;
    return *this;
}

// Drops the story in the destructor's body, under the lock; left to the members' own destruction,
// it would be released without the lock.
CTextColumn::~CTextColumn() { DropStory(); }

CTextColumn* CTextColumn::GetWritable(CTextColumn* column)
{
    if (!column || column->IsWritable())
        return column;
    return new CTextColumn(*column);
}

const CTextColumn* CTextColumn::GetReadOnly(const CTextColumn* column)
{
    if (!column || column->IsReadOnly())
        return column;
    // The copy constructor does not take over the read-only flag, so the flag is set on the copy
    // here, and the column passed in stays writable for its holders.
    auto* copy = new CTextColumn(*column);
    copy->SetReadOnly();
    return copy;
}

void CTextColumn::Adopt(Story::CStory* story)
{
    // The caller holds the text engine's lock.
    m_story = story;
    // Without a manager the story is kept but joins no root.
    if (m_story && m_manager)
        m_manager->GetStoryRoot().Append(m_story);
}

void CTextColumn::DropStory()
{
    // The story may leave the manager's root as it goes.
    CSingleLock lock(&g_csStory, TRUE);
    m_story = nullptr;
}

Story::CColumn* CTextColumn::GetColumn() const { return m_story ? FirstColumn(*m_story, false) : nullptr; }

void CTextColumn::Compose()
{
    CSingleLock lock(&g_csStory, TRUE);
    Story::CColumn* column = GetColumn();
    if (!column)
        return;
    Story::CLayout* layout = column->GetLayout();
    // While the layout is current the kept box still holds, so neither composing nor measuring is
    // repeated.
    if (layout && !layout->IsCurrent()) {
        layout->ComposeClient(true);
        m_bbox = CTextBBox().GetBBox(*column);
    }
}

CRect CTextColumn::GetBBox() const
{
    CSingleLock lock(&g_csStory, TRUE);
    return m_bbox;
}

void CTextColumn::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kTextColumnSchema);
    if (ar.IsStoring()) {
        ar << m_manager;
        ar << BYTE(m_readOnly ? 1 : 0);
        ar << m_bbox.left << m_bbox.top << m_bbox.right << m_bbox.bottom;
        ar << BYTE(m_story ? 1 : 0);
        if (m_story) {
            CSingleLock lock(&g_csStory, TRUE);
            m_story->Serialize(ar);
        }
        return;
    }
    // The fields are read into locals first: an archive exception among them leaves the column's
    // members as they were.
    Kernel::CPtr<CTextManager> manager;
    ar >> manager;
    BYTE readOnly = 0, hasStory = 0;
    CRect box;
    ar >> readOnly >> box.left >> box.top >> box.right >> box.bottom >> hasStory;
    // The old story goes while the old manager is still held, because it may have to leave that
    // manager's root.
    DropStory();
    m_manager = manager;
    m_readOnly = readOnly != 0;
    m_bbox = box;
    if (!hasStory)
        return;
    Kernel::CPtr<Story::CStory> story(new Story::CStory);
    story->Serialize(ar);
    CSingleLock lock(&g_csStory, TRUE);
    FirstColumn(*story, true);
    Adopt(story);
}

} // namespace QuarnAV
