// An envelope of keys: values at times, each key shaping the segment to the next.
// Keys stay in the order they were given (the order archived and compared); a time
// index over them, built when a query first needs it after a change, finds a
// position's segment in logarithmic time. Of several keys at one time only the
// first in the list takes part in evaluation.
//
// One finished envelope may be queried from several threads at once (a record list
// replayed by the manufacture threads and the poster service): the index is built
// under a lock and published before any query reads it. Changes are not made while
// others query.
#pragma once

#include "records/1DKeyVal.h"
#include "records/Envelope.h"
#include "records/EvaluateFunction.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"

#include <Kernel/PtrMapsSession.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace QuarnAV {

template <class Y, class V>
class CTweenEnvelope : public CEnvelope<Y>
{
public:
    using Key = C1DKeyVal<V>;

    CTweenEnvelope() = default;
    CTweenEnvelope(const CTweenEnvelope& other);
    CTweenEnvelope& operator=(const CTweenEnvelope&) = delete;
    ~CTweenEnvelope() override = default;

    Y Evaluate(const CTPos& t) const override;
    CEnvelope<Y>* Extract(const CTimeXForm& transform, const CTRange& range) const override;
    bool IsConstant(const CTRange& range, Y& value) const override;
    // Schema, key count and keys, in a session of the archive's pointer maps.
    void Serialize(CArchive& ar) override;

    // A new keyless envelope of the same class.
    virtual CTweenEnvelope* CreateEmpty() const = 0;
    // Takes the other's keys and flags; values are shared, not copied.
    virtual void Assign(const CTweenEnvelope& other);
    // Same keys in the same order and the same extrapolate flag.
    virtual bool IsEqual(const CTweenEnvelope& other) const;
    // Re-times every key; a negative scale reverses the keys and keeps the shape of
    // each segment.
    virtual void TransformTimes(const CTimeXForm& transform);
    // The value where no key reaches.
    virtual Y GetDefaultValue() const = 0;
    // The shaped fraction between the keys around t, with their values; -1 and
    // nothing set when there are no keys.
    virtual double FindSegment(const CTPos& t, V& first, V& second) const;
    virtual Y Tween(double x, const V& a, const V& b) const = 0;
    // Tween of the two keys' values at t, shaped by the given kind.
    virtual Y TweenKeys(KeyInterpolation kind, const CTPos& t, const Key& k1, const Key& k2) const;
    // The value a stored one yields: a new copy for sets.
    virtual Y CopyValue(const V& value) const = 0;

    // The key list.
    void AddKey(const Key& key);
    void AddKey(const CTPos& time, const V& value, KeyInterpolation kind = KeyInterpolation_Linear)
    {
        AddKey(Key(time, value, kind));
    }
    INT_PTR GetKeyCount() const { return INT_PTR(m_keys.size()); }
    const Key& GetKey(INT_PTR index) const { return m_keys[size_t(index)]; }
    void RemoveAllKeys();
    // Outside the keys the segments at the ends are continued, and a shaped
    // fraction outside 0 to 1 yields the default value.
    bool IsExtrapolate() const { return m_extrapolate; }
    void SetExtrapolate(bool extrapolate) { m_extrapolate = extrapolate; }

    // (t - t1) / (t2 - t1) formed exactly and divided in extended precision; 0 when
    // the two times are one.
    static double Fraction(const CTPos& t, const CTPos& t1, const CTPos& t2);

protected:
    std::vector<Key>& Keys() { return m_keys; }
    const std::vector<Key>& Keys() const { return m_keys; }
    // After any change of the key list.
    void InvalidateIndex() { m_indexValid.store(false, std::memory_order_release); }

private:
    // The index as it stands after a change: built once, whoever asks first.
    const std::vector<UINT>& Index() const;
    const Key& KeyAt(const std::vector<UINT>& index, size_t position) const { return m_keys[index[position]]; }
    // The position in the index of the first key later than t.
    size_t UpperBound(const std::vector<UINT>& index, const CTPos& t) const;
    // The kind of a key carried to the next one when the keys are reversed.
    void RetimeInto(const CTimeXForm& transform, std::vector<Key>& out, size_t from, size_t to, bool copyValues) const;

    bool m_extrapolate { false };
    std::vector<Key> m_keys;
    mutable std::vector<UINT> m_index;
    mutable std::atomic<bool> m_indexValid { true };
    mutable std::mutex m_indexLock;
};

template <class Y, class V>
CTweenEnvelope<Y, V>::CTweenEnvelope(const CTweenEnvelope& other) : CEnvelope<Y>(other)
{
    // The other may be building its index on another thread right now.
    std::lock_guard<std::mutex> lock(other.m_indexLock);
    m_extrapolate = other.m_extrapolate;
    m_keys = other.m_keys;
    m_index = other.m_index;
    m_indexValid.store(other.m_indexValid.load(std::memory_order_acquire), std::memory_order_relaxed);
}

