#include "caches/MineAnswers.h"

#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/frames/AudioFrame.h"
#include "readers/mine/Mine.h"
#include "readers/mine/requests/AudioRequest.h"
#include "readers/mine/requests/FormatRequest.h"

namespace QuarnAV {

CRefEvent* NewAnswerEvent()
{
    auto* event = new CRefEvent(true, false);
    event->AddRef();
    event->AddRef();
    return event;
}

void SetAnswerEvent(LONG, const CMineRequestTarget&, LONG, ULONG_PTR user)
{
    auto* event = reinterpret_cast<CRefEvent*>(user);
    event->Set();
    event->Release();
}

Kernel::CPtr<CMediaFileStreamsInfo> GetPrimarySound(CMine* mine, const CString& path, DWORD wait,
                                                     const CAudioStreamInfo*& sound, LONG& stream)
{
    sound = nullptr;
    if (!mine)
        return nullptr;
    CRefEvent* answered = NewAnswerEvent();
    LONG id = 0;
    mine->RequestFormats(CFormatRequest(path, 0, &SetAnswerEvent, reinterpret_cast<ULONG_PTR>(answered), 0, 2), id);
    const bool in = ::WaitForSingleObject(*answered, wait) == WAIT_OBJECT_0;
    answered->Release();
    if (!in) {
        mine->RevokeFormatRequest(id);
        return nullptr;
    }
    Kernel::CPtr<CMediaFileStreamsInfo> streams = mine->FetchFormats(id);
    if (streams)
        sound = streams->GetPrimaryAudio(&stream);
    return streams;
}

bool FetchSoundFrames(CMine* mine, const CString& path, LONG stream, const CAudioStreamInfo& sound, LONGLONG from,
                      LONGLONG to, DWORD wait, std::vector<CContextPtr<CAudioFrame>>& frames)
{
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
