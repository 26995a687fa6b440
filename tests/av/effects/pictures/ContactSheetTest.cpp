// Renders one test picture through every effect at two settings into a contact
// sheet (effects_contact_sheet.png, with its legend in a .txt beside it) to be
// looked at. The picture's quarters: a hue sweep over a lightness ramp, colour
// bars, a red and green pattern under an alpha ramp, and a frame of ffmpeg's
// testsrc2 (a checker pattern when ffmpeg is missing). Alpha is shown over a
// grey checkerboard.
#include "EffectTestFrames.h"
#include "RunEffect.h"

#include "effects/adjustments/BrightnessContrastParams.h"
#include "effects/adjustments/BrightnessParams.h"
#include "effects/adjustments/ColourizeParams.h"
#include "effects/adjustments/ContrastParams.h"
#include "effects/adjustments/CurvesParams.h"
#include "effects/adjustments/GradientMapParams.h"
#include "effects/adjustments/InvertParams.h"
#include "effects/adjustments/LevelsParams.h"
#include "effects/adjustments/SolarizeParams.h"
#include "effects/adjustments/ThresholdParams.h"
#include "effects/areas/FrameParams.h"
#include "effects/areas/LayerEffectsParams.h"
#include "effects/areas/MosaicParams.h"
#include "effects/keys/ChromaKeyParams.h"
#include "effects/keys/MaskParams.h"
#include "effects/stylize/DiffuseGlowParams.h"
#include "effects/stylize/EmbossParams.h"
#include "effects/blur/GaussianBlurParams.h"
#include "effects/blur/UnsharpMaskParams.h"
#include "effects/channels/ChannelMixerParams.h"
#include "effects/channels/GreyscaleParams.h"
#include "effects/channels/HSLParams.h"
#include "engine/formats/DIBFormat.h"

#include <Kernel/HSL.h>
#include <Raster/DropShadowEffect.h>
#include <Raster/OuterGlowEffect.h>
#include <TestSupport/Programs.h>

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace QuarnAV;
using namespace QuarnAV::Effects;

