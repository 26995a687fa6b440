// COptionalTransform: a transform most objects leave as the identity (a
// curve drawn in place keeps its nodes where they are), held apart only once
// it has been something else, so that such objects carry a pointer rather
// than six numbers. It reads as a Q2DLtGeneral. Once made, the held
// transform stays for the object's life: a reference read from it stays
// good across changes, as a member's would.
//
// The held transforms come from a pool of their own: a move of many curves
// gives each of them one at once, which the general heap hands out slowly
// and with a header each. The pool keeps the room of transforms let go for
// the next ones; it is never given back to the heap. Once it has grown
// large its blocks are mapped on large pages.
#pragma once

#include <Q2DLtGeneral.h>
#include <Q2DLtScale.h>

#include <cmath>
#include <memory>

class COptionalTransform
{
public:
    COptionalTransform() = default;
    COptionalTransform(const COptionalTransform& other) { *this = other.Get(); }
    COptionalTransform& operator=(const COptionalTransform& other) { return *this = other.Get(); }
    COptionalTransform& operator=(const Q2DLtGeneral& t)
    {
        if (m_p)
            *m_p = t;
        else if (!IsExactIdentity(t))
            m_p.reset(Make(t));
        return *this;
    }

    const Q2DLtGeneral& Get() const { return m_p ? *m_p : Identity(); }
    operator const Q2DLtGeneral&() const { return Get(); }

    BOOL IsIdentity() const { return !m_p || m_p->IsIdentity(); }
    Q2DLtScale GetScale() const { return Get().GetScale(); }
    void SetToIdentity()
    {
        if (m_p)
            m_p->SetToIdentity();
    }
    // This transform first, then t.
    template <class T>
    COptionalTransform& operator+=(const T& t)
    {
        if (m_p) {
            *m_p += t;
        } else {
            Q2DLtGeneral composed;
            composed += t;
            *this = composed;
        }
        return *this;
    }
    // The transform itself, to change in place.
    Q2DLtGeneral& Edit()
    {
        if (!m_p)
            m_p.reset(Make(Q2DLtGeneral()));
        return *m_p;
    }
    // As a Q2DLtGeneral; an identity read is held only when it is not the
    // identity exactly (the same bytes as a new transform).
    void Serialize(CArchive& ar)
    {
        if (m_p) {
            m_p->Serialize(ar);
            return;
        }
        Q2DLtGeneral value;
        value.Serialize(ar);
        if (ar.IsLoading())
            *this = value;
    }

    // 1, 0, 0, 0, 1, 0, every zero a plus zero: what a new transform holds.
    static bool IsExactIdentity(const Q2DLtGeneral& t)
    {
        const auto zero = [](double v) { return v == 0 && !std::signbit(v); };
        return t.GetM11() == 1 && t.GetM22() == 1 && zero(t.GetM12()) && zero(t.GetM13()) && zero(t.GetM21()) &&
               zero(t.GetM23());
    }

private:
    struct CGiveBack {
        void operator()(Q2DLtGeneral* p) const;
    };
    // A held copy of the transform, from the pool.
    static Q2DLtGeneral* Make(const Q2DLtGeneral& t);

    static const Q2DLtGeneral& Identity()
    {
        static const Q2DLtGeneral* const pIdentity = new Q2DLtGeneral;
        return *pIdentity;
    }

    std::unique_ptr<Q2DLtGeneral, CGiveBack> m_p;
};
