/*
 * Moves single values through an archive, with the archive's own mode deciding whether a call
 * reads or writes. A class can therefore list its fields once, and the same order holds for
 * storing and loading.
 */
#include "Common/FF.h"

#include <afx.h>

int QCFF::SerializeSchema(CArchive& ar, int lowest, int current)
{
    // Storing ignores the lowest schema and writes the current one. On loading with a range of 3
    // to 5, a stored 6 throws badSchema.
    if (ar.IsStoring()) {
        ar << current;
        return current;
    }
    int schema = 0;
    ar >> schema;
    if (schema < lowest || schema > current)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    return schema;
}

void QCFF::SerializeSchema(CArchive& ar, int& schema)
{
    // No range is checked here; a caller that loads must judge the schema itself.
    Serialize(ar, schema);
}

namespace {

template <class T> void Either(CArchive& ar, T& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

} // namespace

void QCFF::Serialize(CArchive& ar, bool& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, double& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, float& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, CString& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, RECT& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, POINT& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, SIZE& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, int& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, unsigned int& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, long& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, unsigned long& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, short& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, unsigned short& value) { Either(ar, value); }
void QCFF::Serialize(CArchive& ar, BYTE& value) { Either(ar, value); }

void QCFF::Serialize(CArchive& ar, CObject& object)
{
    // Calls the object's own Serialize, so no class information is written. The reader must
    // already hold an object of the matching type.
    object.Serialize(ar);
}

bool QCFF::ExchangeBits(CArchive& ar, DWORD& bits, int bytes)
{
    // The width is not stored, so loading must pass the same one. Storing keeps the low bits:
    // 0x1FF in one byte becomes 0xFF.
    if (ar.IsStoring()) {
        switch (bytes) {
        case 1: ar << static_cast<BYTE>(bits); break;
        case 2: ar << static_cast<WORD>(bits); break;
        default: ar << bits; break;
        }
        return false;
    }
    switch (bytes) {
    case 1: {
        // Read through a variable of the stored width, so that the upper bits come out as zero.
        BYTE b = 0;
        ar >> b;
        bits = b;
        break;
    }
    case 2: {
        WORD w = 0;
        ar >> w;
        bits = w;
        break;
    }
    default: ar >> bits; break;
    }
    // True tells the caller that the bits were just loaded and can be unpacked.
    return true;
}
