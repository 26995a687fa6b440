/*
 * A colour control with a hue ring around a square, where saturation grows to the right and
 * lightness grows upwards. The position is kept in m_hsl beside the RGB colour of the base class,
 * because a grey has no hue of its own and 8-bit channels lose precision. BeginTrack chooses the
 * ring or the square, TrackTo updates the matching part of m_hsl, and ShowHSL turns it into a new
 * colour and repaints.
 */
#include <QuarnUiGdi/ColourTriangleCtrl.h>

#include "PixelBlock.h"

#include <QuarnGDI/colour/RGBColour.h>

#include <algorithm>
#include <cmath>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(ColourTriangleCtrl, ColourControl)

namespace {
constexpr double kPi = 3.14159265358979323846;
}

CPoint ColourTriangleCtrl::GetCentre() const
{
    CRect client;
    GetClientRect(&client);
    return client.CenterPoint();
}

int ColourTriangleCtrl::GetOuterRadius() const
{
    CRect client;
    GetClientRect(&client);
    return std::max(4, std::min(client.Width(), client.Height()) / 2 - 2);
}

int ColourTriangleCtrl::GetInnerRadius() const
{
    const int outer = GetOuterRadius();
    // The ring is a fifth of the outer radius thick, but at least 3 pixels. A 160 by 160 client
    // has an outer radius of 78 and an inner one of 63.
    return outer - std::max(3, outer / 5);
}

CRect ColourTriangleCtrl::GetSquare() const
{
    // Dividing the radius by the root of 2 makes the corners touch a circle 3 pixels inside the
    // ring. An inner radius of 63 gives 60 / 1.414, cut to 42, so the square is 84 wide.
    const int half = std::max(1, static_cast<int>((GetInnerRadius() - 3) / std::sqrt(2.0)));
    const CPoint c = GetCentre();
    return CRect(c.x - half, c.y - half, c.x + half, c.y + half);
}

void ColourTriangleCtrl::SetNewColour(QuarnGDI::CColour* pColour)
{
    // A grey keeps the hue it was dragged to.
    if (pColour != nullptr) {
        const QuarnGDI::HSLValue hsl = QuarnGDI::RGBToHSL(pColour->GetRGB());
        // If m_hsl already yields this RGB value it is left alone, so a colour that comes back
        // from the parent does not shift the markers by rounding.
        if (QuarnGDI::HSLToRGB(m_hsl) != pColour->GetRGB()) {
            if (hsl.saturation > 0)
                m_hsl = hsl;
            else
                m_hsl.saturation = 0, m_hsl.lightness = hsl.lightness;
        }
    }
    ColourControl::SetNewColour(pColour);
}

bool ColourTriangleCtrl::BeginTrack(CPoint point)
{
    const CPoint c = GetCentre();
    const double distance = std::hypot(point.x - c.x, point.y - c.y);
    if (GetSquare().PtInRect(point))
        m_part = Part::Square;
    else if (distance >= GetInnerRadius() && distance <= GetOuterRadius())
        m_part = Part::Ring;
    else
        m_part = Part::None;
    // A press in the gap between square and ring, or outside the ring, starts no drag.
    return m_part != Part::None;
}

void ColourTriangleCtrl::TrackTo(CPoint point)
{
    // The part was fixed at the press, so a drag from the ring goes on turning the hue wherever
    // the pointer moves.
    if (m_part == Part::Ring) {
        const CPoint c = GetCentre();
        // Screen y grows downwards, so it is negated to make angles run anticlockwise from the
        // right. A point straight below the centre gives -90, which becomes 270.
        double angle = std::atan2(double(c.y - point.y), double(point.x - c.x)) * 180 / kPi;
        if (angle < 0)
            angle += 360;
        m_hsl.hue = angle >= 360 ? 0 : angle;
    } else if (m_part == Part::Square) {
        const CRect square = GetSquare();
        // Dividing by the width less 1 lets the last pixel reach exactly 1: in a square 84 wide,
        // pixel 83 is full saturation. Positions outside are held at the edge.
        m_hsl.saturation = std::clamp(double(point.x - square.left) / std::max(1, square.Width() - 1), 0.0, 1.0);
        m_hsl.lightness = std::clamp(double(square.bottom - 1 - point.y) / std::max(1, square.Height() - 1), 0.0, 1.0);
    }
    ShowHSL();
}

