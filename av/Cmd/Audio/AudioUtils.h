// The audio graph's sample operations: the engine's sample kernels (copy,
// add, masked add, conversion and resampling, engine/frames/AudioKernels.h)
// under the graph's names, and the operations that build per-sample mask data
// (pan and volume matrices and envelopes).
#pragma once

#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioKernels.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TPos.h"

#include "records/1DFunction.h"

#include <Kernel/Matrix.h>
#include <Raster/ResampleKernelBins.h>

namespace QuarnAV::Cmd::Audio::AudioUtils {

using CMatrix = Kernel::CMatrix<double>;
using CEnvelopeFn = C1DFunction<CTPos, double>;

using AudioKernels::Add;
using AudioKernels::Clamp16;
using AudioKernels::ConvertBuffer;
using AudioKernels::Copy;
using AudioKernels::HalfUp;
using AudioKernels::IsUnityGain;
using AudioKernels::IsZeroGain;
using AudioKernels::MaskedAdd;
using AudioKernels::Nearest;
using AudioKernels::Resample;
using AudioKernels::UnityTolerance;
using AudioKernels::ZeroGain;

// The linear 2 x 2 gain matrix of a pan position and mode (rows are outputs);
// an unknown mode gives the identity.
CMatrix PanMatrix(double pan, int mode);
// A volume envelope's value as a linear factor: a fader position through the
// cube law.
double VolumeFactor(const CEnvelopeFn& envelope, double value);
// A uniform scale k x I within 1e-6.
bool IsUniformScale(const CMatrix& m, double& k);

// Masks: 4-channel float buffers hold a 2 x 2 matrix per sample (channel
// 2r + c is row r, column c); factor buffers one float channel. Envelopes are
// evaluated at the sample offset.
bool FillWithMatrix(CAudioBuffer& q, const CMatrix& m);
bool MultiplyByMatrix(CAudioBuffer& q, const CMatrix& c);
bool MultiplyByFactors(CAudioBuffer& q, const CAudioBuffer& v);
bool SetFromPanEnvelope(CAudioBuffer& q, const CEnvelopeFn& envelope, int mode);
bool MultiplyByPanEnvelope(CAudioBuffer& q, const CEnvelopeFn& envelope, int mode);
bool SetFromVolumeEnvelope(CAudioBuffer& v, const CEnvelopeFn& envelope);
bool MultiplyByVolumeEnvelope(CAudioBuffer& v, const CEnvelopeFn& envelope);

} // namespace QuarnAV::Cmd::Audio::AudioUtils
