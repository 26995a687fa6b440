// The base of the older serialisable model (line, fill and shadow styles,
// inks, rich text, routers, dimension styles, envelopes), and the archive
// functions those classes write their fields with. Each class writes a
// one-byte schema first (SerializeSchemaWa).
#pragma once

#include <afx.h>

class CObjectWa : public CObject
{
    DECLARE_SERIAL(CObjectWa)
public:
    CObjectWa() = default;

    // Copies what the class can clone from another of its kind.
    virtual CObjectWa* CopyFrom(const CObjectWa* other);
    // A new object of this run-time class made from this one.
    CObjectWa* Clone() const;
};

// Each writes when the archive stores and reads when it loads.
void SerializeShort(CArchive& ar, short& value);
// Kept in 2 bytes, read back sign-extended.
void SerializeShortAsInt(CArchive& ar, int& value);
void SerializeLong(CArchive& ar, long& value);
void SerializeLong(CArchive& ar, int& value);
void SerializeFloat(CArchive& ar, float& value);
void SerializeRect(CArchive& ar, RECT& rect);
void SerializeByte(CArchive& ar, BYTE& value);
// One byte, 0 or 1; any non-zero byte reads as 1.
void SerializeBool(CArchive& ar, BOOL& value);
void SerializeString(CArchive& ar, CString& value);
// Stores schema as one byte. Loading: a versionable class's stored object
// schema 0, 1 or 2 is taken as it is; otherwise one byte is read, which must
// lie in 10..current. Anything else is the archive's bad-schema exception.
void SerializeSchemaWa(CArchive& ar, int& schema, int current);
// The 32-bit form of the same exchange (evaluators, transfer curves): a
// stored object schema 10 or none reads a 32-bit version in 10..current;
// schemas 0, 1 and 2 are the version itself. The archive's object schema is
// left at the version for the base classes that read after.
void SerializeObjectWa(CArchive& ar, int& version, int current);
