// What the keyed envelopes need to know of their two kinds of value: numbers,
// kept as themselves, and parameter sets, kept by reference. Sets are the same
// only when they are the same object; numbers within 1e-6 when asked whether a
// value changes, exactly when envelopes are compared.
#pragma once

#include "engine/archive/PersistRef.h"

#include <Kernel/Ptr.h>

#include <afx.h>

#include <cmath>

namespace QuarnAV::EnvelopeValues {

inline void Serialize(CArchive& ar, double& value)
{
    SerializeDouble(ar, value);
}

template <class P>
void Serialize(CArchive& ar, Kernel::CPtr<P>& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

inline bool IsSame(double a, double b)
{
    return std::fabs(a - b) <= 1e-6;
}

template <class P>
bool IsSame(const Kernel::CPtr<P>& a, const Kernel::CPtr<P>& b)
{
    return a.Get() == b.Get();
}

inline bool IsEqual(double a, double b)
{
    return a == b;
}

template <class P>
bool IsEqual(const Kernel::CPtr<P>& a, const Kernel::CPtr<P>& b)
{
    return a.Get() == b.Get();
}

// A stored value from a result: a new set gets its first reference here.
inline double Hold(double value)
{
    return value;
}

template <class P>
Kernel::CPtr<P> Hold(P* value)
{
    return Kernel::CPtr<P>(value);
}

} // namespace QuarnAV::EnvelopeValues
