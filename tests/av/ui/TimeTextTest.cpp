// Times and frames as the export and time controls show and read them.
#include "AVUI/TimeText.h"

#include <TestSupport/PrintCString.h>
#include <gtest/gtest.h>

#include <climits>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace TimeTextTests {

// Pins down how positions counted in ticks become text and come back, for plain times, frame
// counts and times with frames. Expected positions come from one helper that turns seconds into
// ticks, at a tick rate that 25 frames divide exactly, so they can be compared for equality.
// Failing input is tried too: the reader that returns a bool must leave its output alone, and the
// others must give position zero.
constexpr LONGLONG kSecond = 8820000000LL;
const CTDur kFrame25(kSecond / 25);

CTPos Seconds(double s)
{
    // Half a tick is added away from zero because the cast cuts towards zero; without it 65.24 s
    // could land one tick short and lose its last frame.
    return CTPos(static_cast<LONGLONG>(s * kSecond + (s < 0 ? -0.5 : 0.5)));
}

TEST(TimeTexts, TimesPrintRoundedHalfUpAtTheirPrecision)
{
    struct Case { double seconds; int precision; const wchar_t* text; };
    for (const Case& c : std::initializer_list<Case> {
             { 0, 3, L"0:00:00.000" },
             { -1.5, 3, L"-0:00:01.500" },
             { 3725.25, 3, L"1:02:05.250" },
             { 65.5, 0, L"0:01:06" },
             { 9.5, 0, L"0:00:10" },
             { 59.9996, 3, L"0:01:00.000" },
             { 65.25, -1, L"0:01:05.25" },
             { 0, -1, L"0:00:00" },
             { 0.96, 2, L"0:00:00.96" },
         }) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TPosToString(Seconds(c.seconds), c.precision), CString(c.text));
    }
}

TEST(TimeTexts, TypedTimesReadBackAndTextWithoutDigitsFails)
{
    struct Case { const wchar_t* text; double seconds; };
    for (const Case& c : std::initializer_list<Case> {
             { L"90", 90 }, { L"1:30", 90 }, { L"1:00:00.5", 3600.5 }, { L"-0:00:05", -5 }, { L"0:01:05.250", 65.25 } }) {
        SCOPED_TRACE(c.text);
        CTPos pos(LONGLONG(12345));
        ASSERT_TRUE(StringToTPos(c.text, pos));
        EXPECT_EQ(pos, Seconds(c.seconds));
    }
    CTPos untouched(LONGLONG(7));
    EXPECT_FALSE(StringToTPos(L"abc", untouched));
    EXPECT_EQ(untouched, CTPos(LONGLONG(7)));
    EXPECT_EQ(UnformatTime(L"none"), CTPos());
    // A number beyond any time is refused, not wrapped round.
    EXPECT_FALSE(StringToTPos(L"1e300", untouched));
    EXPECT_FALSE(StringToTPos(L"999999999999:00:00", untouched));
    EXPECT_EQ(untouched, CTPos(LONGLONG(7)));
    EXPECT_EQ(UnformatFrames(L"99999999999999999", kFrame25), CTPos());
    EXPECT_EQ(UnformatTimeAndFrames(L"9999999999:0:0/0", kFrame25), CTPos());
}

TEST(TimeTexts, FramesAndTimeWithFramesGoBothWays)
{
    EXPECT_EQ(FormatFrames(Seconds(1), kFrame25), CString(L"25"));
    // -1.01 s is 25.25 frames, cut towards zero to -25; rounding down would give -26.
    EXPECT_EQ(FormatFrames(Seconds(-1.01), kFrame25), CString(L"-25"));
    // The largest position counts exactly, in whole ticks.
    EXPECT_EQ(FormatFrames(CTPos(LLONG_MAX), CTDur(LONGLONG(1))), CString(L"9223372036854775807"));
    EXPECT_EQ(UnformatFrames(L"25", kFrame25), Seconds(1));
    EXPECT_EQ(FormatTimeAndFrames(Seconds(65.24), kFrame25), CString(L"0:01:05/06"));
    // 12.5 frames are cut to 12, and the sign stays though the whole seconds are zero.
    EXPECT_EQ(FormatTimeAndFrames(Seconds(-0.5), kFrame25), CString(L"-0:00:00/12"));
    EXPECT_EQ(UnformatTimeAndFrames(L"1:02:03", kFrame25), Seconds(3723));
    EXPECT_EQ(UnformatTimeAndFrames(L"5/10", kFrame25), Seconds(5) + kFrame25 * 10);
    // The minus covers both parts: 1 s and 12 frames of 0.04 s make -1.48 s.
    EXPECT_EQ(UnformatTimeAndFrames(L"-0:00:01/12", kFrame25), CTPos() - (CTDur(kSecond) + kFrame25 * 12));
    EXPECT_EQ(UnformatTimeAndFrames(L"x", kFrame25), CTPos());
}

} // namespace TimeTextTests
