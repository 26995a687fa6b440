/*
 * Builds expected archive bytes and runs real archives over memory files to compare with them. The
 * wider appenders are made of the narrower ones, low half first, down to single bytes, and return
 * the builder so that fields chain in the order written. StoreArchive and LoadArchive wrap a
 * callback or an object's Serialize in one archive's life; LoadCause turns the archive exception
 * of such a load into a number.
 */
#include <TestSupport/ArchiveBytes.h>

#include <cstring>

namespace TestSupport {

Bytes& Bytes::Byte(BYTE value)
{
    push_back(value);
    return *this;
}

Bytes& Bytes::Word(WORD value)
{
    // Low byte first: 0x1234 is appended as 34 12.
    return Byte(BYTE(value)).Byte(BYTE(value >> 8));
}

Bytes& Bytes::Dword(DWORD value)
{
    return Word(WORD(value)).Word(WORD(value >> 16));
}

Bytes& Bytes::Qword(ULONGLONG value)
{
    return Dword(DWORD(value)).Dword(DWORD(value >> 32));
}

Bytes& Bytes::Double(double value)
{
    // The bit pattern is copied, not the value converted: 1.0 becomes 0x3FF0000000000000 and ends
    // in F0 3F.
    ULONGLONG bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return Qword(bits);
}

Bytes& Bytes::Ascii(std::string_view text)
{
    for (char c : text)
        Byte(BYTE(c));
    return *this;
}

Bytes& Bytes::WideString(std::u16string_view text)
{
    // The marker is a zero-length 8-bit string followed by 0xFFFE; then the
    // length in the shortest of the byte, word, dword and qword forms.
    Byte(0xFF).Word(0xFFFE);
    // The length counts UTF-16 units, so a surrogate pair counts as two. Each form leaves out the
    // values that announce something else: 254 is FE, 255 is FF FF 00, and 0xFFFE already needs
    // the dword form, because as a word it is the Unicode marker.
    const ULONGLONG length = text.size();
    if (length < 0xFF)
        Byte(BYTE(length));
    else if (length < 0xFFFE)
        Byte(0xFF).Word(WORD(length));
    else if (length < 0xFFFFFFFF)
        Byte(0xFF).Word(0xFFFF).Dword(DWORD(length));
    else
        Byte(0xFF).Word(0xFFFF).Dword(0xFFFFFFFF).Qword(length);
    for (char16_t unit : text)
        Word(WORD(unit));
    return *this;
}

Bytes& Bytes::NewClass(WORD schema, std::string_view name)
{
    // The length field has 16 bits, so a name must stay below 65536 characters for it to match.
    return Word(0xFFFF).Word(schema).Word(WORD(name.size())).Ascii(name);
}

Bytes& Bytes::Append(const std::vector<BYTE>& bytes)
{
    insert(end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.Append(part);
    return out;
}

Bytes Ascii(std::string_view text)
{
    return Bytes().Ascii(text);
}

std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (BYTE b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

Bytes FromHex(std::string_view text)
{
    Bytes bytes;
    // The first digit of a pair waits here, -1 when there is none. Skipped characters do not break
    // a pair, so "4 1" gives 0x41; a last digit without a partner adds nothing.
    int high = -1;
    for (char c : text) {
        const int v = c >= '0' && c <= '9' ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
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

std::string TextHex(std::string_view text)
{
    return Hex(Ascii(text));
}

Bytes StoreArchive(const std::function<void(CArchive&)>& write, int bufferSize)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, bufferSize);
        write(ar);
        // Close flushes the archive's buffer into the file, so it must come before the length is
        // taken.
        ar.Close();
    }
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

Bytes StoreArchive(CObject& object)
{
    return StoreArchive([&](CArchive& ar) { object.Serialize(ar); });
}

void LoadArchive(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& read, int bufferSize)
{
    // The file reads the caller's bytes in place and never writes them.
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    // Declared after the file, the archive is destroyed before it, also when read throws.
    CArchive ar(&file, CArchive::load, bufferSize);
    read(ar);
    ar.Close();
}

void LoadArchive(const std::vector<BYTE>& bytes, CObject& object)
{
    LoadArchive(bytes, [&](CArchive& ar) { object.Serialize(ar); });
}

int LoadCause(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& read)
{
    // Any other exception is the test's failure, not a cause to compare.
    try {
        LoadArchive(bytes, read);
    } catch (CArchiveException* e) {
        // The framework throws a pointer to the exception, so the cause is copied out before
        // Delete ends the object.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

} // namespace TestSupport
