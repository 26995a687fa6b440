// CSharedAttribute: one drawing attribute of an object (a fill, a line style)
// held either as the object's own or, while it is the plain value of its
// kind, as the one unchanging copy every such object shares: most objects
// never change their line fill, line style or transparency, and a drawing
// may hold millions. Reading goes through the const accessors; every change
// goes through Own or Edit, which give the object its own copy first, so an
// edit of one object never reaches another. Each holder writes the shared
// value as if it were its own (Write): files stay as they were.
#pragma once

#include <afx.h>

#include <cmath>
#include <memory>
#include <utility>

template <class Base, class Plain>
class CSharedAttribute
{
public:
    // The shared plain value.
    CSharedAttribute() : m_p(SharedPointer()) {}
    // Takes the value over.
    explicit CSharedAttribute(std::unique_ptr<Base> p) : m_p(SharedPointer()) { reset(std::move(p)); }
    CSharedAttribute(const CSharedAttribute&) = delete;
    CSharedAttribute& operator=(const CSharedAttribute&) = delete;
    ~CSharedAttribute()
    {
        if (!IsShared())
            delete m_p;
    }

    // The one plain value; never destroyed, so that objects outliving the
    // program's statics still read it.
    static const Plain& Shared()
    {
        static const Plain* const pShared = new Plain;
        return *pShared;
    }
    bool IsShared() const { return m_p == SharedPointer(); }

    const Base& operator*() const { return *m_p; }
    const Base* operator->() const { return m_p; }
    const Base* get() const { return m_p; }

    // Takes the value over (null: the shared plain value).
    void reset(std::unique_ptr<Base> p)
    {
        Base* pNew = p ? p.release() : SharedPointer();
        if (pNew == m_p)
            return;
        if (!IsShared())
            delete m_p;
        m_p = pNew;
    }
    void reset(Base* p) { reset(std::unique_ptr<Base>(p)); }
    // The other holder's value: shared where it is, else a copy.
    void CopyFrom(const CSharedAttribute& other)
    {
        if (&other != this)
            reset(other.IsShared() ? nullptr : static_cast<Base*>(other.m_p->Clone()));
    }
    // A value that equals the plain one exactly (every setting, every
    // number to the bit) is dropped for the shared copy.
    template <class IsExactlyPlain>
    void ShareIfPlain(IsExactlyPlain&& isExactlyPlain)
    {
        if (!IsShared() && isExactlyPlain(*m_p))
            reset(nullptr);
    }

    // The object's own value, made from the shared one first if need be.
    Base* Own()
    {
        if (IsShared())
            m_p = new Plain(Shared());
        return m_p;
    }
    // Runs the change on the object's own value. Over the shared value it
    // runs on a copy made on the stack first, kept only when the change
    // changed it: a change that changes nothing (a move of a plain colour)
    // makes no copy.
    template <class Change>
    void Edit(Change&& change)
    {
        if (!IsShared()) {
            change(*m_p);
            return;
        }
        Plain trial(Shared());
        change(static_cast<Base&>(trial));
        if (!(static_cast<const Base&>(trial) == static_cast<const Base&>(Shared())))
            m_p = new Plain(trial);
    }

    // Writes the value as the holder's own object: the shared one as a copy
    // written and freed at once, which the archive forgets with it, so each
    // holder writes it whole, as it would its own.
    void Write(CArchive& ar) const
    {
        if (!IsShared()) {
            ar.WriteObject(m_p);
            return;
        }
        const std::unique_ptr<Base> copy(static_cast<Base*>(m_p->Clone()));
        ar.WriteObject(copy.get());
    }

private:
    static Base* SharedPointer() { return const_cast<Plain*>(&Shared()); }

    Base* m_p;
};
