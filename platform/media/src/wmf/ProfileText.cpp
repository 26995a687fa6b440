/*
 * Reads and writes profiles as XML text. TextReader accepts a small, strict part of XML and builds
 * a tree of Element; the Read functions walk that tree and fill stream states, packing sound and
 * picture formats into little-endian byte blocks. Writing runs the other way: TextWriter gathers
 * tags while the Write functions unpack those blocks by fixed offsets. A malformed value that is
 * looked at fails the whole read, while attributes and elements with unknown names are passed
 * over. The order of fields in the Read functions and the offsets in the Write functions describe
 * the same layouts and must change together.
 */
#include "wmf/ProfileText.h"

#include "wmf/FormatBytes.h"

#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>

namespace wmf {

namespace {

// These limits bound the memory and the recursion that a single text can cost.
constexpr size_t MaxTextLength = 1 << 20; // characters
constexpr int MaxDepth = 16;
constexpr size_t MaxElements = 4096;
// As hexadecimal this is 8192 digits. It also keeps the size of codec data within the 16-bit field
// that ReadWaveFormat writes it to.
constexpr size_t MaxBinary = 4096; // bytes of a codec's data or a property

// --- the XML reader ------------------------------------------------------------

struct Element {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    // A vector may hold the type still being defined since C++17, so the tree needs no pointers.
    std::vector<Element> children;

    const std::wstring *Attribute(const wchar_t *key) const
    {
        // Names are compared exactly, case included: "nChannels" is found, "nchannels" is not.
        for (const auto &[k, v] : attributes)
            if (k == key) return &v;
        return nullptr;
    }
};

// Reads forward through the text with a single position and does not recover: once a method
// returns false the position is meaningless and the whole document is given up.
class TextReader
{
public:
    explicit TextReader(const std::wstring &text) : m_text(text) {}

    bool Document(Element &root)
    {
        // A byte order mark may be left at the front when the text was loaded from a file.
        if (m_pos < m_text.size() && m_text[m_pos] == 0xFEFF) ++m_pos;
        SkipSpace();
        // The space after "<?xml" matters: "<?xml-stylesheet" is a different instruction, which
        // Misc then refuses. The declaration's content is skipped unread, since the text is
        // already in wide characters.
        if (Starts(L"<?xml") && m_pos + 5 < m_text.size() && IsSpace(m_text[m_pos + 5])) {
            const size_t end = m_text.find(L"?>", m_pos);
            if (end == std::wstring::npos) return false;
            m_pos = end + 2;
        }
        if (!Misc()) return false;
        if (!ElementAt(root, 0)) return false;
        if (!Misc()) return false;
        // Anything left after the root element, such as a second root or stray text, makes the
        // document invalid.
        return m_pos == m_text.size();
    }

private:
    static bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
    static bool IsNameStart(wchar_t c)
    {
        // Names are limited to ASCII letters, digits and a few signs, which is narrower than XML
        // allows.
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':';
    }
    static bool IsNameChar(wchar_t c)
    {
        return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.';
    }

    // Near the end of the text compare sees fewer characters and finds them unequal, so callers
    // need no bounds check. The position may equal the text's length but must not pass it, or
    // compare throws.
    bool Starts(const wchar_t *s) const { return m_text.compare(m_pos, std::wcslen(s), s) == 0; }
    void SkipSpace()
    {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
    }

    // Whitespace and comments; anything else that begins with "<!" or "<?"
    // (a document type, CDATA, a processing instruction) is refused.
    bool Misc()
    {
        for (;;) {
            SkipSpace();
            if (Starts(L"<!--")) {
                const size_t end = m_text.find(L"-->", m_pos + 4);
                if (end == std::wstring::npos) return false;
                m_pos = end + 3;
                continue;
            }
            // True means that the position is at something else, which may be an element, plain
            // text or the end; the caller decides whether that fits.
            return !(Starts(L"<!") || Starts(L"<?"));
        }
    }

    bool Name(std::wstring &name)
    {
        const size_t start = m_pos;
        if (m_pos >= m_text.size() || !IsNameStart(m_text[m_pos])) return false;
        while (m_pos < m_text.size() && IsNameChar(m_text[m_pos])) ++m_pos;
        name.assign(m_text, start, m_pos - start);
        return true;
    }

