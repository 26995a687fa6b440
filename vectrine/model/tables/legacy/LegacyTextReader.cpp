/*
 * Walks once through a byte buffer it does not own, checking the position against the length
 * before it reads. Values are built on Get, which skips white space, and strings and blocks on
 * Raw, which does not, so blanks inside them survive. Exhausted input and unreadable numbers set
 * m_failed and yield plain values such as 0, so a caller has to ask Failed() to tell them from
 * real ones. Wrong punctuation and bad counts in strings and blocks raise the exception, while the
 * skipping methods only set m_failed.
 */
#include "model/tables/legacy/LegacyTextReader.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {

// Braces, brackets and comments inside a skipped value nest no deeper; a
// deeper one fails the reader as any other value it cannot skip.
constexpr int kMaxSkipDepth = 200;

// Takes an int so that the -1 standing for the end of input in Real is simply no digit.
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

} // namespace

void CLegacyTextReader::Error()
{
    AfxThrowFileException(CFileException::genericException);
}

void CLegacyTextReader::SkipSpace()
{
    while (m_pos < m_nBytes && IsSpace(m_pBytes[m_pos]))
        ++m_pos;
}

char CLegacyTextReader::Get()
{
    if (m_failed)
        return 0;
    SkipSpace();
    return Raw();
}

char CLegacyTextReader::Raw()
{
    if (m_failed || m_pos >= m_nBytes) {
        m_failed = true;
        return 0;
    }
    return static_cast<char>(m_pBytes[m_pos++]);
}

// Reaching the end here does not fail the reader, so a caller can test for more input. Bytes come
// back as 0 to 255 and cannot be mistaken for -1.
int CLegacyTextReader::Peek()
{
    if (m_failed)
        return -1;
    SkipSpace();
    return m_pos < m_nBytes ? m_pBytes[m_pos] : -1;
}

void CLegacyTextReader::Expect(char c)
{
    // Get answers 0 on failure, which would match an expected 0 character, hence the second test.
    if (Get() != c || m_failed)
        Error();
}

int CLegacyTextReader::Digit()
{
    const char c = Get();
    if (m_failed || !IsDigit(c))
        Error();
    return c - '0';
}

// Shared by Int, Short and Unsigned, which then apply their own limits. A sign without digits is
// consumed and fails the reader.
bool CLegacyTextReader::ReadDecimal(long long& value, bool allowSign)
{
    value = 0;
    if (m_failed)
        return false;
    SkipSpace();
    bool negative = false;
    if (allowSign && m_pos < m_nBytes && (m_pBytes[m_pos] == '+' || m_pBytes[m_pos] == '-')) {
        negative = m_pBytes[m_pos] == '-';
        ++m_pos;
    }
    bool any = false, huge = false;
    while (m_pos < m_nBytes && IsDigit(m_pBytes[m_pos])) {
        any = true;
        // Up to this limit, value * 10 + 9 still fits. Beyond it the remaining digits are read but
        // not added, so the position ends after the whole number.
        if (value > (LLONG_MAX - 9) / 10)
            huge = true;
        else
            value = value * 10 + (m_pBytes[m_pos] - '0');
        ++m_pos;
    }
    if (!any) {
        m_failed = true;
        return false;
    }
    if (huge)
        value = LLONG_MAX;
    // Cannot overflow, since the value is at most LLONG_MAX and its negative is representable.
    if (negative)
        value = -value;
    return true;
}

int CLegacyTextReader::Int()
{
    long long value = 0;
    if (!ReadDecimal(value, true))
        return 0;
    // For example, "-3000000000" gives INT_MIN and a failed reader.
    if (value > INT_MAX || value < INT_MIN) {
        m_failed = true;
        return value > 0 ? INT_MAX : INT_MIN;
    }
    return static_cast<int>(value);
}

short CLegacyTextReader::Short()
{
    long long value = 0;
    if (!ReadDecimal(value, true))
        return 0;
    if (value > SHRT_MAX || value < SHRT_MIN) {
        m_failed = true;
        return value > 0 ? SHRT_MAX : SHRT_MIN;
    }
    return static_cast<short>(value);
}

