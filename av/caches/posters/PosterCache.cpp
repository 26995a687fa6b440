/*
 * Keeps all entries in one map sorted by source, then time, then size, so that Find need only look
 * at the two neighbours of the place where the wanted key would stand. Add replaces or inserts an
 * entry and then lets Tidy trim the map. The public calls take the lock, while Tidy relies on Add
 * holding it, and m_bytes must stay the sum of the entries' costs.
 */
#include "caches/posters/PosterCache.h"

#include <algorithm>
#include <vector>

namespace QuarnAV {

// The hash comes first to keep a source's posters together, and the position next to put them in
// time order; Find depends on both.
bool CPosterKey::operator<(const CPosterKey& other) const
{
    if (hash != other.hash)
        return hash < other.hash;
    if (position.Ticks() != other.position.Ticks())
        return position.Ticks() < other.position.Ticks();
    if (size.cy != other.size.cy)
        return size.cy < other.size.cy;
    return size.cx < other.size.cx;
}

CPosterCache::CPosterCache(DWORD byteLimit) : m_byteLimit(byteLimit) {}

LONGLONG CPosterCache::GetClock() const
{
    LARGE_INTEGER now {};
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int CPosterCache::Find(CVideoFrame** frame, DWORD hash, CTPos& position, CSize& size, int& quality)
{
    CSingleLock lock(&m_lock, TRUE);
    const CPosterKey key { hash, position, size };
    // r is the first entry not below the key and q the one just before it. Either may belong to
    // another source and is then ignored.
    const auto r = m_entries.lower_bound(key);
    const auto end = m_entries.end();
    const auto q = r == m_entries.begin() ? end : std::prev(r);
    const bool rSame = r != end && r->first.hash == hash, qSame = q != end && q->first.hash == hash;
    auto chosen = end;
    if (qSame && rSame) {
        const auto distance = [&](const CTPos& at) {
            const LONGLONG d = at.Ticks() - position.Ticks();
            return d < 0 ? -d : d;
        };
        // With posters at ticks 100 and 200 and 140 wanted, the distances are 40 and 60, so q
        // wins. On a tie r is taken unless it is larger than the wanted size in either direction.
        const LONGLONG dq = distance(q->first.position), dr = distance(r->first.position);
        if (dq < dr)
            chosen = q;
        else if (dr < dq)
            chosen = r;
        else
            chosen = r->first.size.cy > size.cy || r->first.size.cx > size.cx ? q : r;
    } else if (qSame) {
        chosen = q;
    } else if (rSame) {
        chosen = r;
    } else {
        return Found_None;
    }
    const CPosterKey& found = chosen->first;
    // One side must match and the other may be smaller, since a poster fitted into a 160 by 120
    // box may be 160 by 90.
    const bool fits = (found.size.cx == size.cx && found.size.cy <= size.cy)
                      || (found.size.cy == size.cy && found.size.cx <= size.cx);
    const bool exact = found.position.Ticks() == position.Ticks() && fits;
    if (exact)
        chosen->second.used = GetClock();
    position = found.position;
    size = found.size;
    quality = chosen->second.item.quality;
    CVideoFrame* held = chosen->second.item.frame.Get();
    // The reference is taken under the lock, before another thread's Add could evict the entry.
    if (held)
        held->AddRef();
    *frame = held;
    return exact ? Found_Exact : Found_Nearest;
}

void CPosterCache::Add(CVideoFrame* frame, DWORD hash, const CTPos& position, const CSize& size, int quality)
{
    CPosterKey key { hash, position, size };
    DWORD cost = 0;
    if (frame) {
        const CRect& valid = frame->GetValidRect();
        key.size = CSize(valid.Width(), valid.Height());
        cost = static_cast<DWORD>(std::max<LONG>(frame->GetDataSize(), 0));
    }
    const LONGLONG now = GetClock();
    CSingleLock lock(&m_lock, TRUE);
    auto [it, added] = m_entries.try_emplace(key);
    // The replaced entry's cost comes off before it is overwritten, or m_bytes would count both.
    if (!added)
        m_bytes -= it->second.cost;
    it->second.item.frame = frame;
    it->second.item.quality = quality;
    it->second.cost = cost;
    it->second.used = now;
    m_bytes += cost;
    Tidy();
}

void CPosterCache::Tidy()
{
    if (m_entries.size() <= kEntryLimit && m_bytes <= m_byteLimit)
        return;
    // Trimming to three quarters leaves room for further posters before the next trim: 99999
    // entries go down to 74997.
    const DWORD keepEntries = (kEntryLimit / 4) * 3, keepBytes = (m_byteLimit / 4) * 3;
    // Oldest first; entries used at the very same time are indexed once.
    std::map<LONGLONG, std::map<CPosterKey, CEntry>::iterator> byAge;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        byAge.emplace(it->second.used, it);
    for (const auto& [used, it] : byAge) {
        if (m_entries.size() <= keepEntries && m_bytes <= keepBytes)
            break;
        m_bytes -= it->second.cost;
        m_entries.erase(it);
    }
}

DWORD CPosterCache::GetCount()
{
    CSingleLock lock(&m_lock, TRUE);
    return static_cast<DWORD>(m_entries.size());
}

DWORD CPosterCache::GetBytes()
{
    CSingleLock lock(&m_lock, TRUE);
    return m_bytes;
}

} // namespace QuarnAV
