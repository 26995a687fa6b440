// Stores into memory and loads from given bytes, for checking archive forms byte
// for byte; hand-written bytes are given as hex text.
#pragma once

#include <afx.h>

#include <functional>
#include <string>
#include <vector>

namespace EngineTest {

using Bytes = std::vector<BYTE>;

inline Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    Bytes bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

inline void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), UINT(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    read(ar);
    ar.Close();
}

// The cause of the archive exception that loading raises; -1 when it raises none.
inline int LoadCause(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    try {
        Load(bytes, read);
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

inline std::string Hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (BYTE b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Hex digits, with any spaces, to bytes.
inline Bytes FromHex(const std::string& text)
{
    Bytes bytes;
    int high = -1;
    for (char c : text) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(BYTE(high * 16 + v));
            high = -1;
        }
    }
    return bytes;
}

// The bytes of 8-bit text, as hex.
inline std::string TextHex(const std::string& text)
{
    return Hex(Bytes(text.begin(), text.end()));
}

} // namespace EngineTest
