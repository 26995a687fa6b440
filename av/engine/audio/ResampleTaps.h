// The source frames, and their weights, that make one output frame when a stream
// is resampled in time. Rebuilt for every output frame.
#pragma once

#include "engine/base/EngineForward.h"

#include <vector>

namespace QuarnAV {

class CResampleTaps
{
public:
    struct Tap
    {
        LONG position;
        double weight;
    };

    CResampleTaps() = default;

    // The taps for an output frame at position (in the units of the periods). Without
    // a kernel, or when output frames are no shorter than input frames, the single
    // source frame holding the position; otherwise the kernel's taps around it.
    // Positions are kept within [lowest, highest].
    void Build(double position, double outPeriod, const CResampleKernel* kernel, LONG lowest, LONG highest,
               double inPeriod);
    // Drops weights below 0.002; a position already present takes the weight on.
    void AddTap(LONG position, double weight);
    // Scales the weights to sum to 1 unless they sum to nothing.
    void Normalize();
    double GetWeightSum() const;

    const std::vector<Tap>& GetTaps() const { return m_taps; }
    LONG GetLowest() const { return m_lowest; }
    LONG GetHighest() const { return m_highest; }

private:
    std::vector<Tap> m_taps;
    LONG m_lowest { 0 };
    LONG m_highest { -1 };
};

} // namespace QuarnAV
