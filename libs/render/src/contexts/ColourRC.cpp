/*
 * Finds the colour drawn at a spot by letting the drawing land on a one-pixel screen context and
 * blending that pixel over a background. GetPickedColourStack reads the pixel when called, so it
 * belongs after the drawing.
 */
#include <vngdi.h>
#include <QuarnGDI/contexts/ColourRC.h>
#include <QuarnGDI/colour/RGBColour.h>
#include "GDIInternal.h"
#include <algorithm>

namespace QuarnGDI {

CPickedColourStack::CPickedColourStack() = default;
CPickedColourStack::~CPickedColourStack() = default;

void CPickedColourStack::SetBackground(const CColour *pColour)
{
    m_background.reset(pColour ? pColour->Clone() : nullptr);
}

// Returns a new colour that the caller owns; with nothing picked it is the background, or white if
// none is set.
CColour *CPickedColourStack::GetBlended() const
{
    const unsigned a = m_picked >> 24;
    if (a == 0) return m_background ? m_background->Clone() : new CRGBColour(RGB(255, 255, 255));
    const COLORREF bg = m_background ? m_background->GetRGB() : RGB(255, 255, 255);
    // Premultiplied over the background: what shows through adds its share.
    const auto over = [a](unsigned c, unsigned b) { return std::min(255u, c + Detail::Mul255(b, 255 - a)); };
    return new CRGBColour(RGB(over((m_picked >> 16) & 0xFF, GetRValue(bg)), over((m_picked >> 8) & 0xFF, GetGValue(bg)),
                              over(m_picked & 0xFF, GetBValue(bg))));
}

CColourRC::CColourRC() : CScreenRC(1)
{
    SetScreenRect(CRect(0, 0, 1, 1));
    // Set before Erase, so the pixel starts transparent and alpha 0 means nothing was drawn.
    SetEraseAlpha(0);
    Erase();
    RemoveInvalidRegions();
}

CColourRC::~CColourRC() = default;

CPickedColourStack *CColourRC::GetPickedColourStack()
{
    const CLtBitmap *b = GetBitmap();
    m_picked.SetPicked(b && b->IsValid() ? *reinterpret_cast<const DWORD *>(b->GetBits(CPoint(0, 0))) : 0);
    return &m_picked;
}

}  // namespace QuarnGDI
