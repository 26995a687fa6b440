// A key of an envelope: a value at a time, and the shape of the segment that
// starts there. The key parameter and flag travel with the key but do not take
// part in evaluation.
#pragma once

#include "records/1DParamVal.h"
#include "engine/time/KeyInterpolation.h"

namespace QuarnAV {

template <class V>
class C1DKeyVal : public C1DParamVal<CTPos, V>
{
public:
    C1DKeyVal() = default;
    C1DKeyVal(const CTPos& time, const V& value, KeyInterpolation kind = KeyInterpolation_Linear,
              double keyParam = 0.0, bool keyFlag = false)
        : C1DParamVal<CTPos, V>(time, value), m_kind(kind), m_keyParam(keyParam), m_keyFlag(keyFlag)
    {
    }
    C1DKeyVal(const C1DKeyVal&) = default;
    C1DKeyVal& operator=(const C1DKeyVal&) = default;
    ~C1DKeyVal() = default;

    KeyInterpolation GetKind() const { return m_kind; }
    void SetKind(KeyInterpolation kind) { m_kind = kind; }
    double GetKeyParam() const { return m_keyParam; }
    void SetKeyParam(double param) { m_keyParam = param; }
    bool GetKeyFlag() const { return m_keyFlag; }
    void SetKeyFlag(bool flag) { m_keyFlag = flag; }

    // Key version 2, the value part, the kind, then (from version 2) the key
    // parameter and flag. Older keys keep the parameter and flag they had.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << kKeyVersion;
            C1DParamVal<CTPos, V>::Serialize(ar);
            ar << LONG(m_kind) << m_keyParam << BYTE(m_keyFlag ? 1 : 0);
            return;
        }
        LONG version = 0;
        ar >> version;
        C1DParamVal<CTPos, V>::Serialize(ar);
        LONG kind = 0;
        ar >> kind;
        m_kind = KeyInterpolation(kind);
        if (version >= 2) {
            BYTE flag = 0;
            ar >> m_keyParam >> flag;
            m_keyFlag = flag != 0;
        }
    }

private:
    static constexpr LONG kKeyVersion = 2;

    KeyInterpolation m_kind { KeyInterpolation_Linear };
    double m_keyParam { 0.0 };
    bool m_keyFlag { false };
};

} // namespace QuarnAV
