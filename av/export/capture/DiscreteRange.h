// A stepped range of allowed values: from minimum to maximum in steps, or
// the minimum alone when the step is 0.
#pragma once

namespace QuarnAV {

template <typename T> class CDiscreteRange
{
public:
    CDiscreteRange() = default;
    CDiscreteRange(T minimum, T maximum, T step) : m_min(minimum), m_max(maximum), m_step(step) {}

    T GetMin() const { return m_min; }
    T GetMax() const { return m_max; }
    T GetStep() const { return m_step; }

    bool Contains(T value) const
    {
        if (value < m_min || value > m_max)
            return false;
        if (m_step == 0)
            return value == m_min;
        return (value - m_min) % m_step == 0;
    }

private:
    T m_min {};
    T m_max {};
    T m_step {};
};

} // namespace QuarnAV
