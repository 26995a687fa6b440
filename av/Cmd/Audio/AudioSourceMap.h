// Which samples of a file land where in a block: per segment, the block
// positions it fills, the file samples to ask for, and the transform from
// block positions to file sample positions; with the filter used when the
// clip's rate differs from the output's.
#pragma once

#include "engine/time/TRange.h"
#include "engine/time/TimeXForm.h"

#include <Raster/ResampleKernelBins.h>

#include <memory>
#include <vector>

namespace QuarnAV::Cmd::Audio {

class CAudioSourceMap
{
public:
    CAudioSourceMap() = default;
    CAudioSourceMap(const CAudioSourceMap&) = delete;
    CAudioSourceMap& operator=(const CAudioSourceMap&) = delete;

    // Local position t stands for file sample fileStart + t, or with loop for
    // fileStart + (t mod the file range's length), the file range repeating
    // end to end. Segments never span the end of a repeat. kernelType 0 means
    // no filter: a rate change then takes the nearest sample.
    void Build(const CTRange& localRange, const CTRange& blockRange, const CTimeXForm& localToOutput,
               const CTRange& fileRange, bool loop, int kernelType, double kernelParameter);

    size_t GetSegmentCount() const { return m_destinations.size(); }
    const CTRange& GetDestination(size_t i) const { return m_destinations[i]; }
    const CTRange& GetRequest(size_t i) const { return m_requests[i]; }
    const CTimeXForm& GetTransform(size_t i) const { return m_transforms[i]; }
    const CTRange& GetBlockCovered() const { return m_blockCovered; }
    const CResampleKernel_Bins* GetKernel() const { return m_kernel.get(); }
    const CTimeXForm& GetInverse() const { return m_inverse; }
    // File samples per output sample differ from 1.
    bool ChangesRate() const { return m_inverse.HasScale(); }

private:
    void AddSegment(LONGLONG s, LONGLONG e);

    std::vector<CTRange> m_destinations;
    std::vector<CTRange> m_requests;
    std::vector<CTimeXForm> m_transforms;
    CTRange m_blockCovered;
    std::unique_ptr<CResampleKernel_Bins> m_kernel;
    // The kernel's widest reach before and after the nearest sample.
    int m_firstTap { 0 };
    int m_lastTap { 0 };
    CTimeXForm m_inverse;

    // What the segments are built from.
    CTRange m_blockRange;
    CTRange m_fileRange;
    CTimeXForm m_localToOutput;
};

} // namespace QuarnAV::Cmd::Audio
