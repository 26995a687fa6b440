// CString: editing and searching edge cases, formatting with the Windows
// printf forms, conversions, sharing, resources.
#include "CoreTestUtil.h"
#include <clocale>
#include <functional>
#include <thread>
#include <unordered_map>

// Checks the string class mostly through tables: each row holds an input or a computed result
// beside the expected value, and a loop compares them and names the failing row. Rows that hold
// results are computed while the table is built, before the loop runs. The later tests follow
// buffers instead, covering sharing between copies, writing in place, and sources that lie inside
// the string being changed. The last one reads strings from the module's string table, so it
// depends on the identifiers 7, 8 and 9 being present there and 1 being absent.
TEST(StringTokenize, SkipsLeadingDelimitersAndEndsWithMinusOne)
{
    struct Case {
        const wchar_t *text;
        const wchar_t *delimiters;
        std::vector<CString> tokens;
    } cases[] = {
        { L"%First Second#Third", L"% #", { L"First", L"Second", L"Third" } },
        { L"  a,,b , c  ", L" ,", { L"a", L"b", L"c" } },
        { L"single", L",", { L"single" } },
        { L",,,", L",", {} },
        { L"", L",", {} },
        { L"rest as one", L"", { L"rest as one" } },
    };
    for (const Case &c : cases) {
        // The text is narrowed first because the trace message is a narrow stream.
        SCOPED_TRACE(testing::Message() << "\"" << CStringA(c.text).GetString() << "\"");
        CString text(c.text);
        std::vector<CString> tokens;
        int pos = 0;
        // The loop tests pos, not the token. The last token still comes back with a pos other than
        // -1, and only the call that finds nothing sets -1. For "single" that means two calls and
        // one token.
        for (CString token = text.Tokenize(c.delimiters, pos); pos != -1; token = text.Tokenize(c.delimiters, pos)) {
            tokens.push_back(token);
            // Stops the loop if Tokenize ever failed to move pos forward.
            ASSERT_LT(tokens.size(), 10u);
        }
        EXPECT_EQ(tokens, c.tokens);
        EXPECT_EQ(pos, -1);
    }
    // A negative start is an invalid argument, which throws, rather than a search that finds
    // nothing.
    int bad = -2;
    try {
        CString(L"x").Tokenize(L",", bad);
        FAIL();
    } catch (CInvalidArgException *e) {
        e->Delete();
    }
}

TEST(StringSearch, FindAndFriendsAtTheEdges)
{
    CString s(L"abcabc");
    // The start may equal the length 6 but not pass it: an empty pattern is found at 6 and not at
    // 7. A negative start finds nothing rather than counting as 0.
    struct Case {
        int found;
        int expected;
    } cases[] = {
        { s.Find(L'c'), 2 },
        { s.Find(L'c', 3), 5 },
        { s.Find(L'c', 6), -1 },
        { s.Find(L'c', -1), -1 },
        { s.Find(L"bc"), 1 },
        { s.Find(L"bc", 2), 4 },
        { s.Find(L"bcx"), -1 },
        { s.Find(L""), 0 },
        { s.Find(L"", 6), 6 },
        { s.Find(L"", 7), -1 },
        { s.FindOneOf(L"xc"), 2 },
        { s.FindOneOf(L"xyz"), -1 },
        { s.FindOneOf(L""), -1 },
        { s.ReverseFind(L'a'), 3 },
        { s.ReverseFind(L'z'), -1 },
        { CString().Find(L'a'), -1 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].found, cases[i].expected) << "case " << i;
}

