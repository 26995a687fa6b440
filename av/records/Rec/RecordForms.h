// The shapes most records share: a call without arguments, a call with one value,
// and a call with one envelope that the record owns a clone of. Each concrete
// record names its class, its interface and the operation it records.
#pragma once

#include "records/Rec/TRecord.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <concepts>
#include <memory>
#include <type_traits>

namespace QuarnAV::Rec {

namespace Detail {

// Record fields in their archive forms: doubles in 8 bytes, integers and codes in
// 32 bits, flags in one byte (any non-zero byte reads as true), and values with an
// archive form of their own in that form, in place.
inline void SerializeField(CArchive& ar, double& value)
{
    SerializeDouble(ar, value);
}

inline void SerializeField(CArchive& ar, LONG& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

// Storing only reads the field: a finished list is archived (hashed) while other
// threads replay it.
template <class E>
    requires std::is_enum_v<E>
void SerializeField(CArchive& ar, E& value)
{
    if (ar.IsStoring()) {
        ar << LONG(value);
        return;
    }
    LONG code = 0;
    ar >> code;
    value = E(code);
}

inline void SerializeField(CArchive& ar, bool& value)
{
    if (ar.IsStoring()) {
        ar << BYTE(value ? 1 : 0);
    } else {
        BYTE byte = 0;
        ar >> byte;
        value = byte != 0;
    }
}

template <class T>
    requires requires(T& object, CArchive& ar) { object.Serialize(ar); }
void SerializeField(CArchive& ar, T& value)
{
    value.Serialize(ar);
}

// An owned object written as a shared-object reference. Loading gives the field a
// new object of its own; a reference back to an object read before is refused.
template <class E>
void SerializeOwnedRef(CArchive& ar, E*& object)
{
    if (ar.IsStoring()) {
        ar << static_cast<const E*>(object);
        return;
    }
    delete object;
    object = nullptr;
    ReadOwnedRef(ar, object);
}

// An owned MFC object (a stream description) in MFC's own object form. Loading
// gives the field a new object of its own; a reference back to an object read
// before is refused, since it has an owner already.
template <class T>
void SerializeOwnedObject(CArchive& ar, T*& object)
{
    if (ar.IsStoring()) {
        ar << static_cast<const CObject*>(object);
        return;
    }
    delete object;
    object = nullptr;
    UINT schema = 0;
    DWORD objectTag = 0;
    CRuntimeClass* objectClass = ar.ReadClass(T::GetThisClass(), &schema, &objectTag);
    if (!objectClass) {
        if (objectTag != 0)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        return;
    }
    if (!objectClass->m_pfnCreateObject)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    std::unique_ptr<CObject> made(objectClass->CreateObject());
    T* typed = dynamic_cast<T*>(made.get());
    if (!typed)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    // Numbered before its contents, as MFC's own reading does.
    ar.MapObject(typed);
    ar.SetObjectSchema(schema);
    typed->Serialize(ar);
    object = typed;
    made.release();
}

// A clone of the same type; envelopes clone to their own class.
template <class E>
E* CloneOwned(const E* object)
{
    return object ? object->Clone() : nullptr;
}

} // namespace Detail

// Writes or reads the class schema and the record part.
inline void SerializeRecordHead(CArchive& ar, CRecord& record)
{
    SerializeSchema(ar, kRecordSchema);
    record.CRecord::Serialize(ar);
}

// A call without arguments.
template <class Derived, class U, auto Op>
class TPopRecord : public TRecord<U>
{
public:
    CRecord* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
    void Serialize(CArchive& ar) override { SerializeRecordHead(ar, *this); }
    using TRecord<U>::Play;
    void Play(U* user, CRecMap&) const override
    {
        if (user)
            (user->*Op)();
    }
};

// A call with one value, kept by value.
template <class Derived, class U, class T, auto Op>
class TValueRecord : public TRecord<U>
{
public:
    explicit TValueRecord(const T& value) : m_value(value) {}

    CRecord* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
    void Serialize(CArchive& ar) override
    {
        SerializeRecordHead(ar, *this);
        Detail::SerializeField(ar, m_value);
    }
    using TRecord<U>::Play;
    void Play(U* user, CRecMap&) const override
    {
        if (user)
            (user->*Op)(m_value);
    }

    const T& GetValue() const { return m_value; }

protected:
    T m_value;
};

// A call with an envelope (or null), of which the record keeps its own clone.
template <class Derived, class U, class E, auto Op>
class TEnvelopeRecord : public TRecord<U>
{
public:
    TEnvelopeRecord() = default;
    explicit TEnvelopeRecord(const E* envelope) : m_envelope(Detail::CloneOwned(envelope)) {}
    TEnvelopeRecord(const TEnvelopeRecord& other) : TRecord<U>(other), m_envelope(Detail::CloneOwned(other.m_envelope)) {}
    ~TEnvelopeRecord() override { delete m_envelope; }

    CRecord* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
    void Serialize(CArchive& ar) override
    {
        SerializeRecordHead(ar, *this);
        Detail::SerializeOwnedRef(ar, m_envelope);
    }
    using TRecord<U>::Play;
    void Play(U* user, CRecMap&) const override
    {
        if (user)
            (user->*Op)(m_envelope);
    }

    const E* GetEnvelope() const { return m_envelope; }

private:
    E* m_envelope { nullptr };
};

} // namespace QuarnAV::Rec
