// An interval with a length: Size is the right end less the left one, as a D
// (a duration for tick positions), and Offset moves both ends. Sums wrap like the
// integers the ends are.
#pragma once

#include "Interval.h"

#include <type_traits>

namespace Kernel {

namespace Detail {

// a + b and a - b in the width of the ends, wrapping on overflow.
template <class T>
T WrapAdd(const T& a, const T& b)
{
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return T(U(U(a) + U(b)));
    } else {
        return T((long long)((unsigned long long)(long long)(a) + (unsigned long long)(long long)(b)));
    }
}

template <class T>
long long WrapSub(const T& a, const T& b)
{
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return (long long)T(U(U(a) - U(b)));
    } else {
        return (long long)((unsigned long long)(long long)(a) - (unsigned long long)(long long)(b));
    }
}

} // namespace Detail

template <class T, class D>
class CRange : public CInterval<T>
{
public:
    using CInterval<T>::CInterval;
    CRange() = default;
    CRange(const CInterval<T>& interval) : CInterval<T>(interval) {}

    // Right end less left end.
    D Size() const { return D(Detail::WrapSub(this->m_right, this->m_left)); }
    // Adds the value to both ends.
    void Offset(const T& by)
    {
        this->m_left = Detail::WrapAdd(this->m_left, by);
        this->m_right = Detail::WrapAdd(this->m_right, by);
    }
};

} // namespace Kernel