TEST(StringPieces, MidLeftRightAndSpansClampTheirArguments)
{
    CString s(L"hello");
    // A negative start becomes 0 without shortening the count, so Mid(-1, 2) gives "he". A count
    // that is too large stops at the end, and a negative one gives an empty string.
    // SpanExcluding(L"lo") stops at the first character found in the set, the "l" at index 2.
    struct Case {
        CString got;
        const wchar_t *expected;
    } cases[] = {
        { s.Mid(1, 3), L"ell" },  { s.Mid(-1, 2), L"he" }, { s.Mid(3, 100), L"lo" }, { s.Mid(5), L"" },
        { s.Mid(10), L"" },       { s.Mid(2, -1), L"" },   { s.Mid(-3), L"hello" },   { s.Left(-1), L"" },
        { s.Left(10), L"hello" }, { s.Left(2), L"he" },    { s.Right(2), L"lo" },     { s.Right(10), L"hello" },
        { s.Right(0), L"" },      { s.SpanIncluding(L"leh"), L"hell" }, { s.SpanIncluding(L"x"), L"" },
        { s.SpanExcluding(L"lo"), L"he" }, { s.SpanExcluding(L"xyz"), L"hello" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

TEST(StringEditing, ReplaceRemoveInsertDeleteReportWhatTheyDid)
{
    // Replace and Remove return how many changes they made, Insert and Delete the new length.
    // Replaced text is not searched again: "aaaa" with "aa" to "a" makes two changes and gives
    // "aa". A null replacement deletes, an empty pattern changes nothing, and positions outside
    // the string are clamped.
    struct Case {
        const wchar_t *start;
        std::function<int(CString &)> edit;
        int result;
        const wchar_t *after;
    } cases[] = {
        { L"aaa", [](CString &s) { return s.Replace(L"a", L"bb"); }, 3, L"bbbbbb" },
        { L"abcabc", [](CString &s) { return s.Replace(L"bc", L""); }, 2, L"aa" },
        { L"aaaa", [](CString &s) { return s.Replace(L"aa", L"a"); }, 2, L"aa" },
        { L"abc", [](CString &s) { return s.Replace(L"", L"x"); }, 0, L"abc" },
        { L"abc", [](CString &s) { return s.Replace(L"b", nullptr); }, 1, L"ac" },
        { L"a.b.c", [](CString &s) { return s.Replace(L'.', L'/'); }, 2, L"a/b/c" },
        { L"aaa", [](CString &s) { return s.Replace(L'a', L'a'); }, 0, L"aaa" },
        { L"banana", [](CString &s) { return s.Remove(L'a'); }, 3, L"bnn" },
        { L"abc", [](CString &s) { return s.Insert(1, L"XY"); }, 5, L"aXYbc" },
        { L"abc", [](CString &s) { return s.Insert(99, L'!'); }, 4, L"abc!" },
        { L"abc", [](CString &s) { return s.Insert(-5, L'!'); }, 4, L"!abc" },
        { L"abcdef", [](CString &s) { return s.Delete(1, 2); }, 4, L"adef" },
        { L"abcdef", [](CString &s) { return s.Delete(4, 100); }, 4, L"abcd" },
        { L"abc", [](CString &s) { return s.Delete(5); }, 3, L"abc" },
        { L"abc", [](CString &s) { return s.Delete(0, -1); }, 3, L"abc" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The second string shares the buffer of s, so each edit starts from a shared buffer and
        // must separate from it before writing.
        CString s(cases[i].start), original(s);
        EXPECT_EQ(cases[i].edit(s), cases[i].result) << "case " << i;
        EXPECT_EQ(s, cases[i].after) << "case " << i;
    }
}

TEST(StringEditing, TrimCaseAndReverse)
{
    // Without an argument Trim also removes the ideographic space U+3000. Upper case works
    // character by character, so the sharp s stays as it is and the length does not change.
    struct Case {
        CString got;
        const wchar_t *expected;
    } cases[] = {
        { CString(L" \t x y \r\n").Trim(), L"x y" },
        { CString(L"   ").Trim(), L"" },
        { CString(L"xxaxx").TrimLeft(L'x'), L"axx" },
        { CString(L"xxaxx").TrimRight(L'x'), L"xxa" },
        { CString(L"-+a+-").Trim(L"+-"), L"a" },
        { CString(L"ab").Trim(L""), L"ab" },
        { CString(L"\u3000wide space\u3000").Trim(), L"wide space" },
        { CString(L"Stra\u00DFe \u00E9t\u00E9").MakeUpper(), L"STRA\u00DFE \u00C9T\u00C9" },
        { CString(L"\u00C9COLE").MakeLower(), L"\u00E9cole" },
        { CString(L"abc").MakeReverse(), L"cba" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
    CStringA a("\xE9t\xE9");  // Windows-1252
    EXPECT_EQ(a.MakeUpper(), "\xC9T\xC9");
}

TEST(StringCompare, OrderAndCaseInsensitiveComparison)
{
    CString abc(L"ABC");
    // Compare goes by character value: "A" is 0x41 and "a" is 0x61, so the first character
    // decides. Without case it is the "c" against "d" that decides.
    EXPECT_LT(abc.Compare(L"abd"), 0);
    EXPECT_LT(abc.CompareNoCase(L"abd"), 0);
    EXPECT_EQ(abc.CompareNoCase(L"abc"), 0);
    EXPECT_EQ(CString(L"\u00C9t\u00E9").CompareNoCase(L"\u00E9T\u00C9"), 0);
    // A null pointer is accepted and sorts before any text that is not empty.
    EXPECT_GT(abc.Compare(nullptr), 0);
    EXPECT_TRUE(abc == L"ABC");
    EXPECT_TRUE(L"ABC" == abc);
    EXPECT_TRUE(abc != L"abc");
    EXPECT_TRUE(abc < CString(L"B"));
    EXPECT_TRUE(CString(L"B") > L"ABC");
    EXPECT_TRUE(abc <= L"ABC");
    EXPECT_TRUE(CString(L"x") == L'x');
    // With a length given, a zero character is part of the text and does not end it.
    EXPECT_EQ(CString(L"a\0b", 3).GetLength(), 3);
    EXPECT_EQ(abc.CollateNoCase(L"abc"), 0);
}

TEST(StringFormat, WindowsPrintfForms)
{
    auto F = [](const wchar_t *format, auto... args) {
        CString s;
        s.Format(format, args...);
        return s;
    };
    // In a wide format %s takes wide text and %S narrow text. Sizes cut the value: %hd keeps the
    // low 16 bits of 70000, which is 70000 - 65536 = 4464. "%5.1s" takes one character and pads it
    // to five. A pointer prints as 16 upper-case digits, and an unknown form such as %q stays in
    // the text.
    struct Case {
        CString got;
        const wchar_t *expected;
    } cases[] = {
        { F(L"%s", L"wide"), L"wide" },
        { F(L"%S", "narrow"), L"narrow" },
        { F(L"%hs|%ls|%ws", "n", L"w", L"w2"), L"n|w|w2" },
        { F(L"%s and %S", L"\u20AC", "\x80"), L"\u20AC and \u20AC" },
        { F(L"%-5s|%5s|", L"ab", L"cd"), L"ab   |   cd|" },
        { F(L"%5.1s|%.2S", L"abc", "xyz"), L"    a|xy" },
        { F(L"%s", static_cast<const wchar_t *>(nullptr)), L"(null)" },
        { F(L"%d %i %u", -5, 6, 7u), L"-5 6 7" },
        { F(L"%05d|%-4d|%+d|% d", 42, 7, 5, 3), L"00042|7   |+5| 3" },
        { F(L"%x %X %#x %o", 255, 255, 255, 8), L"ff FF 0xff 10" },
        { F(L"%I64d %I64u", -(1LL << 40), 18446744073709551615ULL), L"-1099511627776 18446744073709551615" },
        { F(L"%lld %llx", 1LL << 33, 1LL << 33), L"8589934592 200000000" },
        { F(L"%ld %lu %lx", static_cast<LONG>(-1), static_cast<DWORD>(0xFFFFFFFF), static_cast<DWORD>(0xABCDEF01)), L"-1 4294967295 abcdef01" },
        { F(L"%I32d %hd %hu", 12, 70000, 70000), L"12 4464 4464" },
        { F(L"%Iu", static_cast<size_t>(1) << 40), L"1099511627776" },
        { F(L"%.2f %8.3f %e %g %g", 3.14159, -2.5, 12345.678, 0.0001, 1e20), L"3.14   -2.500 1.234568e+04 0.0001 1e+20" },
        { F(L"%*d|%-*d|%.*f", 5, 42, 4, 7, 1, 2.26), L"   42|7   |2.3" },
        { F(L"%c%c%C", L'\u20AC', L'x', 'y'), L"\u20ACxy" },
        { F(L"%5c|%-3c|", L'x', L'y'), L"    x|y  |" },
        { F(L"100%%"), L"100%" },
        { F(L"%p", reinterpret_cast<void *>(0x1234)), L"0000000000001234" },
        { F(L"%q"), L"%q" },
        { F(L"no arguments"), L"no arguments" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;

    CStringA a;
    // In a narrow format the roles swap: %s is narrow and %S is wide.
    a.Format("%s|%S|%d", "narrow", L"wide\u00E9", 3);
    EXPECT_EQ(a, "narrow|wide\xE9|3");
    CString appended(L"x=");
    appended.AppendFormat(L"%d", 5);
    EXPECT_EQ(appended, L"x=5");
}

TEST(StringFormat, StringObjectsGoAsTheirText)
{
    CString name(L"name"), s;
    CStringA narrow("8-bit");
    // Objects are passed directly and must arrive as their text. The temporary from name + L"!"
    // lives until the call is over, and "%5.2s" makes "   na" of it.
    s.Format(L"[%s|%S|%5.2s]", name, narrow, name + L"!");
    EXPECT_EQ(s, L"[name|8-bit|   na]");
    s.AppendFormat(L"%s", name);
    EXPECT_EQ(s, L"[name|8-bit|   na]name");
    s.FormatMessage(L"%2 %1", name, CString(L"first"));
    EXPECT_EQ(s, L"first name");
    wchar_t buffer[8] = L"array";
    s.Format(L"%s %d %.1f", buffer, static_cast<short>(-3), 1.5f);
    EXPECT_EQ(s, L"array -3 1.5");
}

TEST(StringFormat, NumbersIgnoreTheUserLocale)
{
    const char *old = setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the returned text, so it is copied before the locale
    // changes.
    std::string saved = old ? old : "C";
    bool haveComma = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    CString s;
    s.Format(L"%.1f", 1.5);
    // The old locale is restored before the result is judged, so neither a failure nor the skip
    // leaves later tests with a decimal comma.
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(s, L"1.5");
    // The check above has run either way, but without such a locale it proves nothing about the
    // comma, so the test reports itself as skipped.
    if (!haveComma) GTEST_SKIP() << "no locale with a decimal comma installed";
}

TEST(StringFormat, MessageInsertsByNumber)
{
    CString s;
    // An insert is chosen by number, so one argument can be used twice. Without a form between
    // exclamation marks it is taken as a string.
    s.FormatMessage(L"%1 and %2!d! and %1 again", L"x", 5);
    EXPECT_EQ(s, L"x and 5 and x again");
    s.FormatMessage(L"%2 %1", L"a", L"b");
    EXPECT_EQ(s, L"b a");
    s.FormatMessage(L"%1!5.1f!|%2!-3s!|", 2.26, L"z");
    EXPECT_EQ(s, L"  2.3|z  |");
    // %n becomes CR LF, and %0 ends the message, dropping what follows.
    s.FormatMessage(L"100%% done%nnext%0ignored", 0);
    EXPECT_EQ(s, L"100% done\r\nnext");
}

TEST(StringConversion, EightBitTextIsTheAnsiCodePage)
{
    // Byte 0x81 has no character in Windows-1252 and becomes U+0081 instead of being lost.
    CString wide("\x80 caf\xE9 \x81");
    EXPECT_EQ(wide, L"\u20AC caf\u00E9 \u0081");
    // Characters outside the code page become "?". The emoji gives one mark, even though UTF-16
    // needs two units for it.
    CStringA narrow(L"\u20AC caf\u00E9 \u4E2D \U0001F600");
    EXPECT_EQ(narrow, "\x80 caf\xE9 ? ?");
    EXPECT_EQ(CStringA(CStringW(narrow)), narrow);
    CString fromChar('A', 3);
    EXPECT_EQ(fromChar, L"AAA");
    CString s(L"ab");
    s += "cd";
    s += 'e';
    EXPECT_EQ(s, L"abcde");
    EXPECT_EQ(L"<" + s + L'>', L"<abcde>");
    EXPECT_EQ(CString(L'x', 0), L"");
}

TEST(StringBuffer, CopiesShareUntilOneChanges)
{
    CString a(L"shared text");
    CString b = a;
    EXPECT_EQ(a.GetString(), b.GetString());  // one buffer
    // Writing through one copy must first give it a buffer of its own, or a would change as well.
    b.SetAt(0, L'S');
    EXPECT_EQ(a, L"shared text");
    EXPECT_EQ(b, L"Shared text");

    CString c = a;
    // Asks for room for 40 characters, writable and no longer shared with a. The pointer is good
    // for writing until ReleaseBuffer.
    wchar_t *p = c.GetBuffer(40);
    wcscpy(p, L"rewritten in place");
    // Without an argument the new length is found from the terminator that wcscpy wrote.
    c.ReleaseBuffer();
    EXPECT_EQ(c, L"rewritten in place");
    EXPECT_EQ(a, L"shared text");

    CString d;
    p = d.GetBufferSetLength(3);
    p[0] = L'x'; p[1] = L'y'; p[2] = L'z';
    // An explicit length needs no terminator in the buffer. Keeping 2 of the 3 characters drops
    // the "z".
    d.ReleaseBuffer(2);
    EXPECT_EQ(d, L"xy");

    // A locked buffer is never shared.
    CString e(L"locked");
    e.LockBuffer();
    CString f = e;
    EXPECT_NE(e.GetString(), f.GetString());
    e.UnlockBuffer();

    CString g(L"self");
    g += g;
    // The source lies inside the buffer that has to grow, so its text must survive the move.
    // "selfself" from offset 2 is "lfself", which gives "selfselflfself".
    g.Append(g.GetString() + 2);
    EXPECT_EQ(g, L"selfselflfself");
    // Assigning from inside the string itself must likewise not destroy the source before it is
    // copied.
    g = g.GetString() + 4;
    EXPECT_EQ(g, L"selflfself");
    g.Truncate(4);
    EXPECT_EQ(g, L"self");
    g.Empty();
    EXPECT_TRUE(g.IsEmpty());
}

TEST(StringBuffer, CopiesAcrossThreadsStayIntact)
{
    CString source(L"a string copied by many threads at once");
    std::vector<std::thread> threads;
    std::atomic<int> mismatches { 0 };
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // Copies share one buffer, so the eight threads keep raising and lowering the same
                // reference count. A count that is not atomic could free the text while others
                // still read it.
                CString copy = source;
                CString other = copy;
                if (other != source) ++mismatches;
            }
        });
    // The threads use source and mismatches by reference, so they must end before these go out of
    // scope.
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(mismatches, 0);
}

TEST(StringBuffer, WorksAsAHashKey)
{
    std::unordered_map<CString, int> map;
    map[L"one"] = 1;
    map[CString(L"two")] = 2;
    // The key is a different object with the same text, so hash and equality must go by contents
    // and not by buffer address.
    EXPECT_EQ(map.at(CString(L"one")), 1);
    EXPECT_EQ(map.count(L"three"), 0u);
}

TEST(StringResources, LoadStringReadsTheModulesStringTable)
{
    CString s;
    EXPECT_TRUE(s.LoadString(7));
    EXPECT_EQ(s, L"Seven: %d");
    EXPECT_FALSE(s.LoadString(1));
    // MAKEINTRESOURCE packs the number 8 into a pointer value. The constructor must recognise it
    // and load the string rather than read from that address.
    EXPECT_EQ(CString(MAKEINTRESOURCE(8)), L"%1 of %2");
    s.Format(7, 3);
    EXPECT_EQ(s, L"Seven: 3");
    AfxFormatString2(s, 8, L"one", L"two");
    EXPECT_EQ(s, L"one of two");
    CString piece;
    s.LoadString(9);
    // Pieces are counted from zero, so index 1 is the second one. An index past the last piece
    // returns FALSE.
    EXPECT_TRUE(AfxExtractSubString(piece, s, 1));
    EXPECT_EQ(piece, L"b");
    EXPECT_FALSE(AfxExtractSubString(piece, s, 3));
}
