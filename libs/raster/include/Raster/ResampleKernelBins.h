// A filter kernel sampled ahead of time at a number of phases between two
// samples, for resampling audio: each bin holds the taps of one phase.
#pragma once

#include <Raster/FilterKernel.h>

#include <vector>

namespace Raster {

class CResampleKernel_Bins
{
public:
    struct Bin {
        int first { 0 }; // offset of the first tap from the nearest sample
        int last { -1 };  // offset of the last tap
        std::vector<float> coefficients; // last - first + 1 values, summing to 1
    };

    // The phases between two samples: bins run from -count/2 to +count/2.
    void SetSamplesPerPoint(int count) { m_samplesPerPoint = count; }
    // Below 1 the kernel widens by its reciprocal, to filter out what a lower
    // rate cannot hold.
    void SetScaleFactor(double factor) { m_scaleFactor = factor; }
    // The shape; parameter and limit are kept for kinds that use them.
    void SetFilterKernel(FilterKernelType type, double parameter, double limit);
    // False when the settings cannot make bins.
    bool Init();
    void SampleBins();

    int GetSamplesPerPoint() const { return m_samplesPerPoint; }
    // Phases outside -count/2 .. count/2 are held to the ends.
    const Bin& GetBin(int phase) const;

private:
    int m_samplesPerPoint { 512 };
    double m_scaleFactor { 1.0 };
    FilterKernelType m_type { FilterKernel_Tent };
    double m_parameter { 0.0 };
    double m_limit { 1e300 };
    bool m_ready { false };
    std::vector<Bin> m_bins;
};

} // namespace Raster

using Raster::CResampleKernel_Bins;