template <class Y, class V>
void CTweenEnvelope<Y, V>::AddKey(const Key& key)
{
    m_keys.push_back(key);
    InvalidateIndex();
}

template <class Y, class V>
void CTweenEnvelope<Y, V>::RemoveAllKeys()
{
    m_keys.clear();
    InvalidateIndex();
}

template <class Y, class V>
const std::vector<UINT>& CTweenEnvelope<Y, V>::Index() const
{
    if (!m_indexValid.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(m_indexLock);
        if (!m_indexValid.load(std::memory_order_relaxed)) {
            std::vector<UINT> index(m_keys.size());
            for (size_t i = 0; i < index.size(); ++i)
                index[i] = UINT(i);
            // Stable, so that of keys at one time the first in the list comes first
            // and is the one kept.
            std::stable_sort(index.begin(), index.end(), [this](UINT a, UINT b) {
                return m_keys[a].GetTime() < m_keys[b].GetTime();
            });
            index.erase(std::unique(index.begin(), index.end(),
                                    [this](UINT a, UINT b) {
                                        return m_keys[a].GetTime() == m_keys[b].GetTime();
                                    }),
                        index.end());
            m_index.swap(index);
            m_indexValid.store(true, std::memory_order_release);
        }
    }
    return m_index;
}

template <class Y, class V>
size_t CTweenEnvelope<Y, V>::UpperBound(const std::vector<UINT>& index, const CTPos& t) const
{
    auto found = std::upper_bound(index.begin(), index.end(), t, [this](const CTPos& time, UINT key) {
        return time < m_keys[key].GetTime();
    });
    return size_t(found - index.begin());
}

template <class Y, class V>
double CTweenEnvelope<Y, V>::Fraction(const CTPos& t, const CTPos& t1, const CTPos& t2)
{
    if (t1 == t2)
        return 0.0;
    // Differences of times far apart do not fit in 64 bits; in 128 they are exact,
    // and extended precision holds them exactly up to 64 bits.
    const long double num = (long double)(__int128(t.Ticks()) - __int128(t1.Ticks()));
    const long double den = (long double)(__int128(t2.Ticks()) - __int128(t1.Ticks()));
    return double(num / den);
}

template <class Y, class V>
double CTweenEnvelope<Y, V>::FindSegment(const CTPos& t, V& first, V& second) const
{
    const std::vector<UINT>& index = Index();
    const size_t n = index.size();
    if (n == 0)
        return -1.0;
    const size_t upper = UpperBound(index, t);
    if (upper == 0) {
        const Key& k1 = KeyAt(index, 0);
        if (m_extrapolate && n >= 2) {
            const Key& k2 = KeyAt(index, 1);
            first = k1.GetValue();
            second = k2.GetValue();
            return EvaluateFunction(k1.GetKind(), Fraction(t, k1.GetTime(), k2.GetTime()));
        }
        second = k1.GetValue();
        return 1.0;
    }
    if (upper == n) {
        const Key& last = KeyAt(index, n - 1);
        if (m_extrapolate && n >= 2) {
            const Key& before = KeyAt(index, n - 2);
            first = before.GetValue();
            second = last.GetValue();
            return EvaluateFunction(before.GetKind(), Fraction(t, before.GetTime(), last.GetTime()));
        }
        first = last.GetValue();
        return 0.0;
    }
    const Key& lower = KeyAt(index, upper - 1);
    const Key& next = KeyAt(index, upper);
    first = lower.GetValue();
    second = next.GetValue();
    return EvaluateFunction(lower.GetKind(), Fraction(t, lower.GetTime(), next.GetTime()));
}

template <class Y, class V>
Y CTweenEnvelope<Y, V>::Evaluate(const CTPos& t) const
{
    V a {}, b {};
    const double f = FindSegment(t, a, b);
    if (std::fabs(f) <= 1e-6)
        return CopyValue(a);
    if (std::fabs(f - 1.0) <= 1e-6)
        return CopyValue(b);
    if (f < 0.0 || f > 1.0)
        return GetDefaultValue();
    return Tween(f, a, b);
}

template <class Y, class V>
Y CTweenEnvelope<Y, V>::TweenKeys(KeyInterpolation kind, const CTPos& t, const Key& k1, const Key& k2) const
{
    return Tween(EvaluateFunction(kind, Fraction(t, k1.GetTime(), k2.GetTime())), k1.GetValue(), k2.GetValue());
}

