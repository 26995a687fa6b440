// Process-wide media switches and what the system offers for movies: the MP3
// decoding switch the reading graphs and the Windows Media probe consult, and
// whether QuickTime movies can be read.
#pragma once

#include <windef.h>

namespace QuarnAV {

// Off until turned on.
bool IsMP3DecodeEnabled();
void EnableMP3(bool enable = true);

namespace QuickTime {

// The Movie Toolbox answers its version.
bool IsQuickTimeInstalled();
// The file (by its program path) is a QuickTime movie file.
bool IsMovieFile(LPCWSTR path);

} // namespace QuickTime

} // namespace QuarnAV
