// Typed option values: what a change tells the option set.
#include "export/options/GraphOption.h"

#include <gtest/gtest.h>
#include <winerror.h>

using namespace QuarnAV;

namespace GraphOptionTests {

// The tests call each option directly, with no set to look it up by GUID, so one id serves for
// every call.
const GUID kAnyOption {};

struct Flags
{
    bool notify;
    bool rebuild;
};

// Reads both flags as the last Set left them. Call it before the next Set, which writes them
// afresh.
Flags FlagsOf(const CGraphOption& option)
{
    return { option.IsSendOptionsChanged(), option.IsRebuildGraph() };
}

TEST(GraphOption, ChangesSetTheFlagsByTheOptionsDefaultsAndSameValuesClearThem)
{
    struct Case
    {
        bool notifyOnChange, rebuildOnChange;
        Flags afterChange;
    };
    for (const Case& c : { Case { false, false, { false, false } }, Case { true, false, { true, false } },
                           Case { false, true, { false, true } }, Case { true, true, { true, true } } }) {
        // A new long option holds 0, so 5 is a change and the flags take the two constructor
        // arguments: (true, false) gives notify on and rebuild off.
        CGraphOptionLong option(c.notifyOnChange, c.rebuildOnChange);
        EXPECT_EQ(option.GetType(), GraphOption_Long);
        EXPECT_EQ(option.Set(kAnyOption, 5L), S_OK);
        EXPECT_EQ(FlagsOf(option).notify, c.afterChange.notify);
        EXPECT_EQ(FlagsOf(option).rebuild, c.afterChange.rebuild);
        // The same value again: nothing to tell, even after a change had set the flags.
        option.Set(kAnyOption, 5L);
        EXPECT_FALSE(option.IsSendOptionsChanged());
        EXPECT_FALSE(option.IsRebuildGraph());
        // The repeated Set clears only the flags; the value stays 5.
        long value = 0;
        EXPECT_EQ(option.Get(kAnyOption, value), S_OK);
        EXPECT_EQ(value, 5);
    }
}

TEST(GraphOption, EqualValuesOfEveryKindReportNoChange)
{
    // Notify is on for the options in this test, so a flag that stays off means the new value
    // counted as equal to the old one.
    CGraphOptionString text(true, true);
    EXPECT_EQ(text.GetType(), GraphOption_String);
    // A new text option is empty, and null counts as empty text, so neither this call nor the next
    // one is a change.
    text.Set(kAnyOption, nullptr);
    EXPECT_FALSE(text.IsSendOptionsChanged());
    text.Set(kAnyOption, L"");
    EXPECT_FALSE(text.IsSendOptionsChanged());
    text.Set(kAnyOption, L"Clip");
    EXPECT_TRUE(text.IsSendOptionsChanged());
    CString read;
    text.Get(kAnyOption, read);
    EXPECT_EQ(read, CString(L"Clip"));

    CGraphOptionDouble number(true, true);
    // Doubles compare by value, not by bits: -0.0 equals the initial 0.0. There is no tolerance
    // either, as 1e-300 already counts as a change.
    number.Set(kAnyOption, -0.0);
    EXPECT_FALSE(number.IsSendOptionsChanged());
    number.Set(kAnyOption, 1e-300);
    EXPECT_TRUE(number.IsSendOptionsChanged());

    CGraphOptionSize size(true, false);
    size.Set(kAnyOption, SIZE { 0, 0 });
    EXPECT_FALSE(size.IsSendOptionsChanged());
    // Only the height differs from the stored size, which is enough for a change.
    size.Set(kAnyOption, SIZE { 0, 1 });
    EXPECT_TRUE(size.IsSendOptionsChanged());

    CGraphOptionBool flag(true, true);
    flag.Set(kAnyOption, false);
    EXPECT_FALSE(flag.IsRebuildGraph());
    flag.Set(kAnyOption, true);
    EXPECT_TRUE(flag.IsRebuildGraph());
}

TEST(GraphOption, RangesAndListsAreLeftToDerivedOptionsAndTouchNothing)
{
    CGraphOptionLong number;
    long minimum = 1, maximum = 2, step = 3, fallback = 4;
    EXPECT_EQ(number.GetRange(kAnyOption, minimum, maximum, step, fallback), E_NOTIMPL);
    // 1 + 2 + 3 + 4 = 10: the refused call has left the caller's four variables as they were.
    EXPECT_EQ(minimum + maximum + step + fallback, 10);
    CList<long, long> longs;
    EXPECT_EQ(number.GetList(kAnyOption, longs), E_NOTIMPL);
    CGraphOptionDouble real;
    double a = 1, b = 2, c = 3;
    EXPECT_EQ(real.GetRange(kAnyOption, a, b, c), E_NOTIMPL);
    EXPECT_EQ(a + b + c, 6.0);
    CGraphOptionString text;
    CStringList strings;
    EXPECT_EQ(text.GetList(kAnyOption, strings), E_NOTIMPL);
    EXPECT_EQ(text.SetList(kAnyOption, strings), E_NOTIMPL);
    CGraphOptionSize size;
    CList<SIZE, const SIZE&> sizes;
    EXPECT_EQ(size.GetList(kAnyOption, sizes), E_NOTIMPL);
    EXPECT_FALSE(size.IsReadOnly());
    size.SetReadOnly(true);
    EXPECT_TRUE(size.IsReadOnly());
}

} // namespace GraphOptionTests
