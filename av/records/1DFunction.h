// A function of one variable: the root of the envelopes.
#pragma once

namespace QuarnAV {

template <class X, class Y>
class C1DFunction
{
public:
    virtual ~C1DFunction() = default;
    // For parameter sets the result is a new set on which the caller takes its
    // own reference.
    virtual Y Evaluate(const X& x) const = 0;
};

} // namespace QuarnAV
