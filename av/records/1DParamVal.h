// A value at a position: the part of a key that is not about its shape.
#pragma once

#include "records/EnvelopeValues.h"
#include "engine/time/TPos.h"

#include <afx.h>

namespace QuarnAV {

template <class X, class V>
class C1DParamVal
{
public:
    C1DParamVal() = default;
    C1DParamVal(const X& time, const V& value) : m_time(time), m_value(value) {}

    const X& GetTime() const { return m_time; }
    void SetTime(const X& time) { m_time = time; }
    const V& GetValue() const { return m_value; }
    void SetValue(const V& value) { m_value = value; }

    // A 32-bit 1 (read and ignored), the time as a tick value, then the value.
    virtual void Serialize(CArchive& ar)
    {
        if (ar.IsStoring()) {
            ar << LONG(1) << m_time;
        } else {
            LONG tag = 0;
            ar >> tag >> m_time;
        }
        EnvelopeValues::Serialize(ar, m_value);
    }

protected:
    ~C1DParamVal() = default;
    C1DParamVal(const C1DParamVal&) = default;
    C1DParamVal& operator=(const C1DParamVal&) = default;

    X m_time {};
    V m_value {};
};

} // namespace QuarnAV
