#include <Kernel/HSL.h>
#include <Kernel/ProcessorFeatures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

// The table-driven shift gives the bytes of the two conversions it stands for,
// over colours in steps of 3 on each byte (every pair of highest and lowest
// bytes that differ by a multiple of 3, many exact half degrees among them) and
// random ones, for offsets that wrap the hue both ways and push saturation and
// lightness past their ends.
TEST(HSLShift, GivesTheBytesOfTheConversions)
{
    struct Offsets { int hue, saturation, lightness; };
    const Offsets cases[] = { { 0, 0, 0 }, { 54, 51, 0 }, { -200, -300, 40 }, { 725, 10, -255 }, { 180, 255, 255 } };
    std::vector<COLORREF> colours;
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3)
                colours.push_back(RGB(r, g, b));
    std::mt19937 random(43);
    for (int i = 0; i < 200000; ++i)
        colours.push_back(COLORREF(random() & 0xFFFFFF));
    for (const Offsets& o : cases) {
        SCOPED_TRACE(o.hue);
        const Kernel::CHSLShift shift(o.hue, o.saturation, o.lightness);
        int wrong = 0;
        for (COLORREF colour : colours) {
            int h, s, l;
            Kernel::RGBToHSL(colour, h, s, l);
            const COLORREF want =
                Kernel::HSLToRGB(h + o.hue, std::clamp(s + o.saturation, 0, 255), std::clamp(l + o.lightness, 0, 255));
            if (shift(colour) != want && ++wrong <= 5)
                ADD_FAILURE() << std::hex << colour << ": " << shift(colour) << " for " << want;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Offsets from outside (an effect's stored values) may lie anywhere in an int:
// past a whole range they saturate like the range's ends, with no overflow.
TEST(HSLShift, OffsetsPastTheRangesSaturate)
{
    const Kernel::CHSLShift extreme(INT_MAX, INT_MAX, INT_MIN);
    const Kernel::CHSLShift ends(INT_MAX % 360, 255, -255);
    const Kernel::CHSLShift other(INT_MIN, INT_MIN, INT_MAX);
    const Kernel::CHSLShift otherEnds(((INT_MIN % 360) + 360) % 360, -255, 255);
    for (COLORREF colour : { RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 30, 90), RGB(1, 2, 3), RGB(128, 128, 127) }) {
        EXPECT_EQ(extreme(colour), ends(colour)) << std::hex << colour;
        EXPECT_EQ(other(colour), otherEnds(colour)) << std::hex << colour;
    }
}

namespace {

// Every pair of highest and lowest bytes with the third byte at each end, in
// between and random, in a random order of the three, then every colour whose
// hue is exactly half way between two whole degrees (about 250,000, which
// RGBToHSL's doubles round either way), and one to end off a multiple of four.
const std::vector<COLORREF>& PairsAndHalfDegrees()
{
    static const std::vector<COLORREF> made = [] {
        std::vector<COLORREF> colours;
        std::mt19937 random(7);
        for (int high = 0; high < 256; ++high)
            for (int low = 0; low <= high; ++low)
                for (int mid : { low, high, (low + high) / 2, low + int(random() % unsigned(high - low + 1)) }) {
                    const int order = int(random() % 6);
                    const int c[6][3] = { { high, mid, low }, { high, low, mid }, { mid, high, low },
                                          { low, high, mid }, { mid, low, high }, { low, mid, high } };
                    colours.push_back(RGB(c[order][0], c[order][1], c[order][2]));
                }
        for (int r = 0; r < 256; ++r)
            for (int g = 0; g < 256; ++g)
                for (int b = 0; b < 256; ++b) {
                    const int high = std::max({ r, g, b }), low = std::min({ r, g, b }), d = high - low;
                    if (d == 0)
                        continue;
                    const int num = high == r ? g - b : high == g ? b - r : r - g;
                    if ((120 * num + d) % (2 * d) == 0)
                        colours.push_back(RGB(r, g, b));
                }
        colours.push_back(RGB(1, 2, 3));
        return colours;
    }();
    return made;
}

// Rows of 32-bit pixels (through each of the vector paths and without them) and
// of 24-bit pixels give the bytes of the shift one colour at a time, alpha
// kept, in place as well.
template <class Shift>
void ExpectRowsGiveEachColoursBytes(const Shift& shift, const std::vector<COLORREF>& colours)
{
    for (int bytes : { 4, 3 })
        // Plain loops, SSE2, AVX2 and AVX-512 as far as the processor has them.
        for (int path : { 0, 1, 2, 3 }) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes, path " << path);
            Kernel::OverrideSSEAvailable(path > 0);
            Kernel::OverrideAVX2Available(path > 1);
            Kernel::OverrideAVX512VBMIAvailable(path > 2);
            std::vector<BYTE> in(colours.size() * size_t(bytes)), out(in.size());
            for (size_t i = 0; i < colours.size(); ++i) {
                BYTE* p = &in[i * size_t(bytes)];
                p[0] = GetBValue(colours[i]);
                p[1] = GetGValue(colours[i]);
                p[2] = GetRValue(colours[i]);
                if (bytes == 4)
                    p[3] = BYTE(i * 37);
            }
            shift.ShiftPixels(out.data(), in.data(), colours.size(), bytes);
            std::vector<BYTE> inPlace(in);
            shift.ShiftPixels(inPlace.data(), inPlace.data(), colours.size(), bytes);
            EXPECT_EQ(inPlace, out);
            int wrong = 0;
            for (size_t i = 0; i < colours.size(); ++i) {
                const BYTE* p = &out[i * size_t(bytes)];
                const COLORREF want = shift(colours[i]);
                if ((RGB(p[2], p[1], p[0]) != want || (bytes == 4 && p[3] != BYTE(i * 37))) && ++wrong <= 5)
                    ADD_FAILURE() << std::hex << colours[i] << ": " << RGB(p[2], p[1], p[0]) << " for " << want;
            }
            EXPECT_EQ(wrong, 0);
        }
    Kernel::OverrideSSEAvailable(std::nullopt);
    Kernel::OverrideAVX2Available(std::nullopt);
    Kernel::OverrideAVX512VBMIAvailable(std::nullopt);
}

const struct
{
    int hue, saturation, lightness;
} s_rowCases[] = { { 54, 51, 0 }, { -200, -300, 40 }, { 359, 255, -17 } };

} // namespace

TEST(HSLShift, RowsGiveTheBytesOfEachColour)
{
    const std::vector<COLORREF>& colours = PairsAndHalfDegrees();
    for (const auto& o : s_rowCases) {
        SCOPED_TRACE(o.hue);
        ExpectRowsGiveEachColoursBytes(Kernel::CHSLShift(o.hue, o.saturation, o.lightness), colours);
    }
}

TEST(FastHSLShift, RowsGiveTheBytesOfEachColour)
{
    const std::vector<COLORREF>& colours = PairsAndHalfDegrees();
    for (const auto& o : s_rowCases) {
        SCOPED_TRACE(o.hue);
        ExpectRowsGiveEachColoursBytes(Kernel::CFastHSLShift(o.hue, o.saturation, o.lightness), colours);
    }
}

// The fast shift's bytes are the exact shift's or one above (a byte half way
// between two, always rounded up), over every pair of highest and lowest bytes
// and every half-degree hue, for shifts that wrap the hue both ways, push
// saturation and lightness past their ends, or leave them; and few differ.
TEST(FastHSLShift, EachByteIsTheExactShiftsOrOneAbove)
{
    const std::vector<COLORREF>& colours = PairsAndHalfDegrees();
    const struct { int hue, saturation, lightness; } cases[] = {
        { 0, 0, 0 }, { 54, 51, 0 }, { -200, -300, 40 }, { 725, 10, -255 }, { 180, 255, 255 }, { 359, -30, 17 }
    };
    for (const auto& o : cases) {
        SCOPED_TRACE(o.hue);
        const Kernel::CHSLShift exact(o.hue, o.saturation, o.lightness);
        const Kernel::CFastHSLShift fast(o.hue, o.saturation, o.lightness);
        EXPECT_TRUE(fast.Is(o.hue, o.saturation, o.lightness));
        int wrong = 0, above = 0;
        for (COLORREF colour : colours) {
            const COLORREF want = exact(colour), made = fast(colour);
            for (int shiftBy : { 0, 8, 16 }) {
                const int difference = int((made >> shiftBy) & 0xFF) - int((want >> shiftBy) & 0xFF);
                above += difference == 1;
                if (difference != 0 && difference != 1 && ++wrong <= 5)
                    ADD_FAILURE() << std::hex << colour << ": " << made << " for " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_LT(above, int(colours.size() * 3 / 50));
    }
}