namespace {

// HW and HH are the size of one quarter, 80 x 60. The size in the ffmpeg command is written out as
// text and must change with them; otherwise the byte count no longer fits and the checker pattern
// is drawn.
constexpr LONG W = 160, H = 120, HW = W / 2, HH = H / 2;

// Takes the channels in memory order, blue first. The point must lie inside the bitmap, as nothing
// here checks it.
void Put(CBitmap& b, LONG x, LONG y, BYTE blue, BYTE green, BYTE red, BYTE alpha)
{
    BYTE* p = b.GetBits(CPoint(x, y));
    p[0] = blue;
    p[1] = green;
    p[2] = red;
    p[3] = alpha;
}

// Fills the four quarters one after the other, offsetting by HW and HH, and wraps the bitmap in a
// frame. Each call makes a new picture, so an effect cannot hand a changed input on to the next
// cell.
Kernel::CPtr<CVideoFrame> TestPicture()
{
    Kernel::CPtr<CBitmap> b(new CBitmap);
    b->CreateEx(W, H, Kernel::PixelFormat_32Alpha, true, true);
    for (LONG y = 0; y < HH; ++y)
        for (LONG x = 0; x < HW; ++x) {
            // Hue divides by HW and stops at 79/80, because 1 would repeat the red of hue 0.
            // Lightness divides by HH - 1 so that the top row is exactly white and the bottom row
            // exactly black.
            const COLORREF c = Kernel::HSLToRGB(double(x) / HW, 1.0, 1.0 - double(y) / (HH - 1));
            Put(*b, x, y, GetBValue(c), GetGValue(c), GetRValue(c), 255);
        }
    static const BYTE bars[8][3] = { { 255, 255, 255 }, { 0, 255, 255 }, { 255, 255, 0 }, { 0, 255, 0 },
                                     { 255, 0, 255 },   { 0, 0, 255 },   { 255, 0, 0 },   { 0, 0, 0 } };
    for (LONG y = 0; y < HH; ++y)
        for (LONG x = 0; x < HW; ++x) {
            // Bars are 10 pixels wide: x = 9 gives 72 / 80 = 0 and x = 79 gives 632 / 80 = 7, the
            // last entry. The entries are in blue, green, red order, so 0, 255, 255 is yellow.
            const BYTE* bar = bars[x * 8 / HW];
            Put(*b, HW + x, y, bar[0], bar[1], bar[2], 255);
        }
    for (LONG y = 0; y < HH; ++y)
        for (LONG x = 0; x < HW; ++x) {
            // Squares of 8 pixels. Alpha divides by HW - 1 to reach both ends, 0 at x = 0 and 255
            // at x = 79, so effects meet transparent, partly transparent and opaque pixels in one
            // row.
            const bool red = ((x / 8) + (y / 8)) % 2 == 0;
            Put(*b, x, HH + y, 40, red ? 40 : 200, red ? 220 : 60, BYTE(255 * x / (HW - 1)));
        }
    // Decoded once: every cell starts from the same picture.
    static const std::string raw = [] {
        // Stays empty when ffmpeg is missing.
        std::string bytes;
        if (TestSupport::HasProgram("ffmpeg"))
            TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=80x60", "-frames:v",
                                      "1", "-pix_fmt", "bgra", "-f", "rawvideo", "pipe:1" },
                                    &bytes);
        return bytes;
    }();
    // Four bytes for each of 80 x 60 pixels, 19200 in all. An absent or failed ffmpeg leaves
    // another size, which selects the checker pattern; an exact match also keeps the indexing
    // below within the string.
    const bool decoded = raw.size() == size_t(HW * HH * 4);
    for (LONG y = 0; y < HH; ++y)
        for (LONG x = 0; x < HW; ++x) {
            if (decoded) {
                const char* p = &raw[size_t((y * HW + x) * 4)];
                // The source's own alpha byte is passed over and 255 written, so this quarter is
                // opaque whichever way it was made.
                Put(*b, HW + x, HH + y, BYTE(p[0]), BYTE(p[1]), BYTE(p[2]), 255);
            } else {
                const BYTE v = ((x / 10) + (y / 10)) % 2 ? 230 : 25;
                Put(*b, HW + x, HH + y, v, v, v, 255);
            }
        }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(b);
    // Both rectangles start at 0, 0, so a point of the picture and a point of the bitmap are the
    // same here.
    frame->SetValidRect(CRect(0, 0, W, H));
    frame->SetLogicalRect(CRect(0, 0, W, H));
    return frame;
}

// One effect ready to run, with its legend text. It owns the set through the base class, which
// lets different effects share one vector; the unique_ptr makes a cell movable but not copyable.
struct Cell
{
    std::string name;
    std::unique_ptr<CEffectParams> set;
};

// T has to be named by the caller, since it cannot be deduced from a generic lambda. The set keeps
// its own type until setUp has used that type's setters, and only then moves into the base
// pointer.
template <class T>
Cell CellOf(const std::string& name, const std::function<void(T&)>& setUp)
{
    auto set = std::make_unique<T>();
    set->SetDIBFormat(CDIBFormat(CSize(W, H)));
    setUp(*set);
    return { name, std::move(set) };
}

// Spreads the values evenly over 0 to 1: four values sit at 0, 1/3, 2/3 and 1. At least two are
// needed, because a single one would divide 0 by 0.
Kernel::CSpline Spline(std::initializer_list<double> ys)
{
    std::vector<double> xs, vs(ys);
    for (size_t i = 0; i < vs.size(); ++i)
        xs.push_back(double(i) / double(vs.size() - 1));
    Kernel::CSpline s;
    s.Set(xs.data(), vs.data(), LONG(vs.size()));
    return s;
}

