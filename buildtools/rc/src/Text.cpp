/*
 * Converts script text between code-page bytes, UTF-8, UTF-16 and UTF-32, replacing malformed
 * input with U+FFFD instead of reporting it. Both directions go through whole code points:
 * NextUtf8 feeds AppendUtf16 on the way in, and Utf16ToUtf32 feeds AppendUtf8 on the way out.
 * DecodeCodePage chooses between that UTF-8 path and a byte-by-byte table path. The functions
 * share no mutable state, so no call order is needed between them.
 */
#include "Text.h"

#include <cstdint>

namespace Vnrc {
namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

void AppendUtf16(std::u16string &out, char32_t cp)
{
    // Above U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper bits
    // 0x3D give D83D and lower ten bits 0x200 give DE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// Does no range check: it relies on Utf16ToUtf32 having replaced lone surrogates. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at i; returns false on a malformed one.
bool NextUtf8(std::string_view s, size_t &i, char32_t &cp)
{
    auto b = static_cast<unsigned char>(s[i]);
    int len = 0;
    if (b < 0x80) { cp = b; len = 1; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; len = 2; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; len = 3; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; len = 4; }
    else return false;
    // Must come before the loop below, which reads len - 1 bytes past i.
    if (i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMin[5] = { 0, 0, 0x80, 0x800, 0x10000 };
    // Rejects overlong forms, such as C0 80, which decodes to 0 although two bytes must carry at
    // least 0x80, as well as surrogates and values past U+10FFFF.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // i moves on success only, so after a failure the caller has to step forward itself.
    i += len;
    return true;
}

} // namespace

bool IsSupportedCodePage(int codePage)
{
    return codePage == kCodePageDefault || codePage == kCodePageUtf8
        || codePage == kCodePageWindows1252 || codePage == kCodePageLatin1;
}

bool IsValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    char32_t cp;
    while (i < bytes.size())
        if (!NextUtf8(bytes, i, cp)) return false;
    return true;
}

std::u16string Utf8ToUtf16(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp;
        if (NextUtf8(bytes, i, cp)) {
            AppendUtf16(out, cp);
        } else {
            // One U+FFFD per bad byte, then decoding resumes at the next one. Without the
            // increment the loop would never end. A text cut off after E2 82 yields two
            // replacements.
            out.push_back(0xFFFD);
            ++i;
        }
    }
    return out;
}

std::u16string DecodeCodePage(std::string_view bytes, int codePage)
{
    if (codePage == kCodePageUtf8 || (codePage == kCodePageDefault && IsValidUtf8(bytes)))
        return Utf8ToUtf16(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        // Byte 0x80 becomes U+20AC through the table but stays U+0080 under Latin-1. The default
        // code page lands here too when the bytes are not valid UTF-8.
        if (b >= 0x80 && b < 0xA0 && codePage != kCodePageLatin1)
            out.push_back(kCp1252High[b - 0x80]);
        else
            out.push_back(b);
    }
    return out;
}

std::u32string Utf16ToUtf32(std::u16string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The pair D83D DE00 joins to U+1F600 and uses up two units. A surrogate without its
        // partner, also at the end of the text, falls to the branch below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        out.push_back(c);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    for (char32_t c : Utf16ToUtf32(text)) AppendUtf8(out, c);
    return out;
}

std::string Utf16LeFileToUtf8(std::string_view bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // An odd last byte is dropped. The unsigned casts keep a byte of 0x80 or more from
    // sign-extending into the other half of the unit.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])
                                              | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return Utf16ToUtf8(units);
}

std::u16string UpperAscii(std::u16string text)
{
    for (auto &c : text)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
}

} // namespace Vnrc
