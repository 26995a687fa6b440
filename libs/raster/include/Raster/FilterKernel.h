// One-dimensional filter kernels for temporal and audio resampling: a shape, a
// scale that widens it, its support and its value at an offset.
#pragma once

namespace Raster {

// The engine's kernel codes.
enum FilterKernelType : int {
    FilterKernel_None = 0,
    FilterKernel_Box = 1,       // 1 over |t| < 1/2
    FilterKernel_SlopedBox = 2, // 1 over |t| <= 1/4, falling linearly to 0 at 3/4
    FilterKernel_Tent = 3,      // 1 - |t| over |t| < 1
    FilterKernel_Cubic = 4,     // Catmull-Rom (a = -1/2) over |t| < 2
    FilterKernel_WindowedSinc = 8, // sinc(t) sinc(t / a) over |t| < a, a the parameter (2 when not above 0)
};

class CFilterKernel
{
public:
    // Null for an unknown type; None is a single unit impulse of support 1.
    static CFilterKernel* _Create_(FilterKernelType type);
    static void _Destroy_(CFilterKernel* kernel);

    FilterKernelType GetType() const { return m_type; }
    // A scale s stretches the kernel s times wider (and 1/s lower, so that its
    // integral stays 1).
    void SetScale(double scale) { m_scale = scale > 0 ? scale : 1.0; }
    double GetScale() const { return m_scale; }
    // The lobes of the windowed sinc either side; other kinds have none.
    void SetParameter(double parameter) { m_parameter = parameter; }
    // The width of the interval where the kernel is not 0.
    double GetSupport() const;
    double GetValue(double offset) const;

private:
    explicit CFilterKernel(FilterKernelType type) : m_type(type) {}

    // The shape at scale 1.
    double Shape(double t) const;

    FilterKernelType m_type;
    double m_scale { 1.0 };
    double m_parameter { 0.0 };
};

} // namespace Raster

using Raster::CFilterKernel;
