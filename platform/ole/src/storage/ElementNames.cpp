// The compound file's own case table for element names.
#include "ElementNames.h"

namespace oleimpl {

char16_t UpperCaseUnit(char16_t c)
{
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    // 0xF7 is the division sign, which sits among the letters but has no case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    if (c == 0xFF) return 0x178;
    if (c == 0xB5) return 0x39C;
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs, the lower case odd, with a stretch where it is even.
        if (c == 0x131) return u'I';
        if (c == 0x17F) return u'S';
        // Here the capital is the odd one: 0x13A becomes 0x139.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        if (c == 0x138 || c == 0x149) return c;
        // Elsewhere in the block the capital is even: 0x101 becomes 0x100.
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<char16_t>(c - 32);
    // Final sigma shares the capital of the ordinary sigma; the plain offset of 32 would give
    // 0x3A2, which is no letter.
    if (c == 0x3C2) return 0x3A3;
    if (c == 0x3AC) return 0x386;
    // The accented Greek letters have offsets of their own: 0x3AD becomes 0x388.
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

// Length decides before any letter does, so "b" sorts before "aa". Zero means equal but for case,
// which makes "Data" and "DATA" the same element name.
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
