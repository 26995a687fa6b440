// Waiting for the mine's answers in the analysis services: an event that the
// answer sets, kept alive by a reference of the answer's own, so a waiter
// that gives up may let go first; and the description of a media file's
// primary sound stream.
#pragma once

#include "engine/frames/ContextPtr.h"
#include "engine/module/RefEvent.h"

#include <Kernel/Ptr.h>

#include <afx.h>

#include <vector>

namespace QuarnAV {

class CAudioFrame;
class CAudioStreamInfo;
class CMediaFileStreamsInfo;
class CMine;
class CMineRequestTarget;
class CVideoFrame;
class CVideoStreamInfo;

// An event with two references: the waiter's and the answer's.
CRefEvent* NewAnswerEvent();
// The mine's callback: the user value is the event.
void SetAnswerEvent(LONG id, const CMineRequestTarget& target, LONG result, ULONG_PTR user);
// The file's streams and its primary sound stream with its index; sound is
// null when there is none or the mine did not answer within the wait (the
// request is then revoked).
Kernel::CPtr<CMediaFileStreamsInfo> GetPrimarySound(CMine* mine, const CString& path, DWORD wait,
                                                     const CAudioStreamInfo*& sound, LONG& stream);

// The file's streams and the video of the stream asked for; video is null
// when that stream is not a video stream or as for GetPrimarySound.
Kernel::CPtr<CMediaFileStreamsInfo> GetVideoOfStream(CMine* mine, const CString& path, LONG stream, DWORD wait,
                                                      const CVideoStreamInfo*& video);

// One decoded picture of the stream; null when the mine did not answer within
// the wait (the request is then revoked) or has no picture for it.
CContextPtr<CVideoFrame> FetchVideoFrame(CMine* mine, const CString& path, LONG stream, const CVideoStreamInfo& video,
                                         LONG frame, DWORD wait);

// The decoded frames of the samples from `from` to `to` of the stream; false
// when the mine did not answer within the wait (the request is then revoked)
// or has no frames for them.
bool FetchSoundFrames(CMine* mine, const CString& path, LONG stream, const CAudioStreamInfo& sound, LONGLONG from,
                      LONGLONG to, DWORD wait, std::vector<CContextPtr<CAudioFrame>>& frames);

} // namespace QuarnAV
