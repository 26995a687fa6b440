#include <Kernel/HSL.h>

#include <gtest/gtest.h>

#include <algorithm>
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
