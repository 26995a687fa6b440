// The run states of engine objects and the notifications they send their observers.
#pragma once

#include <windef.h>

namespace QuarnAV {

enum PlayState : LONG
{
    PlayState_Stop = 0,
    PlayState_Pause = 1,
    PlayState_Play = 2,
};

// Each value travels with a 64-bit parameter, named beside it.
enum NotifyMsg : LONG
{
    Notify_StateReached = 0,   // the new PlayState
    Notify_SeekBegins = 1,     // the timeline position in ticks
    Notify_StreamsEnded = 2,   // 0
    Notify_ExportDone = 3,     // the exporter's result code
    Notify_FrameShown = 4,     // the value the video device passed back with the frame
    Notify_FormatsChanged = 5, // 0
};

class CPlayable;

// An observer is the pair (callback, cookie); the cookie is pointer-sized so that
// a parent can pass itself.
using PlayableObserver = void (*)(CPlayable* sender, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie);

} // namespace QuarnAV
