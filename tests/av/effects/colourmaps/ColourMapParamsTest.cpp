/*
 * Checks the arithmetic of the colour-map sets: rounding, identity, merging, mixing, tweening and
 * the mapping of plain colours. Helpers fill tables and bitmaps from a seeded generator, and Apply
 * runs sets over a copy of a bitmap through the operations they create, each output becoming the
 * next input. A merged set can thus be held against its two parts applied in turn, on the
 * resulting pixels rather than on the tables. Set comparisons go through the common base class, so
 * sets of different families can be compared too.
 */
#include "EffectTestFrames.h"

#include "effects/EffectRounding.h"
#include "effects/colourmaps/ColourTableExplicitParams.h"
#include "effects/colourmaps/LumTableExplicitParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using namespace EffectTest;

namespace {

template <class T>
using Owned = std::unique_ptr<T>;

Owned<CColourTableExplicitParams> RandomColourTables(std::mt19937& random)
{
    auto set = std::make_unique<CColourTableExplicitParams>();
    BYTE table[256];
    for (BYTE c = 0; c < 3; ++c) {
        for (BYTE& entry : table)
            entry = BYTE(random());
        set->SetTable(c, table);
    }
    return set;
}

Owned<CLumTableExplicitParams> RandomLumTable(std::mt19937& random)
{
    auto set = std::make_unique<CLumTableExplicitParams>();
    DWORD table[256];
    for (DWORD& entry : table)
        entry = DWORD(random());
    set->SetTable(table);
    return set;
}

// Alpha is random like the colours, so a merged set that treats it differently from the two single
// sets is found out.
Kernel::CPtr<CBitmap> RandomBitmap(std::mt19937& random)
{
    Kernel::CPtr<CBitmap> bitmap = PatternBitmap(17, 9, Kernel::PixelFormat_32Alpha, true);
    for (LONG y = 0; y < 9; ++y)
        for (LONG x = 0; x < 17; ++x)
            for (int c = 0; c < 4; ++c)
                bitmap->GetBits(CPoint(x, y))[c] = BYTE(random());
    return bitmap;
}

// The bitmap after each set's operation in turn, as the engine runs them.
std::vector<BYTE> Apply(const CBitmap& source, std::initializer_list<const CEffectParams*> sets)
{
    // Works on a clone, because the callers run the same source through several chains and compare
    // the results.
    Kernel::CPtr<CBitmap> bitmap(static_cast<CBitmap*>(source.Clone()));
    const CRect whole(0, 0, bitmap->Width(), bitmap->Height());
    CBitmapAllocator allocator;
    for (const CEffectParams* set : sets) {
        // The operation starts without this set's values; SetIntoTarget has to hand them over
        // before a frame is processed.
        Kernel::CPtr<CEffectOp> op(static_cast<CEffectOp*>(set->CreateTarget()));
        EXPECT_TRUE(set->SetIntoTarget(op));
        Kernel::CPtr<CVideoFrame> input = FrameOf(bitmap, whole, whole);
        Kernel::CPtr<CVideoFrame> output;
        EXPECT_EQ(op->ProcessFrame(output, input, &allocator, whole), CmdResult_Done);
        // The output replaces the input for the next set, which makes the order of the list the
        // order of the effects.
        bitmap = output->GetBitmap();
    }
    return std::vector<BYTE>(bitmap->GetBits(), bitmap->GetBits() + bitmap->GetByteCount());
}

bool SameTables(const CEffectParams& a, const CColourTableExplicitParams& expected)
{
    return a == static_cast<const CEffectParams&>(expected);
}

} // namespace

TEST(EffectRounding, HalvesGoUpAndBytesAreLimited)
{
    struct Case { double x; LONG rounded; };
    // Negative halves also go up, towards zero: -1.5 becomes -1, while -2.51 is nearer to -3. A
    // value too large for a LONG stops at its maximum.
    for (const Case& c : { Case { 127.5, 128 }, Case { 128.5, 129 }, Case { -0.5, 0 }, Case { -1.5, -1 },
                           Case { 2.49, 2 }, Case { -2.51, -3 }, Case { 1e12, 2147483647 } })
        EXPECT_EQ(RoundHalfUp(c.x), c.rounded) << c.x;
    EXPECT_EQ(LimitToByte(-4), 0);
    EXPECT_EQ(LimitToByte(300), 255);
    // Each of the four bytes is tweened by itself. 00 to FF and FF to 00 both give 127.5, hence
    // 80; 00 to 10 gives 08.
    EXPECT_EQ(TweenColour(0x00FF0000u, 0xFF00FF10u, 0.5), 0x80808008u);
}

TEST(ColourMaps, IdentityIsDecidedOnTheTables)
{
    CColourTableExplicitParams colour;
    EXPECT_TRUE(colour.IsIdentity());
    BYTE table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = BYTE(i);
    // One entry of one table that is off by one is enough to lose the identity.
    table[7] = 8;
    colour.SetTable(1, table);
    EXPECT_FALSE(colour.IsIdentity());
    // Even the grey ramp is not taken for identity: it drops the colour.
    EXPECT_FALSE(CLumTableExplicitParams().IsIdentity());
    EXPECT_FALSE(colour.UsesVerticalCoherence());
}

