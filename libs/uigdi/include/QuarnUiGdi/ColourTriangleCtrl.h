// ColourTriangleCtrl: the HSL wheel. A ring of hues around a square of
// saturation (left to right) and lightness (bottom to top); dragging in
// either changes that part of the colour. Shows its colour as an RGB colour.
#pragma once

#include <QuarnUiGdi/ColourControl.h>

#include <QuarnGDI/colour/HSL.h>

namespace QuarnUiGdi {

class ColourTriangleCtrl : public ColourControl
{
    DECLARE_DYNAMIC(ColourTriangleCtrl)
public:
    ColourTriangleCtrl() = default;

    void OnDraw(CDC& dc) override;
    void SetNewColour(QuarnGDI::CColour* pColour) override;

    // The ring's centre and outer and inner radii, and the square, in client pixels.
    CPoint GetCentre() const;
    int GetOuterRadius() const;
    int GetInnerRadius() const;
    CRect GetSquare() const;

protected:
    bool BeginTrack(CPoint point) override;
    void TrackTo(CPoint point) override;

private:
    void ShowHSL();

    QuarnGDI::HSLValue m_hsl;
    enum class Part { None, Ring, Square } m_part { Part::None };
};

} // namespace QuarnUiGdi
