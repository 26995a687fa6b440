// A client's request to the mine: a target (in the subclasses) and how to answer
// and treat it.
#pragma once

#include "readers/mine/MineForward.h"

namespace QuarnAV {

class CBaseRequest
{
public:
    virtual ~CBaseRequest() = default;

    virtual const CMineRequestTarget& GetTarget() const = 0;

    MineCallback GetCallback() const { return m_callback; }
    ULONG_PTR GetUserValue() const { return m_user; }
    // The client fetches the result once and has no further use for it.
    bool IsOneShot() const { return m_oneShot; }
    // Keeps the readers of different clients apart.
    ULONG GetReaderKey() const { return m_readerKey; }
    // 0, 1 or 2; higher is served first.
    BYTE GetPriority() const { return m_priority; }

protected:
    CBaseRequest(MineCallback callback, ULONG_PTR user, bool oneShot, ULONG readerKey, BYTE priority)
        : m_callback(callback), m_user(user), m_oneShot(oneShot), m_readerKey(readerKey), m_priority(priority) {}
    CBaseRequest(const CBaseRequest&) = default;
    CBaseRequest& operator=(const CBaseRequest&) = default;

private:
    MineCallback m_callback;
    ULONG_PTR m_user;
    bool m_oneShot;
    ULONG m_readerKey;
    BYTE m_priority;
};

} // namespace QuarnAV
