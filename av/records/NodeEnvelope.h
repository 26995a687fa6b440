// Keyed numbers, such as an opacity over time, with the number that stands where
// no key reaches.
#pragma once

#include "records/TweenEnvelope.h"

namespace QuarnAV {

template <class Y>
class CNodeEnvelope : public CTweenEnvelope<Y, Y>
{
public:
    explicit CNodeEnvelope(Y defaultValue = Y()) : m_default(defaultValue) {}
    CNodeEnvelope(const CNodeEnvelope&) = default;
    ~CNodeEnvelope() override = default;

    CNodeEnvelope* Clone() const override { return new CNodeEnvelope(*this); }
    CNodeEnvelope* CreateEmpty() const override { return new CNodeEnvelope(m_default); }
    Y GetDefaultValue() const override { return m_default; }
    void SetDefaultValue(Y value) { m_default = value; }
    // The linear mix in extended precision.
    Y Tween(double x, const Y& a, const Y& b) const override
    {
        const long double t = x;
        return Y((1.0L - t) * (long double)a + t * (long double)b);
    }
    Y CopyValue(const Y& value) const override { return value; }

    // Schema, the keys, then the default value: 20 + 41 bytes a key.
    void Serialize(CArchive& ar) override
    {
        SerializeSchema(ar, 10);
        CTweenEnvelope<Y, Y>::Serialize(ar);
        SerializeDouble(ar, m_default);
    }

private:
    Y m_default;
};

} // namespace QuarnAV
