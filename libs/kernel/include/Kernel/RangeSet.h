// An ordered set of intervals of T, each with its own open or closed ends, for the
// format descriptions that list what values a source accepts. Intervals are kept
// in order of their left ends; an equal interval is held once, and overlapping
// ones are kept as given.
#pragma once

#include "Interval.h"

#include <algorithm>
#include <vector>

namespace Kernel {

template <class T>
class CRangeSet
{
public:
    using Interval = CInterval<T>;
    using const_iterator = typename std::vector<Interval>::const_iterator;

    void Add(const Interval& interval)
    {
        auto at = std::lower_bound(m_intervals.begin(), m_intervals.end(), interval, &Before);
        if (at != m_intervals.end() && *at == interval)
            return;
        m_intervals.insert(at, interval);
    }
    void Clear() { m_intervals.clear(); }
    bool IsEmpty() const { return m_intervals.empty(); }
    int GetCount() const { return int(m_intervals.size()); }
    const Interval& operator[](int index) const { return m_intervals[size_t(index)]; }
    const_iterator begin() const { return m_intervals.begin(); }
    const_iterator end() const { return m_intervals.end(); }

    // Some interval of the set meets the given one.
    bool Overlaps(const Interval& interval) const
    {
        return std::any_of(m_intervals.begin(), m_intervals.end(),
                           [&](const Interval& held) { return held.Overlaps(interval); });
    }

    bool operator==(const CRangeSet& other) const { return m_intervals == other.m_intervals; }
    bool operator!=(const CRangeSet& other) const { return !(*this == other); }
    void Swap(CRangeSet& other) noexcept { m_intervals.swap(other.m_intervals); }

private:
    // By left end, a closed left end first, then by right end, an open one first.
    static bool Before(const Interval& a, const Interval& b)
    {
        if (a.GetLeft() != b.GetLeft())
            return a.GetLeft() < b.GetLeft();
        if (a.IsClosedOnLeft() != b.IsClosedOnLeft())
            return a.IsClosedOnLeft();
        if (a.GetRight() != b.GetRight())
            return a.GetRight() < b.GetRight();
        return !a.IsClosedOnRight() && b.IsClosedOnRight();
    }

    std::vector<Interval> m_intervals;
};

} // namespace Kernel
