/*
 * Draws into an off-screen bitmap, sends every pixel through a colour map and draws the result
 * over the same area of the target. When a trap is given, the bitmap context also records where
 * low text runs lie, and the mapped pixels are trapped as one plate of ink before they reach the
 * target.
 */
#include "view/print/MappedRender.h"

#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/DrawState.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/Trapping.h>

#include <wingdi.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kMappedUnitsPerInch = 72000;
// Larger bitmaps are not made.
constexpr double kMaxPixels = 64.0 * 1024 * 1024;

// A bitmap context that also marks, in a second bitmap of its size, where
// text less high than a threshold (device pixels) is drawn: text reaches a
// context as runs of a font, so small text is told from everything else
// there. Text an object draws as curves is not marked.
class CSmallTextMarkingRC : public QuarnGDI::CBitmapRC
{
public:
    explicit CSmallTextMarkingRC(double threshold) : m_threshold(threshold) {}
    bool Create(int width, int height, const CRect& area)
    {
        if (!CBitmapRC::Create(width, height, &area))
            return false;
        // Without a threshold nothing is marked and no second bitmap is made.
        return m_threshold <= 0 || m_marks.Create(width, height, &area);
    }
    bool DrawTextRun(const QuarnGDI::CTextRun& run, const QuarnGDI::CDrawState& state) override
    {
        const bool drawn = CBitmapRC::DrawTextRun(run, state);
        if (drawn && m_marks.GetBitmap() && state.pFont && HeightOnDevice(state) < m_threshold) {
            // The run is drawn again from a copy of its state, in plain black without pen, shade
            // or recolouring, so the mark has the shape of the text whatever its colours are.
            QuarnGDI::CDrawState mark = state;
            mark.brush = QuarnGDI::CGDIBrush(&m_black, nullptr);
            mark.pen = QuarnGDI::CGDIPen();
            mark.shade = 0;
            mark.recolour = false;
            m_marks.DrawTextRun(run, mark);
        }
        return drawn;
    }
    // Non-zero where small text lies, one byte a pixel; empty without a
    // threshold.
    std::vector<BYTE> Marks() const
    {
        if (!m_marks.GetBitmap())
            return {};
        std::vector<DWORD> pixels;
        m_marks.GetBitmap()->GetARGB(pixels);
        std::vector<BYTE> marks(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i)
            marks[i] = (pixels[i] & 0xFF) < 128;
        return marks;
    }

private:
    // The font's height as drawn: its world height times the transform's
    // scale.
    static double HeightOnDevice(const QuarnGDI::CDrawState& state)
    {
        const Q2DLtGeneral& t = state.toDevice;
        // The root of the determinant is the mean linear scale and does not change with rotation:
        // 2 across and 8 down give 4. lfHeight may be negative in Windows fonts, so its sign is
        // dropped.
        const double scale = std::sqrt(std::fabs(t.GetM11() * t.GetM22() - t.GetM12() * t.GetM21()));
        return std::fabs(static_cast<double>(state.pFont->lfHeight)) * scale;
    }

    double m_threshold;
    QuarnGDI::CBitmapRC m_marks;
    QuarnGDI::CFillSolid m_black { RGB(0, 0, 0) };
};

int PlatePixels(int deviceUnits, int deviceDpi, int plateDpi)
{
    if (deviceUnits <= 0 || deviceDpi <= 0)
        return 0;
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(deviceUnits) * plateDpi / deviceDpi)));
}

} // namespace

CPlateTrap CPlateTrap::FromDevice(const QuarnGDI::CTrapSettings& trapping, int deviceDpi, int plateDpi)
{
    CPlateTrap trap;
    trap.graphicPixels = PlatePixels(trapping.graphicTrapMax, deviceDpi, plateDpi);
    trap.textPixels = PlatePixels(trapping.textTrap, deviceDpi, plateDpi);
    // The threshold stays fractional because it is compared with a computed height, not used as a
    // count of pixels.
    trap.textThreshold = deviceDpi > 0 ? static_cast<double>(trapping.textThreshold) * plateDpi / deviceDpi : 0;
    trap.percent = trapping.graphicTrapPercent;
    return trap;
}

