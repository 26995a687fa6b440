// A filter kernel as temporal resampling sees it: its support at scale 1 and its
// value at an offset in source units. The raster library's filter kernels are
// handed to the taps through this.
#pragma once

namespace QuarnAV {

class CResampleKernel
{
public:
    virtual ~CResampleKernel() = default;
    virtual double GetSupport() const = 0;
    virtual double GetValue(double offset) const = 0;
};

} // namespace QuarnAV
