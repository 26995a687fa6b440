// An opaque solid colour blended through coverage, as the screen's glyph
// masks and tiny shapes are: over pieces of every width from one pixel to
// past sixteen, on pixels some of which have the colour already, each pixel
// comes out as the blend worked pixel by pixel gives it: the colour where
// fully covered, untouched where not covered, and otherwise the colour over
// the pixel; a four of pixels all of the colour keeps them, and a pixel of
// the colour past the last whole four keeps it.
#include "RenderCheck.h"
#include <QuarnGDI/contexts/DrawState.h>
#include <Kernel/ProcessorFeatures.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

using namespace QuarnGDI;
using namespace rendercheck;

namespace opaquecoverage {

// The coverage entry points of a bitmap context, opened to the test.
class CExposedRC : public CBitmapRC {
public:
    using CBitmapRC::CBitmapRC;
    using CBitmapRC::FillDeviceCoverage;
    using CBitmapRC::FillDeviceCoveragePieces;
};

// p * a / 255 rounded, channel by channel.
DWORD Scale(DWORD p, unsigned a)
{
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned t = ((p >> shift) & 0xFF) * a + 128;
        out |= DWORD((t + (t >> 8)) >> 8) << shift;
    }
    return out;
}

// An opaque colour over a premultiplied pixel at coverage c.
DWORD Over(DWORD dst, DWORD colour, unsigned c)
{
    return Scale(colour, c) + Scale(dst, 255 - c);
}

// The row blended as the glyph path does it: fours from the row's start,
// then the pixels left one by one.
void Expected(DWORD *dst, const BYTE *cov, int n, DWORD colour)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        bool none = true, all = true, same = true;
        for (int k = i; k < i + 4; ++k) {
            none = none && cov[k] == 0;
            all = all && cov[k] == 255;
            same = same && dst[k] == colour;
        }
        if (none || same) continue;
        for (int k = i; k < i + 4; ++k) dst[k] = all ? colour : Over(dst[k], colour, cov[k]);
    }
    for (; i < n; ++i)
        if (cov[i] == 255)
            dst[i] = colour;
        else if (cov[i] && dst[i] != colour)
            dst[i] = Over(dst[i], colour, cov[i]);
}

TEST(QuarnGDIOpaqueCoverage, EveryWidthBlendsAsPixelByPixel)
{
    constexpr int kRows = 5, kCanvasW = 64;
    const COLORREF ink = RGB(200, 90, 37);
    const DWORD colour = 0xFF000000u | (200u << 16) | (90u << 8) | 37u;
    std::mt19937 random(7);
    // Coverage as glyphs have it: mostly empty or full, some edges.
    const auto coverage = [&]() -> BYTE {
        const unsigned r = random() % 8;
        return r < 3 ? 0 : r < 6 ? 255 : BYTE(random() % 256);
    };
    // Pixels of the colour, others opaque, and some see-through.
    const auto pixel = [&]() -> DWORD {
        const unsigned r = random() % 4;
        if (r == 0) return colour;
        const DWORD a = r == 1 ? 0x80u : 0xFFu;
        const auto channel = [&] { return DWORD(random() % (a + 1)); };
        return (a << 24) | (channel() << 16) | (channel() << 8) | channel();
    };
    const CFillSolid fill(ink);
    // The eight-pixel path where the processor has it, and the four-pixel
    // path beneath it.
    for (bool wide : { true, false })
    for (bool pieces : { false, true })
        for (int width = 1; width <= 21; ++width)
            for (int left : { 0, 3, 30 }) {
                Kernel::OverrideAVX2Available(wide ? std::nullopt : std::optional<bool>(false));
                SCOPED_TRACE(testing::Message() << (wide ? "" : "four at a time, ") << (pieces ? "pieces" : "one mask") << ", width " << width
                                                << ", at " << left);
                std::vector<BYTE> mask(size_t(width) * kRows);
                for (BYTE &c : mask) c = coverage();
                // One row all of the colour already.
                Kernel::CPtr<CLtBitmap> canvas = Canvas(kCanvasW, kRows + 2, 0xFFFFFFFF);
                std::vector<DWORD> expected(size_t(kCanvasW) * (kRows + 2));
                for (int y = 0; y < kRows + 2; ++y) {
                    auto *row = reinterpret_cast<DWORD *>(canvas->GetBits(CPoint(0, y)));
                    for (int x = 0; x < kCanvasW; ++x) row[x] = y == 2 ? colour : pixel();
                    std::copy(row, row + kCanvasW, expected.begin() + std::ptrdiff_t(y) * kCanvasW);
                }
                const CRect rect(left, 1, left + width, 1 + kRows);
                for (int y = 0; y < kRows; ++y)
                    Expected(expected.data() + std::ptrdiff_t(y + 1) * kCanvasW + left, mask.data() + y * width, width,
                             colour);

                CExposedRC rc(canvas.Get());
                CDrawState state;
                state.clip = CRect(0, 0, kCanvasW, kRows + 2);
                if (pieces)
                    rc.FillDeviceCoveragePieces({ CCoveragePiece { mask.data(), width, rect } }, fill, state);
                else
                    rc.FillDeviceCoverage(mask.data(), width, rect, fill, nullptr, state);
                int wrong = 0;
                for (int y = 0; y < kRows + 2; ++y)
                    for (int x = 0; x < kCanvasW; ++x)
                        if (Pixel(*canvas, x, y) != expected[size_t(y) * kCanvasW + x] && ++wrong <= 3)
                            ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << Pixel(*canvas, x, y)
                                          << " for " << expected[size_t(y) * kCanvasW + x];
                EXPECT_EQ(wrong, 0);
            }
    Kernel::OverrideAVX2Available(std::nullopt);
}

}  // namespace opaquecoverage
