// The registry of MPEG time-code gaps: merging, the end test with the
// inside flag, and the test for a range near a gap's end.
#include "caches/mpeg/MpegGapRegistry.h"

#include <gtest/gtest.h>

using namespace QuarnAV;

namespace {

constexpr LONGLONG S = CTBase::TicksPerSecond;

CTRange R(LONGLONG a, LONGLONG z)
{
    return CTRange(CTPos(a), CTPos(z));
}

TEST(MpegGapRegistry, GapsMergeWithTheFirstTheyMeetOrGoInOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<LONGLONG, LONGLONG>> gaps;
        // Position -> (is end, inside).
        std::vector<std::tuple<LONGLONG, bool, bool>> probes;
    };
    const Case cases[] = {
        { "one gap", { { 10, 20 } }, { { 9, false, false }, { 10, false, true }, { 19, false, true }, { 20, true, false } } },
        { "touching on the left merges", { { 10, 20 }, { 5, 10 } }, { { 5, false, true }, { 10, false, true }, { 20, true, false } } },
        { "touching on the right merges", { { 10, 20 }, { 20, 30 } }, { { 20, false, true }, { 30, true, false } } },
        { "overlapping merges", { { 10, 20 }, { 15, 40 } }, { { 20, false, true }, { 40, true, false } } },
        { "before goes first", { { 30, 40 }, { 10, 20 } }, { { 20, true, false }, { 25, false, false }, { 40, true, false } } },
        { "after is appended", { { 10, 20 }, { 30, 40 } }, { { 20, true, false }, { 35, false, true }, { 40, true, false } } },
        // A union is not merged on with the ranges after it: [10, 35) and [30, 40) stay two.
        { "unions stay apart from later ranges", { { 10, 20 }, { 30, 40 }, { 18, 35 } },
          { { 35, true, false }, { 36, false, true }, { 40, true, false } } },
    };
    for (const Case& c : cases) {
        CMpegGapRegistry registry;
        for (auto [a, z] : c.gaps)
            registry.AddGap(L"/m.mpg", R(a, z));
        for (auto [position, end, inside] : c.probes) {
            bool in = !inside;
            EXPECT_EQ(end, registry.IsGapEnd(L"/m.mpg", CTPos(position), in)) << c.what << " at " << position;
            EXPECT_EQ(inside, in) << c.what << " at " << position;
        }
        bool in = true;
        EXPECT_FALSE(registry.IsGapEnd(L"/M.mpg", CTPos(20), in)) << "paths are compared exactly";
        EXPECT_FALSE(in);
    }
}

TEST(MpegGapRegistry, RangesUpToThreeSecondsAfterAGapsEndAreNear)
{
    CMpegGapRegistry registry;
    EXPECT_FALSE(registry.IsNearGapEnd(L"/m.mpg", R(0, 100 * S)));
    registry.AddGap(L"/m.mpg", R(5 * S, 10 * S));
    struct Case {
        LONGLONG a, z;
        bool isNear;
    };
    const Case cases[] = {
        { 9 * S, 10 * S, false },      // the end is excluded
        { 10 * S, 10 * S + 1, true },  // holds the end
        { 11 * S, 11 * S + 1, true },  // one second after
        { 13 * S - 1, 13 * S, false },
        { 13 * S, 13 * S + 5, true },  // three seconds after
        { 13 * S + 1, 20 * S, false },
        { 0, 5 * S, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.isNear, registry.IsNearGapEnd(L"/m.mpg", R(c.a, c.z))) << c.a << " " << c.z;
}

} // namespace
