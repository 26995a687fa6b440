// The poster cache: exact and nearest posters of one source, ties broken by
// the box, other sources never returned, failed posters kept without frame,
// and expiry down to three quarters of the entry limit; the sizes posters
// are made at.
#include "caches/posters/PosterCache.h"
#include "caches/posters/PosterOrder.h"

#include <gtest/gtest.h>

using namespace QuarnAV;

namespace {

constexpr LONGLONG kSecond = 8820000000LL;

struct Lookup
{
    int found;
    LONGLONG position;
    CSize size;
};

Lookup Find(CPosterCache& cache, DWORD hash, LONGLONG position, CSize box)
{
    CTPos at(position);
    CVideoFrame* frame = nullptr;
    int quality = -1;
    const int found = cache.Find(&frame, hash, at, box, quality);
    if (frame)
        frame->Release();
    return { found, at.Ticks(), box };
}

} // namespace

TEST(PosterCache, ExactAndNearestPostersOfOneSource)
{
    CPosterCache cache(4 * 1024 * 1024);
    cache.Add(nullptr, 7, CTPos(10 * kSecond), CSize(100, 75), 1);
    cache.Add(nullptr, 7, CTPos(20 * kSecond), CSize(100, 75), 1);
    cache.Add(nullptr, 9, CTPos(15 * kSecond), CSize(100, 75), 1);

    struct Case
    {
        LONGLONG at;
        CSize box;
        int found;
        LONGLONG position;
    } cases[] = {
        { 14 * kSecond, CSize(100, 100), CPosterCache::Found_Nearest, 10 * kSecond },
        { 16 * kSecond, CSize(100, 100), CPosterCache::Found_Nearest, 20 * kSecond },
        // A tie goes to the later poster when it fits the box, else the earlier.
        { 15 * kSecond, CSize(100, 100), CPosterCache::Found_Nearest, 20 * kSecond },
        { 15 * kSecond, CSize(80, 60), CPosterCache::Found_Nearest, 10 * kSecond },
        // 100 x 75 fills a 100 x 100 box's width: exact; not so for 120 x 100.
        { 10 * kSecond, CSize(100, 100), CPosterCache::Found_Exact, 10 * kSecond },
        { 10 * kSecond, CSize(120, 100), CPosterCache::Found_Nearest, 10 * kSecond },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at / kSecond);
        const Lookup got = Find(cache, 7, c.at, c.box);
        EXPECT_EQ(got.found, c.found);
        EXPECT_EQ(got.position, c.position);
        EXPECT_EQ(got.size, CSize(100, 75));
    }
    EXPECT_EQ(Find(cache, 8, 15 * kSecond, CSize(100, 100)).found, CPosterCache::Found_None);
    EXPECT_EQ(Find(cache, 9, 0, CSize(100, 100)).position, 15 * kSecond) << "only its own source";
}

TEST(PosterCache, AFailedPosterIsFoundWithoutFrame)
{
    CPosterCache cache(1024);
    cache.Add(nullptr, 3, CTPos(5), CSize(64, 48), 0);
    CTPos at(5);
    CSize box(64, 48);
    CVideoFrame* frame = reinterpret_cast<CVideoFrame*>(1);
    int quality = -1;
    EXPECT_EQ(cache.Find(&frame, 3, at, box, quality), CPosterCache::Found_Exact);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(quality, 0);
}

TEST(PosterCache, ExpiryKeepsThreeQuartersOfTheEntries)
{
    CPosterCache cache(4 * 1024 * 1024);
    for (LONGLONG i = 0; i < 100000; ++i)
        cache.Add(nullptr, 1, CTPos(i), CSize(10, 10), 1);
    EXPECT_EQ(cache.GetCount(), 74997u);
    // The most recently added stay.
    EXPECT_EQ(Find(cache, 1, 99999, CSize(10, 10)).found, CPosterCache::Found_Exact);
    EXPECT_EQ(Find(cache, 1, 0, CSize(10, 10)).found, CPosterCache::Found_Nearest);
}

TEST(PosterCache, PostersKeepTheShownProportionsInTheirBox)
{
    struct Case
    {
        LONG width, height;
        double aspect;
        CSize box, poster;
    } cases[] = {
        { 720, 576, 16.0 / 15.0, CSize(100, 100), CSize(100, 75) },
        { 720, 576, 16.0 / 15.0, CSize(200, 100), CSize(133, 100) },
        { 720, 576, 1.0, CSize(100, 100), CSize(100, 80) },
        { 0, 576, 1.0, CSize(100, 100), CSize(0, 0) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPosterOrder::FitSize(c.width, c.height, c.aspect, c.box), c.poster)
            << c.width << "x" << c.height << " in " << c.box.cx << "x" << c.box.cy;
}