// The order here is the order on the sheet: the entry at index i becomes cell i + 1, after the
// untouched picture. A new effect only needs another push_back, as the sheet's height follows the
// count. An empty lambda shows the effect at its defaults.
std::vector<Cell> Cells()
{
    std::vector<Cell> cells;
    cells.push_back(CellOf<CBrightnessParams>("brightness +60", [](auto& s) { s.SetBrightness(60); }));
    cells.push_back(CellOf<CBrightnessParams>("brightness -60", [](auto& s) { s.SetBrightness(-60); }));
    cells.push_back(CellOf<CContrastParams>("contrast 0.8 about 128", [](auto& s) { s.SetContrast(0.8); s.SetCentre(128); }));
    cells.push_back(CellOf<CContrastParams>("contrast -0.6", [](auto& s) { s.SetContrast(-0.6); }));
    // Brightness is a fraction in this effect, whereas the plain brightness effect above takes
    // whole levels such as 60.
    cells.push_back(CellOf<CBrightnessContrastParams>("b&c 0.1, 0.5", [](auto& s) { s.SetBrightness(0.1); s.SetContrast(0.5); }));
    cells.push_back(CellOf<CBrightnessContrastParams>("b&c -0.2, -0.3", [](auto& s) { s.SetBrightness(-0.2); s.SetContrast(-0.3); }));
    cells.push_back(CellOf<CInvertParams>("invert", [](auto&) {}));
    cells.push_back(CellOf<CInvertParams>("invert 0.5", [](auto& s) { s.SetOpacity(0.5); }));
    cells.push_back(CellOf<CSolarizeParams>("solarize", [](auto&) {}));
    cells.push_back(CellOf<CSolarizeParams>("solarize 0.3, 0.6", [](auto& s) { s.SetThreshold(0.3); s.SetOpacity(0.6); }));
    cells.push_back(CellOf<CLevelsParams>("levels gamma 2", [](auto& s) { s.SetGamma(2.0, CLevelsParams::Channel_Master); }));
    cells.push_back(CellOf<CLevelsParams>("levels in 0.25-0.75, red out 0.5", [](auto& s) {
        s.SetInputMin(0.25, CLevelsParams::Channel_Master);
        s.SetInputMax(0.75, CLevelsParams::Channel_Master);
        // Channels are numbered in the byte order of a pixel, so 2 is red, and 0 in the curves
        // below is blue.
        s.SetOutputMax(0.5, CLevelsParams::Channel_2);
    }));
    cells.push_back(CellOf<CCurvesParams>("curves S", [](auto& s) { s.SetSpline(Spline({ 0, 0.15, 0.85, 1 }), CCurvesParams::Channel_Master); }));
    cells.push_back(CellOf<CCurvesParams>("curves blue lifted", [](auto& s) { s.SetSpline(Spline({ 0.3, 0.8, 1 }), CCurvesParams::Channel_0); }));
    cells.push_back(CellOf<CColourizeParams>("colourize hue 0.6", [](auto& s) { s.SetHue(0.6); s.SetSaturation(0.5); }));
    cells.push_back(CellOf<CColourizeParams>("colourize sepia +0.1", [](auto& s) { s.SetHue(0.08); s.SetLuminanceOffset(0.1); }));
    cells.push_back(CellOf<CGradientMapParams>("gradient map black-white", [](auto&) {}));
    cells.push_back(CellOf<CGradientMapParams>("gradient map blue-yellow", [](auto& s) {
        // These colours carry red in the lowest byte: 0xff800000 is a dark blue and 0xff00ffff is
        // yellow. The frame effect further down takes red in the third byte instead, so constants
        // cannot be moved between the two.
        const Kernel::CGradientSolid g(0xff800000u, 0xff00ffffu);
        s.SetGradient(&g);
    }));
    cells.push_back(CellOf<CThresholdParams>("threshold 0.5", [](auto&) {}));
    cells.push_back(CellOf<CThresholdParams>("threshold 0.25", [](auto& s) { s.SetThreshold(0.25); }));
    cells.push_back(CellOf<CGaussianBlurParams>("blur 1.5", [](auto& s) { s.SetBlur(1.5); }));
    cells.push_back(CellOf<CGaussianBlurParams>("blur 5", [](auto& s) { s.SetBlur(5); }));
    cells.push_back(CellOf<CUnsharpMaskParams>("unsharp 1.0 blur 2", [](auto& s) { s.SetBlur(2); s.SetAmount(1); }));
    cells.push_back(CellOf<CUnsharpMaskParams>("unsharp 3.0 threshold 0.05", [](auto& s) { s.SetBlur(2); s.SetAmount(3); s.SetThreshold(0.05); }));
    cells.push_back(CellOf<CChannelMixerParams>("mixer red<->blue", [](auto& s) {
        // The first index is the channel written, the second the one it draws on. The own shares
        // of blue and red go to 0 as well as the crossed ones to 100; otherwise the two would add
        // up instead of changing places.
        s.SetPercentage(0, 0, 0);
        s.SetPercentage(0, 2, 100);
        s.SetPercentage(2, 2, 0);
        s.SetPercentage(2, 0, 100);
    }));
    cells.push_back(CellOf<CChannelMixerParams>("mixer green inverted", [](auto& s) { s.SetPercentage(1, 1, -100); s.SetPercentage(1, 3, 100); }));
    cells.push_back(CellOf<CGreyscaleParams>("greyscale 1", [](auto& s) { s.SetBlend(1); }));
    cells.push_back(CellOf<CGreyscaleParams>("greyscale 0.5", [](auto& s) { s.SetBlend(0.5); }));
    cells.push_back(CellOf<CHSLParams>("HSL hue 0.5", [](auto& s) { s.SetHue(0.5); }));
    cells.push_back(CellOf<CHSLParams>("HSL sat -0.6 light +0.15", [](auto& s) { s.SetSaturation(-0.6); s.SetLightness(0.15); }));
    cells.push_back(CellOf<CDiffuseGlowParams>("diffuse glow blur 3", [](auto& s) { s.SetBlur(3); }));
    cells.push_back(CellOf<CDiffuseGlowParams>("diffuse glow orange, threshold 150, opacity 0.7", [](auto& s) {
        s.SetBlur(2);
        // A level on the scale to 255, not a fraction like the thresholds of the other effects
        // here.
        s.SetThreshold(150);
        s.SetOpacity(0.7);
        s.SetColour(RGB(255, 140, 0));
    }));
    cells.push_back(CellOf<CEmbossParams>("emboss", [](auto&) {}));
    cells.push_back(CellOf<CEmbossParams>("emboss 135 deg, depth 4, blend 50", [](auto& s) {
        s.SetAngle(135);
        s.SetDepth(4);
        s.SetBlendSource(50);
    }));
    cells.push_back(CellOf<CChromaKeyParams>("chroma key green 0.1-0.4", [](auto& s) {
        s.SetSeed(RGB(0, 255, 0));
        // The setters keep low <= high by moving the other end. With 0.1 below 0.4 the order of
        // these two calls does not matter.
        s.SetHigh(0.4);
        s.SetLow(0.1);
    }));
    cells.push_back(CellOf<CChromaKeyParams>("chroma key blue, mask shown, feather 1", [](auto& s) {
        s.SetSeed(RGB(0, 0, 255));
        s.SetHigh(0.5);
        s.SetMask(true);
        s.SetFeather(1);
    }));
    cells.push_back(CellOf<CMaskParams>("mask luminance", [](auto&) {}));
    cells.push_back(CellOf<CMaskParams>("mask alpha inverted, out 0.2-0.8", [](auto& s) {
        s.SetChannel(Channel_Alpha);
        s.SetInvert(true);
        // Alpha 0 comes out as 0.8 * 255 = 204 and alpha 255 as 51. The three opaque quarters are
        // therefore an even 51, and only the alpha ramp shows a slope.
        s.SetHighOut(0.8);
        s.SetLowOut(0.2);
    }));
    cells.push_back(CellOf<CMosaicParams>("mosaic 8", [](auto& s) { s.SetXSize(8); s.SetYSize(8); }));
    cells.push_back(CellOf<CMosaicParams>("mosaic 4 x 12", [](auto& s) { s.SetXSize(4); s.SetYSize(12); }));
    cells.push_back(CellOf<CFrameParams>("frame 10% dark red", [](auto& s) {
        // The rectangle takes both ends of one axis, then both ends of the other. Going from 0.1
        // to 0.9 leaves a tenth on each side, 16 pixels of the width and 12 of the height.
        s.SetFrameRect(Q2DDblRect(0.1, 0.9, 0.1, 0.9));
        s.SetARGB(0xFF600010);
    }));
    cells.push_back(CellOf<CFrameParams>("frame inner 0.3-0.95, half-transparent blue", [](auto& s) {
        s.SetFrameRect(Q2DDblRect(0.3, 0.95, 0.2, 0.9));
        // Alpha is the top byte, 0x80 or 128 of 255, followed by red, green and blue.
        s.SetARGB(0x802040FF);
    }));
    cells.push_back(CellOf<CLayerEffectsParams>("layer effects: drop shadow 6,6", [](auto& s) {
        Raster::CLayerEffects effects;
        // The shadow is finished before it goes into the effects, and these before they go into
        // the set, so the result is the same whether or not those calls copy. The opaque quarters
        // leave a shadow little room; look for it under the alpha ramp.
        Raster::CDropShadowEffect shadow;
        shadow.SetEnabled(true);
        shadow.SetOffset(6, 6);
        shadow.SetBlur(2);
        effects.SetEffect(shadow);
        s.SetLayerEffects(effects);
    }));
    cells.push_back(CellOf<CLayerEffectsParams>("layer effects: outer glow", [](auto& s) {
        Raster::CLayerEffects effects;
        Raster::COuterGlowEffect glow;
        glow.SetEnabled(true);
        glow.SetOpacity(255);
        effects.SetEffect(glow);
        s.SetLayerEffects(effects);
    }));
    return cells;
}

