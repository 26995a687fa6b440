// UTF-8, UTF-16 and the single-byte code pages: MultiByteToWideChar,
// WideCharToMultiByte and the conversions of vntext.h.
#include "TextInternal.h"

#include <vntext.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>
#include <cwctype>
#include <utility>

namespace vn::text {

// Reads one character at i, which must be below n. It moves i forward by at least one byte even on
// failure, so callers can loop until the end. On false cp holds no usable value, and the callers
// put in their own substitute.
bool DecodeUtf8(const unsigned char *s, size_t n, size_t &i, char32_t &cp)
{
    unsigned char b0 = s[i];
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    // From the lead byte come the number of continuation bytes, the first payload bits, and the
    // range allowed for the next byte. That range is what shuts out overlong forms, surrogates and
    // values beyond U+10FFFF.
    int extra;
    unsigned char lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which have a
    // one-byte form.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        cp = b0 & 0x0F;
        // After 0xE0 a second byte below 0xA0 would encode a value under 0x800, which belongs in
        // two bytes.
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
        // After 0xF0 a second byte below 0x90 would stay under 0x10000; after 0xF4 one above 0x8F
        // would pass U+10FFFF.
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        // A stray continuation byte or an impossible lead byte is consumed by itself.
        ++i;
        return false;
    }
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= n || s[j] < lo || s[j] > hi) {
            // The byte that broke the sequence is not consumed, as it may start a character. For
            // E2 82 41 the call fails with i at 41, and the next call reads "A".
            i = j;
            return false;
        }
        // Six bits come in per byte: E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
        cp = (cp << 6) | (s[j] & 0x3F);
        // The narrowed range holds for the second byte alone; later ones may be 0x80 to 0xBF.
        lo = 0x80;
        hi = 0xBF;
    }
    i = j;
    return true;
}

