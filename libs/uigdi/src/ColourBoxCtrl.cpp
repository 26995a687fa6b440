/*
 * Lets the user pick a colour from a square of hue across and saturation upwards, with a lightness
 * strip beside it. m_hsl holds the picked position and is what the markers are drawn from; the
 * colour handed to the base class is made from it as RGB. As RGB is rounded and a grey has no hue,
 * m_hsl is not simply read back from the colour. BeginTrack notes which part was hit, and TrackTo
 * changes the matching values.
 */
#include <QuarnUiGdi/ColourBoxCtrl.h>

#include "PixelBlock.h"

#include <QuarnGDI/colour/RGBColour.h>

#include <algorithm>
#include <cmath>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(ColourBoxCtrl, ColourControl)

ColourBoxCtrl::ColourBoxCtrl(int stripShare) : m_stripShare(std::clamp(stripShare, 5, 50)) {}

CRect ColourBoxCtrl::GetSquare() const
{
    CRect client;
    GetClientRect(&client);
    const int side = std::max(1, std::min(client.Height() - 4, client.Width() - 16));
    return CRect(2, 2, 2 + side, 2 + side);
}

CRect ColourBoxCtrl::GetStrip() const
{
    CRect client;
    GetClientRect(&client);
    const CRect square = GetSquare();
    // Room is at least 8, so the limits of the clamp below stay in order. With 100 pixels of room
    // and a share of 20 the strip is 20 wide.
    const int room = std::max(8, client.right - square.right - 6);
    const int width = std::clamp(room * m_stripShare / 100, 8, room);
    return CRect(square.right + 6, square.top, square.right + 6 + width, square.bottom);
}

void ColourBoxCtrl::SetNewColour(QuarnGDI::CColour* pColour)
{
    // A colour that m_hsl already yields leaves it alone, so rounding does not shift the markers.
    if (pColour != nullptr && QuarnGDI::HSLToRGB(m_hsl) != pColour->GetRGB()) {
        const QuarnGDI::HSLValue hsl = QuarnGDI::RGBToHSL(pColour->GetRGB());
        if (hsl.saturation > 0)
            m_hsl = hsl;
        else
            m_hsl.saturation = 0, m_hsl.lightness = hsl.lightness;
    }
    ColourControl::SetNewColour(pColour);
}

bool ColourBoxCtrl::BeginTrack(CPoint point)
{
    m_part = GetSquare().PtInRect(point) ? Part::Square : GetStrip().PtInRect(point) ? Part::Strip : Part::None;
    return m_part != Part::None;
}

void ColourBoxCtrl::TrackTo(CPoint point)
{
    const CRect square = GetSquare();
    const auto fraction = [](int v, int from, int extent) { return std::clamp(double(v - from) / std::max(1, extent - 1), 0.0, 1.0); };
    if (m_part == Part::Square) {
        // In a square 201 wide, offset 50 gives 360 * 50 / 200 = 90. The limit of 359 keeps the
        // right edge from wrapping round to the hue of the left.
        m_hsl.hue = std::min(359.0, 360 * fraction(point.x, square.left, square.Width()));
        m_hsl.saturation = 1 - fraction(point.y, square.top, square.Height());
        // At lightness 0 or 1 each hue is plain black or white, so a pick in the square would show
        // no effect.
        if (m_hsl.lightness <= 0 || m_hsl.lightness >= 1)
            m_hsl.lightness = 0.5;
    } else if (m_part == Part::Strip) {
        m_hsl.lightness = 1 - fraction(point.y, square.top, square.Height());
    }
    const QuarnGDI::HSLValue keep = m_hsl;
    // Calls the base directly, past the override that would work m_hsl out again from the rounded
    // RGB. The saved copy is put back in case the call leads to a change of it.
    ColourControl::SetNewColour(new QuarnGDI::CRGBColour(QuarnGDI::HSLToRGB(m_hsl)));
    m_hsl = keep;
    UpdateWindow();
}

void ColourBoxCtrl::OnDraw(CDC& dc)
{
    const bool known = GetColour() != nullptr;
    const CRect square = GetSquare();
    CPixelBlock block(square.Width(), square.Height());
    // The square is painted at lightness 0.5 whatever the current one is; without a colour it and
    // the strip turn grey.
    for (int y = 0; y < square.Height(); ++y)
        for (int x = 0; x < square.Width(); ++x)
            block.Set(x, y, QuarnGDI::HSLToRGB({ 360.0 * x / square.Width(),
                                                 known ? 1 - double(y) / std::max(1, square.Height() - 1) : 0.0, 0.5 }));
    block.Draw(dc, square.left, square.top);
    const CRect strip = GetStrip();
    CPixelBlock lightness(strip.Width(), strip.Height());
    for (int y = 0; y < strip.Height(); ++y)
        for (int x = 0; x < strip.Width(); ++x)
            lightness.Set(x, y, QuarnGDI::HSLToRGB({ m_hsl.hue, known ? m_hsl.saturation : 0.0,
                                                     1 - double(y) / std::max(1, strip.Height() - 1) }));
    lightness.Draw(dc, strip.left, strip.top);
    if (!known)
        return;
    const int sx = square.left + static_cast<int>(std::lround(m_hsl.hue / 360 * (square.Width() - 1)));
    const int sy = square.top + static_cast<int>(std::lround((1 - m_hsl.saturation) * (square.Height() - 1)));
    dc.SelectStockObject(HOLLOW_BRUSH);
    dc.SelectStockObject(BLACK_PEN);
    dc.Ellipse(sx - 3, sy - 3, sx + 4, sy + 4);
    const int ly = strip.top + static_cast<int>(std::lround((1 - m_hsl.lightness) * (strip.Height() - 1)));
    dc.MoveTo(strip.left - 4, ly);
    dc.LineTo(strip.right + 4, ly);
}

} // namespace QuarnUiGdi