// Shows a frame's pixels over a grey checkerboard at a place on the sheet.
void Draw(QImage& sheet, const CVideoFrame& frame, int left, int top)
{
    // Reads the whole W x H area, so the frame must cover it; the test checks the logical
    // rectangle before it draws an effect's output.
    for (LONG y = 0; y < H; ++y)
        for (LONG x = 0; x < W; ++x) {
            const BYTE* p = EffectTest::PixelAt(frame, CPoint(x, y));
            const int under = ((x / 6) + (y / 6)) % 2 ? 200 : 120;
            // Weighs colour and background by alpha, with 127 added to round to the nearest: 255
            // at alpha 128 over 120 is (32640 + 15240 + 127) / 255 = 188. At alpha 0 the
            // background comes through unchanged.
            const auto over = [&](int v) { return (v * p[3] + under * (255 - p[3]) + 127) / 255; };
            sheet.setPixel(left + int(x), top + int(y), qRgb(over(p[2]), over(p[1]), over(p[0])));
        }
}

} // namespace

// Asserts only that each effect finishes, covers the picture and that the sheet can be saved;
// whether the pixels look right is left to the viewer. A failed ASSERT ends the test at once, so
// no new sheet is written then, and the trace names the cell.
TEST(EffectPictures, ContactSheetOfEveryEffect)
{
    const std::vector<Cell> cells = Cells();
    constexpr int columns = 6, gap = 4;
    // Rounds up, counting one extra cell for the original: 44 effects make 45 cells, and (45 + 5)
    // / 6 gives 8 rows. Places left over in the last row stay white.
    const int rows = int(cells.size() + 1 + columns - 1) / columns;
    QImage sheet(columns * (W + gap) + gap, rows * (H + gap) + gap, QImage::Format_RGB32);
    sheet.fill(qRgb(255, 255, 255));
    std::string legend = "cell 0: the test picture\n";
    const Kernel::CPtr<CVideoFrame> original = TestPicture();
    Draw(sheet, *original, gap, gap);
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(cells[i].name);
        Kernel::CPtr<CVideoFrame> input = TestPicture();
        const auto run = EffectTest::RunEffect(*cells[i].set, input, CRect(0, 0, W, H));
        ASSERT_EQ(run.result, CmdResult_Done);
        ASSERT_EQ(run.output->GetLogicalRect(), CRect(0, 0, W, H));
        // Cell 0 is taken by the original, hence the 1. Index 6 becomes cell 7, at column 1 and
        // row 1, with its corner at 4 + 164 = 168 and 4 + 124 = 128.
        const int at = int(i) + 1;
        Draw(sheet, *run.output, gap + (at % columns) * (W + gap), gap + (at / columns) * (H + gap));
        legend += "cell " + std::to_string(at) + ": " + cells[i].name + "\n";
    }
    // QImage::save does not create directories, so the output directory has to exist first.
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = std::string(VN_TEST_OUTPUT) + "/effects_contact_sheet.png";
    ASSERT_TRUE(sheet.save(QString::fromStdString(path), "PNG"));
    // The temporary stream is flushed and closed at the end of this statement.
    std::ofstream(std::string(VN_TEST_OUTPUT) + "/effects_contact_sheet.txt") << legend;
}
