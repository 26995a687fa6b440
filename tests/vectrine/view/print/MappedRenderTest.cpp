// Plates drawn through a colour map with trapping: small text is told from
// other drawing where it reaches the bitmap, and traps by the text width.
#include "view/print/MappedRender.h"

#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/FontSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/Trapping.h>
#include <QuarnUiGdi/SeparationDrawMode.h>

#include <gtest/gtest.h>
#include <vngdi.h>

#include <cwchar>

namespace {

TEST(MappedRender, SmallTextTrapsByTheTextWidth)
{
    // 72 dots an inch: a pixel is 1000 units. Yellow ground, bold dark blue
    // letters 40 pixels high on it.
    const CRect area(0, 0, 300000, 80000);
    const QuarnUiGdi::CSeparationDrawMode yellow(QuarnUiGdi::CSeparationDrawMode::PlateYellow);
    auto draw = [](QuarnGDI::CRenderContextStack& stack) {
        const QuarnGDI::CFillSolid ground(RGB(255, 255, 0)), ink(RGB(0, 0, 160));
        {
            QuarnGDI::CBrushSession brush(&stack, &ground, nullptr);
            stack.DrawRectangle(CRect(0, 0, 300000, 80000));
        }
        LOGFONTW font {};
        font.lfHeight = -40000;
        font.lfWeight = FW_BOLD;
        std::wcsncpy(font.lfFaceName, L"DejaVu Sans", LF_FACESIZE - 1);
        QuarnGDI::CFontSession session(&stack, font);
        QuarnGDI::CBrushSession brush(&stack, &ink, nullptr);
        stack.TextOutW(10000, 60000, L"HIMH", 4);
    };
    // The yellow plate's ink per pixel, trapped as asked (null: not).
    auto plate = [&](const CPlateTrap* pTrap) {
        QuarnGDI::CBitmapRC target;
        EXPECT_TRUE(target.Create(300, 80, &area));
        QuarnGDI::CRenderContextStack stack(&target);
        EXPECT_TRUE(RenderMapped(stack, area, 72, [&](COLORREF c) { return yellow.Separate(c); }, draw, pTrap));
        std::vector<int> inks;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 300; ++x)
                inks.push_back(255 - int(target.GetPixel(x, y) & 0xFF));
        return inks;
    };
    const std::vector<int> plain = plate(nullptr);
    int letters = 0;
    for (const int ink : plain)
        letters += ink < 16;
    ASSERT_GT(letters, 400) << "the letters leave the yellow plate blank";

    // The letters' pixels that took yellow ink, with the text counted as
    // small (threshold 50 pixels) or not (threshold 20).
    auto trappedLetters = [&](double threshold) {
        CPlateTrap trap;
        trap.graphicPixels = 6;
        trap.textPixels = 1;
        trap.textThreshold = threshold;
        trap.percent = 100;
        const std::vector<int> trapped = plate(&trap);
        int count = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_GE(trapped[i], plain[i] - 2) << "trapping only adds ink";
            count += plain[i] < 16 && trapped[i] > 200;
        }
        return count;
    };
    const int asGraphic = trappedLetters(20), asText = trappedLetters(50);
    // Strokes about 6 pixels wide fill up from both sides by 6; by 1 only
    // their edges take ink.
    EXPECT_GT(asGraphic, letters * 9 / 10);
    EXPECT_GT(asText, 0);
    EXPECT_LT(asText, letters * 6 / 10);
}

TEST(MappedRender, PlateTrapWidthsComeFromPrinterUnits)
{
    QuarnGDI::CTrapSettings trapping;
    const struct {
        int device, deviceDpi, plateDpi, pixels;
    } cases[] = {
        { 12, 300, 150, 6 }, { 1, 600, 150, 1 }, { 0, 300, 150, 0 }, { 5, 0, 150, 0 }, { 3, 300, 150, 2 },
    };
    for (const auto& c : cases) {
        trapping.graphicTrapMax = trapping.textTrap = c.device;
        trapping.textThreshold = c.device * 10;
        const CPlateTrap trap = CPlateTrap::FromDevice(trapping, c.deviceDpi, c.plateDpi);
        EXPECT_EQ(trap.graphicPixels, c.pixels) << c.device << " at " << c.deviceDpi;
        EXPECT_EQ(trap.textPixels, c.pixels);
        EXPECT_DOUBLE_EQ(trap.textThreshold, c.deviceDpi > 0 ? c.device * 10.0 * c.plateDpi / c.deviceDpi : 0);
    }
}

} // namespace
