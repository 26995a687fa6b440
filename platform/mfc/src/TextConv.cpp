/*
 * Converts text between wchar_t, taken as one whole code point, and Windows-1252, UTF-16 and
 * UTF-8. The functions keep no state. The buffer versions write no terminator and check no size:
 * for UTF-16 the caller first asks the matching length function, then converts into a buffer of
 * that many elements. The UTF-8 pair returns strings and carries undecodable bytes through as low
 * surrogates, so both directions must agree on that range.
 */
#include "TextConv.h"

namespace mfcimpl {

namespace {

// Windows-1252 0x80..0x9F.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

wchar_t AnsiCharToWide(unsigned char ch)
{
    // Only 0x80..0x9F needs the table; other bytes equal their code point. Byte 0x85 takes entry
    // 5, U+2026.
    if (ch >= 0x80 && ch < 0xA0) return static_cast<wchar_t>(kAnsiHigh[ch - 0x80]);
    return static_cast<wchar_t>(ch);
}

char WideCharToAnsi(wchar_t ch)
{
    auto c = static_cast<char32_t>(ch);
    // U+0080..U+009F must go through the table: U+0081 is found there at index 1, but U+0080 is
    // not and becomes '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kAnsiHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

void AnsiToWide(const char *src, size_t n, wchar_t *dst)
{
    for (size_t i = 0; i < n; ++i) dst[i] = AnsiCharToWide(static_cast<unsigned char>(src[i]));
}

void WideToAnsi(const wchar_t *src, size_t n, char *dst)
{
    for (size_t i = 0; i < n; ++i) dst[i] = WideCharToAnsi(src[i]);
}

size_t Utf16Length(const wchar_t *src, size_t n)
{
    size_t units = n;
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<char32_t>(src[i]);
        // Values above 0x10FFFF stay at one unit, because WideToUtf16 writes a single U+FFFD for
        // them.
        if (c >= 0x10000 && c <= 0x10FFFF) ++units;
    }
    return units;
}

void WideToUtf16(const wchar_t *src, size_t n, char16_t *dst)
{
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<char32_t>(src[i]);
        if (c < 0x10000) {
            *dst++ = static_cast<char16_t>(c);
        } else if (c <= 0x10FFFF) {
            // U+1F600 leaves 0xF600: the top ten bits give 0xD83D, the low ten 0xDE00.
            c -= 0x10000;
            *dst++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *dst++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *dst++ = 0xFFFD;
        }
    }
}

size_t WideLengthOfUtf16(const char16_t *src, size_t n)
{
    size_t chars = 0;
    // The pair test must match the one in Utf16ToWide, or the buffer size would be wrong. A high
    // surrogate at the end counts as one character.
    for (size_t i = 0; i < n; ++i, ++chars)
        if (IsHighSurrogate(src[i]) && i + 1 < n && IsLowSurrogate(src[i + 1])) ++i;
    return chars;
}

void Utf16ToWide(const char16_t *src, size_t n, wchar_t *dst)
{
    for (size_t i = 0; i < n; ++i) {
        char32_t c = src[i];
        if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(src[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            ++i;
        }
        *dst++ = static_cast<wchar_t>(c);
    }
}

std::string WideToUtf8(const wchar_t *src, size_t n)
{
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<char32_t>(src[i]);
        // This test must come before the surrogate check below, which would turn the kept byte
        // into U+FFFD.
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00);  // a byte that was not UTF-8
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00E9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c <= 0x10FFFF) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

std::string WideToUtf8(const std::wstring &s) { return WideToUtf8(s.data(), s.size()); }

std::wstring Utf8ToWide(const char *src, size_t n)
{
    std::wstring out;
    out.reserve(n);
    auto byte = [&](size_t i) { return static_cast<unsigned char>(src[i]); };
    for (size_t i = 0; i < n;) {
        unsigned char b = byte(i);
        // The lead byte's top bits give the length. Zero marks a byte that cannot start a
        // sequence.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the input fails here, which also keeps the loop from
        // reading past n.
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not UTF-8.
        if (ok && ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000) ||
                   (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
            ok = false;
        // Surrogates have to fail: if ED B2 80 were read as U+DC80, WideToUtf8 would write back
        // the single byte 0x80.
        if (ok) {
            out += static_cast<wchar_t>(c);
            i += len;
        } else {
            // A failing byte is at least 0x80, so the result lies in U+DC80..U+DCFF. Only one byte
            // is consumed and the next is tried as a new start: E2 82 at the end gives U+DCE2,
            // U+DC82.
            out += static_cast<wchar_t>(0xDC00 + b);
            ++i;
        }
    }
    return out;
}

std::wstring Utf8ToWide(const std::string &s) { return Utf8ToWide(s.data(), s.size()); }

} // namespace mfcimpl
