/*
 * Keeps a list of tick ranges for each media path and answers questions about where they end.
 * AddGap fills the lists and the two queries only read them, so a gap counts only once it has been
 * added. A null path shares the entry of the empty path.
 */
#include "caches/mpeg/MpegGapRegistry.h"

#include <algorithm>

namespace QuarnAV {

namespace {

// Made when the library loads, before any reader thread exists.
CMpegGapRegistry s_registry;

} // namespace

CMpegGapRegistry& CMpegGapRegistry::Instance()
{
    return s_registry;
}

void CMpegGapRegistry::AddGap(LPCWSTR path, const CTRange& gap)
{
    CSingleLock lock(&m_lock, TRUE);
    const Gap g { gap.GetLeft().Ticks(), gap.GetRight().Ticks() };
    std::list<Gap>& gaps = m_gaps[path ? path : L""];
    for (auto it = gaps.begin(); it != gaps.end(); ++it) {
        const bool meets = std::max(it->start, g.start) < std::min(it->end, g.end) || it->end == g.start
                           || it->start == g.end;
        // Ranges that merely touch are joined too: 10 to 20 and 20 to 30 become 10 to 30.
        if (meets) {
            // The union is not merged further with the ranges after it.
            it->start = std::min(it->start, g.start);
            it->end = std::max(it->end, g.end);
            return;
        }
        if (g.end < it->start) {
            gaps.insert(it, g);
            return;
        }
    }
    gaps.push_back(g);
}

bool CMpegGapRegistry::IsGapEnd(LPCWSTR path, const CTPos& position, bool& inside)
{
    CSingleLock lock(&m_lock, TRUE);
    inside = false;
    // Looked up with find, so asking about an unknown path adds no entry.
    auto found = m_gaps.find(path ? path : L"");
    if (found == m_gaps.end())
        return false;
    const LONGLONG p = position.Ticks();
    for (const Gap& g : found->second) {
        // The start belongs to the gap and the end does not: for 10 to 20, position 10 is inside
        // and 20 is the gap's end.
        if (g.start <= p && p < g.end) {
            inside = true;
            return false;
        }
        if (g.end == p)
            return true;
    }
    return false;
}

bool CMpegGapRegistry::IsNearGapEnd(LPCWSTR path, const CTRange& range)
{
    CSingleLock lock(&m_lock, TRUE);
    auto found = m_gaps.find(path ? path : L"");
    if (found == m_gaps.end())
        return false;
    const LONGLONG a = range.GetLeft().Ticks(), z = range.GetRight().Ticks();
    for (const Gap& g : found->second)
        for (int k = 0; k < 4; ++k) {
            const LONGLONG e = g.end + k * CTBase::TicksPerSecond;
            // The range's right end is exclusive, so a gap end exactly there does not count.
            if (a <= e && e < z)
                return true;
        }
    return false;
}

void CMpegGapRegistry::RemoveAll()
{
    CSingleLock lock(&m_lock, TRUE);
    m_gaps.clear();
}

} // namespace QuarnAV
