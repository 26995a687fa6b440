// Frames by stream and range, and by the request ids that wait to fetch them. Bounded
// by the bytes of its frames: a store over the limit evicts the oldest frames nobody
// waits for, down to four fifths of the limit.
#pragma once

#include "readers/mine/caches/FrameCacheNode.h"
#include "readers/mine/requests/TargetKey.h"

#include <afxmt.h>

#include <map>
#include <memory>
#include <unordered_map>

namespace QuarnAV {

class CFrameCache : public CCriticalSection
{
public:
    CFrameCache() = default;
    ~CFrameCache() override;

    // Attaches id to a held frame that covers the target's range; true when one does.
    // With promoteTo the frame moves into that cache.
    bool Attach(const CMineRequestTarget& target, LONG id, bool oneShot, CFrameCache* promoteTo);
    void Store(const CMineRequestTarget& target, const std::vector<LONG>& ids, bool oneShot, CMediaFrame* frame,
               const CTRange& range);
    // Detaches id from every frame it holds, handing the frames out; false when it held
    // none.
    bool Take(LONG id, std::vector<CContextPtr<CMediaFrame>>& out);
    bool DropId(LONG id);
    // Drops the target's frames that nobody waits for.
    void ReleaseTarget(const CMineRequestTarget& target);
    void SetLimit(LONGLONG bytes);
    LONGLONG GetLimit();
    LONGLONG GetTotal();
    void Clear();

    // The part of the stream a target asks for: an audio target's range; a video
    // frame n as [n, n + 1), by time t as [t, t + 1).
    static CTRange TargetRange(const CMineRequestTarget& target);

private:
    struct RangeLess {
        bool operator()(const CTRange& a, const CTRange& b) const;
    };
    using RangeMap = std::map<CTRange, std::unique_ptr<CFrameCacheNode>, RangeLess>;

    // These run under the cache lock.
    void StoreNode(const CTargetKey& key, std::unique_ptr<CFrameCacheNode> node);
    // Takes the node out of its range map (dropping an emptied map) and out of the id
    // index, leaving other nodes' index entries alone.
    std::unique_ptr<CFrameCacheNode> Unlink(const CTargetKey& key, CFrameCacheNode* node);
    void RemoveIndexEntries(CFrameCacheNode* node);
    void Evict();

    std::unordered_map<CTargetKey, std::unique_ptr<RangeMap>, CTargetKey::Hash> m_targets;
    std::multimap<LONG, CFrameCacheNode*> m_ids;
    // Where each node is kept, for unlinking it by pointer.
    std::unordered_map<CFrameCacheNode*, const CTargetKey*> m_keyOf;
    LONGLONG m_limit { 0 };
    LONGLONG m_lowWater { 0 };
    LONGLONG m_total { 0 };
};

} // namespace QuarnAV
