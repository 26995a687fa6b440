/*
 * Checks that a command's outputs can be taken over from an equal command that ran earlier, and
 * when they must not be. Commands marked as cached and given a cache look there during a pull and
 * store what they make; the executed counters show whether an entry was used. An entry must match
 * in hash, in the command itself and in the area asked for. Each test declares its cache before
 * the commands that point to it, so that it is destroyed after them.
 */
#include "TestCommands.h"

#include "Cmd/core/DataCache.h"

#include <gtest/gtest.h>

using namespace CmdTest;

namespace {

// A command whose hash says nothing: every instance collides.
class Colliding : public Source
{
public:
    explicit Colliding(int v) : Source(v) { cached = true; }
    // Puts different values under one hash, so a comparison that goes beyond the hash is needed to
    // tell them apart.
    DWORD GetHash() const override { return 42; }
};

} // namespace

TEST(DataCache, EqualCommandInALaterGraphGetsTheSameItems)
{
    CDataCache cache;
    Source first(5);
    first.cached = true;
    first.SetCache(&cache);
    ASSERT_EQ(first.Pull(), CmdResult::Done);
    CData* made = first.GetOutput(0)->GetData();
    EXPECT_EQ(made->GetUsers(), 2) << "the pin and the cache entry";

    Source next(5);
    next.cached = true;
    next.SetCache(&cache);
    EXPECT_EQ(next.Pull(), CmdResult::Done);
    EXPECT_EQ(next.executed, 0);
    EXPECT_EQ(next.GetOutput(0)->GetData(), made);
    // Both commands' pins and the cache entry now share one item.
    EXPECT_EQ(made->GetUsers(), 3);
    EXPECT_TRUE(made->IsShared());
    // Writing into a shared item would change the cached result too, so a separate object is
    // handed out.
    Kernel::CPtr<CData> writable(CData::GetWritable(made));
    EXPECT_NE(writable.Get(), made);

    Source other(6);
    other.cached = true;
    other.SetCache(&cache);
    EXPECT_EQ(other.Pull(), CmdResult::Done);
    EXPECT_EQ(other.executed, 1);
    CData* alone = other.GetOutput(0)->GetData();
    other.SetCache(nullptr);
    Source solo(99);
    solo.Pull();
    // This item was made without a cache and has the pin as its one user, so it may be written in
    // place.
    EXPECT_EQ(CData::GetWritable(solo.GetOutput(0)->GetData()), solo.GetOutput(0)->GetData());
    (void)alone;
}

TEST(DataCache, ForcedHashCollisionNeverHandsOverAForeignResult)
{
    CDataCache cache;
    Colliding a(1), b(2);
    a.SetCache(&cache);
    b.SetCache(&cache);
    ASSERT_EQ(a.Pull(), CmdResult::Done);
    // The entry found under 42 belongs to value 1, and b has value 2, so it does not count as a
    // hit.
    EXPECT_FALSE(cache.IsCached(&b));
    ASSERT_EQ(b.Pull(), CmdResult::Done);
    EXPECT_EQ(b.executed, 1);
    EXPECT_EQ(ValueOn(b.GetOutput(0)), 2);
}

TEST(DataCache, RectangleOfTheRequestDecidesAHit)
{
    struct Case
    {
        SpanConfig cached, asked;
        bool hit;
    };
    // A hit needs the cached span to contain the asked one: 0 to 100 covers 10 to 20, but not the
    // other way round, and equal spans cover each other.
    for (const Case& c : { Case { { 0, 100 }, { 10, 20 }, true }, Case { { 10, 20 }, { 0, 100 }, false },
                           Case { { 10, 20 }, { 10, 20 }, true } }) {
        CDataCache cache;
        Source first(3);
        first.cached = true;
        first.SetCache(&cache);
        first.GetOutput(0)->ReplaceConfig(&c.cached);
        first.Pull();

        Source next(3);
        next.cached = true;
        next.SetCache(&cache);
        next.GetOutput(0)->ReplaceConfig(&c.asked);
        EXPECT_EQ(cache.Lookup(&next), c.hit);
        EXPECT_EQ(next.Pull(), CmdResult::Done);
        EXPECT_EQ(next.executed, c.hit ? 0 : 1);
    }
}

TEST(DataCache, EvictsLeastRecentlyUsedDownToThreeQuarters)
{
    CDataCache cache;
    std::vector<std::unique_ptr<Source>> sources;
    for (int i = 0; i < 31; ++i) {
        sources.push_back(std::make_unique<Source>(i));
        sources.back()->cached = true;
        sources.back()->SetCache(&cache);
        if (i == 30) {
            // The question itself refreshes entry 3, moving it behind 29 in the order of eviction
            // just before the store that overflows the cache.
            EXPECT_TRUE(cache.IsCached(sources[3].get())) << "a use just before counts as recent";
        }
        sources.back()->Pull();
        EXPECT_EQ(cache.GetCount(), i < 30 ? i + 1 : 21);
    }
    std::vector<int> kept;
    for (int i = 0; i < 31; ++i)
        if (cache.IsCached(sources[static_cast<size_t>(i)].get()))
            kept.push_back(i);
    // The 31st store drops the ten oldest entries, 0 to 2 and 4 to 10. The refreshed 3 and the
    // twenty from 11 to 30 remain, which gives the count of 21.
    std::vector<int> expected { 3 };
    for (int i = 11; i < 31; ++i)
        expected.push_back(i);
    EXPECT_EQ(kept, expected);
}

TEST(DataCache, StoringAgainReplacesWithoutGrowing)
{
    CDataCache cache;
    Source a(1), again(1);
    a.cached = true;
    a.SetCache(&cache);
    a.Pull();
    CData* first = a.GetOutput(0)->GetData();
    // This source has no cache, so its pull stores nothing; the explicit Store then replaces the
    // entry of the equal command a.
    again.Pull();
    cache.Store(&again);
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(first->GetUsers(), 1) << "the old entry let go of its item";

    Source next(1);
    next.SetCache(&cache);
    // A successful lookup also places the cached item on the command's output, without a pull. It
    // is the one from again, not from a.
    EXPECT_TRUE(cache.Lookup(&next));
    EXPECT_EQ(next.GetOutput(0)->GetData(), again.GetOutput(0)->GetData());
}
