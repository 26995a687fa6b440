/*
 * Keeps the peaks in one set per source key, ordered by segment start, so that a query finds its
 * last segment by search and walks back through its neighbours. Searches by time go through
 * GetSegContaining, which compares positions with segments directly. The public methods hold the
 * lock throughout, as the iterators they use must not outlive a change by another thread.
 */
#include "caches/AudioLevelsCache.h"

namespace QuarnAV {

CAudioLevelsCache::~CAudioLevelsCache()
{
    Flush();
}

void CAudioLevelsCache::AddToCache(DWORD key, const SegLevel& segment)
{
    CSingleLock lock(&m_lock, TRUE);
    m_sets[key].insert(segment);
}

CAudioLevelsCache::CSegSet::const_iterator CAudioLevelsCache::GetSegContaining(const CSegSet& segments,
                                                                              const CTPos& t, int mode) const
{
    switch (mode) {
    case Seg_Containing:
    case Seg_StartingAtOrBefore: {
        // The segment before the first later start is the one wanted: with starts 0, 10 and 20,
        // time 10 finds 20 here and steps back to 10.
        auto after = segments.upper_bound(t);
        if (after == segments.begin())
            return segments.end();
        auto found = std::prev(after);
        // The right end is not part of a segment.
        if (mode == Seg_Containing && t >= End(*found))
            return segments.end();
        return found;
    }
    case Seg_StartingAtOrAfter:
        return segments.lower_bound(t);
    default:
        return segments.end();
    }
}

bool CAudioLevelsCache::GetCacheLevel(DWORD key, float* level, const CTPos& position, WORD channel,
                                      const CTDur& window)
{
    if (!level || channel > 1)
        return false;
    CSingleLock lock(&m_lock, TRUE);
    auto found = m_sets.find(key);
    if (found == m_sets.end() || found->second.empty())
        return false;
    const CSegSet& segments = found->second;
    auto last = GetSegContaining(segments, position + window, Seg_StartingAtOrBefore);
    if (last == segments.end())
        return false;
    const LONGLONG start = Start(*last).Ticks();
    // In 128 bits, so that a span over half the tick range still halves.
    const CTPos middle(start + LONGLONG((__int128(End(*last).Ticks()) - start) >> 1));
    // With segments 0-10, 10-20 and 20-30, position 5 and window 20, the last is 20-30 and its
    // middle 25. The search from 5 then starts at 10-20, so two segments are compared.
    auto first = GetSegContaining(segments, middle - window, Seg_StartingAtOrAfter);
    if (first == segments.end())
        first = last;
    float peak = 0.0f;
    if (Start(*first) <= Start(*last)) {
        for (auto it = last;; --it) {
            if (it->m_level[channel] > peak)
                peak = it->m_level[channel];
            // Tested after measuring, so the first segment counts too and the walk never steps
            // before it.
            if (it == first)
                break;
        }
    }
    *level = peak;
    return true;
}

void CAudioLevelsCache::TidyCache(const CTPos& position)
{
    CSingleLock lock(&m_lock, TRUE);
    for (auto& [key, segments] : m_sets) {
        auto last = GetSegContaining(segments, position, Seg_StartingAtOrBefore);
        if (last == segments.end())
            continue;
        // With segments 0-10 and 10-20, position 15 keeps the second, while position 20 drops
        // both.
        const bool played = position >= End(*last);
        segments.erase(segments.begin(), played ? std::next(last) : last);
    }
}

void CAudioLevelsCache::Flush()
{
    CSingleLock lock(&m_lock, TRUE);
    m_sets.clear();
}

} // namespace QuarnAV
