/*
 * Takes requests from clients and passes them to the video, audio and format providers. Each
 * request gets an id and is then either answered at once through its callback or left with its
 * provider while the worker thread is woken to serve it. Fetch and revoke calls go straight to the
 * provider by id. Shutdown ends the thread first and then has the providers answer what still
 * waits.
 */
#include "readers/mine/Mine.h"

#include "readers/mine/AbandonedThreads.h"
#include "readers/mine/requests/AudioRequest.h"
#include "readers/mine/requests/FormatRequest.h"
#include "readers/mine/MineMessages.h"
#include "readers/mine/requests/VideoRequest.h"

#include <windows.h>

namespace QuarnAV {

namespace {
std::atomic<LONG> s_lastId { 0 };
} // namespace

LONG CMine::NextRequestId()
{
    for (;;) {
        // Wraps through the negative values; 0 is skipped.
        LONG id = LONG(ULONG(s_lastId.fetch_add(1)) + 1U);
        if (id != 0)
            return id;
    }
}

CMine::~CMine() = default;

void CMine::Refuse(const CBaseRequest& request, LONG id, LONG result)
{
    // A request without a callback gets no notice.
    if (MineCallback callback = request.GetCallback())
        callback(id, request.GetTarget(), result, request.GetUserValue());
}

// The request is already in the provider when the flag is read here, and Shutdown sets the flag
// before it empties the providers. A request that arrives during a shutdown is therefore met by
// one side or the other.
void CMine::Queued(CBaseProvider& provider)
{
    // After a shutdown nothing would serve the request: it is answered at once.
    if (m_shutDown)
        provider.ClearRequests();
    else
        WakeUp();
}

void CMine::RequestVideoFrame(const CVideoRequest& request, LONG& id)
{
    id = NextRequestId();
    if (request.GetPriority() >= CBaseProvider::PriorityCount)
        return Refuse(request, id, E_INVALIDARG);
    // True means the provider needs no reader for this request, so the callback gets 0 right away.
    if (m_video.Request(request, id))
        return Refuse(request, id, 0);
    Queued(m_video);
}

void CMine::RequestAudioSamples(const CAudioRequest& request, LONG& id)
{
    id = NextRequestId();
    LONG result = 0;
    // The audio provider sets the result itself, so an answer given at once can carry its own
    // code.
    if (m_audio.Request(request, id, result))
        return Refuse(request, id, result);
    Queued(m_audio);
}

void CMine::RequestFormats(const CFormatRequest& request, LONG& id)
{
    id = NextRequestId();
    if (request.GetPriority() >= CBaseProvider::PriorityCount)
        return Refuse(request, id, E_INVALIDARG);
    if (m_format.Request(request, id))
        return Refuse(request, id, 0);
    Queued(m_format);
}

void CMine::RevokeVideoRequest(LONG id)
{
    m_video.Revoke(id);
}

void CMine::RevokeAudioRequest(LONG id)
{
    m_audio.Revoke(id);
}

void CMine::RevokeFormatRequest(LONG id)
{
    m_format.Revoke(id);
}

CContextPtr<CVideoFrame> CMine::FetchVideoFrame(LONG id)
{
    CContextPtr<CMediaFrame> frame = m_video.Fetch(id);
    // The cast gives null for an empty result or another kind of frame, and the caller then gets
    // an empty pointer.
    return CContextPtr<CVideoFrame>(dynamic_cast<CVideoFrame*>(frame.Get()));
}

bool CMine::FetchAudioSamples(LONG id, std::vector<CContextPtr<CAudioFrame>>& frames)
{
    return m_audio.Fetch(id, frames);
}

Kernel::CPtr<CMediaFileStreamsInfo> CMine::FetchFormats(LONG id)
{
    return m_format.Fetch(id);
}

void CMine::Shutdown()
{
    // Set before the wait, so that requests made from now on are no longer left for the thread.
    m_shutDown = true;
    Abort();
    // The thread stops its readers within the stop time; a little more for itself.
    if (!WaitUntilFinished(GetStopTimeout() + 2000))
        ReportMineMessage(L"The media request thread did not stop in time.");
    // The providers come after the wait so that, once the thread has ended, it cannot take entries
    // while they are being answered.
    m_audio.Shutdown();
    m_video.Shutdown();
    m_format.Shutdown();
    CAbandonedThreads::Instance().Reap();
}

} // namespace QuarnAV
