// CGradientColPos: one key of a CGradientFill: a colour value (red in the
// low byte) at a position from 0 (the gradient's start) to 1 (its end).
#pragma once
#include <windef.h>

namespace QuarnGDI {

class CGradientColPos {
public:
    CGradientColPos() = default;
    // The position is clamped to 0..1 (NaN gives 0).
    CGradientColPos(COLORREF colour, double position);

    COLORREF GetColour() const { return m_colour; }
    double GetPosition() const { return m_position; }

    bool operator==(const CGradientColPos &o) const { return m_colour == o.m_colour && m_position == o.m_position; }
    bool operator!=(const CGradientColPos &o) const { return !(*this == o); }

private:
    COLORREF m_colour { 0 };
    double m_position { 0 };
};

}  // namespace QuarnGDI
