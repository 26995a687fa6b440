// An exported file read back through the engine's own readers, beside what
// ffmpeg decodes of it.
#pragma once
#include <string>

namespace exporttest {

struct ReadBack {
    bool described { false };
    // The worst PSNR (dB) of the frames read, against ffmpeg's decoding.
    double worstPsnr { 0 };
    int framesRead { 0 };
    // The whole sound read equals ffmpeg's 16-bit samples (true without sound).
    bool soundEqual { true };
    size_t soundBytes { 0 };
};

// Reads the first, a middle and the last of `frames` pictures of the first
// video stream (numbered at `rate` when the file's frames come at times of
// their own) and the whole first sound stream.
ReadBack ReadBackThroughTheReaders(const std::string &file, int frames, double rate);

} // namespace exporttest
