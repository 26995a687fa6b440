// A request for one decoded frame of a video stream.
#pragma once

#include "readers/mine/requests/BaseRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

namespace QuarnAV {

// Joins a video target to the callback, user value, reader key and priority kept by the base
// class. The target is held by value, so both getters hand out references into the request, which
// are valid only while it lives.
class CVideoRequest : public CBaseRequest
{
public:
    CVideoRequest(LPCTSTR path, LONG stream, const CVideoStreamInfo& info, LONG frame, MineCallback callback,
                  ULONG_PTR user, bool oneShot, ULONG readerKey, BYTE priority)
        : CBaseRequest(callback, user, oneShot, readerKey, priority), m_target(path, stream, info, frame) {}
    // Takes a position instead of a number: the target then stores frame -1, which IsRequestByTime
    // reads as a request by time.
    CVideoRequest(LPCTSTR path, LONG stream, const CVideoStreamInfo& info, CTPos time, MineCallback callback,
                  ULONG_PTR user, bool oneShot, ULONG readerKey, BYTE priority)
        : CBaseRequest(callback, user, oneShot, readerKey, priority), m_target(path, stream, info, time) {}
    CVideoRequest(const CVideoRequestTarget& target, MineCallback callback, ULONG_PTR user, bool oneShot,
                  ULONG readerKey, BYTE priority)
        : CBaseRequest(callback, user, oneShot, readerKey, priority), m_target(target) {}

    const CVideoRequestTarget& GetTarget() const override { return m_target; }
    // Changes made through this reference also show in GetTarget.
    CVideoRequestTarget& GetVideoTarget() { return m_target; }

private:
    CVideoRequestTarget m_target;
};

} // namespace QuarnAV
