// Archives in memory, for checking what CArchive writes field by field and
// what it makes of given bytes: the bytes a store writes, a load from bytes,
// the cause of the archive exception a load raises, and expected bytes built
// little-endian field by field or given as hex text.
#pragma once

#include <afx.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

// Bytes, and a builder of them: each call appends one field as the archive
// writes it.
class Bytes : public std::vector<BYTE>
{
public:
    using std::vector<BYTE>::vector;
    Bytes() = default;
    Bytes(std::vector<BYTE> bytes) : std::vector<BYTE>(std::move(bytes)) {}

    Bytes& Byte(BYTE value);
    Bytes& Word(WORD value);
    Bytes& Dword(DWORD value);
    Bytes& Qword(ULONGLONG value);
    Bytes& Double(double value);
    // The characters alone, 8 bits each.
    Bytes& Ascii(std::string_view text);
    // A wide CString: the Unicode marker, the length and the UTF-16 units.
    Bytes& WideString(std::u16string_view text);
    // A new class: the 0xFFFF tag, the schema, the name's length and its
    // 8-bit characters.
    Bytes& NewClass(WORD schema, std::string_view name);
    Bytes& Append(const std::vector<BYTE>& bytes);
};

Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Ascii(std::string_view text);

// Lower-case hex, two digits a byte.
std::string Hex(const std::vector<BYTE>& bytes);
// Hex digits of either case to bytes; anything else (spaces) is skipped.
Bytes FromHex(std::string_view text);
// The bytes of 8-bit text, as hex.
std::string TextHex(std::string_view text);

// The bytes an archive writes, closed as a save closes it.
Bytes StoreArchive(const std::function<void(CArchive&)>& write, int bufferSize = 4096);
Bytes StoreArchive(CObject& object);
// Reads the bytes through an archive.
void LoadArchive(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& read, int bufferSize = 4096);
void LoadArchive(const std::vector<BYTE>& bytes, CObject& object);

// The m_cause of the CArchiveException that f raises; -1 when it raises
// nothing, -2 for another framework exception.
template <typename F>
int ArchiveCause(F&& f)
{
    try {
        f();
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    } catch (CException* e) {
        e->Delete();
        return -2;
    }
    return -1;
}

// The m_cause of the CArchiveException that loading the bytes raises; -1
// when it raises none. Other exceptions pass.
int LoadCause(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& read);

} // namespace TestSupport
