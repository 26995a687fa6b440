// The stream descriptions of files, shared by every mine of the process. A description
// answers a request as long as its file's last-write time is the one it recorded.
// Bounded: past a fixed count the least recently used descriptions that no request
// still has to fetch are dropped, and their files are probed again when asked for.
#pragma once

#include "readers/mine/requests/FormatRequestTarget.h"
#include "readers/mine/requests/TargetKey.h"

#include "engine/formats/MediaFileStreamsInfo.h"

#include <Kernel/Ptr.h>

#include <afxmt.h>

#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace QuarnAV {

class CFormatCache : public CCriticalSection
{
public:
    static constexpr size_t DefaultCapacity = 256;

    static CFormatCache& Instance();

    CFormatCache() = default;
    ~CFormatCache() override;

    // Attaches id to the file's description when the file is unchanged.
    bool Attach(const CFormatRequestTarget& target, LONG id);
    // A later description of the same file replaces the earlier one, taking over its
    // waiting ids.
    void Store(const CFormatRequestTarget& target, const std::vector<LONG>& ids, CMediaFileStreamsInfo* info);
    Kernel::CPtr<CMediaFileStreamsInfo> Take(LONG id);
    void Clear();

    void SetCapacity(size_t count);
    size_t GetCount();

private:
    struct Entry {
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        std::unique_ptr<CMineRequestTarget> target;
        std::vector<LONG> ids;
        std::list<Entry*>::iterator used;
    };

    // Under the lock.
    void Touch(Entry* entry);
    void RemoveIndexEntries(Entry* entry);
    void Trim();

    std::unordered_map<CTargetKey, std::unique_ptr<Entry>, CTargetKey::Hash> m_entries;
    std::multimap<LONG, Entry*> m_ids;
    // Most recently used first.
    std::list<Entry*> m_used;
    size_t m_capacity { DefaultCapacity };
};

} // namespace QuarnAV
