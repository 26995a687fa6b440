// CSharedAttribute: one drawing attribute of an object (a fill, a line style)
// held either as the object's own or as a copy many objects share: while it
// is the plain value of its kind, the one unchanging copy every such object
// shares (most objects never change their line fill, line style or
// transparency, and a drawing may hold millions); and, where the kind has a
// table of shared values (Table), that table's copy of an equal value (a
// drawing of a million shapes has a few hundred colours). Reading goes
// through the const accessors; every change goes through Own or Edit, which
// give the object its own copy first, so an edit of one object never reaches
// another. Each holder writes a shared value as if it were its own (Write):
// files stay as they were.
#pragma once

#include <afx.h>

#include <cmath>
#include <memory>
#include <utility>

// The table of an attribute that shares only its plain value.
template <class Base, class Plain>
struct CNoSharedValues {
    // The table's copy of a value equal to the given one, with a reference
    // taken for the caller; null for a value the table does not share.
    static Plain* Share(const Base&) { return nullptr; }
    // Whether the value is a table's copy (held by reference).
    static bool Holds(const Base*) { return false; }
    static void AddRef(const Base*) {}
    static void Release(const Base*) {}
};

// A table's shared values are all of the class Plain.
template <class Base, class Plain, class Table = CNoSharedValues<Base, Plain>>
class CSharedAttribute
{
public:
    // The shared plain value.
    CSharedAttribute() : m_p(SharedPointer()) {}
    // Takes the value over.
    explicit CSharedAttribute(std::unique_ptr<Base> p) : m_p(SharedPointer()) { reset(std::move(p)); }
    CSharedAttribute(const CSharedAttribute&) = delete;
    CSharedAttribute& operator=(const CSharedAttribute&) = delete;
    ~CSharedAttribute() { Drop(m_p); }

    // The one plain value; never destroyed, so that objects outliving the
    // program's statics still read it.
    static const Plain& Shared()
    {
        static const Plain* const pShared = new Plain;
        return *pShared;
    }
    // Whether the value is shared with other holders (the plain one or a
    // table's copy), so that a change must first make the holder's own.
    bool IsShared() const { return m_p == SharedPointer() || Table::Holds(m_p); }

    const Base& operator*() const { return *m_p; }
    const Base* operator->() const { return m_p; }
    const Base* get() const { return m_p; }

    // Takes the value over (null: the shared plain value).
    void reset(std::unique_ptr<Base> p) { Replace(p ? p.release() : SharedPointer()); }
    void reset(Base* p) { reset(std::unique_ptr<Base>(p)); }
    // A copy of the value: the plain one or the table's where the value
    // equals it (isExactlyPlain says whether it is the plain one to the bit),
    // else the holder's own.
    template <class IsExactlyPlain>
    void Set(const Base& value, IsExactlyPlain&& isExactlyPlain)
    {
        if (&value == m_p)
            return;
        if (isExactlyPlain(value)) {
            Replace(SharedPointer());
        } else if (Plain* pShared = Table::Share(value)) {
            Replace(pShared);
        } else {
            Replace(static_cast<Base*>(value.Clone()));
        }
    }
    // The other holder's value: shared where it is, else a copy.
    void CopyFrom(const CSharedAttribute& other)
    {
        if (&other == this || other.m_p == m_p)
            return;
        Base* p = other.m_p;
        if (p != SharedPointer()) {
            if (Table::Holds(p))
                Table::AddRef(p);
            else
                p = static_cast<Base*>(p->Clone());
        }
        Replace(p);
    }
    // A value of the holder's own that equals the plain one exactly (every
    // setting, every number to the bit) is dropped for the shared copy; one
    // that equals a value of the table, for the table's copy.
    template <class IsExactlyPlain>
    void ShareIfPlain(IsExactlyPlain&& isExactlyPlain)
    {
        if (IsShared())
            return;
        if (isExactlyPlain(*m_p))
            Replace(SharedPointer());
        else if (Plain* pShared = Table::Share(*m_p))
            Replace(pShared);
    }

    // The object's own value, made from the shared one first if need be.
    Base* Own()
    {
        if (IsShared()) {
            const Plain& shared = static_cast<const Plain&>(*m_p);
            Replace(new Plain(shared));
        }
        return m_p;
    }
    // Runs the change on the object's own value. Over a shared value it
    // runs on a copy made on the stack first, kept only when the change
    // changed it: a change that changes nothing (a move of a plain colour)
    // makes no copy. A value the change leaves equal to one of the table's
    // is shared with it.
    template <class Change>
    void Edit(Change&& change)
    {
        if (!IsShared()) {
            change(*m_p);
            if (Plain* pShared = Table::Share(*m_p))
                Replace(pShared);
            return;
        }
        Plain trial(static_cast<const Plain&>(*m_p));
        change(static_cast<Base&>(trial));
        if (static_cast<const Base&>(trial) == *m_p)
            return;
        if (Plain* pShared = Table::Share(trial))
            Replace(pShared);
        else
            Replace(new Plain(trial));
    }

    // Writes the value as the holder's own object: a shared one as a copy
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

    // Holds p (which carries its own reference or ownership) in place of
    // the value held, then lets that go.
    void Replace(Base* p)
    {
        Base* pOld = m_p;
        m_p = p;
        if (pOld != p || Table::Holds(p))
            Drop(pOld);
    }
    static void Drop(Base* p)
    {
        if (p == SharedPointer())
            return;
        if (Table::Holds(p))
            Table::Release(p);
        else
            delete p;
    }

    Base* m_p;
};
