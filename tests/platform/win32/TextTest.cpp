// Text conversion, comparison, case and MulDiv.
#include <vntext.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// Converts in two passes: the first call has no output buffer and returns the count, the second
// fills a string of that size. The explicit length means that no null is counted and that zeros
// inside the input are kept. Empty input and a failed call both give 0, and so an empty string.
std::wstring ToWide(UINT codePage, const std::string &bytes, DWORD flags = 0)
{
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

// The same two passes in the other direction. Both calls get the usedDefault pointer, so the
// caller reads what the last one stored. It has to stay null for CP_UTF8, which refuses the
// argument.
std::string ToBytes(UINT codePage, const std::wstring &text, BOOL *usedDefault = nullptr, const char *defaultChar = nullptr)
{
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar,
                                usedDefault);
    std::string out(static_cast<size_t>(n), '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar,
                            usedDefault);
    return out;
}

} // namespace

TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    struct Case {
        int number, numerator, denominator, result;
    };
    // The product needs more than 32 bits: 100000 * 100000 is 10,000,000,000 before the division
    // brings it back. The sign comes from all three arguments and rounding works on the magnitude,
    // so -7 / 2 = -3.5 gives -4. A result of -1 stands for both overflow and a zero denominator.
    const Case cases[] = {
        { 10, 3, 4, 8 },    // 7.5
        { 10, 3, 6, 5 },
        { 1, 1, 3, 0 },     // 0.33
        { 2, 1, 3, 1 },     // 0.67
        { 5, 1, 2, 3 },     // 2.5
        { -5, 1, 2, -3 },   // -2.5
        { 5, -1, 2, -3 },
        { 5, 1, -2, -3 },
        { -5, -1, -2, -3 },
        { -7, 1, 2, -4 },   // -3.5
        { 7, 1, -3, -2 },   // -2.33
        { 100000, 100000, 100000, 100000 },  // the product exceeds 32 bits
        { INT_MAX, 2, 2, INT_MAX },
        { INT_MAX, 2, 1, -1 },      // overflow
        { INT_MIN, 1, 1, INT_MIN },
        { 12, 34, 0, -1 },          // division by zero
        { 0, 5, 7, 0 },
        { 1440, 96, 72, 1920 },     // points to pixels
    };
    for (const Case &c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(CodePages, Windows1252MapsItsOwnHalfAndItsGaps)
{
    struct Case {
        unsigned char byte;
        wchar_t ch;
    };
    // Bytes 80 to 9F are where this page differs from Latin-1. The five with no character of their
    // own (81, 8D, 8F, 90, 9D) map to the control code of the same number, so they also survive
    // the way back.
    const Case cases[] = {
        { 0x41, L'A' },    { 0x80, 0x20AC }, { 0x81, 0x0081 }, { 0x82, 0x201A }, { 0x8A, 0x0160 }, { 0x8D, 0x008D },
        { 0x8F, 0x008F },  { 0x90, 0x0090 }, { 0x91, 0x2018 }, { 0x99, 0x2122 }, { 0x9D, 0x009D }, { 0x9F, 0x0178 },
        { 0xA0, 0x00A0 },  { 0xE9, 0x00E9 }, { 0xFF, 0x00FF },
    };
    for (const Case &c : cases) {
        std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(ToWide(1252, byte), std::wstring(1, c.ch)) << int(c.byte);
        EXPECT_EQ(ToWide(CP_ACP, byte), std::wstring(1, c.ch)) << int(c.byte);
        // Starts as TRUE so that the check below proves the call cleared it.
        BOOL usedDefault = TRUE;
        EXPECT_EQ(ToBytes(1252, std::wstring(1, c.ch), &usedDefault), byte) << int(c.byte);
        EXPECT_FALSE(usedDefault);
    }
    BOOL usedDefault = FALSE;
    // U+0100 becomes '?' and not a plain A: no similar letter is put in its place.
    EXPECT_EQ(ToBytes(1252, L"a\u0100\u4E2Db", &usedDefault), "a??b");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(ToBytes(1252, L"\u4E2D", nullptr, "#"), "#");
    EXPECT_EQ(ToBytes(1252, std::wstring(1, wchar_t(0xD800))), "?") << "a lone surrogate";
}

TEST(CodePages, Oem437HasItsLineDrawingAndGreek)
{
    EXPECT_EQ(ToWide(437, "\x80\xB0\xC9\xE1\xFF"), L"\u00C7\u2591\u2554\u00DF\u00A0");
    EXPECT_EQ(ToWide(CP_OEMCP, "\x9B"), L"\u00A2");
    // The page has the full block and the accented e, but no euro sign, which becomes '?'.
    EXPECT_EQ(ToBytes(437, L"\u2588\u00E9\u20AC"), "\xDB\x82?");
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    EXPECT_TRUE(IsValidCodePage(65001));
    EXPECT_FALSE(IsValidCodePage(932));
}

TEST(CodePages, Utf8DecodesWithOneCharacterPerCodePoint)
{
    struct Case {
        const char *bytes;
        std::wstring text;
        bool valid;
    };
    // A wide character holds a whole code point here, so U+1D11E is one element and not a pair.
    // For bad input the number of replacements matters: E2 82 is a correct start that was cut
    // short and gives one, while in ED A0 80 the second byte may not follow ED, so each byte is
    // replaced by itself.
    const Case cases[] = {
        { "A\xC3\xA9\xE2\x82\xAC", L"A\u00E9\u20AC", true },
        { "\xF0\x9D\x84\x9E", std::wstring(1, wchar_t(0x1D11E)), true },
        { "\xC0\xAF", L"\uFFFD\uFFFD", false },           // overlong
        { "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD", false },  // an encoded surrogate
        { "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD", false },  // past U+10FFFF
        { "\xE2\x82x", L"\uFFFDx", false },                // cut short: one replacement
        { "\xFF", L"\uFFFD", false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.text) << c.bytes;
        SetLastError(0);
        // With this flag bad input fails instead of being replaced. The length -1 means up to and
        // including the null, so the three characters of the first case give 4.
        int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes, -1, nullptr, 0);
        if (c.valid) {
            EXPECT_EQ(n, static_cast<int>(c.text.size()) + 1) << "the size counts the null";
        } else {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
        }
    }
    EXPECT_EQ(ToBytes(CP_UTF8, std::wstring(1, wchar_t(0x1D11E))), "\xF0\x9D\x84\x9E");
    // D834 and DD1E combine as 10000 + (34 << 10) + 11E = 1D11E in hexadecimal, the same character
    // as in the line before.
    EXPECT_EQ(ToBytes(CP_UTF8, L"\xD834\xDD1E"), "\xF0\x9D\x84\x9E") << "a pair from UTF-16 is joined";
    // Half a pair has no UTF-8 form, so U+FFFD is written, the bytes EF BF BD.
    EXPECT_EQ(ToBytes(CP_UTF8, std::wstring(1, wchar_t(0xDC00))), "\xEF\xBF\xBD");
    SetLastError(0);
    wchar_t lone[] = { 0xDC00, 0 };
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePages, BuffersAndArgumentsAreChecked)
{
    wchar_t small[2];
    SetLastError(0);
    // "abc" needs 4 characters with its null, so 2 are too few and the call returns 0 instead of a
    // shortened text.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    wchar_t exact[4];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, exact, 4), 4);
    EXPECT_STREQ(exact, L"abc");
    // A length of 0 is an error and not an empty text. Callers that may hold an empty string have
    // to allow for the 0 that comes back.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, exact, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // UTF-8 accepts fewer flags than the other pages, and MB_PRECOMPOSED is refused even when only
    // the size is asked for.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", -1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(MultiByteToWideChar(932, 0, "abc", -1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    BOOL used;
    // UTF-8 has no default character to report, so passing the pointer is itself an error.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"a", -1, nullptr, 0, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    char bytes[2];
    // The euro sign takes three bytes in UTF-8 and the null a fourth, too many for this buffer. In
    // 1252 it is one byte, and the same buffer is exactly full.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u20AC", -1, bytes, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"\u20AC", -1, bytes, 2, nullptr, nullptr), 2);
    EXPECT_STREQ(bytes, "\x80");
}

