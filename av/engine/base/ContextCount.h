// How many contexts (context pointers) currently use an object. It does not keep the
// object alive; the reference count does that.
#pragma once

#include <windef.h>

#include <atomic>

namespace QuarnAV {

class CContextCount
{
public:
    CContextCount() = default;
    // A copy is a new object that no context uses yet.
    CContextCount(const CContextCount&) {}
    CContextCount& operator=(const CContextCount&) { return *this; }
    virtual ~CContextCount() = default;

    LONG IncrementContextCount() { return ++m_contextCount; }
    LONG DecrementContextCount() { return --m_contextCount; }
    LONG GetContextCount() const { return m_contextCount.load(); }

private:
    std::atomic<LONG> m_contextCount { 0 };
};

} // namespace QuarnAV