bool RenderMapped(QuarnGDI::CRenderContextStack& target, const CRect& area, int dpi,
                  const std::function<COLORREF(COLORREF)>& map,
                  const std::function<void(QuarnGDI::CRenderContextStack&)>& draw, const CPlateTrap* pTrap)
{
    if (dpi <= 0 || area.IsRectEmpty())
        return false;
    const int width = static_cast<int>(std::lround(static_cast<double>(area.Width()) * dpi / kMappedUnitsPerInch));
    const int height = static_cast<int>(std::lround(static_cast<double>(area.Height()) * dpi / kMappedUnitsPerInch));
    // A very thin area can round to no pixels and is refused. The product is made in double so
    // that it cannot overflow an int; 8192 by 8192 is exactly the limit and still passes.
    if (width <= 0 || height <= 0 || static_cast<double>(width) * height > kMaxPixels)
        return false;
    CSmallTextMarkingRC bitmap(pTrap ? pTrap->textThreshold : 0);
    if (!bitmap.Create(width, height, area))
        return false;
    // White stands for bare paper: pixels the drawing leaves untouched pass the map as white.
    bitmap.Clear(RGB(255, 255, 255));
    bitmap.SetDrawMode(target.GetDrawMode());
    {
        QuarnGDI::CRenderContextStack stack(&bitmap);
        draw(stack);
    }
    std::vector<DWORD> pixels;
    bitmap.GetBitmap()->GetARGB(pixels);
    if (pTrap) {
        std::vector<BYTE> lightness(pixels.size()), inks(pixels.size());
        // Lightness is taken from the colour before the map and ink from the colour after it. A
        // mapped grey of 200 counts as 55 of ink, and the loop after the trapping turns 55 back
        // into 200.
        for (size_t i = 0; i < pixels.size(); ++i) {
            const COLORREF colour = RGB((pixels[i] >> 16) & 0xFF, (pixels[i] >> 8) & 0xFF, pixels[i] & 0xFF);
            lightness[i] = GetRValue(GreyOf(colour));
            inks[i] = static_cast<BYTE>(255 - GetRValue(map(colour)));
        }
        const std::vector<BYTE> marks = bitmap.Marks();
        QuarnGDI::TrapPlate(width, height, lightness.data(), marks.empty() ? nullptr : marks.data(), inks.data(), pTrap->graphicPixels,
                            pTrap->textPixels, pTrap->percent);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const DWORD level = 255u - inks[i];
            pixels[i] = 0xFF000000 | (level << 16) | (level << 8) | level;
        }
    } else {
        for (DWORD& pixel : pixels) {
            // A COLORREF keeps red in its lowest byte while the bitmap's pixels keep blue there,
            // so the channels are taken apart and put together again instead of being copied as
            // one value.
            const COLORREF mapped = map(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
            pixel = 0xFF000000 | (GetRValue(mapped) << 16) | (GetGValue(mapped) << 8) | GetBValue(mapped);
        }
    }
    QuarnGDI::CLtBitmap mappedBitmap;
    if (!mappedBitmap.SetARGB(width, height, pixels.data(), false))
        return false;
    target.DrawBitmap(mappedBitmap, area);
    return true;
}

COLORREF GreyOf(COLORREF colour)
{
    // Rec. 601 weights, in integers.
    const int level = (299 * GetRValue(colour) + 587 * GetGValue(colour) + 114 * GetBValue(colour) + 500) / 1000;
    // The weights add up to 1000, so white stays 255, and the added 500 rounds to the nearest
    // level: pure red gives 76745 / 1000, which is 76.
    return RGB(level, level, level);
}
