// A request for the stream descriptions of a file. Never one-shot: descriptions are
// shared by everyone who asks.
#pragma once

#include "readers/mine/requests/BaseRequest.h"
#include "readers/mine/requests/FormatRequestTarget.h"

namespace QuarnAV {

class CFormatRequest : public CBaseRequest
{
public:
    // The stream number is accepted for symmetry with the other requests; a file's
    // descriptions cover every stream.
    CFormatRequest(LPCTSTR path, LONG /*stream*/, MineCallback callback, ULONG_PTR user, ULONG readerKey,
                   BYTE priority)
        : CBaseRequest(callback, user, false, readerKey, priority), m_target(path) {}
    CFormatRequest(const CFormatRequestTarget& target, MineCallback callback, ULONG_PTR user, ULONG readerKey,
                   BYTE priority)
        : CBaseRequest(callback, user, false, readerKey, priority), m_target(target) {}

    const CFormatRequestTarget& GetTarget() const override { return m_target; }

private:
    CFormatRequestTarget m_target;
};

} // namespace QuarnAV
