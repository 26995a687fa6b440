// ColourBoxCtrl: the HSL square. Hue runs left to right and saturation
// bottom to top in the square; the strip at its right holds the lightness.
#pragma once

#include <QuarnUiGdi/ColourControl.h>

#include <QuarnGDI/colour/HSL.h>

namespace QuarnUiGdi {

class ColourBoxCtrl : public ColourControl
{
    DECLARE_DYNAMIC(ColourBoxCtrl)
public:
    // The lightness strip takes that share (per cent, 5 to 50) of the
    // width left beside the square.
    explicit ColourBoxCtrl(int stripShare = 42);

    void OnDraw(CDC& dc) override;
    void SetNewColour(QuarnGDI::CColour* pColour) override;

    CRect GetSquare() const;
    CRect GetStrip() const;

protected:
    bool BeginTrack(CPoint point) override;
    void TrackTo(CPoint point) override;

private:
    int m_stripShare;
    QuarnGDI::HSLValue m_hsl;
    enum class Part { None, Square, Strip } m_part { Part::None };
};

} // namespace QuarnUiGdi
