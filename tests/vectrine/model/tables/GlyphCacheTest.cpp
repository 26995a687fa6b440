// The glyph-outline cache: sets trimmed to the oldest idle ones, glyphs made
// once, outlines of TrueType faces, and the rounding of 16.16 values.
#include "../CoreTestSupport.h"

#include "model/tables/oldstyles/GlyphCache.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

// Exercises the one glyph cache that CGlyphCache::Instance returns, whose sets outlive a single
// test. SetUp therefore releases all uses left over and trims before each test body runs. The
// tests look sets up by a LOGFONTW key, hold them with AddUse and ReleaseUse, and ask a set for
// glyph objects and their outlines. RoundFixed is checked by itself, with no set involved.
class GlyphCacheTest : public CoreTest
{
protected:
    // The negative height asks for the em size, not the cell height. The key starts zeroed, so the
    // unused fields match between calls and a cut face name still ends in a null.
    static LOGFONTW Font(int height, const wchar_t* face = L"Liberation Sans")
    {
        LOGFONTW key {};
        key.lfHeight = -height;
        key.lfWeight = FW_NORMAL;
        std::wcsncpy(key.lfFaceName, face, LF_FACESIZE - 1);
        return key;
    }
    // Each test starts with every set idle and no more of them than the cache keeps.
    void SetUp() override
    {
        CoreTest::SetUp();
        CGlyphCache& cache = CGlyphCache::Instance();
        for (int i = 0; i < cache.GetSetCount(); ++i)
            while (cache.GetSet(i)->GetUseCount() > 0)
                cache.GetSet(i)->ReleaseUse();
        // On a fresh cache these two fill it up to its limit of 2; later on, older idle sets stay
        // and Trim drops these.
        cache.FindOrCreateSet(Font(7000));
        cache.FindOrCreateSet(Font(7001));
        cache.Trim();
    }
};

} // namespace

TEST_F(GlyphCacheTest, FixedPointRoundsHalvesAwayFromZero)
{
    // One is 0x10000, so 0x28000 is 2.5 and goes to 3, while 0x27FFF lies just below and goes to
    // 2.
    const struct {
        LONG value;
        int rounded;
    } cases[] = { { -0x18000, -2 }, { -0x14000, -1 }, { 0x28000, 3 }, { 0x27FFF, 2 }, { 0, 0 }, { 0x8000, 1 }, { -0x8000, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ(RoundFixed(c.value), c.rounded) << c.value;
}

TEST_F(GlyphCacheTest, TrimmingKeepsTheOldestIdleSetsAndEverySetInUse)
{
    CGlyphCache& cache = CGlyphCache::Instance();
    ASSERT_EQ(cache.GetSizeLimit(), 2) << "FontCacheSize's default";
    ASSERT_EQ(cache.GetSetCount(), 2);
    CGlyphSet* first = cache.GetSet(0);
    CGlyphSet* second = cache.GetSet(1);
    // Five idle sets, one of them held, then a sixth.
    CGlyphSet* held = nullptr;
    for (int i = 0; i < 5; ++i) {
        CGlyphSet* set = cache.FindOrCreateSet(Font(1000 + i));
        if (i == 3) {
            held = set;
            held->AddUse();
        }
    }
    CGlyphSet* sixth = cache.FindOrCreateSet(Font(2000));
    // What remains is the two oldest idle sets, the held one, and the sixth, which stays past the
    // limit because it was just handed out.
    ASSERT_EQ(cache.GetSetCount(), 4);
    EXPECT_EQ(cache.GetSet(0), first);
    EXPECT_EQ(cache.GetSet(1), second);
    EXPECT_EQ(cache.GetSet(2), held);
    EXPECT_EQ(cache.GetSet(3), sixth);
    EXPECT_EQ(cache.FindOrCreateSet(Font(2000)), sixth) << "a key finds its set";
    held->ReleaseUse();
}

TEST_F(GlyphCacheTest, GlyphsAreMadeOnceWithTheirOutlinesAndWidths)
{
    CGlyphSet* set = CGlyphCache::Instance().FindOrCreateSet(Font(2048));
    ASSERT_NE(set, nullptr);
    // Held, the set cannot be trimmed while its glyph pointers are in use.
    set->AddUse();
    EXPECT_GT(set->GetAscent(), 1000);
    EXPECT_GT(set->GetDescent(), 0);
    CGlyph* o = set->GetGlyph(L'O');
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(set->GetGlyph(L'O'), o) << "the same glyph object twice";
    ASSERT_NE(o->outline, nullptr);
    EXPECT_EQ(o->outline->GetSize(), 2) << "the ring and its hole";
    EXPECT_GT(o->b, 0);
    // The outline stands on the baseline with y growing downward.
    const CRect bounds = o->outline->GetBoundingRect();
    EXPECT_LT(bounds.top, -1000);
    // Round letters dip slightly below the baseline, hence the tolerance.
    EXPECT_NEAR(bounds.bottom, 0, 50);
    EXPECT_GE(bounds.left, -5);

    CGlyph* space = set->GetGlyph(L' ');
    ASSERT_NE(space, nullptr);
    ASSERT_NE(space->outline, nullptr);
    EXPECT_EQ(space->outline->GetSize(), 0) << "a blank has no outline";
    EXPECT_GT(space->a + space->b + space->c, 0) << "and keeps its widths";
    CGlyph* lineFeed = set->GetGlyph(10);
    ASSERT_NE(lineFeed, nullptr);
    EXPECT_EQ(lineFeed->a + lineFeed->c, 0);
    set->ReleaseUse();
}
