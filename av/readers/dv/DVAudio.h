// The sound of one 25 Mbit/s DV frame, taken out of its audio blocks: the
// frame's rate and sample count from the audio source pack, and the samples
// put back in order from the audio shuffle, in the 16-bit layout (left
// channel in the first half of the sequences, right in the second) or the
// 12-bit layout (one half of the sequences, both channels, widened to 16
// bits). Frames come from files, so every count is checked before use.
#pragma once

#include <windef.h>

#include <cstddef>

namespace QuarnAV::DVAudio {

// The stereo sample frames a decoded DV frame's buffer holds.
constexpr int MaxFrameSamples = 1944;

struct FrameSound {
    int rate { 0 };
    int samples { 0 };
};

// The rate and sample count the frame's audio source pack gives; false for a
// frame of neither DV size, a rate code with no rate, or more samples than a
// frame's buffer holds.
bool ReadFrameSound(const BYTE* frame, size_t frameBytes, FrameSound& sound);
// Writes MaxFrameSamples interleaved stereo 16-bit sample frames to out (the
// frame's samples first, zeros after); false when the frame has no sound it
// can read, out then unspecified.
bool ExtractFrameAudio(const BYTE* frame, size_t frameBytes, short* out, FrameSound& sound);
// A 12-bit nonlinear code (0 to 4095) as a 16-bit sample.
short Widen12(int code);
// The stereo sample frame that sample unit 0 of audio block b (0 to 8) of
// sequence s belongs to; sample unit k goes to that plus k times 54 (625/50)
// or 45 (525/60).
int BaseSampleFrame(bool is625, int sequence, int block);

} // namespace QuarnAV::DVAudio