TEST(TextHelpers, ConvertBetweenWideUtf16AndUtf8)
{
    std::wstring text = L"a\u00E9";
    // One wide character here, but the pair D83D DE00 in UTF-16 and four bytes in UTF-8. The
    // helpers have to split and join it.
    text += static_cast<wchar_t>(0x1F600);
    EXPECT_EQ(VnWideToUtf16(text), u"a\u00E9\U0001F600");
    EXPECT_EQ(VnUtf16ToWide(u"a\u00E9\U0001F600"), text);
    std::u16string lone = u"x";
    lone += static_cast<char16_t>(0xD800);
    EXPECT_EQ(VnWideToUtf16(VnUtf16ToWide(lone)), lone) << "a lone surrogate survives";
    EXPECT_EQ(VnWideToUtf8(text), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(VnUtf8ToWide("a\xC3\xA9\xF0\x9F\x98\x80"), text);
    EXPECT_EQ(VnAnsiToWide("\x80"), L"\u20AC");
    EXPECT_EQ(VnWideToAnsi(L"\u20AC\u4E2D"), "\x80?");
}

TEST(TextHelpers, FileNamesKeepBytesThatAreNotUtf8)
{
    struct Case {
        const char *bytes;
        std::wstring wide;
    };
    // A byte that is not part of valid UTF-8 becomes DC00 plus its value, so FF turns into DCFF
    // and the way back restores the exact byte. Unlike ordinary decoding, a broken sequence keeps
    // every byte: E2 82 gives two characters, because a single replacement could not be turned
    // back into the name on disk.
    const Case cases[] = {
        { "B\xC3\xBC" "cher", L"B\u00FCcher" },
        { "x\xFFy", L"x\xDCFFy" },
        { "\xC3", L"\xDCC3" },                     // cut short
        { "\xE2\x82" "A", L"\xDCE2\xDC82" L"A" },   // every byte of a broken sequence
        { "\xED\xA0\x80", L"\xDCED\xDCA0\xDC80" }, // an encoded surrogate
        { "\xC0\xAF", L"\xDCC0\xDCAF" },           // overlong
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VnFileNameToWide(c.bytes), c.wide) << c.bytes;
        EXPECT_EQ(VnWideToFileName(c.wide), c.bytes) << c.bytes;
    }
    std::wstring odd = L"a";
    odd += static_cast<wchar_t>(0xD800);
    odd += static_cast<wchar_t>(0x110000);
    // D800 is a surrogate outside the range used for kept bytes, and 110000 lies past the last
    // code point. Neither stands for a byte, so each becomes U+FFFD.
    EXPECT_EQ(VnWideToFileName(odd), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextHelpers, LittleEndianUtf16AtAnyAlignment)
{
    // One byte in front so that the units are not aligned.
    const unsigned char bytes[] = { 0xEE, 'A', 0, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8, 'z', 0 };
    std::wstring expected = L"A";
    expected += static_cast<wchar_t>(0x1F600);
    expected += static_cast<wchar_t>(0xD800);  // lone, kept
    expected += L'z';
    // The count is in 16-bit units, not bytes. Five units give four characters, because D83D and
    // DE00 join into U+1F600.
    EXPECT_EQ(VnUtf16LeToWide(bytes + 1, 5), expected);
    // Two units end in the middle of the pair, so its first half is kept alone and nothing past
    // the count is read.
    EXPECT_EQ(VnUtf16LeToWide(bytes + 1, 2), std::wstring(L"A") + static_cast<wchar_t>(0xD83D));
    EXPECT_EQ(VnUtf16LeToWide(bytes, 0), L"");
}

TEST(TextHelpers, NamedCodePagesConvertBothWays)
{
    struct Case {
        UINT page;
        const char *bytes;
        std::wstring wide;
    };
    // Page 28591 is Latin-1, where each byte is the code point of the same number: 80 is U+0080
    // there but the euro sign in 1252. An unknown page falls back here, whereas
    // MultiByteToWideChar reports an error for 932.
    const Case cases[] = {
        { 1252, "\x80\xE9", L"\u20AC\u00E9" },
        { CP_ACP, "\x80", L"\u20AC" },
        { 437, "\x82\xE1", L"\u00E9\u00DF" },
        { CP_OEMCP, "\xC4", L"\u2500" },
        { 28591, "\x80\xE9", L"\u0080\u00E9" },
        { CP_UTF8, "\xE2\x82\xAC", L"\u20AC" },
        { 932, "\x80", L"\u20AC" },  // not known here: the ANSI page
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VnCodePageToWide(c.page, c.bytes), c.wide) << c.page;
        EXPECT_EQ(VnWideToCodePage(c.page, c.wide), c.bytes) << c.page;
    }
    // One byte for one character, whatever the page lacks.
    EXPECT_EQ(VnWideToCodePage(437, L"\u20ACa\u4E2D"), "?a?");
    EXPECT_EQ(VnWideToCodePage(28591, L"\u20AC"), "?");
}