// Appends the shortest form: 0x20AC becomes E2 82 AC. Surrogates and values above U+10FFFF are not
// checked for here, so callers must replace them first, as those below do with U+FFFD.
void EncodeUtf8(char32_t cp, std::string &out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Gives the character functions a Unicode locale whatever setlocale has chosen. The first name
// that loads is kept for the life of the process, and so is a failure. The result may be null, so
// callers need a branch for the plain functions.
locale_t UnicodeLocale()
{
    static locale_t locale = [] {
        for (const char *name : { "C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8" }) {
            if (locale_t l = newlocale(LC_CTYPE_MASK, name, nullptr))
                return l;
        }
        return locale_t(nullptr);
    }();
    return locale;
}

namespace {

// Runs of characters that share the distance to their upper case, every
// character of the run or every second one (where upper and lower case
// alternate), as the Unicode character database gives them.
struct UpperCaseRun {
    // Both ends belong to the run.
    char16_t first, last;
    // Wider than the characters because distances such as 42319 do not fit in 16 signed bits.
    int32_t delta;
    // 2 for alternating case: in the run 0x0101 to 0x012F, 0x0103 maps to 0x0102, while 0x0102 is
    // skipped as already upper case.
    uint8_t step;
};
// Must stay sorted and free of overlaps, since SimpleUpperCase does a binary search on last.
constexpr UpperCaseRun kUpperCaseRuns[] = {
    { 0x00B5, 0x00B5, 743, 1 }, { 0x00E0, 0x00F6, -32, 1 }, { 0x00F8, 0x00FE, -32, 1 }, { 0x00FF, 0x00FF, 121, 1 },
    { 0x0101, 0x012F, -1, 2 }, { 0x0131, 0x0131, -232, 1 }, { 0x0133, 0x0137, -1, 2 }, { 0x013A, 0x0148, -1, 2 },
    { 0x014B, 0x0177, -1, 2 }, { 0x017A, 0x017E, -1, 2 }, { 0x017F, 0x017F, -300, 1 }, { 0x0180, 0x0180, 195, 1 },
    { 0x0183, 0x0185, -1, 2 }, { 0x0188, 0x0188, -1, 1 }, { 0x018C, 0x018C, -1, 1 }, { 0x0192, 0x0192, -1, 1 },
    { 0x0195, 0x0195, 97, 1 }, { 0x0199, 0x0199, -1, 1 }, { 0x019A, 0x019A, 163, 1 }, { 0x019E, 0x019E, 130, 1 },
    { 0x01A1, 0x01A5, -1, 2 }, { 0x01A8, 0x01A8, -1, 1 }, { 0x01AD, 0x01AD, -1, 1 }, { 0x01B0, 0x01B0, -1, 1 },
    { 0x01B4, 0x01B6, -1, 2 }, { 0x01B9, 0x01B9, -1, 1 }, { 0x01BD, 0x01BD, -1, 1 }, { 0x01BF, 0x01BF, 56, 1 },
    { 0x01C5, 0x01C5, -1, 1 }, { 0x01C6, 0x01C6, -2, 1 }, { 0x01C8, 0x01C8, -1, 1 }, { 0x01C9, 0x01C9, -2, 1 },
    { 0x01CB, 0x01CB, -1, 1 }, { 0x01CC, 0x01CC, -2, 1 }, { 0x01CE, 0x01DC, -1, 2 }, { 0x01DD, 0x01DD, -79, 1 },
    { 0x01DF, 0x01EF, -1, 2 }, { 0x01F2, 0x01F2, -1, 1 }, { 0x01F3, 0x01F3, -2, 1 }, { 0x01F5, 0x01F5, -1, 1 },
    { 0x01F9, 0x021F, -1, 2 }, { 0x0223, 0x0233, -1, 2 }, { 0x023C, 0x023C, -1, 1 }, { 0x023F, 0x0240, 10815, 1 },
    { 0x0242, 0x0242, -1, 1 }, { 0x0247, 0x024F, -1, 2 }, { 0x0250, 0x0250, 10783, 1 },
    { 0x0251, 0x0251, 10780, 1 }, { 0x0252, 0x0252, 10782, 1 }, { 0x0253, 0x0253, -210, 1 },
    { 0x0254, 0x0254, -206, 1 }, { 0x0256, 0x0257, -205, 1 }, { 0x0259, 0x0259, -202, 1 },
    { 0x025B, 0x025B, -203, 1 }, { 0x025C, 0x025C, 42319, 1 }, { 0x0260, 0x0260, -205, 1 },
    { 0x0261, 0x0261, 42315, 1 }, { 0x0263, 0x0263, -207, 1 }, { 0x0265, 0x0265, 42280, 1 },
    { 0x0266, 0x0266, 42308, 1 }, { 0x0268, 0x0268, -209, 1 }, { 0x0269, 0x0269, -211, 1 },
    { 0x026A, 0x026A, 42308, 1 }, { 0x026B, 0x026B, 10743, 1 }, { 0x026C, 0x026C, 42305, 1 },
    { 0x026F, 0x026F, -211, 1 }, { 0x0271, 0x0271, 10749, 1 }, { 0x0272, 0x0272, -213, 1 },
    { 0x0275, 0x0275, -214, 1 }, { 0x027D, 0x027D, 10727, 1 }, { 0x0280, 0x0280, -218, 1 },
    { 0x0282, 0x0282, 42307, 1 }, { 0x0283, 0x0283, -218, 1 }, { 0x0287, 0x0287, 42282, 1 },
    { 0x0288, 0x0288, -218, 1 }, { 0x0289, 0x0289, -69, 1 }, { 0x028A, 0x028B, -217, 1 },
    { 0x028C, 0x028C, -71, 1 }, { 0x0292, 0x0292, -219, 1 }, { 0x029D, 0x029D, 42261, 1 },
    { 0x029E, 0x029E, 42258, 1 }, { 0x0345, 0x0345, 84, 1 }, { 0x0371, 0x0373, -1, 2 }, { 0x0377, 0x0377, -1, 1 },
    { 0x037B, 0x037D, 130, 1 }, { 0x03AC, 0x03AC, -38, 1 }, { 0x03AD, 0x03AF, -37, 1 }, { 0x03B1, 0x03C1, -32, 1 },
    { 0x03C2, 0x03C2, -31, 1 }, { 0x03C3, 0x03CB, -32, 1 }, { 0x03CC, 0x03CC, -64, 1 }, { 0x03CD, 0x03CE, -63, 1 },
    { 0x03D0, 0x03D0, -62, 1 }, { 0x03D1, 0x03D1, -57, 1 }, { 0x03D5, 0x03D5, -47, 1 }, { 0x03D6, 0x03D6, -54, 1 },
    { 0x03D7, 0x03D7, -8, 1 }, { 0x03D9, 0x03EF, -1, 2 }, { 0x03F0, 0x03F0, -86, 1 }, { 0x03F1, 0x03F1, -80, 1 },
    { 0x03F2, 0x03F2, 7, 1 }, { 0x03F3, 0x03F3, -116, 1 }, { 0x03F5, 0x03F5, -96, 1 }, { 0x03F8, 0x03F8, -1, 1 },
    { 0x03FB, 0x03FB, -1, 1 }, { 0x0430, 0x044F, -32, 1 }, { 0x0450, 0x045F, -80, 1 }, { 0x0461, 0x0481, -1, 2 },
    { 0x048B, 0x04BF, -1, 2 }, { 0x04C2, 0x04CE, -1, 2 }, { 0x04CF, 0x04CF, -15, 1 }, { 0x04D1, 0x052F, -1, 2 },
    { 0x0561, 0x0586, -48, 1 }, { 0x10D0, 0x10FA, 3008, 1 }, { 0x10FD, 0x10FF, 3008, 1 },
    { 0x13F8, 0x13FD, -8, 1 }, { 0x1C80, 0x1C80, -6254, 1 }, { 0x1C81, 0x1C81, -6253, 1 },
    { 0x1C82, 0x1C82, -6244, 1 }, { 0x1C83, 0x1C84, -6242, 1 }, { 0x1C85, 0x1C85, -6243, 1 },
    { 0x1C86, 0x1C86, -6236, 1 }, { 0x1C87, 0x1C87, -6181, 1 }, { 0x1C88, 0x1C88, 35266, 1 },
    { 0x1D79, 0x1D79, 35332, 1 }, { 0x1D7D, 0x1D7D, 3814, 1 }, { 0x1D8E, 0x1D8E, 35384, 1 },
    { 0x1E01, 0x1E95, -1, 2 }, { 0x1E9B, 0x1E9B, -59, 1 }, { 0x1EA1, 0x1EFF, -1, 2 }, { 0x1F00, 0x1F07, 8, 1 },
    { 0x1F10, 0x1F15, 8, 1 }, { 0x1F20, 0x1F27, 8, 1 }, { 0x1F30, 0x1F37, 8, 1 }, { 0x1F40, 0x1F45, 8, 1 },
    { 0x1F51, 0x1F57, 8, 2 }, { 0x1F60, 0x1F67, 8, 1 }, { 0x1F70, 0x1F71, 74, 1 }, { 0x1F72, 0x1F75, 86, 1 },
    { 0x1F76, 0x1F77, 100, 1 }, { 0x1F78, 0x1F79, 128, 1 }, { 0x1F7A, 0x1F7B, 112, 1 }, { 0x1F7C, 0x1F7D, 126, 1 },
    { 0x1F80, 0x1F87, 8, 1 }, { 0x1F90, 0x1F97, 8, 1 }, { 0x1FA0, 0x1FA7, 8, 1 }, { 0x1FB0, 0x1FB1, 8, 1 },
    { 0x1FB3, 0x1FB3, 9, 1 }, { 0x1FBE, 0x1FBE, -7205, 1 }, { 0x1FC3, 0x1FC3, 9, 1 }, { 0x1FD0, 0x1FD1, 8, 1 },
    { 0x1FE0, 0x1FE1, 8, 1 }, { 0x1FE5, 0x1FE5, 7, 1 }, { 0x1FF3, 0x1FF3, 9, 1 }, { 0x214E, 0x214E, -28, 1 },
    { 0x2170, 0x217F, -16, 1 }, { 0x2184, 0x2184, -1, 1 }, { 0x24D0, 0x24E9, -26, 1 }, { 0x2C30, 0x2C5F, -48, 1 },
    { 0x2C61, 0x2C61, -1, 1 }, { 0x2C65, 0x2C65, -10795, 1 }, { 0x2C66, 0x2C66, -10792, 1 },
    { 0x2C68, 0x2C6C, -1, 2 }, { 0x2C73, 0x2C73, -1, 1 }, { 0x2C76, 0x2C76, -1, 1 }, { 0x2C81, 0x2CE3, -1, 2 },
    { 0x2CEC, 0x2CEE, -1, 2 }, { 0x2CF3, 0x2CF3, -1, 1 }, { 0x2D00, 0x2D25, -7264, 1 },
    { 0x2D27, 0x2D27, -7264, 1 }, { 0x2D2D, 0x2D2D, -7264, 1 }, { 0xA641, 0xA66D, -1, 2 },
    { 0xA681, 0xA69B, -1, 2 }, { 0xA723, 0xA72F, -1, 2 }, { 0xA733, 0xA76F, -1, 2 }, { 0xA77A, 0xA77C, -1, 2 },
    { 0xA77F, 0xA787, -1, 2 }, { 0xA78C, 0xA78C, -1, 1 }, { 0xA791, 0xA793, -1, 2 }, { 0xA794, 0xA794, 48, 1 },
    { 0xA797, 0xA7A9, -1, 2 }, { 0xA7B5, 0xA7C3, -1, 2 }, { 0xA7C8, 0xA7CA, -1, 2 }, { 0xA7D1, 0xA7D1, -1, 1 },
    { 0xA7D7, 0xA7D9, -1, 2 }, { 0xA7F6, 0xA7F6, -1, 1 }, { 0xAB53, 0xAB53, -928, 1 },
    { 0xAB70, 0xABBF, -38864, 1 }, { 0xFF41, 0xFF5A, -32, 1 },
};

} // namespace

// Upper case from the table alone, so the result does not depend on installed locales as
// VnToUpper's does. Characters above 0xFFFF and those in no run come back unchanged.
char32_t SimpleUpperCase(char32_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - 0x20 : c;
    if (c > 0xFFFF)
        return c;
    // Finds the first run that ends at or after c. For 0x00E9 that is 0x00E0 to 0x00F6, and adding
    // -32 gives 0x00C9.
    const auto *run = std::lower_bound(std::begin(kUpperCaseRuns), std::end(kUpperCaseRuns), c,
                                       [](const UpperCaseRun &r, char32_t value) { return r.last < value; });
    // The run found may still begin after c, or c may be one of the characters a step of 2 passes
    // over.
    if (run == std::end(kUpperCaseRuns) || c < run->first || (c - run->first) % run->step != 0)
        return c;
    return static_cast<char32_t>(static_cast<int32_t>(c) + run->delta);
}

} // namespace vn::text

