/*
 * Builds map keys that own a clone of a target, so a key does not depend on the lifetime of the
 * target it came from. The hash is computed once from the clone and kept beside it, so the two
 * must be set together. Copies clone again.
 */
#include "readers/mine/requests/TargetKey.h"

#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/VideoRequestTarget.h"

namespace QuarnAV {

CTargetKey::CTargetKey(CMineRequestTarget* owned) : m_target(owned), m_hash(owned ? owned->GetHash() : 0) {}

CTargetKey::CTargetKey(const CMineRequestTarget& target) : CTargetKey(target.BaseClone()) {}

CTargetKey CTargetKey::RangeFree(const CMineRequestTarget& target)
{
    // The clone is changed before the key is built, so the hash covers the fixed values. Frames 10
    // and 250 both become frame 0; a format target is left as it is.
    CMineRequestTarget* clone = target.BaseClone();
    if (clone->GetType() == MINE_REQUEST_AUDIO)
        static_cast<CAudioRequestTarget*>(clone)->SetRange(CTRange(CTPos(0), CTPos(1), true, false));
    else if (clone->GetType() == MINE_REQUEST_VIDEO)
        static_cast<CVideoRequestTarget*>(clone)->SetFrame(0);
    return CTargetKey(clone);
}

CTargetKey::CTargetKey(const CTargetKey& other)
    : CTargetKey(other.m_target ? other.m_target->BaseClone() : nullptr)
{
}

CTargetKey& CTargetKey::operator=(const CTargetKey& other)
{
    if (this != &other) {
        m_target.reset(other.m_target ? other.m_target->BaseClone() : nullptr);
        m_hash = m_target ? m_target->GetHash() : 0;
    }
    return *this;
}

bool CTargetKey::operator<(const CTargetKey& other) const
{
    // Two empty keys give false both ways and so count as equal; an empty key sorts before a
    // filled one.
    if (!m_target || !other.m_target)
        return !m_target && other.m_target;
    return *m_target < *other.m_target;
}

} // namespace QuarnAV
