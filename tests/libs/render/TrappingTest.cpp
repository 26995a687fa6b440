// Trapping of a plate: the lighter colour's ink spreads into the darker
// colour beside it by the trap width, at the trap percentage.
#include <QuarnGDI/contexts/Trapping.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace QuarnGDI;

namespace {

// A plate drawn from strings, one a row and a character a pixel: 'L' light
// with ink 200 on the plate, 'D' dark with none, 'W' paper, 'M' between L
// and D with ink 100 (an anti-aliased edge), 'S' inked like L but as dark
// as D, 't' dark small text.
struct Plate {
    int width = 0, height = 0;
    std::vector<BYTE> lightness, inks, text;
    explicit Plate(const std::vector<std::string> &rows)
    {
        height = int(rows.size());
        width = int(rows[0].size());
        for (const std::string &row : rows)
            for (char c : row) {
                lightness.push_back(c == 'L' ? 220 : c == 'M' ? 120 : c == 'W' ? 255 : 30);
                inks.push_back(c == 'L' || c == 'S' ? 200 : c == 'M' ? 100 : 0);
                text.push_back(c == 't');
            }
    }
    // Ink per pixel: '.' none, '+' 100, '#' 200, 'x' anything else.
    std::string Row(int y) const
    {
        std::string out;
        for (int x = 0; x < width; ++x) {
            const int ink = inks[size_t(y) * width + x];
            out += ink == 0 ? '.' : ink == 100 ? '+' : ink == 200 ? '#' : 'x';
        }
        return out;
    }
};

TEST(Trapping, TheLighterInkSpreadsIntoTheDarkerByTheTrapWidth)
{
    const struct {
        const char *what;
        std::vector<std::string> rows;
        int graphic, text, percent;
        std::vector<std::string> expected;
    } cases[] = {
        { "a band of three", { "LLLDDDDDD" }, 3, 0, 100, { "######..." } },
        { "half the ink", { "LLLDDDDDD" }, 2, 0, 50, { "###++...." } },
        { "from either side", { "DDDDLDDDD" }, 2, 0, 100, { "..#####.." } },
        { "no width, no trap", { "LLLDDDDDD" }, 0, 0, 100, { "###......" } },
        { "no percentage, no trap", { "LLLDDDDDD" }, 3, 3, 0, { "###......" } },
        { "paper spreads no ink", { "WWWDDDDDD" }, 3, 0, 100, { "........." } },
        { "equal lightness, no trap", { "SSSDDDDDD" }, 3, 0, 100, { "###......" } },
        // The anti-aliased pixel is part of the band, not where it starts.
        { "across an anti-aliased edge", { "LLLMDDDDD" }, 3, 0, 100, { "######..." } },
        { "small text takes the text width", { "LLLtttttt" }, 4, 1, 100, { "####....." } },
        { "paper beside the dark colour does not stop the band",
          { "WWWWWW", "LLLDDD", "LLLDDD" },
          2, 0, 100,
          { "......", "#####.", "#####." } },
        { "in two dimensions, by distance",
          { "LLLDDD", "LLLDDD", "DDDDDD", "DDDDDD" },
          2, 0, 100,
          { "#####.", "#####.", "####..", "###..." } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Plate plate(c.rows);
        TrapPlate(plate.width, plate.height, plate.lightness.data(), plate.text.data(), plate.inks.data(), c.graphic,
                  c.text, c.percent);
        for (int y = 0; y < plate.height; ++y) EXPECT_EQ(plate.Row(y), c.expected[size_t(y)]) << "row " << y;
    }
}

}  // namespace
