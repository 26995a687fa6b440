// The description of a QuickTime movie: its first enabled visual track and its
// first enabled sound track. Without QuickTime's own types, for the probes.
#pragma once

#include <windef.h>

namespace QuarnAV {

class CMediaFileStreamsInfo;

// False when the file is no movie or neither track is there.
bool GetQuickTimeStreams(LPCTSTR path, CMediaFileStreamsInfo& info);

} // namespace QuarnAV