TEST(ColourMaps, MergeEqualsOneAfterTheOtherByteForByte)
{
    // The fixed seed gives the same tables and pixels on each run, so a failure can be repeated.
    std::mt19937 random(30);
    for (int round = 0; round < 6; ++round) {
        const Kernel::CPtr<CBitmap> frame = RandomBitmap(random);
        auto colourA = RandomColourTables(random), colourB = RandomColourTables(random);
        auto lumA = RandomLumTable(random), lumB = RandomLumTable(random);
        // A luminance table followed by colour tables still fits in one luminance table, since
        // each of its 256 colours can be passed through the colour tables beforehand. In the
        // opposite order the luminance depends on all three mapped channels together.
        const std::pair<const CEffectParams*, const CEffectParams*> pairs[] = {
            { colourA.get(), colourB.get() }, { lumA.get(), colourB.get() }, { lumA.get(), lumB.get() } };
        for (const auto& [first, next] : pairs) {
            Kernel::CPtr<CEffectParams> merged(first->Merge(next));
            ASSERT_TRUE(merged);
            EXPECT_EQ(Apply(*frame, { merged }), Apply(*frame, { first, next }));
        }
        // A luminance set after a colour-table set cannot be one table.
        EXPECT_EQ(colourA->Merge(lumB.get()), nullptr);
    }
}

TEST(ColourMaps, MixAndTweenMeetTheirEnds)
{
    std::mt19937 random(31);
    const CColourTableExplicitParams identity;
    // The ends must be exact, not merely close: Mix runs from the identity to the set, TweenParams
    // from the set to its partner.
    for (int round = 0; round < 4; ++round) {
        auto a = RandomColourTables(random), b = RandomColourTables(random);
        Kernel::CPtr<CEffectParams> none(a->Mix(0.0)), full(a->Mix(1.0));
        EXPECT_TRUE(SameTables(*none, identity));
        EXPECT_TRUE(SameTables(*full, *a));
        Kernel::CPtr<CEffectParams> atStart(a->TweenParams(0.0, b.get())), atEnd(a->TweenParams(1.0, b.get()));
        EXPECT_TRUE(SameTables(*atStart, *a));
        EXPECT_TRUE(SameTables(*atEnd, *b));

        auto lumA = RandomLumTable(random), lumB = RandomLumTable(random);
        EXPECT_EQ(lumA->Mix(0.5), nullptr);
        Kernel::CPtr<CEffectParams> lumStart(lumA->TweenParams(0.0, lumB.get())),
            lumEnd(lumA->TweenParams(1.0, lumB.get()));
        EXPECT_TRUE(*lumStart == static_cast<const CEffectParams&>(*lumA));
        EXPECT_TRUE(*lumEnd == static_cast<const CEffectParams&>(*lumB));
        // Sets of the other family neither tween nor count as equal.
        EXPECT_EQ(a->TweenParams(0.5, lumB.get()), nullptr);
        EXPECT_FALSE(*a == static_cast<const CEffectParams&>(*lumA));
    }

    // Halfway between 0 and 255 is 127.5, rounded up.
    CColourTableExplicitParams zeros, full;
    BYTE low[256] = {}, high[256];
    std::fill(std::begin(high), std::end(high), BYTE(255));
    for (BYTE c = 0; c < 3; ++c) {
        zeros.SetTable(c, low);
        full.SetTable(c, high);
    }
    Kernel::CPtr<CEffectParams> half(zeros.TweenParams(0.5, &full));
    EXPECT_EQ(static_cast<CColourTableExplicitParams&>(*half).GetTable(2)[0], 128);
}

TEST(ColourMaps, MapColoursClearsTheHighByte)
{
    DWORD colours[256];
    // The low bytes differ from one another, so swapped channels would show.
    for (DWORD i = 0; i < 256; ++i)
        colours[i] = 0xAB000000u | i * 0x010203u;
    CColourTableExplicitParams().MapColours(colours);
    // The mask on the expected side matters for the last entry: 255 * 0x010203 is 0x010100FD,
    // which reaches into the high byte.
    for (DWORD i = 0; i < 256; ++i)
        ASSERT_EQ(colours[i], (i * 0x010203u) & 0xFFFFFFu) << i;

    // White has luminance 255, the last entry.
    DWORD white[256];
    std::fill(std::begin(white), std::end(white), 0xFFFFFFFFu);
    CLumTableExplicitParams lum;
    // The other entries stay 0, so a luminance that came out as 254 would give black instead of
    // the marked colour.
    DWORD table[256] = {};
    table[255] = 0x00123456u;
    lum.SetTable(table);
    lum.MapColours(white);
    EXPECT_EQ(white[0], 0x00123456u);
}
