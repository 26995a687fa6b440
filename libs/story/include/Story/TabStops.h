// Explicit tab stops of a paragraph: positions from the line's start (the
// paragraph's indent included), in the root's units, each with its kind and
// leader. A tab reaches the first stop past its pen position; past the last
// stop the paragraph's even tab spacing takes over.
#pragma once

#include "StoryForward.h"

#include <Kernel/RefCount.h>
#include <afx.h>

#include <vector>

namespace Story {

enum TabKind {
    TabLeft = 0,     // the text after the tab starts at the stop
    TabCentre = 1,   // the text after the tab is centred on the stop
    TabRight = 2,    // the text after the tab ends at the stop
    TabDecimal = 3,  // the text's decimal point (or its end) lies at the stop
    TabKindCount = 4
};

enum TabLeader {
    LeaderNone = 0,
    LeaderChars = 1,       // the leader character repeated across the tab
    LeaderLine = 2,        // a line at the underline's place and thickness
    LeaderThickLine = 3,   // a line of twice that thickness just above the baseline
    TabLeaderCount = 4
};

struct CTabStop
{
    int pos { 0 };
    int kind { TabLeft };
    int leader { LeaderNone };
    wchar_t leaderChar { L'.' };

    bool operator==(const CTabStop& other) const
    {
        return pos == other.pos && kind == other.kind && leader == other.leader && leaderChar == other.leaderChar;
    }
    bool operator!=(const CTabStop& other) const { return !(*this == other); }
};

class CTabStops
{
public:
    bool IsEmpty() const { return m_stops.empty(); }
    int GetCount() const { return static_cast<int>(m_stops.size()); }
    const CTabStop& Get(int i) const { return m_stops[static_cast<size_t>(i)]; }
    // Adds or, at a position already held, replaces a stop; the stops stay
    // ordered by position.
    void Set(const CTabStop& stop);
    void Remove(int pos);
    void RemoveAll() { m_stops.clear(); }
    // The first stop past x; null when none is.
    const CTabStop* FindAfter(double x) const;
    bool operator==(const CTabStops& other) const { return m_stops == other.m_stops; }
    bool operator!=(const CTabStops& other) const { return !(*this == other); }

    // A count and each stop; a damaged list (out of order, unknown kinds,
    // more stops than a paragraph holds) raises the archive exception.
    void Serialize(CArchive& ar);

private:
    std::vector<CTabStop> m_stops;
};

// A change of the stops: first, when asked, every stop goes; then the
// removed positions go and the set stops come in.
class CTabStopsDelta : public Kernel::CRefCount
{
public:
    void DeleteAllStops() { m_deleteAll = true; m_set.clear(); m_removed.clear(); }
    void SetStop(const CTabStop& stop);
    void RemoveStop(int pos);
    bool DeletesAll() const { return m_deleteAll; }
    bool IsEmpty() const { return !m_deleteAll && m_set.empty() && m_removed.empty(); }
    void Apply(CTabStops& stops) const;

private:
    bool m_deleteAll { false };
    std::vector<CTabStop> m_set;
    std::vector<int> m_removed;
};

// How a leader of characters fills a tab of the given width: as many whole
// character advances as fit, the width shared out between them so that they
// add up to it exactly. None when the character has no advance.
template <typename T>
std::vector<T> SplitLeader(T width, T charAdvance)
{
    std::vector<T> pieces;
    if (!(charAdvance > 0) || !(width > 0))
        return pieces;
    const double count = static_cast<double>(width) / static_cast<double>(charAdvance);
    // A tab is never wider than a line: the bound only keeps damage small.
    long n = static_cast<long>(count < 100000 ? count : 100000);
    pieces.reserve(static_cast<size_t>(n));
    for (; n > 0; --n) {
        const T c = width / static_cast<T>(n);
        pieces.push_back(c);
        width -= c;
    }
    return pieces;
}

} // namespace Story
