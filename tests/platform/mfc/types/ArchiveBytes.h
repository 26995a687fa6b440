// Runs a store into memory and hands back the archive's bytes, or loads from
// given bytes; for checking archive forms byte for byte.
#pragma once
#include <afx.h>
#include <cstdint>
#include <string>
#include <vector>

template <typename Fn> std::vector<BYTE> StoreToBytes(Fn &&store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.Seek(0, CFile::begin);
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

template <typename Fn> void LoadFromBytes(std::vector<BYTE> bytes, Fn &&load)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    load(ar);
    ar.Close();
}

// Little-endian pieces for writing expected archive bytes.
struct Bytes {
    std::vector<BYTE> v;
    Bytes &Byte(BYTE b) { v.push_back(b); return *this; }
    Bytes &Word(WORD w) { return Byte(BYTE(w)).Byte(BYTE(w >> 8)); }
    Bytes &Dword(DWORD d) { return Word(WORD(d)).Word(WORD(d >> 16)); }
    Bytes &Qword(ULONGLONG q) { return Dword(DWORD(q)).Dword(DWORD(q >> 32)); }
    // A wide CString: the Unicode marker, then an 8-bit length and UTF-16 units.
    Bytes &WideString(const std::u16string &s)
    {
        Byte(0xFF).Word(0xFFFE).Byte(BYTE(s.size()));
        for (char16_t c : s) Word(c);
        return *this;
    }
    // A new class: the 0xFFFF tag, schema, name length and 8-bit name.
    Bytes &NewClass(WORD schema, const std::string &name)
    {
        Word(0xFFFF).Word(schema).Word(WORD(name.size()));
        for (char c : name) Byte(BYTE(c));
        return *this;
    }
};
