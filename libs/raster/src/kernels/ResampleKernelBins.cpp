/*
 * Precomputes resampling weights for a set of subpixel phases. The order is SetFilterKernel, Init,
 * SampleBins, then GetBin: changing the kernel withdraws readiness, Init checks the settings and
 * empties the bins, and SampleBins does nothing until Init has succeeded. While there are no bins,
 * GetBin returns a single weight of 1.
 */
#include <Raster/ResampleKernelBins.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Raster {

void CResampleKernel_Bins::SetFilterKernel(FilterKernelType type, double parameter, double limit)
{
    m_type = type;
    m_parameter = parameter;
    m_limit = limit;
    m_ready = false;
}

bool CResampleKernel_Bins::Init()
{
    m_ready = m_samplesPerPoint >= 2 && m_samplesPerPoint <= (1 << 16) && m_scaleFactor > 0 &&
        m_scaleFactor <= 1.0 &&
        ((m_type >= FilterKernel_None && m_type <= FilterKernel_Cubic) || m_type == FilterKernel_WindowedSinc);
    m_bins.clear();
    return m_ready;
}

void CResampleKernel_Bins::SampleBins()
{
    if (!m_ready)
        return;
    std::unique_ptr<CFilterKernel, void (*)(CFilterKernel*)> kernel(CFilterKernel::_Create_(m_type),
                                                                    &CFilterKernel::_Destroy_);
    // Shrinking widens the kernel to take in more input: a factor of 0.5 gives scale 2. The kernel
    // is not null here because Init accepts the same types as _Create_, so the two checks must
    // stay in step.
    kernel->SetScale(1.0 / m_scaleFactor);
    kernel->SetParameter(m_parameter);
    const double half = std::min(kernel->GetSupport() / 2.0, m_limit);
    const int count = m_samplesPerPoint;
    // The extra bin covers both end phases: 4 samples per point give f = -0.5, -0.25, 0, 0.25 and
    // 0.5, and GetBin finds phase -2 at index 0.
    m_bins.assign(size_t(count + 1), Bin {});
    for (int i = 0; i <= count; ++i) {
        // The output lies at f samples from the nearest input sample.
        const double f = double(i - count / 2) / count;
        Bin& bin = m_bins[size_t(i)];
        bin.first = int(std::ceil(f - half));
        bin.last = int(std::floor(f + half));
        double sum = 0.0;
        std::vector<double> values;
        for (int tap = bin.first; tap <= bin.last; ++tap) {
            values.push_back(kernel->GetValue(double(tap) - f));
            sum += values.back();
        }
        // Trim taps that carry nothing at either end.
        while (!values.empty() && values.front() == 0.0) {
            values.erase(values.begin());
            ++bin.first;
        }
        while (!values.empty() && values.back() == 0.0) {
            values.pop_back();
            --bin.last;
        }
        // A narrow limit can leave no whole sample in reach, as 0.1 does at f = 0.5; the bin then
        // takes sample 0 unweighted.
        if (values.empty()) {
            bin.first = bin.last = 0;
            bin.coefficients.assign(1, 1.0f);
            continue;
        }
        // Dividing by the sum makes the weights add up to 1, so flat areas keep their value. A sum
        // near zero is not divided by.
        for (double v : values)
            bin.coefficients.push_back(float(std::fabs(sum) > 1e-12 ? v / sum : v));
    }
}

const CResampleKernel_Bins::Bin& CResampleKernel_Bins::GetBin(int phase) const
{
    static const Bin kImpulse { 0, 0, { 1.0f } };
    if (m_bins.empty())
        return kImpulse;
    const int index = std::clamp(phase + m_samplesPerPoint / 2, 0, int(m_bins.size()) - 1);
    return m_bins[size_t(index)];
}

} // namespace Raster
