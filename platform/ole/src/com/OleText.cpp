/*
 * Converts text between wchar_t, UTF-16 and UTF-8, turns Windows paths into native ones, and folds
 * case to compare element names. The functions keep no state, and malformed input does not make
 * them fail: it is carried through in a reversible form where possible, or replaced by U+FFFD when
 * it lies beyond Unicode. NativePath rewrites the path as wide text and finishes with WideToUtf8.
 * CompareElementNames and UpperCase both rest on UpperCaseUnit, so a change to its table changes
 * which names count as equal.
 */
#include "OleText.h"

namespace oleimpl {

std::u16string ToUtf16(const wchar_t *psz, size_t n)
{
    std::u16string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<uint32_t>(psz[i]);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give 0xD83D and its low ten,
            // 0x200, give 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else if (c > 0x10FFFF) {
            out.push_back(u'\uFFFD');
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::wstring FromUtf16(const char16_t *p, size_t n)
{
    std::wstring out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char16_t c = p[i];
        // Only a high unit directly followed by a low one is joined; the i + 1 < n test keeps a
        // high unit at the end from reading past the text. 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00)));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

std::string Utf16Bytes(const std::u16string &s)
{
    std::string out;
    out.reserve(s.size() * 2);
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

std::u16string FromUtf16Bytes(const char *p, size_t nBytes)
{
    std::u16string out;
    out.reserve(nBytes / 2);
    // An odd last byte is dropped. The unsigned casts stop a byte such as 0xE9 from being
    // sign-extended over the high half.
    for (size_t i = 0; i + 1 < nBytes; i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[i]) | static_cast<unsigned char>(p[i + 1]) << 8));
    return out;
}

std::string WideToUtf8(const std::wstring &s)
{
    std::string out;
    out.reserve(s.size());
    for (wchar_t wc : s) {
        auto c = static_cast<uint32_t>(wc);
        // These units stand for raw bytes that Utf8ToWide could not decode, so 0xDCE9 goes back to
        // the single byte 0xE9. The test must come first, or the three-byte branch would take
        // them.
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out.push_back(static_cast<char>(c - 0xDC00));
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c <= 0x10FFFF) {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

std::wstring Utf8ToWide(const std::string &s)
{
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    while (i < n) {
        unsigned char b = byte(i);
        uint32_t c = 0;
        size_t len = 0;
        if (b < 0x80) { c = b; len = 1; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; len = 2; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; len = 3; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; len = 4; }
        // A length of 0 means b cannot start a sequence (a stray continuation byte, or 0xF8 and
        // up); the second test catches a sequence cut off by the end of the text.
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // The smallest value that needs each length, indexed by len. The bytes C0 80 decode to 0,
        // below the 0x80 that two bytes require, so they are refused. Encoded surrogates are
        // refused too, which keeps U+DC80 to U+DCFF free for raw bytes.
        static const uint32_t kMin[5] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (ok && (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            // Only this one byte is consumed, and decoding resumes at the next. ASCII always
            // decodes, so b is at least 0x80 here and the result lies in 0xDC80 to 0xDCFF.
            out.push_back(static_cast<wchar_t>(0xDC00 + b));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(c));
            i += len;
        }
    }
    return out;
}

std::string NativePath(const wchar_t *psz)
{
    if (psz == nullptr) return std::string();
    std::wstring path(psz);
    auto isSep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    // The letter itself is lost, so C: and D: lead to the same root. "C:" alone becomes "/", while
    // a path without a drive stays relative if it was.
    if (path.size() >= 2 && isLetter(path[0]) && path[1] == L':') {
        // One drive: "C:\dir" and "C:dir" both start at the root.
        path.erase(0, 2);
        if (path.empty() || !isSep(path[0])) path.insert(0, 1, L'/');
    }
    for (wchar_t &c : path)
        if (c == L'\\') c = L'/';
    return WideToUtf8(path);
}

// Maps one unit to one unit, so folding never changes a name's length.
char16_t UpperCaseUnit(char16_t c)
{
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    // 0xF7 is the division sign, which has no case; 0xFF has its capital outside Latin-1 and
    // follows on its own.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    if (c == 0xFF) return 0x178;
    if (c == 0xB5) return 0x39C;
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs, the lower case odd, with a stretch where it is even.
        if (c == 0x131) return u'I';
        if (c == 0x17F) return u'S';
        // In these two stretches the capitals are odd: 0x13A becomes 0x139, while elsewhere in the
        // block 0x101 becomes 0x100.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        if (c == 0x138 || c == 0x149) return c;
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<char16_t>(c - 32);
    // Final sigma shares the capital of 0x3C3; subtracting 32 would give 0x3A2, which is no
    // letter.
    if (c == 0x3C2) return 0x3A3;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return static_cast<char16_t>(c - 37);
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return static_cast<char16_t>(c - 63);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
    return c;
}

std::u16string UpperCase(const std::u16string &s)
{
    std::u16string out(s);
    for (char16_t &c : out) c = UpperCaseUnit(c);
    return out;
}

// Length decides before any letter, so "Z" sorts before "aa". Units are compared as capitals: "ab"
// equals "AB", and "a" (0x41 once folded) comes before "_" (0x5F).
int CompareElementNames(const std::u16string &a, const std::u16string &b)
{
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t ca = UpperCaseUnit(a[i]), cb = UpperCaseUnit(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

} // namespace oleimpl