TEST(TextHelpers, Utf16UnitsAsLittleEndianBytes)
{
    std::u16string units = u"A\U0001F600";
    units += static_cast<char16_t>(0xDC00);  // lone, kept
    // The length is given because the text contains zero bytes, and a plain literal would end at
    // the first of them. Eight bytes make four units.
    const std::string bytes("A\0\x3D\xD8\x00\xDE\x00\xDC", 8);
    EXPECT_EQ(VnUtf16ToLeBytes(units), bytes);
    // From an odd address too.
    std::string shifted = "x" + bytes;
    // The count is again in units, so 4 covers all eight bytes after the extra one.
    EXPECT_EQ(VnLeBytesToUtf16(shifted.data() + 1, 4), units);
    EXPECT_EQ(VnLeBytesToUtf16(bytes.data(), 0), u"");
}

TEST(TextHelpers, ExactUtf8RefusesWhatHasNoEncoding)
{
    std::string out;
    EXPECT_TRUE(VnWideToUtf8Exact(L"caf\u00E9", out));
    EXPECT_EQ(out, "caf\xC3\xA9");
    // The string still holds the text from the call before, so this also shows that empty input
    // replaces the old result.
    EXPECT_TRUE(VnWideToUtf8Exact(L"", out));
    EXPECT_EQ(out, "");
    // DC80 is the form a kept file name byte takes, and 110000 is past the end of Unicode. The
    // exact form reports failure for both, where VnWideToUtf8 quietly writes U+FFFD and loses the
    // difference.
    for (wchar_t bad : { static_cast<wchar_t>(0xDC80), static_cast<wchar_t>(0x110000) }) {
        std::wstring text = L"a";
        text += bad;
        EXPECT_FALSE(VnWideToUtf8Exact(text, out)) << static_cast<unsigned>(bad);
        EXPECT_EQ(VnWideToUtf8(text), "a\xEF\xBF\xBD");
    }
}

