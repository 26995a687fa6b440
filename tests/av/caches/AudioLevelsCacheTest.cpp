// The audio levels cache: adding segments, the peak around a position, tidying
// what has been played, and use from several threads.
#include "caches/AudioLevelsCache.h"

#include <Kernel/Ptr.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace QuarnAV;

namespace {

// The two flags make the range include its start and leave out its end, so position 100 belongs to
// the segment that starts there and not to the one that ends there.
CAudioLevelsCache::SegLevel Segment(LONGLONG start, LONGLONG end, float left, float right = 0.0f)
{
    CAudioLevelsCache::SegLevel s;
    s.m_range = CTRange(CTPos(start), CTPos(end), true, false);
    s.m_level[0] = left;
    s.m_level[1] = right;
    return s;
}

// The louder channel differs between the two segments, so a wrong segment or channel shows in the
// level.
Kernel::CPtr<CAudioLevelsCache> TwoSegments()
{
    Kernel::CPtr<CAudioLevelsCache> cache(new CAudioLevelsCache);
    cache->AddToCache(7, Segment(0, 100, 0.2f, 0.9f));
    cache->AddToCache(7, Segment(100, 200, 0.5f, 0.1f));
    return cache;
}

} // namespace

TEST(AudioLevelsCache, PeakAroundAPosition)
{
    Kernel::CPtr<CAudioLevelsCache> cache = TwoSegments();
    struct Case {
        LONGLONG position, window;
        WORD channel;
        float level;
    };
    // The window is added to the position to find the segment: 50 + 60 = 110 falls in [100, 200).
    // The search then goes back by the window from that segment's middle: 150 - 60 = 90. The third
    // case still answers true, with a level of 0.
    const Case cases[] = {
        { 150, 0, 0, 0.5f }, // the segment at 150 alone
        { 50, 60, 0, 0.5f }, // s1 [100, 200), back to 90: the first segment from 90 on is s1 again
        { 0, 0, 0, 0.0f },   // the earliest segment from the middle of [0, 100) starts after it: nothing
        { 0, 50, 0, 0.2f },  // from 0 to the segment at 50
        { 0, 50, 1, 0.9f },  // the same on the second channel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        float level = -1.0f;
        EXPECT_TRUE(cache->GetCacheLevel(7, &level, CTPos(c.position), c.channel, CTDur(c.window)));
        EXPECT_EQ(level, c.level);
    }
    // An unknown key, a position before the first segment and a channel beyond the two each answer
    // false and must leave the output at -1.
    float untouched = -1.0f;
    EXPECT_FALSE(cache->GetCacheLevel(8, &untouched, CTPos(50), 0, CTDur(0)));
    EXPECT_FALSE(cache->GetCacheLevel(7, &untouched, CTPos(-10), 0, CTDur(0)));
    EXPECT_FALSE(cache->GetCacheLevel(7, &untouched, CTPos(50), 2, CTDur(0)));
    EXPECT_EQ(untouched, -1.0f);
}

TEST(AudioLevelsCache, ASegmentAtAStartAlreadyHeldIsDropped)
{
    Kernel::CPtr<CAudioLevelsCache> cache = TwoSegments();
    // Position 120 lies in both segments, so the 0.5 read below shows that the earlier one was
    // kept and the 1.0 ignored.
    cache->AddToCache(7, Segment(100, 150, 1.0f));
    float level = 0.0f;
    EXPECT_TRUE(cache->GetCacheLevel(7, &level, CTPos(120), 0, CTDur(0)));
    EXPECT_EQ(level, 0.5f);
}

TEST(AudioLevelsCache, TidyingDropsWhatHasBeenPlayed)
{
    struct Case {
        LONGLONG position;
        bool first, second;
    };
    // A segment goes once its end is at or before the position: 100 drops [0, 100) and keeps [100,
    // 200), and 200 drops both.
    const Case cases[] = { { 150, false, true }, { 200, false, false }, { -1, true, true }, { 100, false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Kernel::CPtr<CAudioLevelsCache> cache = TwoSegments();
        cache->TidyCache(CTPos(c.position));
        float level = 0.0f;
        // The level is compared too, so that an answer drawn from the second segment does not pass
        // for the first.
        EXPECT_EQ(cache->GetCacheLevel(7, &level, CTPos(0), 0, CTDur(50)) && level == 0.2f, c.first);
        EXPECT_EQ(cache->GetCacheLevel(7, &level, CTPos(150), 0, CTDur(0)), c.second);
    }
}

TEST(AudioLevelsCache, FlushForgetsEveryKey)
{
    Kernel::CPtr<CAudioLevelsCache> cache = TwoSegments();
    cache->AddToCache(9, Segment(0, 10, 0.3f));
    cache->Flush();
    float level = 0.0f;
    EXPECT_FALSE(cache->GetCacheLevel(7, &level, CTPos(150), 0, CTDur(0)));
    EXPECT_FALSE(cache->GetCacheLevel(9, &level, CTPos(5), 0, CTDur(0)));
}

TEST(AudioLevelsCache, MetersTidierAndReadersAtOnce)
{
    Kernel::CPtr<CAudioLevelsCache> cache(new CAudioLevelsCache);
    std::vector<std::thread> threads;
    for (DWORD key = 0; key < 4; ++key) {
        threads.emplace_back([&, key] {
            for (LONGLONG i = 0; i < 2000; ++i)
                cache->AddToCache(key, Segment(i * 10, i * 10 + 10, 0.5f));
        });
    }
    threads.emplace_back([&] {
        // Tidying reaches 1999 * 5 = 9995 at most, while each writer's last segment is [19990,
        // 20000), so the final lookup at 19995 succeeds in whatever order the threads run.
        for (LONGLONG i = 0; i < 2000; ++i)
            cache->TidyCache(CTPos(i * 5));
    });
    threads.emplace_back([&] {
        float level = 0.0f;
        for (LONGLONG i = 0; i < 2000; ++i)
            cache->GetCacheLevel(DWORD(i % 4), &level, CTPos(i * 10), 0, CTDur(100));
    });
    for (std::thread& t : threads)
        t.join();
    float level = 0.0f;
    EXPECT_TRUE(cache->GetCacheLevel(0, &level, CTPos(19995), 0, CTDur(0)));
    EXPECT_EQ(level, 0.5f);
}
