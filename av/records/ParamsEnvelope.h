// Keyed parameter sets: an effect's, a source's or a transition's settings, or a
// clip's crop or motion, over time. Between two keys a position gets a new set
// tweened from the earlier key's set towards the later one's; at, before and after
// the keys a copy of a key's set; with no keys a copy of the base set. Every result
// is a new set on which the caller takes its own reference, so adapting it never
// touches the keys.
#pragma once

#include "records/Params.h"
#include "records/TweenEnvelope.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

// T names the operation the sets configure; the envelope uses nothing of it.
template <class P, class T>
class CParamsEnvelope : public CTweenEnvelope<P*, Kernel::CPtr<P>>
{
    using Base = CTweenEnvelope<P*, Kernel::CPtr<P>>;

public:
    // The base set is a copy of the one given, or none.
    explicit CParamsEnvelope(const P* base = nullptr) : m_base(CloneSet(base)) {}
    // Shares no set with the other: the base and every key's set are copied.
    CParamsEnvelope(const CParamsEnvelope& other) : Base(other), m_base(CloneSet(other.m_base.Get()))
    {
        for (auto& key : this->Keys())
            key.SetValue(Kernel::CPtr<P>(CloneSet(key.GetValue().Get())));
        this->InvalidateIndex();
    }
    ~CParamsEnvelope() override { m_base.Reset(); }

    CParamsEnvelope* Clone() const override { return new CParamsEnvelope(*this); }
    // No keys and no base set.
    CParamsEnvelope* CreateEmpty() const override { return new CParamsEnvelope; }
    // A copy of the base set; null without one.
    P* GetDefaultValue() const override { return CloneSet(m_base.Get()); }
    // What a's kind makes of the two at x; null when it makes nothing.
    P* Tween(double x, const Kernel::CPtr<P>& a, const Kernel::CPtr<P>& b) const override
    {
        if (!a || !b)
            return nullptr;
        return ParamsOfKind<P>(a->TweenParams(x, b.Get()));
    }
    P* CopyValue(const Kernel::CPtr<P>& value) const override { return CloneSet(value.Get()); }

    const P* GetBaseParams() const { return m_base.Get(); }
    void SetBaseParams(const P* base) { m_base = CloneSet(base); }

    // In a session of the pointer maps: schema 10, the base set by reference, then
    // the keys.
    void Serialize(CArchive& ar) override
    {
        Persist::CPtrMapsSession session(ar);
        SerializeSchema(ar, 10);
        EnvelopeValues::Serialize(ar, m_base);
        Base::Serialize(ar);
    }

private:
    // A set read from a file may be missing; copying nothing gives nothing.
    static P* CloneSet(const P* set) { return set ? ParamsOfKind<P>(set->Clone()) : nullptr; }

    Kernel::CPtr<P> m_base;
};

} // namespace QuarnAV