DWORD CLegacyTextReader::Unsigned()
{
    long long value = 0;
    if (!ReadDecimal(value, true))
        return 0;
    // "-1" passes and becomes 4294967295; anything below -4294967295 fails like a number that is
    // too large.
    if (value > static_cast<long long>(UINT_MAX) || value < -static_cast<long long>(UINT_MAX)) {
        m_failed = true;
        return UINT_MAX;
    }
    // A negative number wraps, as a stream reads it.
    return static_cast<DWORD>(value);
}

DWORD CLegacyTextReader::Hex()
{
    if (m_failed)
        return 0;
    SkipSpace();
    // The prefix is optional, but digits must follow: "0x" alone fails, while "1F" and "0x1F" both
    // give 31.
    if (m_pos + 1 < m_nBytes && m_pBytes[m_pos] == '0' && (m_pBytes[m_pos + 1] == 'x' || m_pBytes[m_pos + 1] == 'X'))
        m_pos += 2;
    unsigned long long value = 0;
    bool any = false;
    while (m_pos < m_nBytes) {
        const int c = m_pBytes[m_pos];
        int digit = -1;
        if (IsDigit(c))
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        any = true;
        // The cap lies above UINT_MAX, so an overlong number stays recognisable as too large, and
        // the next multiplication by 16 cannot overflow 64 bits.
        value = std::min<unsigned long long>(value * 16 + unsigned(digit), 0x1FFFFFFFFull);
        ++m_pos;
    }
    if (!any || value > UINT_MAX) {
        m_failed = true;
        return any ? UINT_MAX : 0;
    }
    return static_cast<DWORD>(value);
}

// Finds the extent of the number by hand, then converts just that piece with from_chars, which
// ignores the locale.
float CLegacyTextReader::Real()
{
    if (m_failed)
        return 0;
    SkipSpace();
    const size_t start = m_pos;
    size_t pos = m_pos;
    const auto at = [&](size_t i) { return i < m_nBytes ? int(m_pBytes[i]) : -1; };
    if (at(pos) == '+' || at(pos) == '-')
        ++pos;
    size_t digits = 0;
    while (IsDigit(at(pos)))
        ++pos, ++digits;
    if (at(pos) == '.') {
        ++pos;
        while (IsDigit(at(pos)))
            ++pos, ++digits;
    }
    if (digits == 0) {
        m_pos = pos;
        m_failed = true;
        return 0;
    }
    if (at(pos) == 'e' || at(pos) == 'E') {
        size_t exponent = pos + 1;
        if (at(exponent) == '+' || at(exponent) == '-')
            ++exponent;
        // An "e" without digits after it is not part of the number: "2em" gives 2 and leaves "em"
        // unread.
        if (IsDigit(at(exponent))) {
            while (IsDigit(at(exponent)))
                ++exponent;
            pos = exponent;
        }
    }
    m_pos = pos;
    std::string text(reinterpret_cast<const char*>(m_pBytes) + start, pos - start);
    // from_chars accepts a minus sign but no leading plus.
    if (!text.empty() && text[0] == '+')
        text.erase(0, 1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > 3.4e38) {
        m_failed = true;
        return 0;
    }
    return static_cast<float>(value);
}

// Reads "{text}" or "[count:text]". Any other first character is consumed and gives an empty
// string without failing. In either form the result ends at the first zero byte, as it is taken
// from a C string.
CString CLegacyTextReader::String()
{
    CString text;
    const char first = Get();
    if (m_failed)
        return text;
    if (first == '{') {
        std::wstring units;
        for (;;) {
            char c = Raw();
            if (m_failed)
                break;
            if (c == '}')
                break;
            // A backslash makes the next byte literal, so "\}" does not end the string. Unescaped
            // inner braces are not counted; the first "}" closes it.
            if (c == '\\') {
                c = Raw();
                if (m_failed)
                    break;
            }
            if (c != '\r')
                units.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        }
        text = units.c_str();
    } else if (first == '[') {
        const int count = Int();
        // Checked before the reserve below, so a damaged count cannot ask for more memory than the
        // input could fill.
        if (m_failed || count < 0 || size_t(count) > Left())
            Error();
        Expect(':');
        std::wstring units;
        units.reserve(size_t(count));
        // The count is in bytes of input, so the text comes out shorter when line ends are joined.
        // If input runs out, Raw gives zeros and the Expect after the loop raises the exception.
        for (int i = 0; i < count; ++i) {
            const unsigned char c = static_cast<unsigned char>(Raw());
            // A lone carriage return stays; one before a line feed goes.
            if (!units.empty() && c == '\n' && units.back() == L'\r')
                units.back() = L'\n';
            else
                units.push_back(static_cast<wchar_t>(c));
        }
        Expect(']');
        text = units.c_str();
    }
    return text;
}

