// The lockable bitmap base's byte operations, run on toolkit-backed bitmaps.
#include "model/base/LtGeneral.h"
#include "model/bitmaps/LockedLTB.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns a top-down BGR bitmap with every pixel set to the colour. The check is EXPECT_TRUE
// because a function that returns a value can't use ASSERT_TRUE, so a failed Create still hands
// back the object.
std::unique_ptr<LockedLTB> Made(LONG width, LONG height, LONG bits, COLORREF colour = 0)
{
    auto bitmap = std::make_unique<LockedLTB>();
    EXPECT_TRUE(bitmap->Create(width, height, bits, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, colour));
    return bitmap;
}

TEST(LockedBitmap, ClearWritesTheDepthsByteOrder)
{
    struct Case {
        LONG bits;
        std::vector<BYTE> pixel;
    };
    // In 0x00112233 red is 0x33, green 0x22 and blue 0x11. At 32 bits the bytes run blue, green,
    // red, top byte. At 24 bits the low byte, red, goes first although the bitmap was created as
    // BGR. At 8 bits only the low byte is kept.
    for (const Case& c : { Case { 32, { 0x11, 0x22, 0x33, 0x00 } }, Case { 24, { 0x33, 0x22, 0x11 } },
                           Case { 8, { 0x33 } } }) {
        // The fill of ones differs from each expected byte, including the zero fourth byte, so a
        // byte that Clear skips shows up.
        auto bitmap = Made(3, 2, c.bits, 0xFFFFFFFF);
        bitmap->Clear(0x00112233, nullptr);
        for (LONG y = 0; y < 2; ++y)
            for (LONG x = 0; x < 3; ++x)
                EXPECT_EQ(std::vector<BYTE>(bitmap->GetBits(CPoint(x, y)), bitmap->GetBits(CPoint(x, y)) + c.bits / 8),
                          c.pixel)
                    << c.bits;
    }
    // Only the clip rectangle, within the given one.
    auto bitmap = Made(4, 4, 8, 0);
    // The clip (1,1)-(4,4) and the given (0,0)-(2,2) meet in (1,1)-(2,2). Right and bottom are
    // exclusive, so that is one pixel. (0, 0) lies only in the given rectangle and (2, 1) only in
    // the clip.
    bitmap->SetClipRect(CRect(1, 1, 4, 4));
    const CRect within(0, 0, 2, 2);
    bitmap->Clear(0x55, &within);
    EXPECT_EQ(bitmap->GetPixel(1, 1), 0x55u);
    EXPECT_EQ(bitmap->GetPixel(0, 0), 0u);
    EXPECT_EQ(bitmap->GetPixel(2, 1), 0u);
}

TEST(LockedBitmap, BitBltCopiesOnlyTheOverlap)
{
    auto source = Made(4, 4, 8);
    // Each byte names its own place, y in the high digit and x in the low one, so a copied value
    // tells which source pixel it came from.
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 4; ++x)
            *source->GetBits(CPoint(x, y)) = BYTE(y * 16 + x);
    auto dest = Made(4, 4, 8, 0xEE);
    // Destination (x, y) takes source (x + 1, y - 2). Column 3 would need source column 4 and row
    // 1 would need source row -1, so both keep 0xEE.
    dest->BitBlt(-1, 2, 4, 4, source.get(), 0, 0);
    EXPECT_EQ(dest->GetPixel(0, 2), 0x01u) << "source (1, 0)";
    EXPECT_EQ(dest->GetPixel(2, 3), 0x13u) << "source (3, 1)";
    EXPECT_EQ(dest->GetPixel(3, 3), 0xEEu) << "no source pixel for it";
    EXPECT_EQ(dest->GetPixel(0, 1), 0xEEu);
}

