/*
 * Picks the source frames for one output frame: a single tap, or a run of kernel taps that AddTap
 * clamps and merges and Normalize then scales.
 */
#include "engine/audio/ResampleTaps.h"
#include "engine/audio/ResampleKernel.h"
#include "engine/time/Rounding.h"

#include <cmath>

namespace QuarnAV {

void CResampleTaps::Build(double position, double outPeriod, const CResampleKernel* kernel, LONG lowest,
                          LONG highest, double inPeriod)
{
    m_taps.clear();
    m_lowest = lowest;
    m_highest = highest;
    // A period of 0 (or not a number) has no source frames to spread over; the
    // position itself is the one tap.
    if (!(std::fabs(inPeriod) > 0.0) || !std::isfinite(inPeriod)) {
        AddTap(RoundTiesUp32(position), 1.0);
        return;
    }
    if (!kernel || std::fabs(outPeriod / inPeriod) >= 1.0) {
        AddTap(RoundTiesUp32(std::floor(position / inPeriod) * inPeriod), 1.0);
        return;
    }
    const double support = kernel->GetSupport();
    // Kernels have a few units of support; anything else would mean a runaway loop.
    const LONG n = (support > 0.0 && support < 1024.0) ? LONG(std::ceil(support)) : 1;
    const double x = position / inPeriod;
    const double k = std::floor(x);
    // f is the distance from the middle of source frame k. With n = 2 and x = 10.75, f is 0.25 and
    // the taps are frames 10 and 11, at offsets -0.25 and 0.75; at x = 10.25 they are 9 and 10.
    const double f = x - k - 0.5;
    LONG first = -(n >> 1);
    if (n % 2 == 0 && f > 0.0)
        ++first;
    for (LONG i = first; i < first + n; ++i)
        AddTap(RoundTiesUp32((k + double(i)) * inPeriod), kernel->GetValue(double(i) - f));
    Normalize();
}

void CResampleTaps::AddTap(LONG position, double weight)
{
    // The negated test also drops a NaN weight.
    if (!(std::fabs(weight) >= 0.002))
        return;
    // Clamping comes before the search, so taps beyond a limit pile their weight onto the edge
    // frame.
    if (position < m_lowest)
        position = m_lowest;
    if (position > m_highest)
        position = m_highest;
    for (Tap& tap : m_taps) {
        if (tap.position == position) {
            tap.weight += weight;
            return;
        }
    }
    m_taps.push_back(Tap { position, weight });
}

void CResampleTaps::Normalize()
{
    double sum = GetWeightSum();
    // Weights that cancel out are left alone, since dividing by a sum near 0 would blow them up.
    if (std::fabs(sum) <= 1e-6)
        return;
    double scale = 1.0 / sum;
    for (Tap& tap : m_taps)
        tap.weight *= scale;
}

double CResampleTaps::GetWeightSum() const
{
    double sum = 0.0;
    for (const Tap& tap : m_taps)
        sum += tap.weight;
    return sum;
}

} // namespace QuarnAV
