// A request for the samples of a range of an audio stream.
#pragma once

#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/BaseRequest.h"

namespace QuarnAV {

// The request keeps its own copy of the target, whichever constructor is used, so a caller's
// target need not outlive the call.
class CAudioRequest : public CBaseRequest
{
public:
    CAudioRequest(LPCTSTR path, LONG stream, const CAudioStreamInfo& info, const CTRange& range,
                  MineCallback callback, ULONG_PTR user, bool oneShot, ULONG readerKey, BYTE priority)
        : CBaseRequest(callback, user, oneShot, readerKey, priority), m_target(path, stream, info, range) {}
    CAudioRequest(const CAudioRequestTarget& target, MineCallback callback, ULONG_PTR user, bool oneShot,
                  ULONG readerKey, BYTE priority)
        : CBaseRequest(callback, user, oneShot, readerKey, priority), m_target(target) {}

    // The narrower return type spares code that holds a CAudioRequest a cast. The reference is
    // valid only while the request lives.
    const CAudioRequestTarget& GetTarget() const override { return m_target; }

private:
    CAudioRequestTarget m_target;
};

} // namespace QuarnAV