TEST(TextHelpers, AnsiCharactersConvertOneForOne)
{
    EXPECT_EQ(VnAnsiCharToWide('\x80'), L'\u20AC');
    // A byte without a character in 1252 keeps its number, as in the code page itself.
    EXPECT_EQ(VnAnsiCharToWide('\x81'), static_cast<wchar_t>(0x81));
    EXPECT_EQ(VnWideCharToAnsi(L'\u20AC'), '\x80');
    EXPECT_EQ(VnWideCharToAnsi(L'\u00E9'), '\xE9');
    EXPECT_EQ(VnWideCharToAnsi(L'\u4E2D'), '?');
    // Halves of a pair are one '?' each here, where the text form joins them.
    EXPECT_EQ(VnWideCharToAnsi(static_cast<wchar_t>(0xD83D)), '?');
    std::wstring pair = { static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00) };
    // Joined, the two halves are one character that the page lacks, hence one '?'. Converting a
    // text character by character can therefore give a longer result than converting it whole.
    EXPECT_EQ(VnWideToAnsi(pair), "?");
}

TEST(CompareString, OrdersLikeWindowsWordSort)
{
    struct Case {
        const wchar_t *a;
        const wchar_t *b;
        DWORD flags;
        int result;
    };
    // The letters are compared first; accents, case and the hyphen count only when the letters are
    // equal. So "co-op" comes before "cop", since its third letter is o against p, but after
    // "coop", where only the hyphen is left to decide. The sharp s is weighed as two letters,
    // which makes strings of different length equal.
    const Case cases[] = {
        { L"abc", L"ABC", NORM_IGNORECASE, CSTR_EQUAL },
        { L"abc", L"ABD", NORM_IGNORECASE, CSTR_LESS_THAN },
        { L"a", L"A", 0, CSTR_LESS_THAN },  // lower case first
        { L"A", L"b", 0, CSTR_LESS_THAN },  // case only breaks ties
        { L"r\u00E9sum\u00E9", L"resume", 0, CSTR_GREATER_THAN },
        { L"r\u00E9sum\u00E9", L"resume", NORM_IGNORENONSPACE, CSTR_EQUAL },
        { L"\u00E9a", L"eb", 0, CSTR_LESS_THAN },  // the letters decide before the accent
        { L"co-op", L"coop", 0, CSTR_GREATER_THAN },
        { L"co-op", L"coop", NORM_IGNORESYMBOLS, CSTR_EQUAL },
        { L"co-op", L"cop", 0, CSTR_LESS_THAN },  // the hyphen is weighed last
        { L"9", L"a", 0, CSTR_LESS_THAN },
        { L" z", L"1", 0, CSTR_LESS_THAN },  // symbols before digits
        { L"Stra\u00DFe", L"STRASSE", NORM_IGNORECASE, CSTR_EQUAL },
        { L"a", L"ab", 0, CSTR_LESS_THAN },
        { L"", L"", 0, CSTR_EQUAL },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, c.flags, c.a, -1, c.b, -1), c.result)
            << std::string(c.a, c.a + wcslen(c.a)) << " / " << std::string(c.b, c.b + wcslen(c.b));
    // The count limits the first text to "abc", while -1 lets the second run to its null.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, L"abcdef", 3, L"abc", -1), CSTR_EQUAL);
    SetLastError(0);
    // Equal is CSTR_EQUAL, which is 2, so 0 is free to mean failure. The lstrcmp functions below
    // return a sign instead, and there 0 means equal.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, nullptr, -1, L"a", -1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    EXPECT_EQ(lstrcmpiW(L"Hello", L"hELLO"), 0);
    // Ordering by character code would put 'B' (42 hex) before 'a' (61 hex); here the letters
    // decide and apple comes first.
    EXPECT_LT(lstrcmpW(L"apple", L"Banana"), 0);
    // A null pointer is accepted and sorts before any text, and its length is 0.
    EXPECT_LT(lstrcmpW(nullptr, L"a"), 0);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    wchar_t buffer[4];
    // The count includes the null, so 4 leaves room for three characters and the copy is always
    // terminated.
    lstrcpynW(buffer, L"abcdef", 4);
    EXPECT_STREQ(buffer, L"abc");
}

