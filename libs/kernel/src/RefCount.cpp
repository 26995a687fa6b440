/*
 * Counts references to an object that deletes itself when Release drops the last one; only a
 * schema number is archived, not the count.
 */
#include "Kernel/RefCount.h"

#include <afx.h>

namespace Kernel {

namespace {
constexpr LONG kRefCountSchema = 1;
} // namespace

LONG CRefCount::Release() const noexcept
{
    LONG count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // Tests the value this call's own decrement produced, so just one of several releasing threads
    // sees 0.
    if (count == 0)
        delete this;
    return count;
}

// On success the count may fall to 0 without deleting the object, which leaves it alive for the
// caller; on failure Release deletes it then.
void CRefCount::EndReadHold(bool bFailed) const noexcept
{
    if (bFailed)
        Release();
    else
        m_refCount.fetch_sub(1, std::memory_order_acq_rel);
}

void CRefCount::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kRefCountSchema;
        return;
    }
    LONG schema = 0;
    ar >> schema;
    if (schema > kRefCountSchema)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
}

} // namespace Kernel
