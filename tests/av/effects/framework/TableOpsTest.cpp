/*
 * Checks the luminance formula and the two operations that replace pixel colours through lookup
 * tables. Small cases push a single pixel through ProcessFrame with RunOnPixel and compare its
 * bytes, which lie in the order blue, green, red, alpha. The larger colour-table test calls
 * ExecuteBitmaps directly, switching the processor-feature override so that both settings must
 * give the same table entries. The last test confirms that pixels outside the required rectangle
 * keep their values.
 */
#include "EffectTestFrames.h"

#include "effects/Luminance.h"
#include "effects/ops/ColourTableOp.h"
#include "effects/ops/LumTableOp.h"

#include <Kernel/ProcessorFeatures.h>

#include <gtest/gtest.h>

#include <random>

using namespace QuarnAV;
using namespace EffectTest;

namespace {

// One pixel run through an operation in place; returns the four bytes after.
std::array<BYTE, 4> RunOnPixel(CEffectOp& op, std::array<BYTE, 4> pixel, Kernel::PixelFormat format)
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(1, 1, format, true, true);
    // Three bytes for the 24-bit format, four for the 32-bit ones. With three, the fourth input
    // byte is not used and the fourth returned byte stays 0.
    const LONG bytes = bitmap->GetBytesPerPixel();
    for (LONG c = 0; c < bytes; ++c)
        bitmap->GetBits()[c] = pixel[size_t(c)];
    Kernel::CPtr<CVideoFrame> input = FrameOf(bitmap, CRect(0, 0, 1, 1), CRect(0, 0, 1, 1));
    Kernel::CPtr<CVideoFrame> output;
    CBitmapAllocator allocator;
    EXPECT_EQ(op.ProcessFrame(output, input, &allocator, CRect(0, 0, 1, 1)), CmdResult_Done);
    std::array<BYTE, 4> after { 0, 0, 0, 0 };
    for (LONG c = 0; c < bytes; ++c)
        after[size_t(c)] = output->GetBitmap()->GetBits()[c];
    return after;
}

} // namespace

TEST(Luminance, WeighsRedGreenAndBlue)
{
    // The results for pure blue, green and red add up to full white: 29 + 150 + 76 = 255.
    struct Case { BYTE b, g, r, y; };
    for (const Case& c : { Case { 0, 0, 0, 0 }, Case { 255, 255, 255, 255 }, Case { 255, 0, 0, 29 },
                           Case { 0, 255, 0, 150 }, Case { 0, 0, 255, 76 }, Case { 128, 128, 128, 128 } })
        EXPECT_EQ(Effects::Luminance(c.b, c.g, c.r), c.y) << int(c.b) << " " << int(c.g) << " " << int(c.r);
}

TEST(ColourTableOp, IdentityTablesChangeNothingAndAlphaIsNeverWritten)
{
    Kernel::CPtr<Effects::CColourTableOp> op(new Effects::CColourTableOp);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(op->GetTable(c)[i], i);
    EXPECT_EQ(RunOnPixel(*op, { 1, 2, 3, 44 }, Kernel::PixelFormat_32Alpha), (std::array<BYTE, 4> { 1, 2, 3, 44 }));

    // Each table acts on its own byte only; the fourth byte stays.
    BYTE plus[256], times2[256], zero[256] = {};
    // The casts wrap, so entry 255 of plus is 0 and entry 128 of times2 is 0. The pixel below
    // stays clear of that: 10 becomes 11, 20 becomes 40, and 30 becomes 0 through the zero table.
    for (int i = 0; i < 256; ++i) {
        plus[i] = BYTE(i + 1);
        times2[i] = BYTE(2 * i);
    }
    op->SetTable(0, plus);
    op->SetTable(1, times2);
    op->SetTable(2, zero);
    op->SetTable(3, zero); // no such channel: ignored
    EXPECT_EQ(RunOnPixel(*op, { 10, 20, 30, 200 }, Kernel::PixelFormat_32Alpha),
              (std::array<BYTE, 4> { 11, 40, 0, 200 }));
    EXPECT_EQ(RunOnPixel(*op, { 10, 20, 30, 0 }, Kernel::PixelFormat_24), (std::array<BYTE, 4> { 11, 40, 0, 0 }));
}

