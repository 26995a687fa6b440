// Persistent engine objects in archives, written by reference. An object is
// written in full at its first reference in an archive, after the literal type
// name of its class; later references write only the number it got. Reading
// recreates it by that name through the factory map, and later references yield
// the same object. Objects that an MFC archive wrote in its own object format are
// read too, by their run-time class names.
//
// The numbers live in the archive's pointer map (Persist::CArchiveMaps): callers
// bracket a top-level Serialize with a Persist::CPtrMapsSession so that sharing
// holds across the whole archive. A reference outside any session opens one of
// its own, which still reads back, only without sharing beyond that reference.
#pragma once

#include "engine/base/EngineForward.h"

#include <Kernel/Factory.h>
#include <Kernel/FactoryMap.h>
#include <Kernel/Persist.h>
#include <Kernel/Ptr.h>

#include <concepts>
#include <typeinfo>

namespace QuarnAV {

namespace Detail {

// Where a reference read from an archive goes; the reading class decides which
// objects it takes.
class CRefTarget
{
public:
    virtual bool Accepts(CPersist* object) const = 0;
    virtual void Store(CPersist* object) = 0;
    // Whether a reference may resolve to an object read earlier in the archive.
    // A pointer that owns what it reads cannot share it.
    virtual bool AcceptsShared() const { return true; }

protected:
    ~CRefTarget() = default;
};

void WriteRef(CArchive& ar, const CPersist* object);
void ReadRef(CArchive& ar, CRefTarget& target);

} // namespace Detail

// Writes a reference: 0x8000 and a 32-bit 0 for null; 0x8000 and the object's
// number when it was written before; otherwise 0x8000, -1, the type name of the
// object's class, its new number and its own Serialize. A class whose type name
// was never registered raises the bad-class archive exception.
template <class T>
    requires std::derived_from<T, CPersist>
CArchive& operator<<(CArchive& ar, const T* object)
{
    Detail::WriteRef(ar, object);
    return ar;
}

// Reads a reference into object. A new object belongs to the pointer that
// receives it, which gets it before it reads its fields, so an exception in the
// middle leaves the partly read object with the caller. Later references to the
// same object receive the same pointer; the reader takes no reference on it.
// Damaged data raises CArchiveException: generic for an unknown class name or a
// number never recorded, bad class for an object of another class than T or a
// malformed name, bad index for a load-list index out of range or of the wrong
// kind, or a number given twice.
template <class T>
    requires std::derived_from<T, CPersist>
CArchive& operator>>(CArchive& ar, T*& object)
{
    class Target final : public Detail::CRefTarget
    {
    public:
        explicit Target(T*& out) : m_out(out) {}
        bool Accepts(CPersist* candidate) const override { return dynamic_cast<T*>(candidate) != nullptr; }
        void Store(CPersist* stored) override { m_out = dynamic_cast<T*>(stored); }

    private:
        T*& m_out;
    };
    Target target(object);
    Detail::ReadRef(ar, target);
    return ar;
}

// Reads a reference into a pointer that owns the object: the same as >>, except
// that a reference back to an object read before is refused (bad index), since
// two owners would delete it twice. The writer never shares what one owner holds.
template <class T>
    requires std::derived_from<T, CPersist>
void ReadOwnedRef(CArchive& ar, T*& object)
{
    class Target final : public Detail::CRefTarget
    {
    public:
        explicit Target(T*& out) : m_out(out) {}
        bool Accepts(CPersist* candidate) const override { return dynamic_cast<T*>(candidate) != nullptr; }
        void Store(CPersist* stored) override { m_out = dynamic_cast<T*>(stored); }
        bool AcceptsShared() const override { return false; }

    private:
        T*& m_out;
    };
    Target target(object);
    Detail::ReadRef(ar, target);
}

template <class T>
    requires std::derived_from<T, CPersist>
CArchive& operator<<(CArchive& ar, const Kernel::CPtr<T>& object)
{
    return ar << static_cast<const T*>(object.Get());
}

// The holder takes its reference on what was read as soon as the object exists,
// so an exception while it reads its fields leaves it with the holder.
template <class T>
    requires std::derived_from<T, CPersist>
CArchive& operator>>(CArchive& ar, Kernel::CPtr<T>& object)
{
    class Target final : public Detail::CRefTarget
    {
    public:
        explicit Target(Kernel::CPtr<T>& out) : m_out(out) {}
        bool Accepts(CPersist* candidate) const override { return dynamic_cast<T*>(candidate) != nullptr; }
        void Store(CPersist* stored) override { m_out = dynamic_cast<T*>(stored); }

    private:
        Kernel::CPtr<T>& m_out;
    };
    Target target(object);
    Detail::ReadRef(ar, target);
    return ar;
}

// Registers a new factory of T under a name (a short class name such as "CTRange").
template <class T>
bool RegisterFactory(LPCSTR name)
{
    return Dynamic::CFactoryMap::Instance().AddFactory(name, new Dynamic::CFactory<T>);
}

// Registers a new factory of T under its literal type name, the name the writer
// puts before its objects, and lets the writer find that name for T.
template <class T>
bool RegisterFactoryByTypeName()
{
    Dynamic::CFactoryMap& map = Dynamic::CFactoryMap::Instance();
    map.AddTypeName(typeid(T), Dynamic::TypeName<T>::Get());
    return map.AddFactory(Dynamic::TypeName<T>::Get(), new Dynamic::CFactory<T>);
}

// A new object of the class registered under the name; null for an unknown name
// or an object that is not a T.
template <class T>
T* CreateObject(LPCSTR name)
{
    CPersist* object = Dynamic::CFactoryMap::Instance().CreateObject(name);
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        delete object;
    return typed;
}

// Writes the class's current schema as a 32-bit value; loading, reads one and
// raises the bad-schema archive exception when it is newer than the current one.
// Returns the schema.
LONG SerializeSchema(CArchive& ar, LONG current);
// Writes or reads the 8 bytes of a double.
void SerializeDouble(CArchive& ar, double& value);

} // namespace QuarnAV
