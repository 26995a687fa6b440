/*
 * Turns the mine's asynchronous requests into calls that block for at most the given wait. Each
 * fetch passes an event from NewAnswerEvent as the request's user value with SetAnswerEvent as the
 * callback, waits on it, drops its own reference, and then either collects the answer by the
 * request's id or revokes the request. GetPrimarySound and GetVideoOfStream both go through
 * FetchStreams and pick their stream out of its result.
 */
#include "caches/MineAnswers.h"

#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/formats/VideoStreamInfoArray.h"
#include "engine/frames/AudioFrame.h"
#include "readers/mine/Mine.h"
#include "readers/mine/requests/AudioRequest.h"
#include "readers/mine/requests/FormatRequest.h"
#include "readers/mine/requests/VideoRequest.h"
#include "engine/frames/VideoFrame.h"

namespace QuarnAV {

CRefEvent* NewAnswerEvent()
{
    auto* event = new CRefEvent(true, false);
    // One reference is released by the waiting function, the other by SetAnswerEvent, in whichever
    // order they finish.
    event->AddRef();
    event->AddRef();
    return event;
}

void SetAnswerEvent(LONG, const CMineRequestTarget&, LONG, ULONG_PTR user)
{
    auto* event = reinterpret_cast<CRefEvent*>(user);
    // Set comes first: the release may drop the last reference, after which the event must not be
    // touched.
    event->Set();
    event->Release();
}

namespace {

// The file's stream descriptions, or null when the mine did not answer within
// the wait (the request is then revoked).
Kernel::CPtr<CMediaFileStreamsInfo> FetchStreams(CMine* mine, const CString& path, DWORD wait)
{
    if (!mine)
        return nullptr;
    CRefEvent* answered = NewAnswerEvent();
    LONG id = 0;
    mine->RequestFormats(CFormatRequest(path, 0, &SetAnswerEvent, reinterpret_cast<ULONG_PTR>(answered), 0, 2), id);
    const bool in = ::WaitForSingleObject(*answered, wait) == WAIT_OBJECT_0;
    // Only the waiter's reference goes here. After a timeout the answer still has its own, so a
    // late callback sets a live event.
    answered->Release();
    if (!in) {
        mine->RevokeFormatRequest(id);
        return nullptr;
    }
    return mine->FetchFormats(id);
}

} // namespace

Kernel::CPtr<CMediaFileStreamsInfo> GetPrimarySound(CMine* mine, const CString& path, DWORD wait,
                                                     const CAudioStreamInfo*& sound, LONG& stream)
{
    sound = nullptr;
    Kernel::CPtr<CMediaFileStreamsInfo> streams = FetchStreams(mine, path, wait);
    if (streams)
        sound = streams->GetPrimaryAudio(&stream);
    // The sound pointer was obtained from this object, so the caller should hold the returned
    // streams for as long as it uses sound.
    return streams;
}

Kernel::CPtr<CMediaFileStreamsInfo> GetVideoOfStream(CMine* mine, const CString& path, LONG stream, DWORD wait,
                                                      const CVideoStreamInfo*& video)
{
    video = nullptr;
    Kernel::CPtr<CMediaFileStreamsInfo> streams = FetchStreams(mine, path, wait);
    const CVideoStreamInfoArray* formats = streams ? streams->GetVideoStream(stream) : nullptr;
    // Only the stream's first format is looked at; the cast gives null if it is not a
    // CVideoStreamInfo.
    if (formats && formats->GetFormatCount() > 0)
        video = dynamic_cast<const CVideoStreamInfo*>(formats->GetFormat(0));
    return streams;
}

CContextPtr<CVideoFrame> FetchVideoFrame(CMine* mine, const CString& path, LONG stream, const CVideoStreamInfo& video,
                                         LONG frame, DWORD wait)
{
    if (!mine)
        return nullptr;
    CRefEvent* answered = NewAnswerEvent();
    LONG id = 0;
    mine->RequestVideoFrame(
        CVideoRequest(path, stream, video, frame, &SetAnswerEvent, reinterpret_cast<ULONG_PTR>(answered), false, 0, 1),
        id);
    const bool in = ::WaitForSingleObject(*answered, wait) == WAIT_OBJECT_0;
    answered->Release();
    if (!in) {
        mine->RevokeVideoRequest(id);
        return nullptr;
    }
    return mine->FetchVideoFrame(id);
}

bool FetchSoundFrames(CMine* mine, const CString& path, LONG stream, const CAudioStreamInfo& sound, LONGLONG from,
                      LONGLONG to, DWORD wait, std::vector<CContextPtr<CAudioFrame>>& frames)
{
    // Cleared before the first return, so a call without an answer does not leave an earlier
    // call's frames behind.
    frames.clear();
    if (!mine)
        return false;
    CRefEvent* answered = NewAnswerEvent();
    LONG id = 0;
    mine->RequestAudioSamples(CAudioRequest(path, stream, sound, CTRange(CTPos(from), CTPos(to)), &SetAnswerEvent,
                                            reinterpret_cast<ULONG_PTR>(answered), false, 0, 1),
                              id);
    const bool in = ::WaitForSingleObject(*answered, wait) == WAIT_OBJECT_0;
    answered->Release();
    if (!in) {
        mine->RevokeAudioRequest(id);
        return false;
    }
    return mine->FetchAudioSamples(id, frames);
}

} // namespace QuarnAV
