// What the container code keeps to itself of a movie file's header: the
// movie's preferred rate and time scale, and per track its matrix and edit
// list. Read straight from the file's atoms; every size is checked against
// its parent atom, so a damaged header gives nothing rather than bad values.
#pragma once
#include "MovieModel.h"
#include <vector>

namespace qt {

struct FileEdit {
    SInt64 duration = 0;      // in the movie header's time scale
    SInt64 mediaTime = -1;    // in the media's time scale; -1: an empty edit
    Fixed rate = 1 << 16;
};

struct FileTrackHeader {
    UInt32 trackId = 0;
    MatrixRecord matrix{};
    bool hasEdits = false;
    std::vector<FileEdit> edits;
};

struct FileMovieHeader {
    TimeScale scale = 0;
    Fixed rate = 1 << 16;
    std::vector<FileTrackHeader> tracks;
};

// The identity matrix of QuickTime's 16.16 and 2.30 fixed-point entries.
MatrixRecord IdentityMatrix();

// False when the file has no readable movie header.
bool ReadMovieHeader(const SampleFile &file, FileMovieHeader &out);

} // namespace qt