TEST(LockedBitmap, Combine8Operations)
{
    struct Case {
        int operation;
        BYTE s, d, expected;
    };
    // Worked values: 3 averages, (100 + 50) / 2 = 75; 4, 5 and 6 are the bitwise and, or and
    // exclusive or; 7 multiplies as fractions of 255, 128 * 200 / 255 = 100. An operation without
    // a meaning, such as 9, leaves the destination byte.
    const Case cases[] = {
        { 0, 255, 77, 0 }, { 1, 255, 77, 77 }, { 2, 255, 77, 255 }, { 3, 100, 50, 75 }, { 4, 0x0F, 0x3C, 0x0C },
        { 5, 0x0F, 0x30, 0x3F }, { 6, 0xFF, 0x0F, 0xF0 }, { 7, 255, 77, 77 }, { 7, 128, 200, 100 }, { 9, 1, 2, 2 },
    };
    for (const Case& c : cases) {
        auto dest = Made(2, 1, 8, c.d);
        auto source = Made(2, 1, 8, c.s);
        dest->Combine8(0, 0, 2, 1, source.get(), 0, 0, c.operation);
        EXPECT_EQ(dest->GetPixel(1, 0), c.expected) << "operation " << c.operation;
    }
    // mul(255, x) is x for every byte.
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(LockedBitmap::Mul(255, x), x);
}

TEST(LockedBitmap, ContentBoundsChannelsAndAlpha)
{
    auto bitmap = Made(10, 10, 32, 0);
    // Bounds are the smallest rectangle round the pixels that differ from the given value, with
    // right and bottom exclusive. Pixels (5, 7) and (2, 3) together give (2, 3)-(6, 8).
    bitmap->SetAlpha(CRect(5, 7, 6, 8), 255);
    EXPECT_EQ(bitmap->GetContentBounds(0), CRect(5, 7, 6, 8));
    bitmap->SetAlpha(CRect(2, 3, 3, 4), 9);
    EXPECT_EQ(bitmap->GetContentBounds(0), CRect(2, 3, 6, 8));
    // This part starts one column right of the last marked pixel and reaches past the bitmap's
    // edge. Finding nothing gives the all-zero rectangle, not an empty one at the part's corner.
    const CRect part(6, 0, 20, 20);
    EXPECT_EQ(bitmap->GetContentBounds(0, &part), CRect(0, 0, 0, 0));
    EXPECT_FALSE(bitmap->IsFullyOpaque());

    EXPECT_EQ(bitmap->GetChannel(4), nullptr);
    EXPECT_EQ(bitmap->GetChannel(-2), nullptr);
    // The channel comes back as a new 8-bit bitmap that the caller must delete. It is a copy, so
    // the alpha changes made further down don't reach it.
    std::unique_ptr<LockedBitmap> alpha(bitmap->GetChannel(3));
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->GetBitsPerPixel(), 8);
    EXPECT_EQ(alpha->GetPixel(5, 7), 255u);
    std::unique_ptr<LockedBitmap> extracted(bitmap->ExtractAlpha());
    ASSERT_TRUE(extracted);
    EXPECT_EQ(extracted->GetPixel(2, 3), 9u);

    // A mask byte m leaves alpha mul(255 - m, alpha).
    auto mask = Made(10, 10, 8, 0);
    // With m = 128 the factor is 255 - 128 = 127, so the alpha of 255 at (5, 7) becomes 127.
    mask->Clear(128, nullptr);
    bitmap->ApplyAlphaMask(mask.get(), 0);
    EXPECT_EQ(bitmap->GetPixel(5, 7) >> 24, DWORD(LockedBitmap::Mul(127, 255)));
    // Without a mask, the second argument becomes the alpha of the whole bitmap.
    bitmap->ApplyAlphaMask(nullptr, 255);
    EXPECT_TRUE(bitmap->IsFullyOpaque());

    // The copy taken before masking still holds 255 and 9, and now lands in byte 0 of each pixel.
    bitmap->SetChannel(0, alpha.get());
    EXPECT_EQ(*bitmap->GetBits(CPoint(5, 7)), 255);

    // The 10 x 10 bitmap has 100 pixels: one 255, one 9 and 98 zeros in channel 0.
    DWORD counts[256] = {};
    ASSERT_TRUE(bitmap->GetHistogram(counts, 0));
    EXPECT_EQ(counts[255], 1u);
    EXPECT_EQ(counts[9], 1u) << "the pixel whose alpha was 9";
    EXPECT_EQ(counts[0], 98u);
}