template <class Y, class V>
bool CTweenEnvelope<Y, V>::IsConstant(const CTRange& range, Y& value) const
{
    const std::vector<UINT>& index = Index();
    const size_t n = index.size();
    if (n == 0) {
        value = GetDefaultValue();
        return true;
    }
    // From the key whose value shows at the start: the last key at or before it,
    // or the one after that when its kind jumps to it at once.
    size_t a = UpperBound(index, range.GetLeft());
    if (a != 0) {
        --a;
        if (KeyAt(index, a).GetKind() == KeyInterpolation_Jump && a != n - 1)
            ++a;
    }
    // To the key that closes the segment holding the end, unless that segment holds
    // its value.
    size_t b = UpperBound(index, range.GetRight());
    if (b != 0) {
        --b;
        if (KeyAt(index, b).GetKind() != KeyInterpolation_Hold)
            ++b;
    }
    if (b != n)
        ++b;
    const V& first = KeyAt(index, a).GetValue();
    for (size_t i = a; i < b; ++i) {
        if (!EnvelopeValues::IsSame(KeyAt(index, i).GetValue(), first))
            return false;
    }
    value = CopyValue(first);
    return true;
}

template <class Y, class V>
void CTweenEnvelope<Y, V>::RetimeInto(const CTimeXForm& transform, std::vector<Key>& out, size_t from, size_t to,
                                      bool copyValues) const
{
    const std::vector<UINT>& index = Index();
    const bool reversed = transform.GetScale() < 0.0;
    KeyInterpolation carried = KeyInterpolation_Linear;
    for (size_t i = from; i < to; ++i) {
        const Key& key = KeyAt(index, i);
        Key copy = copyValues ? Key(key.GetTime(), EnvelopeValues::Hold(CopyValue(key.GetValue())), key.GetKind())
                              : key;
        copy.SetTime(transform.ApplyTo(key.GetTime(), Round_NearestEven));
        if (reversed) {
            // Reversed, each segment is opened by the key that closed it before.
            copy.SetKind(carried);
            carried = key.GetKind();
        }
        out.push_back(copy);
    }
}

template <class Y, class V>
void CTweenEnvelope<Y, V>::TransformTimes(const CTimeXForm& transform)
{
    std::vector<Key> keys;
    keys.reserve(Index().size());
    RetimeInto(transform, keys, 0, Index().size(), false);
    m_keys.swap(keys);
    InvalidateIndex();
}

template <class Y, class V>
CEnvelope<Y>* CTweenEnvelope<Y, V>::Extract(const CTimeXForm& transform, const CTRange& range) const
{
    CTweenEnvelope* result = CreateEmpty();
    try {
        const std::vector<UINT>& index = Index();
        const size_t n = index.size();
        size_t a = UpperBound(index, range.GetLeft());
        if (a != 0)
            --a;
        size_t b = UpperBound(index, range.GetRight());
        if (b != n)
            ++b;
        if (a < b)
            RetimeInto(transform, result->m_keys, a, b, true);
        result->InvalidateIndex();
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

template <class Y, class V>
void CTweenEnvelope<Y, V>::Assign(const CTweenEnvelope& other)
{
    if (&other == this)
        return;
    std::lock_guard<std::mutex> lock(other.m_indexLock);
    m_extrapolate = other.m_extrapolate;
    m_keys = other.m_keys;
    m_index = other.m_index;
    m_indexValid.store(other.m_indexValid.load(std::memory_order_acquire), std::memory_order_release);
}

template <class Y, class V>
bool CTweenEnvelope<Y, V>::IsEqual(const CTweenEnvelope& other) const
{
    if (m_keys.size() != other.m_keys.size() || m_extrapolate != other.m_extrapolate)
        return false;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const Key& a = m_keys[i];
        const Key& b = other.m_keys[i];
        if (a.GetTime() != b.GetTime() || !EnvelopeValues::IsEqual(a.GetValue(), b.GetValue())
            || a.GetKind() != b.GetKind() || a.GetKeyFlag() != b.GetKeyFlag()
            || std::fabs(a.GetKeyParam() - b.GetKeyParam()) > 1e-6)
            return false;
    }
    return true;
}

template <class Y, class V>
void CTweenEnvelope<Y, V>::Serialize(CArchive& ar)
{
    Persist::CPtrMapsSession session(ar);
    SerializeSchema(ar, 10);
    if (ar.IsStoring()) {
        ar << DWORD(m_keys.size());
        for (Key& key : m_keys)
            key.Serialize(ar);
        return;
    }
    DWORD count = 0;
    ar >> count;
    InvalidateIndex();
    // Keys already here are read over in place; new ones start fresh. The list
    // grows only as keys are actually read, so a count beyond the data stops at
    // its end instead of allocating for it.
    if (m_keys.size() > count)
        m_keys.resize(count);
    for (DWORD i = 0; i < count; ++i) {
        if (i == m_keys.size())
            m_keys.emplace_back();
        m_keys[i].Serialize(ar);
    }
}

} // namespace QuarnAV
