// CLayout: places its story in its columns. Composing breaks the paragraphs
// into lines: frame text (wrapping 0) breaks at the flow box or the wrap
// shapes; artistic text (1) breaks only at paragraph ends and its flow box
// follows the longest line (the measure); type 2 breaks at the measure.
#pragma once

#include "StoryForward.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <afx.h>

#include <vector>

namespace Story {

class CLayout : public CObject, public Kernel::CRefCount
{
public:
    CLayout();
    ~CLayout() override;

    CStory* GetStory() const { return m_pStory; }
    void ClientAppend(CColumn* pColumn);
    // Removes the columns from index on.
    void RemoveColumnsFrom(int index);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    CColumn* GetColumn(int i) const;

    int GetColumnWrapping() const { return m_wrapping; }
    void SetColumnWrapping(int type);
    bool IsArtisticHeight() const { return m_artisticHeight; }
    void SetIsArtisticHeight(bool on);
    int GetArtisticAlignType() const { return m_artisticAlign; }
    void SetArtisticAlignType(int type);
    bool GetArtisticAlignOveridesPara() const { return m_alignOverrides; }
    void SetArtisticAlignOveridesPara(bool on);
    CFieldExpander* GetFieldExpander() const { return m_expander; }
    void SetFieldExpander(CFieldExpander* pExpander);

    bool IsCurrent() const;
    void Uncompose() { m_composedVersion = 0; }
    // Composes a stale layout; composing one that was composed before has
    // the root's router send a draw event for each column, covering its
    // lines before and after.
    void ComposeClient(bool = true);
    // More text than the columns hold.
    bool IsOverflowed();
    // The column and line that show a glyph; false when none does.
    bool FindGlyph(int glyph, int& column, int& line);

    void Serialize(CArchive& ar) override;

private:
    friend class CStory;
    void ComposeLines();
    friend class CColumn;

    CStory* m_pStory { nullptr };
    std::vector<Kernel::CPtr<CColumn>> m_columns;
    Kernel::CPtr<CFieldExpander> m_expander;
    int m_wrapping { 0 };
    bool m_artisticHeight { false };
    int m_artisticAlign { 0 };
    bool m_alignOverrides { false };
    unsigned m_composedVersion { 0 };
    unsigned m_settingsVersion { 1 };
    bool m_overflowed { false };
};

} // namespace Story
