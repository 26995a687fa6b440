/*
 * Evaluates the weighting curves used for resampling. Shape gives the curve at unit scale,
 * GetValue stretches it by the scale, and GetSupport tells how wide the stretched curve is, so
 * callers know which samples to weigh. Kernels come from _Create_, which returns null for an
 * unknown type, and go back through _Destroy_.
 */
#include <Raster/FilterKernel.h>

#include <cmath>

namespace Raster {

CFilterKernel* CFilterKernel::_Create_(FilterKernelType type)
{
    if ((type < FilterKernel_None || type > FilterKernel_Cubic) && type != FilterKernel_WindowedSinc)
        return nullptr;
    return new CFilterKernel(type);
}

void CFilterKernel::_Destroy_(CFilterKernel* kernel)
{
    delete kernel;
}

namespace {

double Lobes(double parameter)
{
    return parameter > 0.0 ? parameter : 2.0;
}

double Sinc(double t)
{
    // The limit at zero is 1, while the formula below would divide zero by zero.
    if (t == 0.0)
        return 1.0;
    const double x = M_PI * t;
    return std::sin(x) / x;
}

} // namespace

double CFilterKernel::GetSupport() const
{
    // Widths cover both sides of the centre: the cubic ends at 2 either way, hence 4. A windowed
    // sinc with 3 lobes at scale 2 spans 12.
    switch (m_type) {
    case FilterKernel_WindowedSinc: return 2.0 * Lobes(m_parameter) * m_scale;
    case FilterKernel_SlopedBox: return 1.5 * m_scale;
    case FilterKernel_Tent: return 2.0 * m_scale;
    case FilterKernel_Cubic: return 4.0 * m_scale;
    default: return 1.0 * m_scale;
    }
}

double CFilterKernel::Shape(double t) const
{
    t = std::fabs(t);
    switch (m_type) {
    case FilterKernel_SlopedBox:
        return t <= 0.25 ? 1.0 : t < 0.75 ? (0.75 - t) * 2.0 : 0.0;
    case FilterKernel_Tent:
        return t < 1.0 ? 1.0 - t : 0.0;
    case FilterKernel_WindowedSinc: {
        const double a = Lobes(m_parameter);
        return t < a ? Sinc(t) * Sinc(t / a) : 0.0;
    }
    case FilterKernel_Cubic:
        if (t < 1.0)
            return 1.5 * t * t * t - 2.5 * t * t + 1.0;
        if (t < 2.0)
            return -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
        return 0.0;
    default:
        // The box and the impulse: half a unit either side, halves at the edges.
        return t < 0.5 ? 1.0 : t == 0.5 ? 0.5 : 0.0;
    }
}

double CFilterKernel::GetValue(double offset) const
{
    // Dividing the result as well keeps the area under the curve the same at any scale: a tent at
    // scale 2 and offset 1 gives 0.5 / 2 = 0.25.
    return Shape(offset / m_scale) / m_scale;
}

} // namespace Raster