// A braced block may end early, leaving the tail of pDest untouched, so the caller should fill it
// beforehand. In the bracketed form n, not the written count, decides how many bytes are copied.
void CLegacyTextReader::Block(BYTE* pDest, size_t n)
{
    const char first = Get();
    if (m_failed)
        return;
    if (first == '{') {
        size_t stored = 0;
        for (;;) {
            char c = Raw();
            if (m_failed || c == '}')
                break;
            if (c == '\\') {
                c = Raw();
                if (m_failed)
                    break;
            } else if (c == '\r' && m_pos < m_nBytes && m_pBytes[m_pos] == '\n') {
                continue;
            }
            // Bytes beyond the record's size are read over and dropped.
            if (stored < n)
                pDest[stored++] = static_cast<BYTE>(c);
        }
    } else if (first == '[') {
        const int count = Int();
        if (m_failed || count < 0)
            Error();
        Expect(':');
        if (n > Left())
            Error();
        for (size_t i = 0; i < n; ++i)
            pDest[i] = m_pBytes[m_pos + i];
        m_pos += n;
        Expect(']');
    }
}

void CLegacyTextReader::SkipTagValue()
{
    if (m_pos >= m_nBytes)
        m_failed = true;
    // Raw rather than Get: a blank directly after the tag means an empty value, and skipping it
    // would swallow whatever comes next.
    const char c = Raw();
    if (!m_failed)
        SkipValueAt(c, 0);
}

void CLegacyTextReader::SkipValue(char c)
{
    SkipValueAt(c, 0);
}

void CLegacyTextReader::SkipValueAt(char c, int depth)
{
    if (m_failed)
        return;
    // Bounds the recursion, so deeply nested input fails the reader instead of exhausting the
    // stack.
    if (depth > kMaxSkipDepth) {
        m_failed = true;
        return;
    }
    switch (c) {
    case '\t':
    case '\n':
    case '\r':
    case ' ':
        return;
    case '#':
        while (!m_failed && Raw() != '\n') {
        }
        return;
    case '[': {
        const int count = Int();
        const char colon = Get();
        if (m_failed || colon != ':' || count < 0 || size_t(count) > Left()) {
            m_failed = true;
            return;
        }
        // Jumps over the counted bytes unseen, so braces or "#" among them have no effect:
        // "[3:a}b]" is skipped whole.
        m_pos += size_t(count);
        if (Raw() != ']')
            m_failed = true;
        return;
    }
    case '{':
        SkipBracedFrom(depth + 1);
        return;
    default:
        break;
    }
    // A bare word: up to a blank or a line feed; a brace that closes the
    // record around it is left for the record.
    while (!m_failed) {
        if (m_pos >= m_nBytes) {
            m_failed = true;
            return;
        }
        const char w = Raw();
        if (w == ' ' || w == '\n')
            return;
        if (w == '}') {
            // Puts the brace back so that the enclosing SkipBracedFrom or the caller sees it as
            // its own end.
            --m_pos;
            return;
        }
        if (w == '{' || w == '[' || w == '#')
            SkipValueAt(w, depth + 1);
        else if (w == '\\')
            Raw();
    }
}

// Each brace inside another adds two levels, one here and one in SkipValueAt, so from SkipValue
// 100 nested braces pass and the 101st fails.
void CLegacyTextReader::SkipBracedFrom(int depth)
{
    if (depth > kMaxSkipDepth) {
        m_failed = true;
        return;
    }
    while (!m_failed) {
        const char c = Get();
        if (m_failed || c == '}')
            return;
        if (c == '{' || c == '[' || c == '#')
            SkipValueAt(c, depth + 1);
        else if (c == '\\')
            Raw();
    }
}