using namespace vn::text;

namespace {

// Windows-1252: 0x80-0x9F differ from Latin-1; the five bytes it leaves
// undefined map to the C1 controls of the same value, as Windows maps them.
constexpr std::array<char16_t, 32> k1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code page 437, bytes 0x80-0xFF.
constexpr std::array<char16_t, 128> k437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

enum class Page { Utf8, W1252, Cp437, Latin1, Unknown };

// The symbolic pages resolve to the numbers GetACP and GetOEMCP report, so these must be changed
// together. What to do with Unknown is the caller's choice: the Windows functions fail, KnownPage
// substitutes.
Page PageOf(UINT codePage)
{
    switch (codePage) {
    case CP_UTF8: return Page::Utf8;
    case CP_ACP:
    case CP_THREAD_ACP:
    case 1252: return Page::W1252;
    case CP_OEMCP:
    case 437: return Page::Cp437;
    case 28591: return Page::Latin1;
    default: return Page::Unknown;
    }
}

// For single-byte pages; callers decode UTF-8 elsewhere. In 1252 the byte 0x80 gives 0x20AC and
// 0xE9 gives itself, while in 437 the byte 0x80 gives 0x00C7.
char32_t ByteToChar(Page page, unsigned char b)
{
    if (b < 0x80)
        return b;
    switch (page) {
    case Page::W1252: return b < 0xA0 ? k1252High[b - 0x80] : b;
    case Page::Cp437: return k437High[b - 0x80];
    default: return b;
    }
}

// The byte for a character, or -1 when the page has none.
int CharToByte(Page page, char32_t c)
{
    if (c < 0x80)
        return static_cast<int>(c);
    // Latin-1 bytes equal the first 256 code points, so no table is needed.
    if (page == Page::Latin1)
        return c < 0x100 ? static_cast<int>(c) : -1;
    using Table = std::vector<std::pair<char32_t, unsigned char>>;
    // Turns a byte-to-character table round into pairs sorted by character, so that the search
    // below can be binary.
    auto build = [](const char16_t *high, size_t count, unsigned char first, bool latin1Rest) {
        Table t;
        for (size_t k = 0; k < count; ++k)
            t.emplace_back(high[k], static_cast<unsigned char>(first + k));
        // 1252 has a table just for 0x80-0x9F; from 0xA0 up its bytes equal the characters and are
        // added here.
        if (latin1Rest)
            for (unsigned v = 0xA0; v <= 0xFF; ++v)
                t.emplace_back(v, static_cast<unsigned char>(v));
        std::sort(t.begin(), t.end());
        return t;
    };
    // Both tables are built once, on the first call that gets this far, and are then only read.
    static const Table t1252 = build(k1252High.data(), k1252High.size(), 0x80, true);
    static const Table t437 = build(k437High.data(), k437High.size(), 0x80, false);
    // Anything but 1252 lands on the 437 table, so UTF-8 and Unknown must be sorted out before the
    // call.
    const Table &t = page == Page::W1252 ? t1252 : t437;
    // Byte 0 is the smallest partner for c, so the search stops at the entry for c if there is
    // one. For 0x20AC in 1252 it finds 0x80.
    auto it = std::lower_bound(t.begin(), t.end(), std::make_pair(c, static_cast<unsigned char>(0)));
    return (it != t.end() && it->first == c) ? it->second : -1;
}

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Reads one character from wide text, joining a surrogate pair that came in
// from UTF-16 held in wchar_t. Returns false for a lone surrogate or a value
// beyond Unicode.
bool NextWide(const wchar_t *s, size_t n, size_t &i, char32_t &c)
{
    c = static_cast<char32_t>(s[i++]);
    // A high surrogate at the very end has no partner to read and falls through to the lone case.
    if (c >= 0xD800 && c <= 0xDBFF && i < n) {
        char32_t low = static_cast<char32_t>(s[i]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            // The second unit is consumed only when it completes a pair; otherwise it is read by
            // the next call.
            ++i;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            return true;
        }
    }
    return !IsSurrogate(c) && c <= 0x10FFFF;
}

} // namespace

