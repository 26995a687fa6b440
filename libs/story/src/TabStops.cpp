/*
 * Keeps tab stops sorted by position, with one stop at most per position, and applies recorded
 * changes to them. Set and Remove find their place by binary search and FindAfter takes the first
 * match, so all three depend on that order, and reading refuses data that breaks it. A delta
 * gathers settings and removals, which Apply then plays onto a list.
 */
#include "Story/TabStops.h"

#include <Common/FF.h>

#include <algorithm>

namespace Story {

namespace {

// More stops than any ruler shows are damage, not a paragraph.
constexpr unsigned long kMaxStops = 256;

bool Before(const CTabStop& stop, int pos) { return stop.pos < pos; }

} // namespace

// A stop at the same position is replaced, even in a full list; a new position is dropped once
// kMaxStops is reached.
void CTabStops::Set(const CTabStop& stop)
{
    auto it = std::lower_bound(m_stops.begin(), m_stops.end(), stop.pos, Before);
    if (it != m_stops.end() && it->pos == stop.pos)
        *it = stop;
    else if (m_stops.size() < kMaxStops)
        m_stops.insert(it, stop);
}

void CTabStops::Remove(int pos)
{
    auto it = std::lower_bound(m_stops.begin(), m_stops.end(), pos, Before);
    if (it != m_stops.end() && it->pos == pos)
        m_stops.erase(it);
}

// With stops at 100 and 200, a pen at 100 gets 200. Null means no stop is left. The pointer goes
// into m_stops, so it holds only until the list changes.
const CTabStop* CTabStops::FindAfter(double x) const
{
    // A stop the pen stands on (within rounding) is passed, as a typewriter's.
    for (const CTabStop& stop : m_stops)
        if (stop.pos > x + 1e-6)
            return &stop;
    return nullptr;
}

void CTabStops::Serialize(CArchive& ar)
{
    unsigned long count = static_cast<unsigned long>(m_stops.size());
    QCFF::Serialize(ar, count);
    if (ar.IsStoring()) {
        for (CTabStop& stop : m_stops) {
            QCFF::Serialize(ar, stop.pos);
            QCFF::Serialize(ar, stop.kind);
            QCFF::Serialize(ar, stop.leader);
            WORD ch = stop.leaderChar;
            QCFF::Serialize(ar, ch);
        }
        return;
    }
    // Checked before the vector is sized, so a damaged count cannot ask for a huge allocation.
    if (count > kMaxStops)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<CTabStop> stops(count);
    for (CTabStop& stop : stops) {
        QCFF::Serialize(ar, stop.pos);
        QCFF::Serialize(ar, stop.kind);
        QCFF::Serialize(ar, stop.leader);
        WORD ch = 0;
        QCFF::Serialize(ar, ch);
        stop.leaderChar = static_cast<wchar_t>(ch);
        if (stop.kind < 0 || stop.kind >= TabKindCount || stop.leader < 0 || stop.leader >= TabLeaderCount ||
            stop.pos <= 0)
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    }
    // Equal positions are refused as well as falling ones: 100, 100 throws. m_stops is replaced
    // only after this check.
    for (size_t i = 1; i < stops.size(); ++i)
        if (stops[i].pos <= stops[i - 1].pos)
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    m_stops = std::move(stops);
}

// For one position the later call wins, so setting a stop cancels its earlier removal, and
// RemoveStop does the reverse.
void CTabStopsDelta::SetStop(const CTabStop& stop)
{
    m_removed.erase(std::remove(m_removed.begin(), m_removed.end(), stop.pos), m_removed.end());
    auto it = std::find_if(m_set.begin(), m_set.end(), [&](const CTabStop& s) { return s.pos == stop.pos; });
    if (it != m_set.end())
        *it = stop;
    else
        m_set.push_back(stop);
}

void CTabStopsDelta::RemoveStop(int pos)
{
    m_set.erase(std::remove_if(m_set.begin(), m_set.end(), [&](const CTabStop& s) { return s.pos == pos; }),
                m_set.end());
    m_removed.push_back(pos);
}

// Removals come before settings: after a delete-all, just the stops in m_set remain.
void CTabStopsDelta::Apply(CTabStops& stops) const
{
    if (m_deleteAll)
        stops.RemoveAll();
    for (int pos : m_removed)
        stops.Remove(pos);
    for (const CTabStop& stop : m_set)
        stops.Set(stop);
}

} // namespace Story
