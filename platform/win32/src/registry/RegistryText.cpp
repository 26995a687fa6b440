/*
 * Turns a registry tree into text and back, and does the same for the lists of changes kept in a
 * journal. Writing walks the tree from parent to child and puts each value on one line; reading
 * goes line by line with a small cursor and rebuilds keys through their paths. Both text forms
 * share the routines for names, paths and values, so a change to one of those alters the tree file
 * and the journal together. Whatever a writer escapes here, the matching reader must undo, or a
 * saved value would come back different. A tree file shows it is whole by its last line, a journal
 * record by a closing checksum line.
 */
#include <win32/RegistryText.h>
#include "text/TextInternal.h"

#include <vntext.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace vn::win32::RegistryText {

namespace {

// This is also the beginning of kJournalMagic, so a match on the word alone does not tell the two
// kinds of text apart; both header readers therefore ask for a space right after it.
constexpr std::string_view kMagic = "QuarnRegistry";
constexpr int kVersion = 2;
// Required from version 2 on. Version 1 is still read and has no such line, so there this word is
// taken for a malformed value line.
constexpr std::string_view kEndLine = "end";
constexpr std::string_view kJournalMagic = "QuarnRegistryJournal";
constexpr int kJournalVersion = 1;

// Tells which characters may stand unescaped. Control characters would break the line structure (a
// newline above all), surrogates and numbers above 0x10FFFF have no UTF-8 form, and U+FEFF could
// be taken for a byte order mark. Such characters are written as hex codes and so still survive a
// write and a read.
bool IsPlainChar(uint32_t c)
{
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return false;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c <= 0x10FFFF && c != 0xFEFF;
}

// The braces end the number, so a hex digit that follows in the text is not drawn into it: U+0001
// and then "2" becomes x{1}2 after the escape character. The longest form, x{ffffffff}, takes 12
// bytes with its terminator and fits the buffer.
void AppendHexEscape(std::string &out, char escape, uint32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "x{%x}", c);
    out += escape;
    out += buf;
}

void WriteQuoted(std::string &out, std::wstring_view text)
{
    out += '"';
    for (wchar_t wc : text) {
        const uint32_t c = static_cast<uint32_t>(wc);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        // The reader takes exactly one 0 after the backslash, so a null followed by the digit 1,
        // written \01, comes back as those two characters.
        case 0: out += "\\0"; break;
        default:
            if (IsPlainChar(c))
                vn::text::EncodeUtf8(c, out);
            else
                AppendHexEscape(out, '\\', c);
        }
    }
    out += '"';
}

// Uses % as the escape character because the backslash separates the parts of a path; a backslash
// inside a name becomes %x{5c}. With escapeBracket a ] becomes %x{5d}. Journal lines need that,
// because their reader ends the path at the first ], while a section line is read up to its last
// ].
void WriteKeyName(std::string &out, std::wstring_view name, bool escapeBracket = false)
{
    for (wchar_t wc : name) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c == '%')
            out += "%%";
        else if (c != '\\' && IsPlainChar(c) && !(escapeBracket && c == ']'))
            vn::text::EncodeUtf8(c, out);
        else
            AppendHexEscape(out, '%', c);
    }
}

void WriteHexBytes(std::string &out, const std::vector<BYTE> &data)
{
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i)
            out += ',';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
}

// Copies the bytes instead of casting the pointer, since a byte buffer need not be aligned for
// wchar_t. Bytes left over after the last whole wchar_t are dropped.
std::wstring DataText(const std::vector<BYTE> &data)
{
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty())
        std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    return text;
}

