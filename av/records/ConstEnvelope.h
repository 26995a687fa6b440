// One number at every time: what a plain stereo pan becomes on the render side.
#pragma once

#include "records/Envelope.h"
#include "engine/archive/PersistRef.h"

namespace QuarnAV {

template <class Y>
class CConstEnvelope : public CEnvelope<Y>
{
public:
    explicit CConstEnvelope(Y value = Y()) : m_value(value) {}
    CConstEnvelope(const CConstEnvelope&) = default;
    ~CConstEnvelope() override = default;

    Y Evaluate(const CTPos&) const override { return m_value; }
    CConstEnvelope* Clone() const override { return new CConstEnvelope(*this); }
    CConstEnvelope* Extract(const CTimeXForm&, const CTRange&) const override { return new CConstEnvelope(*this); }
    bool IsConstant(const CTRange&, Y& value) const override
    {
        value = m_value;
        return true;
    }
    Y GetValue() const { return m_value; }

    // Schema 10 and the number, so that a record holding one archives like any.
    void Serialize(CArchive& ar) override
    {
        SerializeSchema(ar, 10);
        SerializeDouble(ar, m_value);
    }

private:
    Y m_value;
};

} // namespace QuarnAV