TEST(CaseMapping, FollowsUnicodeOneCharacterForOne)
{
    // The change is made in place, so the length has to stay the same. The sharp s has no single
    // capital and is left alone, while U+00FF has its capital outside Latin-1, at U+0178.
    wchar_t text[] = L"stra\u00DFe \u00FF \u00E9\u0107 ABC";
    CharUpperW(text);
    EXPECT_STREQ(text, L"STRA\u00DFE \u0178 \u00C9\u0106 ABC");
    CharLowerW(text);
    EXPECT_STREQ(text, L"stra\u00DFe \u00FF \u00E9\u0107 abc");
    // A value that fits in 16 bits is taken as a character and not as an address, and the result
    // comes back in the same form. It must not be used as a pointer.
    auto single = CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(L'\u00E4')));
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(single), static_cast<ULONG_PTR>(L'\u00C4'));
    wchar_t part[] = L"abc";
    // The count alone sets the end: two characters change and the c after them stays.
    EXPECT_EQ(CharUpperBuffW(part, 2), 2u);
    EXPECT_STREQ(part, L"ABc");
    EXPECT_TRUE(IsCharAlphaW(L'\u00E9'));
    EXPECT_FALSE(IsCharAlphaW(L'1'));
    EXPECT_TRUE(IsCharUpperW(L'\u00C9'));
    EXPECT_TRUE(VnEqualNoCase(L"\u00C9t\u00E9", L"\u00E9T\u00C9"));
    EXPECT_TRUE(VnIsSpace(L'\t'));
    // U+3000 is the wide space of East Asian text, so the test for spaces goes beyond ASCII.
    EXPECT_TRUE(VnIsSpace(L'\u3000'));
    EXPECT_FALSE(VnIsSpace(L'x'));
    EXPECT_FALSE(VnIsSpace(L'\u00E9'));
}

TEST(Locales, ComeFromTheEnvironment)
{
    // The values are copied because a pointer from getenv may no longer be valid once the
    // environment changes. Later savedAll is only compared with null, and the text comes from
    // keepAll.
    std::string saved = std::getenv("LANG") ? std::getenv("LANG") : "";
    const char *savedAll = std::getenv("LC_ALL");
    std::string keepAll = savedAll ? savedAll : "";
    // LC_ALL and the variable of a single category take precedence over LANG, so they have to go
    // before LANG can decide.
    unsetenv("LC_ALL");
    unsetenv("LC_NUMERIC");
    setenv("LANG", "de_DE.UTF-8", 1);
    // The low ten bits of 0407 are the language, 7 for German, and the bits above them the
    // country, 1 for Germany.
    EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_GERMAN);
    wchar_t value[8];
    // The count includes the null: a comma and its end make 2.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, value, 8), 2);
    EXPECT_STREQ(value, L",");
    setenv("LANG", "en_GB.UTF-8", 1);
    EXPECT_EQ(GetUserDefaultLCID(), 0x0809u);
    setenv("LANG", "C.UTF-8", 1);
    // The C locale names no country and is read as American English.
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
    // A size of 0 asks only for the room needed, two letters and the null, and leaves the buffer
    // alone.
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SISO639LANGNAME, value, 0), 3);
    // An explicit locale is answered for itself, whatever LANG says at the moment.
    GetLocaleInfoW(0x040C, LOCALE_SENGLANGUAGE, value, 8);
    EXPECT_STREQ(value, L"French");
    if (saved.empty())
        unsetenv("LANG");
    else
        setenv("LANG", saved.c_str(), 1);
    if (savedAll)
        setenv("LC_ALL", keepAll.c_str(), 1);
}