// Writes one whole line including its newline, for tree sections and journal records alike. The
// default value, whose name is empty, is written as @. Data that does not fit the neat form of its
// type falls back to hex with the type number, so that neither type nor length is lost.
void WriteValue(std::string &out, const RegistryValue &value)
{
    if (value.name.empty())
        out += '@';
    else
        WriteQuoted(out, value.name);
    out += '=';
    char buf[40];
    const std::vector<BYTE> &data = value.data;
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        std::wstring text = DataText(NormaliseRegistryData(value.type, data.data(), data.size()));
        // Drops the terminator, which the reader adds again. This counts on the normalised data
        // holding at least one character, since pop_back needs a string that is not empty.
        text.pop_back();
        out += value.type == REG_SZ ? "sz:" : "expand_sz:";
        WriteQuoted(out, text);
        break;
    }
    case REG_MULTI_SZ: {
        std::wstring text = DataText(NormaliseRegistryData(value.type, data.data(), data.size()));
        // Takes off the null that ends the list and leaves the one that ends each string, so
        // "a\0b\0\0" becomes "a\0b\0" and the loop yields "a" and "b". The loop steps from
        // terminator to terminator and depends on the last string still having its own.
        text.pop_back();
        out += "multi_sz:";
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find(L'\0', start);
            if (start)
                out += ',';
            WriteQuoted(out, std::wstring_view(text).substr(start, end - start));
            start = end + 1;
        }
        break;
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
        // A number of the wrong length must not be padded or cut: a REG_DWORD of three bytes falls
        // through both number cases and is written as hex(4): with its three bytes.
        if (data.size() == 4) {
            // The byte that lands in the top place is widened to unsigned first, because 0x80 or
            // more shifted left by 24 does not fit a signed int.
            uint32_t v = value.type == REG_DWORD
                ? data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24
                : data[3] | data[2] << 8 | data[1] << 16 | static_cast<uint32_t>(data[0]) << 24;
            std::snprintf(buf, sizeof buf, "%s:%08x", value.type == REG_DWORD ? "dword" : "dword_be", v);
            out += buf;
            break;
        }
        [[fallthrough]];
    case REG_QWORD:
        if (value.type == REG_QWORD && data.size() == 8) {
            uint64_t v = 0;
            // Starts at the last byte, which is the most significant, so the bytes 01 00 00 00 00
            // 00 00 00 give 0000000000000001.
            for (int i = 7; i >= 0; --i)
                v = v << 8 | data[i];
            std::snprintf(buf, sizeof buf, "qword:%016llx", static_cast<unsigned long long>(v));
            out += buf;
            break;
        }
        [[fallthrough]];
    default:
        if (value.type == REG_BINARY) {
            out += "hex:";
        } else {
            std::snprintf(buf, sizeof buf, "hex(%x):", value.type);
            out += buf;
        }
        WriteHexBytes(out, data);
    }
    out += '\n';
}

// Writes the section of a key and then its subkeys, depth first. The path is one shared buffer
// that each level extends and cuts back, so the caller finds it unchanged afterwards.
void WriteKey(std::string &out, const HiveKey &key, std::string &path, bool isRoot)
{
    // Keys below the root get a section even when they hold nothing, or an empty key would vanish
    // on the next read. The root exists in any tree, so an empty one is left out.
    const bool worthASection = !isRoot || !key.values.empty() || !key.masked.empty() || key.opaque;
    if (worthASection) {
        out += '[';
        out += path;
        out += ']';
        if (key.deleted)
            out += " deleted";
        if (key.opaque)
            out += " opaque";
        out += '\n';
        for (const std::wstring &name : key.masked) {
            // The mark keeps the folded form; the name's case does not matter to it.
            out += '-';
            if (name.empty())
                out += '@';
            else
                WriteQuoted(out, name);
            out += '\n';
        }
        for (const RegistryValue &value : key.values)
            WriteValue(out, value);
        out += '\n';
    }
    for (const auto &[folded, child] : key.children) {
        const size_t mark = path.size();
        if (!isRoot)
            path += '\\';
        WriteKeyName(path, child->name);
        WriteKey(out, *child, path, false);
        // Cuts the child's name and separator off again, so that the next sibling is added to the
        // parent's path and not to this child's.
        path.resize(mark);
    }
}

// A cursor over one line of the file.
class LineReader {
public:
    // Keeps a view and not a copy, so the text must outlive the reader.
    explicit LineReader(std::string_view line) : m_line(line) {}