    // A reference after '&': the five named ones and character references.
    bool Reference(std::wstring &out)
    {
        const size_t end = m_text.find(L';', m_pos);
        // Ten characters are enough for the longest useful forms, such as "#x10FFFF", and keep a
        // stray '&' from taking in text up to some distant semicolon.
        if (end == std::wstring::npos || end - m_pos > 10) return false;
        const std::wstring ref(m_text, m_pos, end - m_pos);
        m_pos = end + 1;
        static const std::pair<const wchar_t *, wchar_t> Named[] = {
            { L"lt", L'<' }, { L"gt", L'>' }, { L"amp", L'&' }, { L"quot", L'"' }, { L"apos", L'\'' },
        };
        for (const auto &[n, c] : Named)
            if (ref == n) {
                out += c;
                return true;
            }
        if (ref.size() < 2 || ref[0] != L'#') return false;
        // Only a lower-case x marks hexadecimal, as in XML. "#x41" gives 4 * 16 + 1 = 65, the
        // letter A, and "#65" gives the same.
        const bool hex = ref[1] == L'x';
        const size_t first = hex ? 2 : 1;
        if (first >= ref.size()) return false;
        unsigned long code = 0;
        for (size_t i = first; i < ref.size(); ++i) {
            const wchar_t c = ref[i];
            unsigned digit;
            if (c >= L'0' && c <= L'9')
                digit = unsigned(c - L'0');
            else if (hex && c >= L'a' && c <= L'f')
                digit = unsigned(c - L'a' + 10);
            else if (hex && c >= L'A' && c <= L'F')
                digit = unsigned(c - L'A' + 10);
            else
                return false;
            code = code * (hex ? 16 : 10) + digit;
            // Checking after each digit keeps the code small enough that the next multiplication
            // cannot overflow.
            if (code > 0x10FFFF) return false;
        }
        // A zero would end the text early wherever it is passed on as a C string, and surrogate
        // halves are not characters by themselves.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
        out += wchar_t(code);
        return true;
    }

    bool Attribute(Element &e)
    {
        std::wstring key, value;
        if (!Name(key)) return false;
        SkipSpace();
        if (m_pos >= m_text.size() || m_text[m_pos] != L'=') return false;
        ++m_pos;
        SkipSpace();
        if (m_pos >= m_text.size() || (m_text[m_pos] != L'"' && m_text[m_pos] != L'\'')) return false;
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside it.
        const wchar_t quote = m_text[m_pos++];
        for (;;) {
            if (m_pos >= m_text.size()) return false;
            const wchar_t c = m_text[m_pos++];
            if (c == quote) break;
            // A bare '<' is not allowed in an attribute value; it has to be written as a
            // reference.
            if (c == L'<') return false;
            if (c == L'&') {
                if (!Reference(value)) return false;
            } else {
                value += c;
            }
        }
        // XML forbids the same attribute twice in a tag, and refusing it leaves no doubt about
        // which value counts.
        if (e.Attribute(key.c_str()) != nullptr) return false;
        e.attributes.emplace_back(std::move(key), std::move(value));
        return true;
    }

    bool ElementAt(Element &e, int depth)
    {
        // The root has depth 0, so sixteen levels are allowed. Depth bounds the recursion, while
        // m_elements counts elements over the whole document.
        if (depth >= MaxDepth || ++m_elements > MaxElements) return false;
        if (!Starts(L"<")) return false;
        ++m_pos;
        if (!Name(e.name)) return false;
        for (;;) {
            // Remembering the position shows whether any space was skipped: a="1"b="2" is refused
            // because the second attribute follows the first directly.
            const size_t before = m_pos;
            SkipSpace();
            if (Starts(L"/>")) {
                m_pos += 2;
                return true;
            }
            if (Starts(L">")) {
                ++m_pos;
                break;
            }
            if (m_pos == before || !Attribute(e)) return false;
        }
        // Content: child elements, comments and text (which a profile does
        // not use; it is checked for its references and dropped).
        for (;;) {
            if (m_pos >= m_text.size()) return false;
            if (Starts(L"</")) {
                m_pos += 2;
                std::wstring closing;
                // The closing name must equal the opening one, so overlapping elements are
                // refused.
                if (!Name(closing) || closing != e.name) return false;
                SkipSpace();
                if (!Starts(L">")) return false;
                ++m_pos;
                return true;
            }
            if (Starts(L"<!--")) {
                // Misc also skips space and further comments, and fails if a declaration or
                // instruction comes next.
                if (!Misc()) return false;
                continue;
            }
            if (Starts(L"<!") || Starts(L"<?")) return false;
            if (Starts(L"<")) {
                e.children.emplace_back();
                // The reference to the new child stays valid during the call, because the
                // recursion adds only to that child's own list, not to this one.
                if (!ElementAt(e.children.back(), depth + 1)) return false;
                continue;
            }
            std::wstring dropped;
            if (m_text[m_pos] == L'&') {
                ++m_pos;
                if (!Reference(dropped)) return false;
            } else {
                ++m_pos;
            }
        }
    }

