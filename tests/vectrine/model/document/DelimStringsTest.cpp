/*
 * Checks a list of strings kept as one text, in which a delimiter closes each entry. Positions are
 * 1-based character positions in that text: Add returns where the new entry starts, Find returns
 * where a match starts, and GetNext moves a position from one entry to the next. Position 0 means
 * no match or no further entry.
 */
#include "model/base/DelimStrings.h"

#include <TestSupport/PrintCString.h>

#include <gtest/gtest.h>

namespace {

TEST(DelimStringsTest, EntriesEndWithTheDelimiterAndAreReadInOrder)
{
    CDelimStrings list(L'|');
    EXPECT_FALSE(list.HasEntries());
    // "a|" fills positions 1 and 2, so "b" starts at 3 and "c" at 5.
    EXPECT_EQ(list.Add(L"a"), 1);
    EXPECT_EQ(list.Add(L"b"), 3);
    EXPECT_EQ(list.Add(L"c"), 5);
    EXPECT_TRUE(list.HasEntries());
    EXPECT_EQ(list.GetText(), L"a|b|c|");

    std::vector<CString> read;
    int position = 1;
    CString entry;
    while (position != 0 && list.GetNext(entry, position))
        read.push_back(entry);
    EXPECT_EQ(read, (std::vector<CString> { L"a", L"b", L"c" }));
    EXPECT_EQ(position, 0);
}

TEST(DelimStringsTest, FindSearchesFromAPosition)
{
    CDelimStrings list(L';');
    list.Add(L"index.html");
    list.Add(L"page2.html");
    list.Add(L"index.html");
    // The text is "index.html;page2.html;index.html;", with entries at 1, 12 and 23. A start below
    // 1 searches from the beginning, and a start of 2 is already past the first match. "page2"
    // shows that part of an entry is enough.
    const struct {
        const wchar_t* text;
        int start;
        int expected;
    } cases[] = {
        { L"index.html", 0, 1 }, { L"index.html", -4, 1 }, { L"index.html", 2, 23 },
        { L"page2", 1, 12 },     { L"missing", 0, 0 },     { L"index.html", 99, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.Find(c.text, c.start), c.expected) << c.text << " from " << c.start;
}

TEST(DelimStringsTest, EmptyEntriesPositionsOutsideAndCopies)
{
    CDelimStrings list(L'|');
    // An empty entry is stored as its delimiter alone, so the next one starts at 2.
    list.Add(L"");
    list.Add(L"x");
    CString entry = L"unchanged";
    int position = 1;
    ASSERT_TRUE(list.GetNext(entry, position));
    EXPECT_EQ(entry, L"");
    EXPECT_EQ(position, 2);
    ASSERT_TRUE(list.GetNext(entry, position));
    EXPECT_EQ(entry, L"x");
    EXPECT_EQ(position, 0);
    // The text "|x|" has three characters, so 4 is the first position past its end.
    for (int outside : { 0, -1, 4, 100 }) {
        position = outside;
        EXPECT_FALSE(list.GetNext(entry, position)) << outside;
        EXPECT_EQ(position, 0);
    }
    CDelimStrings copy;
    copy = list;
    EXPECT_EQ(copy.GetText(), L"|x|");
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.Add(L"y"), 4) << "the copy keeps the delimiter";
    EXPECT_EQ(copy.GetText(), L"|x|y|");
}

} // namespace