UINT GetACP()
{
    return 1252;
}

UINT GetOEMCP()
{
    return 437;
}

// The symbolic identifiers convert but are not code page numbers themselves, so they are reported
// as invalid.
BOOL IsValidCodePage(UINT CodePage)
{
    return CodePage != CP_ACP && CodePage != CP_OEMCP && CodePage != CP_THREAD_ACP && PageOf(CodePage) != Page::Unknown;
}

// Converts, or just counts when cchWideChar is 0; both go through the same loop, so the counted
// size matches what is written. 0 is the failure result, which is why empty input is an error too.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar)
{
    Page page = PageOf(CodePage);
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr) || page == Page::Unknown) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // UTF-8 takes a single flag. The single-byte pages take more, but precomposed and composite
    // exclude each other.
    if (page == Page::Utf8 ? (dwFlags & ~DWORD(MB_ERR_INVALID_CHARS)) != 0
                           : ((dwFlags & ~DWORD(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)) ||
                              ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE)))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const auto *s = reinterpret_cast<const unsigned char *>(lpMultiByteStr);
    // With -1 the terminator is converted and counted like other characters. With an explicit
    // length no terminator is added to the output.
    size_t n = cbMultiByte == -1 ? strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    size_t written = 0;
    // Stores if there is a buffer and counts in both modes. It returns false when the buffer is
    // full; what was written up to then stays.
    auto put = [&](char32_t c) -> bool {
        if (cchWideChar > 0) {
            if (written >= static_cast<size_t>(cchWideChar))
                return false;
            lpWideCharStr[written] = static_cast<wchar_t>(c);
        }
        ++written;
        return true;
    };
    // i is advanced in the body, by DecodeUtf8 or by one byte.
    for (size_t i = 0; i < n;) {
        char32_t c;
        if (page == Page::Utf8) {
            if (!DecodeUtf8(s, n, i, c)) {
                if (dwFlags & MB_ERR_INVALID_CHARS) {
                    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                    return 0;
                }
                // One replacement character for each broken sequence, not for each of its bytes.
                c = 0xFFFD;
            }
        } else {
            c = ByteToChar(page, s[i++]);
        }
        if (!put(c)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
    }
    // The count is returned as an int, so a larger one is refused, not cut off.
    if (written > INT_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return static_cast<int>(written);
}

// The counterpart of MultiByteToWideChar, with the same counting mode, the same -1 rule and 0 for
// failure. For UTF-8 both default character arguments must be null, since U+FFFD serves there.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    Page page = PageOf(CodePage);
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr) || page == Page::Unknown ||
        (page == Page::Utf8 && (lpDefaultChar || lpUsedDefaultChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD sbcsFlags = WC_NO_BEST_FIT_CHARS | WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_DISCARDNS | WC_SEPCHARS;
    if (page == Page::Utf8 ? (dwFlags & ~DWORD(WC_ERR_INVALID_CHARS)) != 0 : (dwFlags & ~sbcsFlags) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t n = cchWideChar == -1 ? wcslen(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
    // One byte of the caller's string is used, and '?' if none was given.
    const char defaultChar = lpDefaultChar ? *lpDefaultChar : '?';
    bool usedDefault = false;
    size_t written = 0;
    std::string buffer;
    // Takes a character's bytes together or not at all, so a UTF-8 sequence is not cut in half at
    // the end of the buffer.
    auto put = [&](const char *bytes, size_t count) -> bool {
        if (cbMultiByte > 0) {
            if (written + count > static_cast<size_t>(cbMultiByte))
                return false;
            std::copy(bytes, bytes + count, lpMultiByteStr + written);
        }
        written += count;
        return true;
    };
    for (size_t i = 0; i < n;) {
        char32_t c;
        bool valid = NextWide(lpWideCharStr, n, i, c);
        bool ok;
        if (page == Page::Utf8) {
            if (!valid) {
                if (dwFlags & WC_ERR_INVALID_CHARS) {
                    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                    return 0;
                }
                c = 0xFFFD;
            }
            buffer.clear();
            EncodeUtf8(c, buffer);
            ok = put(buffer.data(), buffer.size());
        } else {
            // An invalid unit and a character the page lacks are treated alike. The euro sign is
            // 0x80 in 1252 but has no place in 437, where the default character is written and
            // noted.
            int b = valid ? CharToByte(page, c) : -1;
            char byte;
            if (b < 0) {
                byte = defaultChar;
                usedDefault = true;
            } else {
                byte = static_cast<char>(b);
            }
            ok = put(&byte, 1);
        }
        if (!ok) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
    }
    // Reached after the whole text was converted or counted; the error returns in the loop leave
    // the caller's variable alone.
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    if (written > INT_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return static_cast<int>(written);
}

// Splits characters above 0xFFFF: 0x1F600 less 0x10000 is 0xF600, which gives D83D and DE00. Lone
// surrogates pass through unchanged, and values beyond Unicode become U+FFFD.
std::u16string VnWideToUtf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        auto c = static_cast<char32_t>(w);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else if (c > 0x10FFFF) {
            out += u'\xFFFD';
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

namespace {

// UTF-16 units to wide text, joining surrogate pairs and keeping lone ones.
template <typename UnitAt>
std::wstring JoinUtf16(size_t units, UnitAt unitAt)
{
    std::wstring out;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        char32_t c = unitAt(i);
        // The bound on i + 1 keeps a high surrogate at the end from reading past the input.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                // Skips the low half, on top of the loop's own step.
                ++i;
            }
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

// UTF-8 of wide text; a character that has none is U+FFFD, or fails the
// whole conversion when exact.
bool EncodeWide(std::wstring_view text, std::string &out, bool exact)
{
    // Old content of out is dropped. If an exact conversion fails, out keeps the part before the
    // bad character and is not to be used.
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        if (!NextWide(text.data(), text.size(), i, c)) {
            if (exact)
                return false;
            c = 0xFFFD;
        }
        EncodeUtf8(c, out);
    }
    return true;
}

} // namespace

std::wstring VnUtf16ToWide(std::u16string_view text)
{
    return JoinUtf16(text.size(), [&](size_t i) { return static_cast<char32_t>(text[i]); });
}

// Builds units from single bytes, so the data needs no alignment and the host's byte order does
// not matter: 3D D8 gives 0xD83D. 2 * units bytes must be readable.
std::wstring VnUtf16LeToWide(const void *bytes, size_t units)
{
    const auto *p = static_cast<const unsigned char *>(bytes);
    return JoinUtf16(units, [p](size_t i) { return static_cast<char32_t>(p[2 * i] | p[2 * i + 1] << 8); });
}

std::string VnWideToUtf8(std::wstring_view text)
{
    std::string out;
    EncodeWide(text, out, false);
    return out;
}

// For callers that must not lose anything: false means the text holds a lone surrogate or a value
// beyond Unicode.
bool VnWideToUtf8Exact(std::wstring_view text, std::string &out)
{
    return EncodeWide(text, out, true);
}

std::wstring VnUtf8ToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        if (!DecodeUtf8(s, text.size(), i, c))
            c = 0xFFFD;
        out += static_cast<wchar_t>(c);
    }
    return out;
}

// Keeps names that are not valid UTF-8 so that VnWideToFileName can restore them. A byte E9 that
// starts no valid sequence becomes 0xDCE9. DecodeUtf8 yields no surrogates, so these marks cannot
// be mistaken for real characters.
std::wstring VnFileNameToWide(std::string_view name)
{
    std::wstring out;
    out.reserve(name.size());
    const auto *s = reinterpret_cast<const unsigned char *>(name.data());
    for (size_t i = 0; i < name.size();) {
        const size_t start = i;
        char32_t c;
        if (DecodeUtf8(s, name.size(), i, c)) {
            out += static_cast<wchar_t>(c);
        } else {
            // Every byte of a broken sequence stands for itself.
            for (size_t k = start; k < i; ++k)
                out += static_cast<wchar_t>(0xDC00 + s[k]);
        }
    }
    return out;
}

std::string VnWideToFileName(std::wstring_view name)
{
    std::string out;
    out.reserve(name.size());
    for (wchar_t w : name) {
        auto c = static_cast<char32_t>(w);
        // This test must come before the one for surrogates, which would turn the marked bytes
        // into U+FFFD. 0xDCE9 goes back to the single byte E9.
        if (c >= 0xDC80 && c <= 0xDCFF)
            out += static_cast<char>(c - 0xDC00);
        else if (IsSurrogate(c) || c > 0x10FFFF)
            EncodeUtf8(0xFFFD, out);
        else
            EncodeUtf8(c, out);
    }
    return out;
}

std::wstring VnAnsiToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (char b : text)
        out += VnAnsiCharToWide(b);
    return out;
}

// A surrogate pair is read as one character and so gives one '?', not two.
std::string VnWideToAnsi(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        int b = NextWide(text.data(), text.size(), i, c) ? CharToByte(Page::W1252, c) : -1;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

namespace {

// A page the module does not know is read and written as the ANSI page.
Page KnownPage(UINT codePage)
{
    Page page = PageOf(codePage);
    return page == Page::Unknown ? Page::W1252 : page;
}

} // namespace

// Has no failure result: an unknown page is read as 1252, and broken UTF-8 turns into U+FFFD.
std::wstring VnCodePageToWide(UINT codePage, std::string_view bytes)
{
    Page page = KnownPage(codePage);
    if (page == Page::Utf8)
        return VnUtf8ToWide(bytes);
    std::wstring out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out += static_cast<wchar_t>(ByteToChar(page, static_cast<unsigned char>(b)));
    return out;
}

// Here too there is no error; characters the page lacks become '?', or U+FFFD in UTF-8 if they are
// invalid.
std::string VnWideToCodePage(UINT codePage, std::wstring_view text)
{
    Page page = KnownPage(codePage);
    if (page == Page::Utf8)
        return VnWideToUtf8(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        int b = NextWide(text.data(), text.size(), i, c) ? CharToByte(page, c) : -1;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

// Low byte first on any host, without a byte order mark or terminator.
std::string VnUtf16ToLeBytes(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// Units are copied as they are, surrogates included; VnUtf16LeToWide is the one that joins pairs.
std::u16string VnLeBytesToUtf16(const void *bytes, size_t units)
{
    const auto *p = static_cast<const unsigned char *>(bytes);
    std::u16string out;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i)
        out += static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
    return out;
}

wchar_t VnAnsiCharToWide(char c)
{
    return static_cast<wchar_t>(ByteToChar(Page::W1252, static_cast<unsigned char>(c)));
}

// Sees one unit, so half of a surrogate pair gives '?'.
char VnWideCharToAnsi(wchar_t c)
{
    int b = CharToByte(Page::W1252, static_cast<char32_t>(c));
    return b < 0 ? '?' : static_cast<char>(b);
}

wchar_t VnToUpper(wchar_t c)
{
    if (c < 0x80)
        return (c >= L'a' && c <= L'z') ? c - 32 : c;
    locale_t l = UnicodeLocale();
    return l ? static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), l)) : static_cast<wchar_t>(towupper(c));
}

wchar_t VnToLower(wchar_t c)
{
    if (c < 0x80)
        return (c >= L'A' && c <= L'Z') ? c + 32 : c;
    locale_t l = UnicodeLocale();
    return l ? static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), l)) : static_cast<wchar_t>(towlower(c));
}

bool VnIsSpace(wchar_t c)
{
    // 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
    if (c < 0x80)
        return c == L' ' || (c >= 9 && c <= 13);
    locale_t l = UnicodeLocale();
    return l ? iswspace_l(static_cast<wint_t>(c), l) != 0 : iswspace(static_cast<wint_t>(c)) != 0;
}

// Compares character by character without expansion, so strings of different length are unequal at
// once and "ß" does not match "ss".
bool VnEqualNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Matching in either case is enough. The Greek sigmas 0x03C2 and 0x03C3 are both lower
        // case and differ there, but share the upper case 0x03A3, so they are equal under a
        // Unicode locale.
        if (a[i] != b[i] && VnToLower(a[i]) != VnToLower(b[i]) && VnToUpper(a[i]) != VnToUpper(b[i]))
            return false;
    }
    return true;
}
