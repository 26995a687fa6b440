// Archive helpers: every call stores or loads by the archive's direction, so
// one Serialize body serves both. Values go field by field, little-endian, in
// the widths of the 32-bit program.
#pragma once

#include "CommonForward.h"

#include <type_traits>

class QCFF
{
public:
    QCFF() = delete;

    // Stores current and returns it; loading returns the stored schema and
    // raises the archive's badSchema exception when it lies outside
    // lowest..current (an older file we no longer read, or a newer one).
    static int SerializeSchema(CArchive& ar, int lowest, int current);
    // The fixed-value form: stores the value held, or loads the stored one
    // unchecked.
    static void SerializeSchema(CArchive& ar, int& schema);

    static void Serialize(CArchive& ar, bool& value);  // one byte
    static void Serialize(CArchive& ar, double& value);
    static void Serialize(CArchive& ar, float& value);
    static void Serialize(CArchive& ar, CString& value);
    static void Serialize(CArchive& ar, RECT& value);  // four 32-bit values
    static void Serialize(CArchive& ar, POINT& value);
    static void Serialize(CArchive& ar, SIZE& value);
    static void Serialize(CArchive& ar, int& value);
    static void Serialize(CArchive& ar, unsigned int& value);
    // A Windows long: 32 bits in the archive whatever its width here.
    static void Serialize(CArchive& ar, long& value);
    static void Serialize(CArchive& ar, unsigned long& value);
    static void Serialize(CArchive& ar, short& value);
    static void Serialize(CArchive& ar, unsigned short& value);
    static void Serialize(CArchive& ar, BYTE& value);
    // The object's own Serialize, in place.
    static void Serialize(CArchive& ar, CObject& object);

    // An integer kept in 8, 16 or 32 bits (unsigned when loaded), or as a
    // 32-bit flag (0 or 1; any non-zero value loads as 1).
    template <class T> static void SerializeAsByte(CArchive& ar, T& value) { Exchange(ar, value, 1); }
    template <class T> static void SerializeAsWord(CArchive& ar, T& value) { Exchange(ar, value, 2); }
    template <class T> static void SerializeAsDWord(CArchive& ar, T& value) { Exchange(ar, value, 4); }
    template <class T> static void SerializeAsBool(CArchive& ar, T& value)
    {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        DWORD bits = value ? 1 : 0;
        if (ExchangeBits(ar, bits, 4))
            value = static_cast<T>(bits != 0);
    }

private:
    template <class T> static void Exchange(CArchive& ar, T& value, int bytes)
    {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        DWORD bits = static_cast<DWORD>(value);
        if (ExchangeBits(ar, bits, bytes))
            value = static_cast<T>(bits);
    }
    // Stores the low bytes of bits, or loads them into it; true when loading.
    static bool ExchangeBits(CArchive& ar, DWORD& bits, int bytes);
};
