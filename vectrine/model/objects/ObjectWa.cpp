/*
 * Clones the older model objects by run-time class and moves their fields to and from an archive.
 * One function serves both directions, so the order in which a class calls them is its file
 * format. The two schema functions come first in a record, since they settle which fields follow.
 */
#include "model/objects/ObjectWa.h"

#include "Vectrine/SettingsRes.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(CObjectWa, CObject, 1)

CObjectWa* CObjectWa::CopyFrom(const CObjectWa*)
{
    return this;
}

CObjectWa* CObjectWa::Clone() const
{
    // The copy is made from the run-time class, so a derived class needs its own serial
    // declaration to be cloned as itself, and a CopyFrom that carries its fields. The caller owns
    // the result, which is null when no CObjectWa could be made.
    CObject* made = GetRuntimeClass()->CreateObject();
    CObjectWa* copy = dynamic_cast<CObjectWa*>(made);
    if (!copy) {
        delete made;
        return nullptr;
    }
    copy->CopyFrom(this);
    return copy;
}

void SerializeShort(CArchive& ar, short& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void SerializeShortAsInt(CArchive& ar, int& value)
{
    // Only the low 16 bits are kept: 40000 is stored so that it reads back as -25536.
    short stored = static_cast<short>(value);
    SerializeShort(ar, stored);
    if (ar.IsLoading())
        value = stored;
}

void SerializeLong(CArchive& ar, int& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void SerializeLong(CArchive& ar, long& value)
{
    int stored = static_cast<int>(value);
    SerializeLong(ar, stored);
    if (ar.IsLoading())
        value = stored;
}

void SerializeFloat(CArchive& ar, float& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void SerializeRect(CArchive& ar, RECT& rect)
{
    if (ar.IsStoring())
        ar << rect;
    else
        ar >> rect;
}

void SerializeByte(CArchive& ar, BYTE& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void SerializeBool(CArchive& ar, BOOL& value)
{
    BYTE stored = value ? 1 : 0;
    SerializeByte(ar, stored);
    if (ar.IsLoading())
        value = stored ? TRUE : FALSE;
}

void SerializeString(CArchive& ar, CString& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

namespace {

[[noreturn]] void RejectSchema()
{
    CString unknown;
    unknown.LoadString(IDS_UNKNOWN_FILE);
    AfxThrowArchiveException(CArchiveException::badSchema, unknown);
}

} // namespace

void SerializeObjectWa(CArchive& ar, int& version, int current)
{
    if (ar.IsStoring()) {
        // The caller's version is written unchecked; one outside 10..current would be refused on
        // loading.
        ar << static_cast<DWORD>(version);
        return;
    }
    // MFC resets the archive's object schema to -1 once it is read, so a base class that asks
    // later depends on the value set at the end.
    const UINT objectSchema = ar.GetObjectSchema();
    if (objectSchema == 10 || objectSchema == static_cast<UINT>(-1)) {
        DWORD stored = 0;
        ar >> stored;
        if (stored < 10 || stored > static_cast<DWORD>(current))
            RejectSchema();
        version = static_cast<int>(stored);
    } else {
        if (objectSchema > 2)
            RejectSchema();
        version = static_cast<int>(objectSchema);
    }
    ar.SetObjectSchema(static_cast<UINT>(version));
}

void SerializeSchemaWa(CArchive& ar, int& schema, int current)
{
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(schema);
        return;
    }
    const UINT objectSchema = ar.GetObjectSchema();
    // Base classes reading after this one see the same object schema.
    ar.SetObjectSchema(objectSchema);
    auto reject = [] {
        CString unknown;
        unknown.LoadString(IDS_UNKNOWN_FILE);
        AfxThrowArchiveException(CArchiveException::badSchema, unknown);
    };
    // Here the real schema follows in the data: with current 13, a stored 9 or 14 is refused.
    if (objectSchema == 10 || objectSchema == static_cast<UINT>(-1)) {
        BYTE stored = 0;
        ar >> stored;
        if (stored < 10 || stored > current)
            reject();
        schema = stored;
    } else {
        // Object schemas 3 to 9 and those above 10 end here.
        if (objectSchema > 2)
            reject();
        schema = static_cast<int>(objectSchema);
    }
}