// A pixel reads its own bytes only: the last pixel of a 24-bit row that ends
// the pixel memory reads no further.
TEST(LockedBitmap, GetPixelReadsThePixelsOwnBytes)
{
    struct Case {
        LONG bits;
        Kernel::ColourOrder order;
        std::vector<BYTE> bytes;
        DWORD expected;
    };
    // The result has red in the low byte whatever the memory order is, so BGR bytes 1, 2, 3 give
    // 0x010203 and RGB bytes give 0x030201. The fourth byte goes on top at 32 bits, and the top is
    // zero at 24.
    const Case cases[] = {
        { 32, Kernel::ColourOrder_BGR, { 1, 2, 3, 4 }, 0x04010203 },
        { 32, Kernel::ColourOrder_RGB, { 1, 2, 3, 4 }, 0x04030201 },
        { 24, Kernel::ColourOrder_BGR, { 1, 2, 3 }, 0x00010203 },
        { 24, Kernel::ColourOrder_RGB, { 1, 2, 3 }, 0x00030201 },
        { 8, Kernel::ColourOrder_BGR, { 7 }, 7 },
    };
    for (const Case& c : cases) {
        LockedLTB bitmap;
        // Four 24-bit pixels fill 12 bytes, which needs no row padding, so a four-byte read at
        // pixel 3 would leave the row.
        ASSERT_TRUE(bitmap.Create(4, 1, c.bits, c.order, Kernel::Origin_TopDown, false, 0));
        std::copy(c.bytes.begin(), c.bytes.end(), bitmap.GetBits(CPoint(3, 0)));
        EXPECT_EQ(bitmap.GetPixel(3, 0), c.expected) << c.bits;
        EXPECT_EQ(bitmap.GetPixel(4, 0), 0u);
        EXPECT_EQ(bitmap.GetPixel(-1, 0), 0u);
    }
}

TEST(LockedBitmap, ResampleFromTakesTheNearestSourcePixel)
{
    auto source = Made(4, 4, 8);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 4; ++x)
            *source->GetBits(CPoint(x, y)) = BYTE(y * 16 + x);
    auto dest = Made(8, 8, 8, 0xEE);
    // Half scale: destination pixel i samples source (i + 0.5) / 2 - 0.5.
    CLtGeneral halve(CRect(0, 0, 4, 4), CRect(0, 0, 8, 8));
    // The transform leads from destination to source. Pixel 7 samples 7.5 / 2 - 0.5 = 3.25, which
    // rounds to source pixel 3 in both directions, hence 0x33.
    dest->ResampleFrom(source.get(), halve);
    EXPECT_EQ(dest->GetPixel(1, 0), 0x00u) << "0.25";
    EXPECT_EQ(dest->GetPixel(2, 0), 0x01u) << "0.75";
    EXPECT_EQ(dest->GetPixel(7, 7), 0x33u);
    // Exactly halfway goes to the higher pixel; positions off the source stay.
    auto shifted = Made(4, 1, 8, 0xEE);
    // Destination x samples x + 0.5. Pixel 0 gives 0.5 and takes source 1; pixel 3 gives 3.5,
    // rounds to 4, which is off the source, and keeps 0xEE.
    shifted->ResampleFrom(source.get(), CLtGeneral(1, 0, 0.5, 0, 1, 0));
    EXPECT_EQ(shifted->GetPixel(0, 0), 0x01u);
    EXPECT_EQ(shifted->GetPixel(3, 0), 0xEEu);
    auto other = Made(8, 8, 24);
    other->ResampleFrom(source.get(), halve);
    EXPECT_EQ(*other->GetBits(CPoint(0, 0)), 0) << "different depths are left alone";
}

} // namespace
