// Process-wide media switches and what the system offers for movies: the MP3
// decoding switch the reading graphs and the Windows Media probe consult, and
// whether QuickTime movies can be read.
#pragma once

#include <windef.h>

#include <cstdint>

struct FSSpec;
struct MovieType;

namespace QuarnAV {

// Off until turned on.
bool IsMP3DecodeEnabled();
void EnableMP3(bool enable = true);
// Decoding and encoding apart: the audio compressor lists offer the system's
// MP3 encoder only while encoding is on.
void EnableMP3(bool decode, bool encode);
bool IsMP3EncodeEnabled();

namespace QuickTime {

// The Movie Toolbox answers its version.
bool IsQuickTimeInstalled();
// The file (by its program path) is a QuickTime movie file.
bool IsMovieFile(LPCWSTR path);
// QuickTime's specification of a file by its program path: the file
// system's own name of the file reaches QuickTime whatever characters it
// holds. False for no path or one QuickTime refuses.
bool FileSpecOf(LPCWSTR path, FSSpec& location);
// Opens the movie of a path (active) and its file. False leaves nothing open.
bool OpenMovieFile(LPCWSTR path, MovieType*& movie, int16_t& fileRef);

} // namespace QuickTime

} // namespace QuarnAV
