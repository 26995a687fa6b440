// A target as a map key: an owned clone and its hash. The exact key counts every field
// of the target; the range-free key of the frame caches leaves out the audio range and
// the video frame number, so that every frame of one stream and format shares a key.
#pragma once

#include "readers/mine/requests/MineRequestTarget.h"

#include <cstddef>
#include <memory>

namespace QuarnAV {

class CTargetKey
{
public:
    CTargetKey() = default;
    explicit CTargetKey(const CMineRequestTarget& target);
    static CTargetKey RangeFree(const CMineRequestTarget& target);

    CTargetKey(const CTargetKey& other);
    CTargetKey& operator=(const CTargetKey& other);
    CTargetKey(CTargetKey&&) noexcept = default;
    CTargetKey& operator=(CTargetKey&&) noexcept = default;
    ~CTargetKey() = default;

    const CMineRequestTarget* GetTarget() const { return m_target.get(); }
    UINT GetHash() const { return m_hash; }

    // No target orders first; otherwise the targets' order.
    bool operator<(const CTargetKey& other) const;
    // Neither orders before the other.
    bool operator==(const CTargetKey& other) const { return !(*this < other) && !(other < *this); }

    struct Hash {
        std::size_t operator()(const CTargetKey& key) const { return key.GetHash(); }
    };

private:
    explicit CTargetKey(CMineRequestTarget* owned);

    std::unique_ptr<CMineRequestTarget> m_target;
    UINT m_hash { 0 };
};

} // namespace QuarnAV
