// The values from the lowest to the highest in steps: a frame width or height
// a source can deliver. With step 0 only the lowest value belongs.
#pragma once

namespace QuarnAV {

template <class T>
class CDiscreteRange
{
public:
    CDiscreteRange() = default;
    CDiscreteRange(T lowest, T highest, T step) : m_lowest(lowest), m_highest(highest), m_step(step) {}
    virtual ~CDiscreteRange() = default;

    T GetLowest() const { return m_lowest; }
    T GetHighest() const { return m_highest; }
    T GetStep() const { return m_step; }

    bool Holds(T value) const
    {
        if (value < m_lowest || value > m_highest)
            return false;
        if (m_step == 0)
            return value == m_lowest;
        // In the wider type: a range across most of T's values cannot overflow.
        return (static_cast<long long>(value) - m_lowest) % m_step == 0;
    }

    bool operator==(const CDiscreteRange& other) const
    {
        return m_lowest == other.m_lowest && m_highest == other.m_highest && m_step == other.m_step;
    }

private:
    T m_lowest {};
    T m_highest {};
    T m_step {};
};

} // namespace QuarnAV