    // Held by reference, so the string has to outlive the reader.
    const std::wstring &m_text;
    size_t m_pos { 0 };
    size_t m_elements { 0 };
};

// --- values ----------------------------------------------------------------------

std::optional<unsigned long long> Unsigned(const std::wstring *text, unsigned long long max)
{
    // Only plain decimal digits are read: no sign, space or empty text. Twenty characters are
    // enough for the largest 64-bit number.
    if (text == nullptr || text->empty() || text->size() > 20) return std::nullopt;
    unsigned long long value = 0;
    for (wchar_t c : *text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        const unsigned digit = unsigned(c - L'0');
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<long long> Signed(const std::wstring *text, long long min, long long max)
{
    if (text == nullptr || text->empty()) return std::nullopt;
    if ((*text)[0] == L'-') {
        const std::wstring rest = text->substr(1);
        // The magnitude of min is formed without negating min itself, which could overflow. For
        // -0x80000000 it is 2147483647 + 1 = 2147483648.
        const auto magnitude = Unsigned(&rest, static_cast<unsigned long long>(-(min + 1)) + 1);
        if (!magnitude) return std::nullopt;
        // The same care on the way back: the magnitude 2147483648 becomes -2147483647 - 1. "-0"
        // gives 0.
        return *magnitude == 0 ? 0 : -static_cast<long long>(*magnitude - 1) - 1;
    }
    const auto value = Unsigned(text, static_cast<unsigned long long>(max));
    if (!value) return std::nullopt;
    return static_cast<long long>(*value);
}

// An attribute that may be absent (then the fallback), but not malformed.
template <class T> bool Optional(const Element &e, const wchar_t *key, T &out, T fallback, unsigned long long max)
{
    // Out and fallback share one type T, which is why callers cast their fallbacks, as in WORD(0).
    // The limit they pass should fit T, because the value is cast to it.
    const std::wstring *text = e.Attribute(key);
    if (text == nullptr) {
        out = fallback;
        return true;
    }
    const auto value = Unsigned(text, max);
    if (!value) return false;
    out = T(*value);
    return true;
}

int HexDigit(wchar_t c)
{
    // Both cases are accepted on reading, though HexText writes capitals.
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool ParseGuid(const std::wstring *text, GUID &out)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text == nullptr || text->size() != 38 || (*text)[0] != L'{' || (*text)[37] != L'}') return false;
    BYTE bytes[16] {};
    int n = 0;
    for (size_t i = 1; i < 37; ++i) {
        // The dashes stand at 9, 14, 19 and 24. Each group between them has an even number of
        // digits, so a pair of digits does not cross a dash.
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if ((*text)[i] != L'-') return false;
            continue;
        }
        const int hi = HexDigit((*text)[i]), lo = HexDigit((*text)[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[n++] = BYTE(hi << 4 | lo);
        // Together with the loop's own step this moves past both digits of the pair.
        ++i;
    }
    // The text gives the first three fields with their highest byte first, so they are built by
    // shifting, not copied. Bytes 00 00 01 61 make Data1 0x161. The last eight bytes are kept in
    // the order written.
    out.Data1 = DWORD(bytes[0]) << 24 | DWORD(bytes[1]) << 16 | DWORD(bytes[2]) << 8 | bytes[3];
    out.Data2 = WORD(bytes[4] << 8 | bytes[5]);
    out.Data3 = WORD(bytes[6] << 8 | bytes[7]);
    std::memcpy(out.Data4, bytes + 8, 8);
    return true;
}

std::wstring GuidText(const GUID &g)
{
    // The text takes 38 characters and a terminator, so 40 are enough.
    wchar_t text[40];
    std::swprintf(text, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1), g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return text;
}

bool ParseHex(const std::wstring *text, std::vector<BYTE> &out)
{
    out.clear();
    // An absent attribute means no bytes, which is valid; an odd number of digits is not.
    if (text == nullptr) return true;
    if (text->size() % 2 != 0 || text->size() / 2 > MaxBinary) return false;
    for (size_t i = 0; i < text->size(); i += 2) {
        const int hi = HexDigit((*text)[i]), lo = HexDigit((*text)[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(BYTE(hi << 4 | lo));
    }
    return true;
}

std::wstring HexText(const BYTE *bytes, size_t size)
{
    static const wchar_t Digits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (size_t i = 0; i < size; ++i) {
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text;
}

// A bitmap's compression: four characters ("WMV2") or a number (0 for RGB).
bool ParseCompression(const std::wstring *text, DWORD &out)
{
    if (text == nullptr) return false;
    // Digits are tried as a number first, so "1234" is read as one thousand two hundred and
    // thirty-four, not as four characters.
    if (const auto number = Unsigned(text, 0xFFFFFFFFull)) {
        out = DWORD(*number);
        return true;
    }
    if (text->size() != 4) return false;
    out = 0;
    for (size_t i = 0; i < 4; ++i) {
        if ((*text)[i] < 0x20 || (*text)[i] > 0x7E) return false;
        // The first character goes into the lowest byte: "WMV2" gives 0x32564D57.
        out |= DWORD((*text)[i]) << (8 * i);
    }
    return true;
}

std::wstring CompressionText(DWORD compression)
{
    std::wstring text;
    bool digits = true;
    for (int i = 0; i < 4; ++i) {
        const wchar_t c = wchar_t((compression >> (8 * i)) & 0xFF);
        // One byte that is unprintable or special in XML turns the whole value into a number, so 0
        // is written as "0".
        if (c < 0x20 || c > 0x7E || c == L'"' || c == L'&' || c == L'<' || c == L'>' || c == L'\'')
            return std::to_wstring(compression);
        digits = digits && c >= L'0' && c <= L'9';
        text += c;
    }
    // Four digit characters would be read back as a number, so such a code is written as its
    // value: the characters "1234" become 875770417.
    return digits ? std::to_wstring(compression) : text;
}

// None of these three checks the block's size; the caller must have done so.
unsigned At16(const std::vector<BYTE> &in, size_t at) { return Get16(in.data() + at); }
DWORD At32(const std::vector<BYTE> &in, size_t at) { return Get32(in.data() + at); }
LONG AtSigned32(const std::vector<BYTE> &in, size_t at) { return LONG(Get32(in.data() + at)); }

const Element *Child(const Element &e, const wchar_t *name)
{
    // The first child of that name wins and later ones are ignored. The pointer leads into the
    // tree and is valid as long as the tree is.
    for (const Element &c : e.children)
        if (c.name == name) return &c;
    return nullptr;
}

// --- the profile's elements -------------------------------------------------------

bool ReadWaveFormat(const Element &e, StreamState &s)
{
    // Missing attributes count as zero here, and the check after the parsing then makes the
    // channel count and the sample rate required.
    WORD tag, channels, blockAlign, bits;
    DWORD rate, bytesPerSecond;
    std::vector<BYTE> codecData;
    if (!Optional(e, L"wFormatTag", tag, WORD(0), 0xFFFF) || !Optional(e, L"nChannels", channels, WORD(0), 0xFFFF)
        || !Optional(e, L"nSamplesPerSec", rate, DWORD(0), 0xFFFFFFFF)
        || !Optional(e, L"nAvgBytesPerSec", bytesPerSecond, DWORD(0), 0xFFFFFFFF)
        || !Optional(e, L"nBlockAlign", blockAlign, WORD(0), 0xFFFF)
        || !Optional(e, L"wBitsPerSample", bits, WORD(0), 0xFFFF) || !ParseHex(e.Attribute(L"codecdata"), codecData))
        return false;
    if (channels == 0 || rate == 0) return false;
    s.formatType = WMFORMAT_WaveFormatEx;
    s.format.clear();
    // The fields follow WAVEFORMATEX without padding, 18 bytes in all, the last being the size of
    // the codec data. With 10 bytes of codec data the block is 28 bytes long and that field holds
    // 10.
    Put16(s.format, tag);
    Put16(s.format, channels);
    Put32(s.format, rate);
    Put32(s.format, bytesPerSecond);
    Put16(s.format, blockAlign);
    Put16(s.format, bits);
    Put16(s.format, unsigned(codecData.size()));
    s.format.insert(s.format.end(), codecData.begin(), codecData.end());
    return true;
}

bool ReadRect(const Element *e, std::vector<BYTE> &out)
{
    // Appends 16 bytes in the order of a RECT. A missing rectangle or side becomes zero, but a
    // malformed side is an error.
    for (const wchar_t *key : { L"left", L"top", L"right", L"bottom" }) {
        long long value = 0;
        if (e != nullptr && e->Attribute(key) != nullptr) {
            const auto v = Signed(e->Attribute(key), -0x80000000LL, 0x7FFFFFFFLL);
            if (!v) return false;
            value = *v;
        }
        Put32(out, DWORD(LONG(value)));
    }
    return true;
}

bool ReadVideoInfo(const Element &e, StreamState &s)
{
    const Element *bitmap = Child(e, L"bitmapinfoheader");
    if (bitmap == nullptr) return false;
    DWORD bitrate, errorRate;
    unsigned long long frameTime;
    if (!Optional(e, L"dwbitrate", bitrate, DWORD(0), 0xFFFFFFFF)
        || !Optional(e, L"dwbiterrorrate", errorRate, DWORD(0), 0xFFFFFFFF)
        || !Optional(e, L"avgtimeperframe", frameTime, 0ull, 0x7FFFFFFFFFFFFFFFull))
        return false;
    // Built in a local block and moved into the stream at the end, so a failure leaves the
    // stream's format untouched.
    std::vector<BYTE> f;
    if (!ReadRect(Child(e, L"rcsource"), f) || !ReadRect(Child(e, L"rctarget"), f)) return false;
    // The two rectangles fill 32 bytes. Bit rate, error rate and the 64-bit frame time, low half
    // first, bring it to 48, which is where the bitmap header starts.
    Put32(f, bitrate);
    Put32(f, errorRate);
    Put32(f, DWORD(frameTime));
    Put32(f, DWORD(frameTime >> 32));
    const auto width = Signed(bitmap->Attribute(L"biwidth"), -0x80000000LL, 0x7FFFFFFFLL);
    const auto height = Signed(bitmap->Attribute(L"biheight"), -0x80000000LL, 0x7FFFFFFFLL);
    DWORD compression = 0;
    WORD planes, bitCount;
    DWORD sizeImage, xPels, yPels, used, important;
    // Width, height and compression have to be present; the other fields have defaults.
    if (!width || !height || !ParseCompression(bitmap->Attribute(L"bicompression"), compression)
        || !Optional(*bitmap, L"biplanes", planes, WORD(1), 0xFFFF)
        || !Optional(*bitmap, L"bibitcount", bitCount, WORD(24), 0xFFFF)
        || !Optional(*bitmap, L"bisizeimage", sizeImage, DWORD(0), 0xFFFFFFFF)
        || !Optional(*bitmap, L"bixpelspermeter", xPels, DWORD(0), 0x7FFFFFFF)
        || !Optional(*bitmap, L"biypelspermeter", yPels, DWORD(0), 0x7FFFFFFF)
        || !Optional(*bitmap, L"biclrused", used, DWORD(0), 0xFFFFFFFF)
        || !Optional(*bitmap, L"biclrimportant", important, DWORD(0), 0xFFFFFFFF))
        return false;
    // The bitmap header begins with its own size, 40 bytes, which makes the block 88 bytes in all.
    // Width and height stay signed, since a negative height marks a bitmap stored from the top
    // down.
    Put32(f, 40);
    Put32(f, DWORD(LONG(*width)));
    Put32(f, DWORD(LONG(*height)));
    Put16(f, planes);
    Put16(f, bitCount);
    Put32(f, compression);
    for (DWORD v : { sizeImage, xPels, yPels, used, important }) Put32(f, v);
    s.formatType = WMFORMAT_VideoInfo;
    s.format = std::move(f);
    return true;
}

bool ReadMediaType(const Element &e, StreamState &s)
{
    if (!ParseGuid(e.Attribute(L"subtype"), s.subtype)) return false;
    DWORD fixed, temporal;
    if (!Optional(e, L"bfixedsizesamples", fixed, DWORD(0), 1)
        || !Optional(e, L"btemporalcompression", temporal, DWORD(0), 1)
        || !Optional(e, L"lsamplesize", s.sampleSize, ULONG(0), 0xFFFFFFFF))
        return false;
    s.fixedSizeSamples = BOOL(fixed);
    s.temporalCompression = BOOL(temporal);
    // The stream type decides which format element is required, so ReadStream has to set it before
    // calling this.
    if (s.streamType == WMMEDIATYPE_Audio) {
        const Element *wave = Child(e, L"waveformatex");
        return wave != nullptr && ReadWaveFormat(*wave, s);
    }
    const Element *video = Child(e, L"videoinfoheader");
    return video != nullptr && ReadVideoInfo(*video, s);
}

bool ReadProperty(const Element &e, StreamState &s)
{
    // The fallback 0xFFFFFFFF stands for a missing type, which is refused, as the bytes mean
    // nothing without one. A missing value is passed on as no bytes.
    const std::wstring *name = e.Attribute(L"name");
    DWORD type;
    std::vector<BYTE> value;
    if (name == nullptr || name->empty() || !Optional(e, L"type", type, DWORD(0xFFFFFFFF), WMT_TYPE_GUID)
        || type == 0xFFFFFFFF || !ParseHex(e.Attribute(L"value"), value))
        return false;
    // The property bag has the last word: if it rejects the name, type or size, the whole profile
    // is refused.
    return SUCCEEDED(s.vault.Set(name->c_str(), WMT_ATTR_DATATYPE(type), value.data(), DWORD(value.size())));
}

bool ReadStream(const Element &e, StreamState &s)
{
    if (!ParseGuid(e.Attribute(L"majortype"), s.streamType)) return false;
    if (s.streamType != WMMEDIATYPE_Audio && s.streamType != WMMEDIATYPE_Video) return false;
    // The text has a single type attribute, and both fields are filled from it.
    s.majorType = s.streamType;
    WORD number;
    // A missing number falls back to 0 and is refused by the second test. "63" passes, while "64"
    // fails: after the 6, the digit 4 allows at most (63 - 4) / 10 = 5 before it.
    if (!Optional(e, L"streamnumber", number, WORD(0), 63) || number < 1) return false;
    s.number = number;
    if (const std::wstring *name = e.Attribute(L"streamname")) s.name = *name;
    if (const std::wstring *input = e.Attribute(L"inputname")) s.connection = *input;
    if (!Optional(e, L"bitrate", s.bitrate, DWORD(0), 0xFFFFFFFF)) return false;
    // A buffer window of -1 leaves it to the codec.
    const std::wstring *window = e.Attribute(L"bufferwindow");
    // Only this exact text is taken as negative. WriteStream puts the same setting out as
    // 4294967295, which the other branch reads back to the same value.
    if (window != nullptr && *window == L"-1")
        s.bufferWindow = 0xFFFFFFFF;
    else if (!Optional(e, L"bufferwindow", s.bufferWindow, DWORD(3000), 0xFFFFFFFF))
        return false;
    const Element *media = Child(e, L"wmmediatype");
    if (media == nullptr || !ReadMediaType(*media, s)) return false;
    // This element is optional; without it the key frame spacing and quality keep the values a new
    // StreamState has.
    if (const Element *video = Child(e, L"videomediaprops")) {
        unsigned long long spacing;
        if (!Optional(*video, L"maxkeyframespacing", spacing, 0ull, 0x7FFFFFFFFFFFFFFFull)
            || !Optional(*video, L"quality", s.quality, DWORD(0), 100))
            return false;
        s.maxKeyFrameSpacing = LONGLONG(spacing);
    }
    // A stream may have many properties, so all children are walked here instead of asking Child
    // for the first.
    for (const Element &c : e.children)
        if (c.name == L"wmproperty" && !ReadProperty(c, s)) return false;
    return true;
}

// --- writing -----------------------------------------------------------------------

class TextWriter
{
public:
    // Leaves the tag open for attributes. Each Open has to be followed by EndOpen, with a Close
    // later, or by EndEmpty; the writer does not check this.
    void Open(const wchar_t *name) { m_text += L'<' + std::wstring(name); }
    void Attr(const wchar_t *key, const std::wstring &value)
    {
        m_text += L' ';
        m_text += key;
        m_text += L"=\"";
        for (wchar_t c : value) {
            switch (c) {
            case L'&': m_text += L"&amp;"; break;
            case L'<': m_text += L"&lt;"; break;
            case L'>': m_text += L"&gt;"; break;
            case L'"': m_text += L"&quot;"; break;
            default:
                // Control characters become references, a tab for instance "&#9;", because an XML
                // reader may turn a bare tab or line break in an attribute into a space.
                // Apostrophes can stay, as values are put in double quotes.
                if (c < 0x20)
                    m_text += L"&#" + std::to_wstring(unsigned(c)) + L';';
                else
                    m_text += c;
            }
        }
        m_text += L'"';
    }
    template <class N> void Num(const wchar_t *key, N value) { Attr(key, std::to_wstring(value)); }
    void EndOpen() { m_text += L'>'; }
    void EndEmpty() { m_text += L"/>"; }
    void Close(const wchar_t *name) { m_text += L"</" + std::wstring(name) + L'>'; }
    // Moves the text out, so this has to be the last call.
    std::wstring Take() { return std::move(m_text); }

private:
    std::wstring m_text;
};

void WriteRect(TextWriter &w, const wchar_t *name, const std::vector<BYTE> &f, size_t at)
{
    w.Open(name);
    // Written as signed numbers, so that -8 does not come out as 4294967288.
    w.Num(L"left", AtSigned32(f, at));
    w.Num(L"top", AtSigned32(f, at + 4));
    w.Num(L"right", AtSigned32(f, at + 8));
    w.Num(L"bottom", AtSigned32(f, at + 12));
    w.EndEmpty();
}

void WriteMediaType(TextWriter &w, const StreamState &s)
{
    w.Open(L"wmmediatype");
    w.Attr(L"subtype", GuidText(s.subtype));
    w.Num(L"bfixedsizesamples", s.fixedSizeSamples ? 1 : 0);
    w.Num(L"btemporalcompression", s.temporalCompression ? 1 : 0);
    w.Num(L"lsamplesize", s.sampleSize);
    w.EndOpen();
    const std::vector<BYTE> &f = s.format;
    // The size is checked before any field is read, because the At functions do not check it.
    if (s.formatType == WMFORMAT_WaveFormatEx && f.size() >= WaveFormatSize) {
        w.Open(L"waveformatex");
        w.Num(L"wFormatTag", At16(f, 0));
        w.Num(L"nChannels", At16(f, 2));
        w.Num(L"nSamplesPerSec", At32(f, 4));
        w.Num(L"nAvgBytesPerSec", At32(f, 8));
        w.Num(L"nBlockAlign", At16(f, 12));
        w.Num(L"wBitsPerSample", At16(f, 14));
        // The size field is not relied on beyond the real block: if it says 10 but the block has
        // 24 bytes, 24 - 18 = 6 bytes are written.
        const size_t extra = std::min<size_t>(At16(f, 16), f.size() - WaveFormatSize);
        if (extra > 0) w.Attr(L"codecdata", HexText(f.data() + WaveFormatSize, extra));
        w.EndEmpty();
    } else if (s.formatType == WMFORMAT_VideoInfo && f.size() >= VideoInfoSize) {
        w.Open(L"videoinfoheader");
        // Offsets count from the start of the block: the rectangles lie at 0 and 16, and the fixed
        // fields start at 32.
        w.Num(L"dwbitrate", At32(f, 32));
        w.Num(L"dwbiterrorrate", At32(f, 36));
        w.Num(L"avgtimeperframe", (unsigned long long)(At32(f, 40)) | (unsigned long long)(At32(f, 44)) << 32);
        w.EndOpen();
        WriteRect(w, L"rcsource", f, 0);
        WriteRect(w, L"rctarget", f, 16);
        w.Open(L"bitmapinfoheader");
        // The bitmap header starts at 48 with its own size, which is not written because the
        // reader always puts 40 there; so the width is at 52.
        w.Num(L"biwidth", AtSigned32(f, 52));
        w.Num(L"biheight", AtSigned32(f, 56));
        w.Num(L"biplanes", At16(f, 60));
        w.Num(L"bibitcount", At16(f, 62));
        w.Attr(L"bicompression", CompressionText(At32(f, 64)));
        w.Num(L"bisizeimage", At32(f, 68));
        w.Num(L"bixpelspermeter", At32(f, 72));
        w.Num(L"biypelspermeter", At32(f, 76));
        w.Num(L"biclrused", At32(f, 80));
        w.Num(L"biclrimportant", At32(f, 84));
        w.EndEmpty();
        w.Close(L"videoinfoheader");
    }
    w.Close(L"wmmediatype");
}

void WriteStream(TextWriter &w, const StreamState &s)
{
    w.Open(L"streamconfig");
    w.Attr(L"majortype", GuidText(s.streamType));
    w.Num(L"streamnumber", s.number);
    w.Attr(L"streamname", s.name);
    w.Attr(L"inputname", s.connection);
    w.Num(L"bitrate", s.bitrate);
    w.Num(L"bufferwindow", s.bufferWindow);
    w.EndOpen();
    if (s.streamType == WMMEDIATYPE_Video) {
        w.Open(L"videomediaprops");
        w.Num(L"maxkeyframespacing", s.maxKeyFrameSpacing);
        w.Num(L"quality", s.quality);
        w.EndEmpty();
    }
    for (DWORD i = 0; i < s.vault.Count(); ++i) {
        DWORD nameLength = 0, size = 0;
        WMT_ATTR_DATATYPE type = WMT_TYPE_DWORD;
        // The first call only asks for the lengths. If the second fails, the property is left out
        // and the rest of the stream is still written.
        s.vault.GetByIndex(i, nullptr, &nameLength, &type, nullptr, &size);
        std::wstring name(nameLength, L'\0');
        std::vector<BYTE> value(size);
        if (FAILED(s.vault.GetByIndex(i, name.data(), &nameLength, &type, value.data(), &size))) continue;
        // The name's length includes the terminator, which must not end up in the text.
        name.resize(nameLength > 0 ? nameLength - 1 : 0);
        w.Open(L"wmproperty");
        w.Attr(L"name", name);
        w.Num(L"type", unsigned(type));
        w.Attr(L"value", HexText(value.data(), value.size()));
        w.EndEmpty();
    }
    // The position among the children does not matter, as the reader looks them up by name.
    WriteMediaType(w, s);
    w.Close(L"streamconfig");
}

} // namespace

bool ReadProfileText(const WCHAR *text, ProfileContents &out)
{
    if (text == nullptr) return false;
    const size_t length = std::wcslen(text);
    // Checked before the text is copied and parsed, so an oversized one costs no more than
    // measuring it.
    if (length > MaxTextLength) return false;
    const std::wstring source(text, length);
    Element root;
    if (!TextReader(source).Document(root) || root.name != L"profile") return false;
    DWORD version;
    // A missing version becomes 0, which is none of the accepted ones, so the attribute is in
    // effect required.
    if (!Optional(root, L"version", version, DWORD(0), 0xFFFFFFFF)) return false;
    if (version != WMT_VER_4_0 && version != WMT_VER_7_0 && version != WMT_VER_8_0 && version != WMT_VER_9_0)
        return false;
    // The result is cleared only once the root has been accepted. A later failure can leave some
    // streams in it, so callers should use it only when this returns true.
    out = ProfileContents {};
    out.version = WMT_VERSION(version);
    if (const std::wstring *name = root.Attribute(L"name")) out.name = *name;
    if (const std::wstring *description = root.Attribute(L"description")) out.description = *description;
    for (const Element &c : root.children) {
        if (c.name != L"streamconfig") continue;
        StreamState s;
        if (!ReadStream(c, s)) return false;
        // Stream numbers have to be unique, just as Profile::AddStream demands.
        for (const StreamState &other : out.streams)
            if (other.number == s.number) return false;
        out.streams.push_back(std::move(s));
    }
    return true;
}

std::wstring WriteProfileText(const ProfileContents &profile)
{
    TextWriter w;
    w.Open(L"profile");
    w.Num(L"version", unsigned(profile.version));
    // A fixed attribute of the format, which ReadProfileText does not look at.
    w.Num(L"storageformat", 1);
    w.Attr(L"name", profile.name);
    w.Attr(L"description", profile.description);
    w.EndOpen();
    // Streams are written in list order, so reading the text back gives them the same indices.
    for (const StreamState &s : profile.streams) WriteStream(w, s);
    w.Close(L"profile");
    return w.Take();
}

} // namespace wmf