// multiple of the vector's sixteen pixels, in place and into another bitmap;
// three tables of their own and one table for all three.
TEST(ColourTableOp, VectorAndPlainRowsGiveTheTablesEntries)
{
    // The fixed seed makes each run use the same tables and pixels. All data comes from this one
    // generator, so adding or moving a draw changes everything drawn after it.
    std::mt19937 random(43);
    for (const bool shared : { false, true }) {
        SCOPED_TRACE(shared ? "one table" : "three tables");
        Kernel::CPtr<Effects::CColourTableOp> op(new Effects::CColourTableOp);
        BYTE tables[3][256];
        for (int c = 0; c < 3; ++c) {
            for (BYTE& entry : tables[c])
                entry = BYTE(random());
            // The second and third tables are drawn and then overwritten with the first, so all
            // three channels hold equal entries in the shared pass.
            if (shared && c)
                std::copy_n(tables[0], 256, tables[c]);
            op->SetTable(c, tables[c]);
        }
        // 45 pixels are two full groups of sixteen and 13 left over, so a row also exercises the
        // handling of an incomplete group.
        constexpr LONG w = 45, h = 3;
        const auto fill = [&](CBitmap& bitmap) {
            bitmap.CreateEx(w, h, Kernel::PixelFormat_32Alpha, false, true);
            for (LONG y = 0; y < h; ++y)
                for (LONG x = 0; x < w * 4; ++x)
                    bitmap.GetBits(CPoint(0, y))[x] = BYTE(random());
        };
        const auto copy = [&](const CBitmap& of) {
            Kernel::CPtr<CBitmap> made(new CBitmap);
            made->CreateEx(w, h, Kernel::PixelFormat_32Alpha, false, true);
            for (LONG y = 0; y < h; ++y)
                std::copy_n(of.GetBits(CPoint(0, y)), w * 4, made->GetBits(CPoint(0, y)));
            return made;
        };
        Kernel::CPtr<CBitmap> input(new CBitmap), apart(new CBitmap);
        fill(*input);
        // The separate output starts with random bytes of its own, which makes an alpha byte
        // copied from the input distinguishable from one left alone.
        fill(*apart);
        const CRect all(0, 0, w, h);
        for (const bool vector : { false, true }) {
            SCOPED_TRACE(vector);
            Kernel::OverrideAVX512VBMIAvailable(vector);
            // Fresh copies for each setting, because the calls below overwrite their output and
            // the second pass must start from the same bytes.
            Kernel::CPtr<CBitmap> inPlace = copy(*input), into = copy(*apart);
            // The same bitmap is output and input here, so an entry must be looked up from a byte
            // before that byte is replaced.
            EXPECT_EQ(op->ExecuteBitmaps(inPlace, inPlace, nullptr, all, all), CmdResult_Done);
            EXPECT_EQ(op->ExecuteBitmaps(into, input, nullptr, all, all), CmdResult_Done);
            for (LONG y = 0; y < h; ++y)
                for (LONG x = 0; x < w; ++x) {
                    const BYTE* from = input->GetBits(CPoint(x, y));
                    for (int c = 0; c < 4; ++c) {
                        const BYTE want = c < 3 ? tables[c][from[c]] : from[3];
                        ASSERT_EQ(inPlace->GetBits(CPoint(x, y))[c], want) << x << ", " << y << ", " << c;
                        // The fourth byte must still be the output's own earlier value, not the
                        // input's: the operation leaves alpha alone and does not carry it across.
                        ASSERT_EQ(into->GetBits(CPoint(x, y))[c], c < 3 ? want : apart->GetBits(CPoint(x, y))[3])
                            << x << ", " << y << ", " << c;
                    }
                }
        }
    }
    // The last pass leaves the override set to true; an empty value withdraws it for the tests
    // that follow.
    Kernel::OverrideAVX512VBMIAvailable(std::nullopt);
}

TEST(LumTableOp, GreyRampAndColourEntries)
{
    Kernel::CPtr<Effects::CLumTableOp> op(new Effects::CLumTableOp);
    EXPECT_EQ(op->GetTable()[0], 0u);
    EXPECT_EQ(op->GetTable()[255], 0xFFFFFFu);
    // Pure blue has luminance 29; the alpha byte keeps its value.
    EXPECT_EQ(RunOnPixel(*op, { 255, 0, 0, 77 }, Kernel::PixelFormat_32Alpha), (std::array<BYTE, 4> { 29, 29, 29, 77 }));

    // An entry holds red low, then green, then blue.
    COLORREF table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = RGB(i, 0, 255 - i);
    // Replaces the loop's RGB(29, 0, 226) at the index pure blue selects. Red 1, green 2 and blue
    // 3 then appear in the pixel as 3, 2, 1, since blue is stored first.
    table[29] = RGB(1, 2, 3);
    op->SetTable(table);
    EXPECT_EQ(RunOnPixel(*op, { 255, 0, 0, 77 }, Kernel::PixelFormat_32Alpha), (std::array<BYTE, 4> { 3, 2, 1, 77 }));
    // Black has luminance 0 and picks entry 0, RGB(0, 0, 255), hence 255 in the blue byte. The
    // final 0 comes from RunOnPixel, as this format has no fourth byte.
    EXPECT_EQ(RunOnPixel(*op, { 0, 0, 0, 5 }, Kernel::PixelFormat_24), (std::array<BYTE, 4> { 255, 0, 0, 0 }));
}

TEST(TableOps, WorkOnlyInsideTheRequiredRectangle)
{
    Kernel::CPtr<CBitmap> bitmap = PatternBitmap(6, 5, Kernel::PixelFormat_32Alpha, false);
    Kernel::CPtr<CVideoFrame> input = FrameOf(bitmap, CRect(0, 0, 6, 5), CRect(0, 0, 6, 5));
    Kernel::CPtr<Effects::CLumTableOp> op(new Effects::CLumTableOp);
    Kernel::CPtr<CVideoFrame> output;
    CBitmapAllocator allocator;
    // Right and bottom are exclusive, so this covers columns 2 and 3 of rows 1 to 3, six pixels in
    // all.
    const CRect required(2, 1, 4, 4);
    ASSERT_EQ(op->ProcessFrame(output, input, &allocator, required), CmdResult_Done);
    for (LONG y = 0; y < 5; ++y)
        for (LONG x = 0; x < 6; ++x) {
            // Reads the input's bitmap and not the output frame, so the test also depends on the
            // operation having worked in place.
            const BYTE* p = bitmap->GetBits(CPoint(x, y));
            const auto before = Pattern(x, y);
            const BYTE grey = Effects::Luminance(before[0], before[1], before[2]);
            const bool inside = required.PtInRect(CPoint(x, y)) != FALSE;
            EXPECT_EQ(p[0], inside ? grey : before[0]) << x << ", " << y;
            EXPECT_EQ(p[2], inside ? grey : before[2]) << x << ", " << y;
            EXPECT_EQ(p[3], before[3]);
        }
}