void ColourTriangleCtrl::ShowHSL()
{
    const QuarnGDI::HSLValue keep = m_hsl;
    // The base version is called directly, since the override would work out m_hsl again from the
    // rounded RGB value.
    ColourControl::SetNewColour(new QuarnGDI::CRGBColour(QuarnGDI::HSLToRGB(m_hsl)));
    m_hsl = keep;
    // Paints at once, as WM_PAINT would otherwise wait until the queued mouse moves are handled.
    UpdateWindow();
}

void ColourTriangleCtrl::OnDraw(CDC& dc)
{
    const CPoint c = GetCentre();
    const int outer = GetOuterRadius();
    const int inner = GetInnerRadius();
    const bool known = GetColour() != nullptr;
    // The extra pixel gives the ring a true centre: a radius of 78 needs 157 pixels.
    CPixelBlock ring(2 * outer + 1, 2 * outer + 1);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (int y = -outer; y <= outer; ++y)
        for (int x = -outer; x <= outer; ++x) {
            const double d = std::hypot(x, y);
            COLORREF colour = face;
            if (d >= inner && d <= outer) {
                double angle = std::atan2(double(-y), double(x)) * 180 / kPi;
                // An unknown colour has no hue to offer, so the ring and the square below are
                // painted in greys.
                colour = QuarnGDI::HSLToRGB({ angle < 0 ? angle + 360 : angle, known ? 1.0 : 0.0, 0.5 });
            }
            ring.Set(x + outer, y + outer, colour);
        }
    ring.Draw(dc, c.x - outer, c.y - outer);
    const CRect square = GetSquare();
    CPixelBlock block(square.Width(), square.Height());
    for (int y = 0; y < square.Height(); ++y)
        for (int x = 0; x < square.Width(); ++x) {
            const double s = double(x) / std::max(1, square.Width() - 1);
            const double l = double(square.Height() - 1 - y) / std::max(1, square.Height() - 1);
            block.Set(x, y, QuarnGDI::HSLToRGB({ m_hsl.hue, known ? s : 0.0, l }));
        }
    // Drawn after the ring, whose block covers the middle with the button-face colour.
    block.Draw(dc, square.left, square.top);
    if (!known)
        return;
    // Where the colour lies: a circle in the square and a tick on the ring.
    const int sx = square.left + static_cast<int>(std::lround(m_hsl.saturation * (square.Width() - 1)));
    const int sy = square.bottom - 1 - static_cast<int>(std::lround(m_hsl.lightness * (square.Height() - 1)));
    // Black on light colours and white on dark ones, so the circle stays visible.
    CPen pen(PS_SOLID, 1, m_hsl.lightness > 0.5 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    CPen* pOld = dc.SelectObject(&pen);
    dc.SelectStockObject(HOLLOW_BRUSH);
    // Ellipse leaves out the right and bottom edges, so -3 and +4 make a circle 7 pixels wide
    // centred on the point.
    dc.Ellipse(sx - 3, sy - 3, sx + 4, sy + 4);
    const double a = m_hsl.hue * kPi / 180;
    CPen black(PS_SOLID, 2, RGB(0, 0, 0));
    dc.SelectObject(&black);
    dc.MoveTo(c.x + static_cast<int>(inner * std::cos(a)), c.y - static_cast<int>(inner * std::sin(a)));
    dc.LineTo(c.x + static_cast<int>(outer * std::cos(a)), c.y - static_cast<int>(outer * std::sin(a)));
    // Putting the first pen back frees the black one, just as selecting the black one freed the
    // thin one, so both can be destroyed.
    dc.SelectObject(pOld);
}

} // namespace QuarnUiGdi
