// The sample kernels of the engine: copy with conversion, add with a gain,
// add with a gain and a per-sample mask, and resampling through a time
// transform. They fix the engine's sample arithmetic: 16-bit samples are
// 2^-15 of full scale and come back with 32768, rounded to nearest (ties to
// even) and clamped; 8-bit samples are unsigned around 128; a gain of at most
// 1e-24 adds nothing and one within 1e-6 of 1 is exactly 1. The audio graph
// and the readers that convert or resample sound both use them.
//
// Every kernel checks that the channels and sample spans it is given lie in
// its buffers and answers false, writing nothing, when they do not. A pairing
// of sample types it has no arithmetic for shows the not-implemented message
// and answers false, the destination unchanged.
#pragma once

#include "engine/frames/AudioBuffer.h"
#include "engine/time/TimeXForm.h"

#include <Raster/ResampleKernelBins.h>

namespace QuarnAV::AudioKernels {

constexpr double ZeroGain = 1e-24;
constexpr double UnityTolerance = 1e-6;

bool IsZeroGain(double gain);
bool IsUnityGain(double gain);
// Ties to even, in double precision.
double Nearest(double x);
// floor(x + 0.5).
LONGLONG HalfUp(double x);
short Clamp16(double x);

// Single channels: count samples from each start.
bool Copy(CAudioBuffer& dst, const CAudioBuffer& src, int dstChannel, int srcChannel, DWORD dstStart, DWORD count,
          DWORD srcStart, double gain);
bool Add(CAudioBuffer& dst, const CAudioBuffer& src, int dstChannel, int srcChannel, DWORD dstStart, DWORD count,
         DWORD srcStart, double gain);
bool MaskedAdd(CAudioBuffer& dst, const CAudioBuffer& src, const CAudioBuffer& mask, int dstChannel, int srcChannel,
               int maskChannel, DWORD dstStart, DWORD count, DWORD srcStart, DWORD maskStart, double gain);

// Every channel: one byte copy when the buffers are alike, interleaved and the
// gain is unity; otherwise destination channel c from source channel
// min(c, source channels - 1).
bool ConvertBuffer(CAudioBuffer& dst, const CAudioBuffer& src, DWORD dstStart, DWORD count, DWORD srcStart,
                   double gain);

// Output sample i of [dstStart, dstStart + count) is read around source
// position x = translation + scale * i, from the source samples in
// [first, end) only (a negative first or end means the source's whole
// length). With a kernel the taps of the bin nearest x's phase are summed;
// without one the nearest sample is taken. Output samples with nothing to read
// are left as they are.
bool Resample(CAudioBuffer& dst, const CAudioBuffer& src, DWORD dstStart, DWORD count, const CTimeXForm& transform,
              const CResampleKernel_Bins* kernel, LONG first, LONG end);

} // namespace QuarnAV::AudioKernels
