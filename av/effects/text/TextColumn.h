// One column of title text: a story of the manager's root laid out in one
// column, kept by reference count and stored once per archive. The layout
// breaks lines only at paragraph ends, its box following the longest line.
#pragma once

#include "effects/text/TextManager.h"

#include <Kernel/Ptr.h>

#include <atltypes.h>

namespace Story {
class CColumn;
class CLayout;
class CStory;
}

namespace QuarnAV {

class CTextColumn : public CPersist, public Kernel::CRefCount
{
public:
    // No manager and no story.
    CTextColumn();
    // An empty story in the manager's root.
    explicit CTextColumn(CTextManager* manager);
    // A story of its own like the other's, in the same manager; writable.
    CTextColumn(const CTextColumn& other);
    // Shares the other's manager and story.
    CTextColumn& operator=(const CTextColumn& other);
    ~CTextColumn() override;

    bool IsReadOnly() const { return m_readOnly; }
    bool IsWritable() const { return !m_readOnly; }
    void SetReadOnly() { m_readOnly = true; }
    // Columns are shared read-only and copied to be changed. A writable
    // column is its own writable form and a read-only one its own read-only
    // form; otherwise the answer is a new copy (the caller holds it). Null
    // gives null.
    static CTextColumn* GetWritable(CTextColumn* column);
    static const CTextColumn* GetReadOnly(const CTextColumn* column);
    CTextManager* GetManager() const { return m_manager.Get(); }
    Story::CStory* GetStory() const { return m_story.Get(); }
    // The story's column; null without a story.
    Story::CColumn* GetColumn() const;

    // Lays the story out when it changed, under the text engine's lock, and
    // keeps the box of its lines that carry text.
    void Compose();
    // The box kept by the last composing (read under the lock: another
    // thread sharing the column may be composing it).
    CRect GetBBox() const;

    // Schema 10: the manager by reference, the read-only flag, the box and
    // the story with its layout.
    void Serialize(CArchive& ar) override;

private:
    void Adopt(Story::CStory* story);
    void DropStory();

    Kernel::CPtr<CTextManager> m_manager;
    Kernel::CPtr<Story::CStory> m_story;
    CRect m_bbox { 0, 0, 0, 0 };
    bool m_readOnly { false };
};

} // namespace QuarnAV