    bool AtEnd() const { return m_pos >= m_line.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_line[m_pos]; }
    // Peek gives a null character at the end of the line as well, so the AtEnd test is what tells
    // the end from a real null byte.
    bool Take(char c)
    {
        if (Peek() != c || AtEnd())
            return false;
        ++m_pos;
        return true;
    }
    // Matches a prefix and moves on only when all of it is there. It does not look at what
    // follows, so a caller that needs a whole word has to check the next character itself.
    bool TakeWord(std::string_view word)
    {
        if (m_line.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }
    void SkipSpaces()
    {
        while (!AtEnd() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t'))
            ++m_pos;
    }
    bool RestIsBlank()
    {
        SkipSpaces();
        return AtEnd();
    }
    std::string_view Rest() const { return m_line.substr(m_pos); }

    bool ReadChar(uint32_t &c)
    {
        if (AtEnd())
            return false;
        size_t next = m_pos;
        char32_t decoded;
        if (!vn::text::DecodeUtf8(reinterpret_cast<const unsigned char *>(m_line.data()), m_line.size(), next, decoded))
            return false;
        c = decoded;
        m_pos = next;
        return true;
    }

    // Fails on too many digits instead of dropping the high ones. With a limit of 16 the value
    // just fills 64 bits, so the shift cannot lose anything. At least one digit is required; both
    // letter cases are accepted, and "1F" gives 31.
    bool ReadHexNumber(uint64_t &value, size_t maxDigits)
    {
        size_t digits = 0;
        value = 0;
        while (!AtEnd() && HexDigit(m_line[m_pos]) >= 0) {
            if (++digits > maxDigits)
                return false;
            value = value << 4 | static_cast<uint64_t>(HexDigit(m_line[m_pos++]));
        }
        return digits > 0;
    }

    // "x{hex}" after an escape character.
    bool ReadBracedCode(uint32_t &c)
    {
        uint64_t v;
        if (!Take('x') || !Take('{') || !ReadHexNumber(v, 8) || !Take('}'))
            return false;
        c = static_cast<uint32_t>(v);
        return true;
    }

    // Reads from the opening quote to just past the closing one and leaves the rest of the line to
    // the caller. A line that ends before the closing quote fails in ReadChar, and an unknown
    // escape is refused rather than kept as it stands. After a failure the text may be partly
    // filled.
    bool ReadQuoted(std::wstring &text)
    {
        if (!Take('"'))
            return false;
        text.clear();
        for (;;) {
            uint32_t c;
            if (!ReadChar(c))
                return false;
            // This test comes before the escapes are resolved, so a quote written as \" is added
            // to the text and does not end it.
            if (c == '"')
                return true;
            if (c == '\\') {
                if (AtEnd())
                    return false;
                switch (Peek()) {
                case '\\': c = '\\'; ++m_pos; break;
                case '"': c = '"'; ++m_pos; break;
                case 'n': c = '\n'; ++m_pos; break;
                case 'r': c = '\r'; ++m_pos; break;
                case 't': c = '\t'; ++m_pos; break;
                case '0': c = 0; ++m_pos; break;
                case 'x':
                    if (!ReadBracedCode(c))
                        return false;
                    break;
                default: return false;
                }
            }
            text.push_back(static_cast<wchar_t>(c));
        }
    }

    // Nothing after the colon is valid and means data of length zero. Otherwise each byte needs
    // two digits and each comma another byte: "0a, ff" gives 10 and 255, while "0a," and "a" fail.
    bool ReadHexBytes(std::vector<BYTE> &bytes)
    {
        bytes.clear();
        SkipSpaces();
        if (AtEnd())
            return true;
        for (;;) {
            SkipSpaces();
            if (m_pos + 2 > m_line.size())
                return false;
            const int hi = HexDigit(m_line[m_pos]), lo = HexDigit(m_line[m_pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            bytes.push_back(static_cast<BYTE>(hi << 4 | lo));
            m_pos += 2;
            SkipSpaces();
            if (AtEnd())
                return true;
            if (!Take(','))
                return false;
        }
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

private:
    std::string_view m_line;
    size_t m_pos { 0 };
};

std::vector<BYTE> TextData(const std::wstring &text)
{
    std::vector<BYTE> data(text.size() * sizeof(wchar_t));
    if (!data.empty())
        std::memcpy(data.data(), text.data(), data.size());
    return data;
}

// Appends the parts of a path, each with its folded name. Empty parts are skipped, so an empty
// text adds nothing, which stands for the root, and doubled separators do no harm. The caller
// should pass an empty path, as nothing is cleared here.
bool ParseKeyPath(std::string_view text, RegistryPath &path)
{
    LineReader reader(text);
    std::wstring part;
    auto finishPart = [&] {
        if (!part.empty())
            path.push_back({ part, FoldRegistryName(part) });
        part.clear();
    };
    while (!reader.AtEnd()) {
        uint32_t c;
        if (!reader.ReadChar(c))
            return false;
        // Separators are looked for before escapes are resolved, so A\%x{5c}B gives the two parts
        // "A" and "\B" and not a third one.
        if (c == '\\') {
            finishPart();
            continue;
        }
        if (c == '%') {
            if (reader.Take('%')) {
                c = '%';
            } else if (!reader.ReadBracedCode(c)) {
                return false;
            }
        }
        part.push_back(static_cast<wchar_t>(c));
    }
    finishPart();
    return true;
}

bool ParseValueName(LineReader &reader, std::wstring &name)
{
    if (reader.Take('@')) {
        name.clear();
        return true;
    }
    return reader.ReadQuoted(name);
}

// Reads "type:data" of a value line.
bool ParseValueData(LineReader &reader, RegistryValue &value, std::string &why)
{
    enum class Form { String, MultiString, Dword, DwordBigEndian, Qword, Hex } form = Form::Hex;
    // Tested before the plain words, because the loop below stops at the parenthesis and would
    // take hex(7) for the type hex followed by a missing colon.
    if (reader.TakeWord("hex(")) {
        uint64_t type;
        if (!reader.ReadHexNumber(type, 8) || !reader.Take(')')) {
            why = "bad value type";
            return false;
        }
        value.type = static_cast<DWORD>(type);
        form = Form::Hex;
    } else {
        std::string word;
        while (!reader.AtEnd() && ((reader.Peek() >= 'a' && reader.Peek() <= 'z') || reader.Peek() == '_')) {
            word += reader.Peek();
            reader.Take(reader.Peek());
        }
        static const struct { std::string_view word; DWORD type; Form form; } kTypes[] = {
            { "sz", REG_SZ, Form::String },
            { "expand_sz", REG_EXPAND_SZ, Form::String },
            { "multi_sz", REG_MULTI_SZ, Form::MultiString },
            { "dword", REG_DWORD, Form::Dword },
            { "dword_be", REG_DWORD_BIG_ENDIAN, Form::DwordBigEndian },
            { "qword", REG_QWORD, Form::Qword },
            { "hex", REG_BINARY, Form::Hex },
        };
        bool known = false;
        for (const auto &entry : kTypes) {
            // The whole word is compared, not a prefix, so dword_be is not mistaken for dword.
            if (entry.word == word) {
                value.type = entry.type;
                form = entry.form;
                known = true;
            }
        }
        if (!known) {
            why = "unknown value type '" + word + "'";
            return false;
        }
    }
    if (!reader.Take(':')) {
        why = "':' expected after the value type";
        return false;
    }

    uint64_t number = 0;
    switch (form) {
    case Form::String: {
        std::wstring text;
        if (!reader.ReadQuoted(text)) {
            why = "bad string";
            return false;
        }
        // Stored string data includes its terminator, which the text form leaves out.
        text.push_back(L'\0');
        value.data = TextData(text);
        break;
    }
    case Form::MultiString: {
        std::wstring all, item;
        reader.SkipSpaces();
        while (!reader.AtEnd()) {
            // After the first string this buffer is never empty, even if that string was, because
            // its terminator is in it. So the comma is demanded between "" and "" too.
            if (!all.empty() && !reader.Take(',')) {
                why = "',' expected between strings";
                return false;
            }
            reader.SkipSpaces();
            if (!reader.ReadQuoted(item)) {
                why = "bad string";
                return false;
            }
            all += item;
            all.push_back(L'\0');
            reader.SkipSpaces();
        }
        // Ends the list after the terminator of its last string: "a","b" is held as a\0b\0\0.
        all.push_back(L'\0');
        value.data = NormaliseRegistryData(REG_MULTI_SZ, TextData(all).data(), all.size() * sizeof(wchar_t));
        break;
    }
    case Form::Dword:
    case Form::DwordBigEndian:
        if (!reader.ReadHexNumber(number, 8)) {
            why = "bad number";
            return false;
        }
        value.data.resize(4);
        // For 12345678 the type dword stores 78 56 34 12 and dword_be stores 12 34 56 78, the same
        // orders that WriteValue takes apart.
        for (int i = 0; i < 4; ++i)
            value.data[form == Form::Dword ? i : 3 - i] = static_cast<BYTE>(number >> (8 * i));
        break;
    case Form::Qword:
        if (!reader.ReadHexNumber(number, 16)) {
            why = "bad number";
            return false;
        }
        value.data.resize(8);
        for (int i = 0; i < 8; ++i)
            value.data[i] = static_cast<BYTE>(number >> (8 * i));
        break;
    case Form::Hex:
        if (!reader.ReadHexBytes(value.data)) {
            why = "bad hex bytes";
            return false;
        }
        // String types written by other tools in hex are UTF-16LE.
        if (IsRegistryStringType(value.type)) {
            // The data is counted here in units of two bytes, so an odd last byte is left out. The
            // text is then stored again as wchar_t, the form in which the other string cases keep
            // it.
            const std::wstring text = VnUtf16LeToWide(value.data.data(), value.data.size() / 2);
            value.data = NormaliseRegistryData(value.type, TextData(text).data(), text.size() * sizeof(wchar_t));
        }
        break;
    }
    if (!reader.RestIsBlank()) {
        why = "unexpected text after the value";
        return false;
    }
    return true;
}

// The header line: magic, version and stamp.
bool ParseHeader(std::string_view line, uint64_t &stamp, std::string &why, uint64_t *versionRead = nullptr)
{
    // The stamp is optional and reads as 0 when absent. The version is handed out only after the
    // whole line proved good, so a caller's variable stays untouched on failure.
    LineReader reader(line);
    if (!reader.TakeWord(kMagic) || !reader.Take(' ')) {
        why = "not a registry file";
        return false;
    }
    uint64_t version;
    reader.SkipSpaces();
    if (!reader.ReadHexNumber(version, 4) || version < 1 || version > kVersion) {
        why = "unknown registry file version";
        return false;
    }
    stamp = 0;
    reader.SkipSpaces();
    if (reader.TakeWord("stamp=") && !reader.ReadHexNumber(stamp, 16)) {
        why = "bad stamp";
        return false;
    }
    if (!reader.RestIsBlank()) {
        why = "unexpected text in the header";
        return false;
    }
    if (versionRead)
        *versionRead = version;
    return true;
}

// Calls visit(lineNumber, line) for every line that is not blank or a comment.
template <typename Visit>
bool ForEachLine(std::string_view text, Visit visit)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Blank and comment lines are counted although they are not visited, so that numbers in error
    // messages match what an editor shows.
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blanks are trimmed at the front only. Trailing ones reach the visitor, so the end line,
        // which is compared exactly, must have none.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == ';')
            continue;
        if (!visit(lineNumber, line))
            return false;
    }
    return true;
}

} // namespace

// Replaces the tree before reading, so after a failure root holds whatever was read up to the bad
// line and the caller must not use it as the file's content. The error gives the line number and
// the reason.
bool Parse(std::string_view text, HiveKey &root, uint64_t &stamp, std::string &error)
{
    root = HiveKey();
    stamp = 0;
    if (text.empty()) {
        error = "the file is empty";
        return false;
    }
    bool haveHeader = false, ended = false;
    uint64_t version = 0;
    // The key that value lines go to, until the next section line. It points into the tree, and
    // the two indexes below use such addresses as keys, so a key must stay in place while the text
    // is read. Keying by address also lets a section that appears twice carry on with the same
    // index.
    HiveKey *section = nullptr;
    // Where each key's values and marks are, so that a key with very many of
    // them still reads in linear time.
    std::unordered_map<const HiveKey *, std::unordered_map<std::wstring, size_t>> valueIndex;
    std::unordered_map<const HiveKey *, std::unordered_set<std::wstring>> maskIndex;
    std::string why;
    size_t failedLine = 0;
    const bool ok = ForEachLine(text, [&](size_t lineNumber, std::string_view line) {
        failedLine = lineNumber;
        if (!haveHeader)
            return haveHeader = ParseHeader(line, stamp, why, &version);
        if (ended) {
            why = "text after the end";
            return false;
        }
        if (version >= 2 && line == kEndLine)
            return ended = true;
        LineReader reader(line);
        if (line.front() == '[') {
            // The last bracket ends the path, since a ] in a name is not escaped here: [a]b] names
            // the key "a]b". This works because no flag after the path contains a bracket.
            const size_t close = line.rfind(']');
            RegistryPath path;
            if (close == std::string_view::npos || !ParseKeyPath(line.substr(1, close - 1), path)) {
                why = "bad key path";
                return false;
            }
            section = &root.EnsurePath(path);
            LineReader flags(line.substr(close + 1));
            while (!flags.RestIsBlank()) {
                if (flags.TakeWord("deleted")) {
                    // The root can never be marked deleted, and a key filled by an earlier section
                    // cannot become a mark. Value lines that come later are refused further down.
                    if (path.empty() || !section->children.empty() || !section->values.empty()) {
                        why = "a deleted key cannot hold anything";
                        return false;
                    }
                    section->MakeDeletedMark();
                } else if (flags.TakeWord("opaque")) {
                    section->opaque = true;
                } else {
                    why = "unknown key flag";
                    return false;
                }
            }
            return true;
        }
        if (!section) {
            why = "value outside a key";
            return false;
        }
        if (section->deleted) {
            why = "a deleted key cannot hold anything";
            return false;
        }
        const bool mask = reader.Take('-');
        RegistryValue value;
        if (!ParseValueName(reader, value.name)) {
            why = "bad value name";
            return false;
        }
        value.folded = FoldRegistryName(value.name);
        if (mask) {
            if (!reader.RestIsBlank()) {
                why = "unexpected text after the name";
                return false;
            }
            // A mark repeated for the same name is stored once.
            if (maskIndex[section].insert(value.folded).second)
                section->masked.push_back(value.folded);
            return true;
        }
        if (!reader.Take('=')) {
            why = "'=' expected after the value name";
            return false;
        }
        if (!ParseValueData(reader, value, why))
            return false;
        // A value line lifts a mark that came earlier for the same name. The index is asked first,
        // so the list of marks is searched only when there is something to remove.
        if (auto masks = maskIndex.find(section); masks != maskIndex.end() && masks->second.erase(value.folded))
            section->SetMasked(value.folded, false);
        // Offers the position the value would get if it is new. Positions stay right because
        // values are appended or replaced here, never removed.
        auto [slot, added] = valueIndex[section].try_emplace(value.folded, section->values.size());
        if (added) {
            section->values.push_back(std::move(value));
        } else {
            // For a repeated name the last data wins, but the first spelling and position stay:
            // "Path"=dword:1 followed by "PATH"=dword:2 leaves one value called Path that holds 2.
            value.name = std::move(section->values[slot->second].name);
            section->values[slot->second] = std::move(value);
        }
        return true;
    });
    if (!ok) {
        error = "line " + std::to_string(failedLine) + ": " + why;
        return false;
    }
    if (!haveHeader) {
        error = "no registry header";
        return false;
    }
    // A file cut off exactly between two lines has no bad line in it, so the missing end line is
    // the one sign that keys were lost.
    if (version >= 2 && !ended) {
        error = "cut short: no end line after line " + std::to_string(failedLine);
        return false;
    }
    return true;
}

// Looks at the first line that is not blank or a comment and stops there, so the cost does not
// grow with the file. A bad header gives 0, the same as a header without a stamp.
uint64_t ReadStamp(std::string_view text)
{
    uint64_t stamp = 0;
    std::string why;
    ForEachLine(text, [&](size_t, std::string_view line) {
        if (!ParseHeader(line, stamp, why))
            stamp = 0;
        return false;
    });
    return stamp;
}

// The title goes unescaped into a comment line, so it must not contain a newline; what followed
// one would be read as content. The end line has to stay the last thing written, as Parse refuses
// any content after it.
std::string Write(const HiveKey &root, uint64_t stamp, std::string_view title)
{
    char header[64];
    std::snprintf(header, sizeof header, "%.*s %d stamp=%016llx\n", static_cast<int>(kMagic.size()), kMagic.data(),
                  kVersion, static_cast<unsigned long long>(stamp));
    std::string out = header;
    out += "; ";
    out += title;
    out += "\n; One section a key; strings quoted with \\ escapes, binary data in hex.\n\n";
    std::string path;
    WriteKey(out, root, path, true);
    out += kEndLine;
    out += '\n';
    return out;
}

namespace {

uint64_t RecordChecksum(std::string_view text)
{
    uint64_t hash = 0xCBF29CE484222325ull; // FNV-1a
    for (const char c : text) {
        // Going through unsigned char keeps the result the same whether plain char is signed or
        // not. Journals on disk carry these sums, so a change to the calculation would make their
        // records count as damaged.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

void WriteJournalPath(std::string &out, const RegistryPath &path)
{
    out += '[';
    for (size_t i = 0; i < path.size(); ++i) {
        if (i)
            out += '\\';
        WriteKeyName(out, path[i].text, true);
    }
    out += ']';
}

// Used where the spelling of a name does not matter. The reader folds the name again, so a folded
// name has to fold to itself.
void WriteFoldedName(std::string &out, const std::wstring &folded)
{
    if (folded.empty())
        out += '@';
    else
        WriteQuoted(out, folded);
}

// One line of a record: "word [path]" and what the word needs after it.
bool ParseJournalLine(std::string_view line, RegistryChange &change, std::string &why)
{
    using Kind = RegistryChange::Kind;
    // Each word includes its space, so a longer word that merely begins the same does not match.
    static const struct { std::string_view word; Kind kind; } kWords[] = {
        { "create ", Kind::CreateKey }, { "set ", Kind::SetValue },     { "mask ", Kind::MaskValue },
        { "unset ", Kind::RemoveValue }, { "delete ", Kind::MarkDeleted }, { "remove ", Kind::RemoveKey },
    };
    LineReader reader(line);
    bool known = false;
    for (const auto &entry : kWords)
        if (!known && reader.TakeWord(entry.word)) {
            change.kind = entry.kind;
            known = true;
        }
    if (!known) {
        why = "unknown change";
        return false;
    }
    const std::string_view rest = reader.Rest();
    // The first bracket ends the path, because the writer escapes any in key names. What follows
    // may hold more of them, as in set [A] "x]"=sz:"1".
    const size_t close = rest.find(']');
    if (rest.empty() || rest.front() != '[' || close == std::string_view::npos
        || !ParseKeyPath(rest.substr(1, close - 1), change.path)) {
        why = "bad key path";
        return false;
    }
    LineReader after(rest.substr(close + 1));
    switch (change.kind) {
    case Kind::SetValue:
        if (!after.Take(' ') || !ParseValueName(after, change.value.name) || !after.Take('=')) {
            why = "bad value name";
            return false;
        }
        change.value.folded = FoldRegistryName(change.value.name);
        // ParseValueData also checks that nothing but blanks is left on the line, so this case
        // needs no test of its own.
        return ParseValueData(after, change.value, why);
    case Kind::MaskValue:
    case Kind::RemoveValue:
        if (!after.Take(' ') || !ParseValueName(after, change.value.name) || !after.RestIsBlank()) {
            why = "bad value name";
            return false;
        }
        change.value.folded = FoldRegistryName(change.value.name);
        return true;
    default:
        if (!after.RestIsBlank()) {
            why = "unexpected text after the key";
            return false;
        }
        return true;
    }
}

} // namespace

// The base is an opaque number here; ScanJournal hands it back so that the caller can tell which
// file the journal belongs to.
std::string WriteJournalHeader(uint64_t base)
{
    char header[64];
    std::snprintf(header, sizeof header, "%.*s %d base=%016llx\n", static_cast<int>(kJournalMagic.size()),
                  kJournalMagic.data(), kJournalVersion, static_cast<unsigned long long>(base));
    return header;
}

// Writes the changes in the order given, one a line, and closes them with a commit line. Newlines
// inside names and strings are escaped and no change begins with that word, so the first line
// starting with "commit " is the end of the record.
std::string WriteJournalRecord(const std::vector<RegistryChange> &changes)
{
    using Kind = RegistryChange::Kind;
    std::string out;
    for (const RegistryChange &change : changes) {
        switch (change.kind) {
        case Kind::CreateKey: out += "create "; break;
        case Kind::SetValue: out += "set "; break;
        case Kind::MaskValue: out += "mask "; break;
        case Kind::RemoveValue: out += "unset "; break;
        case Kind::MarkDeleted: out += "delete "; break;
        case Kind::RemoveKey: out += "remove "; break;
        }
        WriteJournalPath(out, change.path);
        if (change.kind == Kind::SetValue) {
            out += ' ';
            // WriteValue has already written the newline; a second one would leave an empty line,
            // which the reader rejects as an unknown change.
            WriteValue(out, change.value); // ends the line
            continue;
        }
        if (change.kind == Kind::MaskValue || change.kind == Kind::RemoveValue) {
            out += ' ';
            WriteFoldedName(out, change.value.folded);
        }
        out += '\n';
    }
    char commit[40];
    // The sum covers the lines above including their newlines, but not the commit line itself. The
    // reader must hash the same range.
    std::snprintf(commit, sizeof commit, "commit %016llx\n", static_cast<unsigned long long>(RecordChecksum(out)));
    return out + commit;
}

// Reads whole records and stops at the first that is cut off or damaged, keeping the changes of
// those before it. Without atStart the text must begin exactly at a record, as no header is looked
// for. The end is an offset into this text, not into the journal file.
JournalScan ScanJournal(std::string_view text, bool atStart)
{
    JournalScan scan;
    size_t pos = 0;
    // The next whole line from pos (without its newline); false at an
    // unfinished one.
    auto nextLine = [&](std::string_view &line) {
        // The position moves only past a complete line, so a line still without its newline is
        // never taken for data.
        const size_t newline = text.find('\n', pos);
        if (newline == std::string_view::npos)
            return false;
        line = text.substr(pos, newline - pos);
        pos = newline + 1;
        return true;
    };
    auto stop = [&](JournalScan::Tail tail, std::string why) -> JournalScan {
        scan.tail = tail;
        scan.error = std::move(why);
        // Moves the result out, so each call must be returned from at once and scan not used
        // again.
        return std::move(scan);
    };
    std::string_view line;
    if (atStart) {
        if (!nextLine(line))
            return stop(text.empty() ? JournalScan::Tail::None : JournalScan::Tail::Unfinished, {});
        LineReader reader(line);
        uint64_t version;
        if (!reader.TakeWord(kJournalMagic) || !reader.Take(' ') || !reader.ReadHexNumber(version, 4)
            || version != kJournalVersion || !reader.Take(' ') || !reader.TakeWord("base=")
            || !reader.ReadHexNumber(scan.base, 16) || !reader.RestIsBlank())
            return stop(JournalScan::Tail::Damaged, "bad journal header");
        scan.header = true;
        scan.end = pos;
    }
    while (pos < text.size()) {
        const size_t start = pos;
        size_t commitLine = std::string_view::npos;
        while (nextLine(line)) {
            if (line.substr(0, 7) == "commit ") {
                // Finds where the commit line begins by going back over its text and newline: with
                // pos at 64 and a line of 23 characters it began at 40.
                commitLine = pos - line.size() - 1;
                break;
            }
        }
        if (commitLine == std::string_view::npos)
            return stop(JournalScan::Tail::Unfinished, {});
        LineReader reader(line.substr(7));
        uint64_t checksum;
        // The sum is checked before any line is parsed, so a record that fails further down was
        // written that way or is of a kind this code does not know.
        if (!reader.ReadHexNumber(checksum, 16) || !reader.RestIsBlank()
            || checksum != RecordChecksum(text.substr(start, commitLine - start)))
            return stop(JournalScan::Tail::Damaged, "a record does not match its checksum");
        // Collected apart from the result, so that a record with a bad line in the middle adds
        // none of its changes.
        std::vector<RegistryChange> changes;
        for (size_t at = start; at < commitLine;) {
            // Always finds a newline, because each line before the commit line was read as a whole
            // one above.
            const size_t newline = text.find('\n', at);
            RegistryChange change;
            std::string why;
            if (!ParseJournalLine(text.substr(at, newline - at), change, why))
                return stop(JournalScan::Tail::Damaged, why);
            changes.push_back(std::move(change));
            at = newline + 1;
        }
        scan.changes.insert(scan.changes.end(), std::make_move_iterator(changes.begin()),
                            std::make_move_iterator(changes.end()));
        ++scan.records;
        // Moves on only after the whole record was accepted, which makes this a fit place to cut
        // the journal or to read on from.
        scan.end = pos;
    }
    return scan;
}

} // namespace vn::win32::RegistryText
