// The peak levels of the audio the engine produced lately, by source key, so that
// level displays can ask for the level of a source around a playback position
// without measuring the audio again. The meters add a segment per block, the
// dispatch thread drops what has been played, the engine empties it at a flush;
// one lock serialises them all.
#pragma once

#include "engine/time/TRange.h"

#include <Kernel/RefCount.h>

#include <afxmt.h>

#include <map>
#include <set>

namespace QuarnAV {

class CAudioLevelsCache : public Kernel::CRefCount
{
public:
    // One measured block: its span on the timeline and the peak of each of the
    // first two channels.
    struct SegLevel
    {
        CTRange m_range;
        float m_level[2] { 0.0f, 0.0f };
    };

    CAudioLevelsCache() = default;
    CAudioLevelsCache(const CAudioLevelsCache&) = delete;
    CAudioLevelsCache& operator=(const CAudioLevelsCache&) = delete;
    ~CAudioLevelsCache() override;

    // A segment that starts where a stored one starts leaves the stored one.
    void AddToCache(DWORD key, const SegLevel& segment);
    // The peak of a channel (0 or 1) over the segments from about a window before
    // the middle of the segment at position + window up to that segment; false,
    // level untouched, when there is nothing to say.
    bool GetCacheLevel(DWORD key, float* level, const CTPos& position, WORD channel, const CTDur& window);
    // Drops for every key the segments wholly before the position.
    void TidyCache(const CTPos& position);
    void Flush();

private:
    struct ByStart
    {
        using is_transparent = void;
        bool operator()(const SegLevel& a, const SegLevel& b) const { return Start(a) < Start(b); }
        bool operator()(const SegLevel& a, const CTPos& b) const { return Start(a) < b; }
        bool operator()(const CTPos& a, const SegLevel& b) const { return a < Start(b); }
    };
    using CSegSet = std::set<SegLevel, ByStart>;

    static const CTPos& Start(const SegLevel& s) { return s.m_range.GetLeft(); }
    static const CTPos& End(const SegLevel& s) { return s.m_range.GetRight(); }

    enum SegSearch { Seg_Containing = 0, Seg_StartingAtOrBefore = 1, Seg_StartingAtOrAfter = 2 };
    // Under the lock. The end of the set for none.
    CSegSet::const_iterator GetSegContaining(const CSegSet& segments, const CTPos& t, int mode) const;

    std::map<DWORD, CSegSet> m_sets;
    CCriticalSection m_lock;
};

} // namespace QuarnAV
