/*
 * Keeps the requests that wait for one target, by id, and answers them together. Revoking only
 * sets a flag, so a revoked request stays until Complete calls it back with its own result code.
 * The class takes no lock itself; the request map calls it under the map lock.
 */
#include "readers/mine/requests/MineRequest.h"

#include "readers/mine/requests/MineRequestTarget.h"

namespace QuarnAV {

CMineRequest::CMineRequest(const CMineRequestTarget& target, bool oneShot)
    : m_target(target.BaseClone()), m_oneShot(oneShot)
{
}

// The target is cloned, so both entries can be destroyed independently. The taken flag is copied,
// while the queued and in-map flags start false.
CMineRequest::CMineRequest(const CMineRequest& other)
    : m_target(other.m_target->BaseClone()), m_oneShot(other.m_oneShot), m_taken(other.m_taken),
      m_requests(other.m_requests)
{
}

// Defined here because unique_ptr needs the full target class to delete it.
CMineRequest::~CMineRequest() = default;

void CMineRequest::AddRequester(LONG id, bool oneShot, MineCallback callback, ULONG_PTR user, ULONG readerKey)
{
    // Works as a logical AND: one request that is not one-shot clears the flag, and later ones
    // cannot set it again.
    if (m_oneShot)
        m_oneShot = oneShot;
    // An id already present is overwritten, which also clears its revoked flag.
    m_requests[id] = Requester { callback, user, readerKey, false };
}

bool CMineRequest::RevokeRequester(LONG id)
{
    auto it = m_requests.find(id);
    if (it == m_requests.end())
        return false;
    it->second.revoked = true;
    return true;
}

bool CMineRequest::AllRevoked() const
{
    for (const auto& [id, request] : m_requests)
        if (!request.revoked)
            return false;
    return true;
}

void CMineRequest::Complete(LONG result) const
{
    for (const auto& [id, request] : m_requests) {
        if (request.callback)
            request.callback(id, *m_target, request.revoked ? LONG(OLE_E_NOCONNECTION) : result, request.user);
    }
}

void CMineRequest::CollectActiveIds(std::vector<LONG>& ids) const
{
    for (const auto& [id, request] : m_requests)
        if (!request.revoked)
            ids.push_back(id);
}

ULONG CMineRequest::FirstActiveKey() const
{
    for (const auto& [id, request] : m_requests)
        if (!request.revoked)
            return request.readerKey;
    return 0;
}

bool CMineRequest::HasActiveKey(ULONG key) const
{
    for (const auto& [id, request] : m_requests)
        if (!request.revoked && request.readerKey == key)
            return true;
    return false;
}

} // namespace QuarnAV
