/*
 * Holds delivered frames for the requests waiting on them and, as far as the byte limit allows,
 * for later ones. The range maps own the nodes, while the id index and the node-to-key map only
 * point at them, so a node that leaves must leave all three and the byte total together. Attach
 * and Store tie ids to nodes, Take unties them, and eviction touches only nodes without ids. The
 * public methods that use this state take the cache's own lock; the private ones rely on it being
 * held.
 */
#include "readers/mine/caches/FrameCache.h"

#include "readers/mine/requests/AudioRequestTarget.h"
#include "engine/module/LockNow.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include <profileapi.h>

#include <algorithm>

namespace QuarnAV {

namespace {

// Raw counter ticks, used only to order nodes by age.
LONGLONG Now()
{
    LARGE_INTEGER counter {};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

bool Covers(const CTRange& node, const CTRange& wanted)
{
    return (node & wanted) == wanted;
}

} // namespace

bool CFrameCache::RangeLess::operator()(const CTRange& a, const CTRange& b) const
{
    // Nodes with the same start lie side by side, the shorter ones first. Attach relies on this
    // order.
    if (a.GetLeft() != b.GetLeft())
        return a.GetLeft() < b.GetLeft();
    return a.GetRight() < b.GetRight();
}

CFrameCache::~CFrameCache()
{
    Clear();
}

CTRange CFrameCache::TargetRange(const CMineRequestTarget& target)
{
    if (target.GetType() == MINE_REQUEST_AUDIO)
        return static_cast<const CAudioRequestTarget&>(target).GetRange();
    if (target.GetType() == MINE_REQUEST_VIDEO) {
        const auto& video = static_cast<const CVideoRequestTarget&>(target);
        LONGLONG start = video.IsRequestByTime() ? video.GetTime().Ticks() : video.GetFrame();
        return CTRange(CTPos(start), CTPos(start + 1), true, false);
    }
    return CTRange();
}

bool CFrameCache::Attach(const CMineRequestTarget& target, LONG id, bool oneShot, CFrameCache* promoteTo)
{
    CTargetKey key = CTargetKey::RangeFree(target);
    const CTRange wanted = TargetRange(target);
    CLockNow lock(this);
    auto found = m_targets.find(key);
    if (found == m_targets.end())
        return false;
    RangeMap& ranges = *found->second;
    // The lower bound skips nodes with the same start but an earlier end, which cannot cover the
    // range: for a wanted [10, 20), [10, 15) is passed over and [10, 30) is tried.
    CFrameCacheNode* node = nullptr;
    // Only nodes that start where the wanted range starts can cover it from here on.
    for (auto it = ranges.lower_bound(wanted); it != ranges.end() && it->first.GetLeft() == wanted.GetLeft(); ++it) {
        if (Covers(it->second->range, wanted)) {
            node = it->second.get();
            break;
        }
    }
    if (!node)
        return false;
    // Asking again under the same id leaves a single entry in the node and in the index.
    if (std::find(node->ids.begin(), node->ids.end(), id) == node->ids.end()) {
        node->ids.push_back(id);
        m_ids.emplace(id, node);
    }
    // One request that is not one-shot makes the frame outlive its last fetch; a later one-shot
    // request does not undo that.
    if (!oneShot)
        node->oneShot = false;
    if (promoteTo && promoteTo != this) {
        // The id was attached before the move, so the node arrives with a waiter and the other
        // cache's eviction passes it over. Unlink may erase the entry found points at, which is
        // why the local key is used afterwards.
        std::unique_ptr<CFrameCacheNode> moved = Unlink(found->first, node);
        m_total -= moved->GetSize();
        // Both cache locks are held from here, this cache's first. A promotion in the opposite
        // direction could deadlock with this one.
        CLockNow promoteLock(promoteTo);
        promoteTo->StoreNode(key, std::move(moved));
    }
    return true;
}

void CFrameCache::Store(const CMineRequestTarget& target, const std::vector<LONG>& ids, bool oneShot,
                        CMediaFrame* frame, const CTRange& range)
{
    CTargetKey key = CTargetKey::RangeFree(target);
    // With an empty range the frame is filed under what its target asked for.
    const CTRange nodeRange = range.IsEmpty() ? TargetRange(target) : range;
    auto node = std::make_unique<CFrameCacheNode>(frame, target, nodeRange, ids, oneShot);
    CLockNow lock(this);
    StoreNode(key, std::move(node));
}

void CFrameCache::StoreNode(const CTargetKey& key, std::unique_ptr<CFrameCacheNode> node)
{
    auto found = m_targets.find(key);
    if (found == m_targets.end())
        found = m_targets.emplace(key, std::make_unique<RangeMap>()).first;
    RangeMap& ranges = *found->second;
    // An id is attached once, or a fetch would leave it behind and pin the node.
    std::vector<LONG> ids;
    for (LONG id : node->ids)
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    node->ids.swap(ids);
    auto old = ranges.find(node->range);
    if (old != ranges.end()) {
        // The new frame takes over the old one's waiting ids.
        std::unique_ptr<CFrameCacheNode> replaced = std::move(old->second);
        ranges.erase(old);
        m_keyOf.erase(replaced.get());
        m_total -= replaced->GetSize();
        RemoveIndexEntries(replaced.get());
        // The merged node is one-shot only if both were, so a request that wanted the old frame
        // kept still gets its way.
        if (node->oneShot)
            node->oneShot = replaced->oneShot;
        for (LONG id : replaced->ids)
            if (std::find(node->ids.begin(), node->ids.end(), id) == node->ids.end())
                node->ids.push_back(id);
    }
    CFrameCacheNode* stored = node.get();
    m_total += stored->GetSize();
    // Age counts from the store. Attaching in place does not renew it; a promotion does, because
    // it comes through here.
    stored->stamp = Now();
    ranges.emplace(stored->range, std::move(node));
    // The address of a key in an unordered_map survives rehashing and stays valid until its entry
    // is erased, which happens only when no range is left under it or the cache is cleared.
    m_keyOf[stored] = &found->first;
    for (LONG id : stored->ids)
        m_ids.emplace(id, stored);
    // The node just stored can be evicted as well if no id waits for it.
    Evict();
}

void CFrameCache::RemoveIndexEntries(CFrameCacheNode* node)
{
    for (LONG id : node->ids) {
        auto [first, last] = m_ids.equal_range(id);
        for (auto it = first; it != last;)
            it = it->second == node ? m_ids.erase(it) : std::next(it);
    }
}

std::unique_ptr<CFrameCacheNode> CFrameCache::Unlink(const CTargetKey& key, CFrameCacheNode* node)
{
    // The node must be in this cache, as neither lookup is checked. The byte total is left to the
    // caller.
    auto found = m_targets.find(key);
    RangeMap& ranges = *found->second;
    auto it = ranges.find(node->range);
    std::unique_ptr<CFrameCacheNode> owned = std::move(it->second);
    ranges.erase(it);
    if (ranges.empty())
        m_targets.erase(found);
    m_keyOf.erase(node);
    RemoveIndexEntries(node);
    return owned;
}

void CFrameCache::Evict()
{
    if (m_total <= m_limit)
        return;
    // Collected first, because Unlink changes the maps walked here. Frames with waiting ids are
    // left out, so they can hold the total above the limit.
    std::vector<CFrameCacheNode*> idle;
    for (auto& [key, ranges] : m_targets)
        for (auto& [range, node] : *ranges)
            if (node->ids.empty())
                idle.push_back(node.get());
    std::stable_sort(idle.begin(), idle.end(),
                     [](const CFrameCacheNode* a, const CFrameCacheNode* b) { return a->stamp < b->stamp; });
    for (CFrameCacheNode* node : idle) {
        // With a limit of 1000 the low water is 800: from a total of 1100, dropping idle frames of
        // 200 each gives 900, then 700, and stops.
        if (m_total <= m_lowWater)
            break;
        m_total -= node->GetSize();
        CTargetKey key(*m_keyOf[node]);
        Unlink(key, node);
    }
}

bool CFrameCache::Take(LONG id, std::vector<CContextPtr<CMediaFrame>>& out)
{
    CLockNow lock(this);
    auto [first, last] = m_ids.equal_range(id);
    if (first == last)
        return false;
    // Spent nodes are noted here and dropped after the id's index entries, so that the index never
    // points at a destroyed node.
    std::vector<CFrameCacheNode*> spent;
    for (auto it = first; it != last; ++it) {
        CFrameCacheNode* node = it->second;
        auto own = std::find(node->ids.begin(), node->ids.end(), id);
        if (own != node->ids.end())
            node->ids.erase(own);
        out.push_back(node->frame);
        if (node->ids.empty() && node->oneShot && std::find(spent.begin(), spent.end(), node) == spent.end())
            spent.push_back(node);
    }
    m_ids.erase(id);
    for (CFrameCacheNode* node : spent) {
        m_total -= node->GetSize();
        CTargetKey key(*m_keyOf[node]);
        Unlink(key, node);
    }
    return true;
}

bool CFrameCache::DropId(LONG id)
{
    std::vector<CContextPtr<CMediaFrame>> scratch;
    return Take(id, scratch);
}

void CFrameCache::ReleaseTarget(const CMineRequestTarget& target)
{
    CTargetKey key = CTargetKey::RangeFree(target);
    CLockNow lock(this);
    auto found = m_targets.find(key);
    if (found == m_targets.end())
        return;
    RangeMap& ranges = *found->second;
    // Nodes without ids have no index entries, so m_ids needs no change.
    for (auto it = ranges.begin(); it != ranges.end();) {
        if (it->second->ids.empty()) {
            m_total -= it->second->GetSize();
            m_keyOf.erase(it->second.get());
            it = ranges.erase(it);
        } else {
            ++it;
        }
    }
    if (ranges.empty())
        m_targets.erase(found);
}

void CFrameCache::SetLimit(LONGLONG bytes)
{
    CLockNow lock(this);
    m_limit = bytes;
    // Multiplying first loses less to rounding: 7 bytes give 5, where 7 / 5 * 4 would give 4.
    m_lowWater = bytes * 4 / 5;
    Evict();
}

LONGLONG CFrameCache::GetLimit()
{
    CLockNow lock(this);
    return m_limit;
}

LONGLONG CFrameCache::GetTotal()
{
    CLockNow lock(this);
    return m_total;
}

void CFrameCache::Clear()
{
    CLockNow lock(this);
    // Frames still waited for go too. The maps of plain pointers are emptied before the nodes they
    // point at.
    m_ids.clear();
    m_keyOf.clear();
    m_targets.clear();
    m_total = 0;
}

} // namespace QuarnAV
