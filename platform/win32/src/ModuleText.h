// Text conversions of the module and resource functions: wide (32-bit
// wchar_t) and UTF-8 for file names, UTF-16 resource text to wide. Kept
// small and private; the text layer of winbase.h is the general one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace VnModuleText {

// Converts wide text, one code point to a wchar_t, to UTF-8 and back, and UTF-16 bytes to wide
// text. Both WideToUtf8 forms pass their characters one by one to AppendUtf8, while the two
// decoders build their result themselves. No function reports an error: surrogates without a
// partner, values above 0x10FFFF and malformed bytes come out as U+FFFD and the conversion goes
// on.
inline void AppendUtf8(std::string &out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline std::string WideToUtf8(const wchar_t *s)
{
    std::string out;
    if (s)
        for (; *s; ++s) AppendUtf8(out, static_cast<char32_t>(*s));
    return out;
}

// The length comes from the view, so embedded zeros are converted too; the pointer form stops at
// the first zero.
inline std::string WideToUtf8(std::wstring_view s)
{
    std::string out;
    for (wchar_t c : s) AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

// Malformed bytes become U+FFFD.
inline std::wstring Utf8ToWide(std::string_view s)
{
    std::wstring out;
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        char32_t c;
        int len;
        if (b < 0x80) { c = b; len = 1; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; len = 2; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; len = 3; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; len = 4; }
        else { out += L'\xFFFD'; ++i; continue; }
        bool ok = i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (cb & 0x3F);
        }
        // The smallest code point each length may carry, indexed by length. It turns away overlong
        // forms: C0 80 decodes to 0, which is below 0x80.
        static constexpr char32_t kMin[5] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (!ok || c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out += L'\xFFFD';
            // Only the first byte is given up, so the next one gets its own chance: E2 41 yields
            // U+FFFD and then "A".
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += len;
    }
    return out;
}

// `units` little-endian UTF-16 code units at `p` (any alignment).
inline std::wstring Utf16LeToWide(const unsigned char *p, size_t units)
{
    std::wstring out;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        char32_t c = static_cast<char32_t>(p[2 * i] | (p[2 * i + 1] << 8));
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            char32_t lo = static_cast<char32_t>(p[2 * i + 2] | (p[2 * i + 3] << 8));
            if (lo >= 0xDC00 && lo < 0xE000) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            } else {
                // The unit after a lone high surrogate is not consumed; the next round reads it by
                // itself.
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

} // namespace VnModuleText
