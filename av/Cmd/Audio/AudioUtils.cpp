/*
 * Builds and combines the per-sample gains used as mix masks. A 2 x 2 matrix sits in four float
 * channels in row order, and a volume factor in one. The public functions check the buffer's shape
 * through Channels and return false before writing anything if it does not fit. The Set functions
 * overwrite what the buffer holds, while the Multiply functions scale it, so a mask is set or
 * filled first and multiplied afterwards.
 */
#include "Cmd/Audio/AudioUtils.h"

#include "engine/audio/FaderLaw.h"
#include "engine/audio/PanLaw.h"

#include <algorithm>
#include <cmath>

namespace QuarnAV::Cmd::Audio::AudioUtils {

namespace {

// The planar channels of a mask or factor buffer, all samples.
bool Channels(CAudioBuffer& b, int count, float* channels[4])
{
    // The count has to match exactly, since callers index the channel array up to that count.
    if (!b.IsInternal() || b.GetChannelCount() != count)
        return false;
    for (int c = 0; c < count; ++c) {
        channels[c] = b.GetDataFloat(c, 0);
        // A null channel pointer is accepted for a buffer without samples, where the callers'
        // loops do not run.
        if (!channels[c] && b.GetSampleCount() != 0)
            return false;
    }
    return true;
}

// The matrix of sample t becomes m times it, from the values before the step.
void MultiplyAt(float* c[4], DWORD t, const CMatrix& m)
{
    // The four old values are read first because the writes go to the same places. With m swapping
    // the rows, (1, 2, 3, 4) becomes (3, 4, 1, 2); without the copies the third result would read
    // the new 3 instead of 1.
    const double q00 = c[0][t], q01 = c[1][t], q10 = c[2][t], q11 = c[3][t];
    c[0][t] = float(m(0, 0) * q00 + m(0, 1) * q10);
    c[1][t] = float(m(0, 0) * q01 + m(0, 1) * q11);
    c[2][t] = float(m(1, 0) * q00 + m(1, 1) * q10);
    c[3][t] = float(m(1, 0) * q01 + m(1, 1) * q11);
}

// Q(t) = P(e(t)) x Q(t), or P(e(t)) itself.
bool ApplyPanEnvelope(CAudioBuffer& q, const CEnvelopeFn& envelope, int mode, bool multiply)
{
    float* c[4];
    if (!Channels(q, 4, c))
        return false;
    for (DWORD t = 0; t < q.GetSampleCount(); ++t) {
        // The envelope's time is the index in the buffer, so position 0 is the buffer's first
        // sample, wherever the buffer lies in the block.
        const CMatrix p = PanMatrix(envelope.Evaluate(CTPos(LONGLONG(t))), mode);
        if (!multiply) {
            for (int k = 0; k < 4; ++k)
                c[k][t] = float(p(k / 2, k % 2));
            continue;
        }
        MultiplyAt(c, t, p);
    }
    return true;
}

bool ApplyVolumeEnvelope(CAudioBuffer& v, const CEnvelopeFn& envelope, bool multiply)
{
    float* c[4];
    if (!Channels(v, 1, c))
        return false;
    for (DWORD t = 0; t < v.GetSampleCount(); ++t) {
        const double factor = VolumeFactor(envelope, envelope.Evaluate(CTPos(LONGLONG(t))));
        c[0][t] = float(multiply ? c[0][t] * factor : factor);
    }
    return true;
}

} // namespace

CMatrix PanMatrix(double pan, int mode)
{
    // Fader positions of the identity, for a mode the law leaves alone.
    double g[4] = { 0.0, -1.0, -1.0, 0.0 };
    CPanLaw(pan, mode).GetFaderMatrix(g);
    CMatrix m(2, 2);
    for (int k = 0; k < 4; ++k)
        m(k / 2, k % 2) = FaderPosToLinear(g[k]);
    return m;
}

double VolumeFactor(const CEnvelopeFn&, double value)
{
    return FaderPosToLinear(value);
}

bool IsUniformScale(const CMatrix& m, double& k)
{
    if (m.GetRows() != 2 || m.GetCols() != 2)
        return false;
    // Both diagonal gains must agree and the cross gains vanish within the tolerance. Gains of 0.5
    // and 0.5 give k = 0.5; on failure k is left untouched.
    if (std::abs(m(0, 1)) > UnityTolerance || std::abs(m(1, 0)) > UnityTolerance
        || std::abs(m(0, 0) - m(1, 1)) > UnityTolerance)
        return false;
    k = m(0, 0);
    return true;
}

bool FillWithMatrix(CAudioBuffer& q, const CMatrix& m)
{
    float* c[4];
    if (m.GetRows() != 2 || m.GetCols() != 2 || !Channels(q, 4, c))
        return false;
    for (int k = 0; k < 4; ++k)
        std::fill(c[k], c[k] + q.GetSampleCount(), float(m(k / 2, k % 2)));
    return true;
}

bool MultiplyByMatrix(CAudioBuffer& q, const CMatrix& m)
{
    float* c[4];
    if (m.GetRows() != 2 || m.GetCols() != 2 || !Channels(q, 4, c))
        return false;
    for (DWORD t = 0; t < q.GetSampleCount(); ++t)
        MultiplyAt(c, t, m);
    return true;
}

bool MultiplyByFactors(CAudioBuffer& q, const CAudioBuffer& v)
{
    float* c[4];
    // The factor buffer may be longer than the matrix buffer but not shorter, as it is read at the
    // same index.
    if (!Channels(q, 4, c) || !v.IsInternal() || v.GetChannelCount() != 1
        || v.GetSampleCount() < q.GetSampleCount())
        return false;
    const float* f = v.GetDataFloat(0, 0);
    if (!f && q.GetSampleCount() != 0)
        return false;
    for (DWORD t = 0; t < q.GetSampleCount(); ++t)
        for (int k = 0; k < 4; ++k)
            c[k][t] *= f[t];
    return true;
}

bool SetFromPanEnvelope(CAudioBuffer& q, const CEnvelopeFn& envelope, int mode)
{
    return ApplyPanEnvelope(q, envelope, mode, false);
}

bool MultiplyByPanEnvelope(CAudioBuffer& q, const CEnvelopeFn& envelope, int mode)
{
    return ApplyPanEnvelope(q, envelope, mode, true);
}

bool SetFromVolumeEnvelope(CAudioBuffer& v, const CEnvelopeFn& envelope)
{
    return ApplyVolumeEnvelope(v, envelope, false);
}

bool MultiplyByVolumeEnvelope(CAudioBuffer& v, const CEnvelopeFn& envelope)
{
    return ApplyVolumeEnvelope(v, envelope, true);
}

} // namespace QuarnAV::Cmd::Audio::AudioUtils
