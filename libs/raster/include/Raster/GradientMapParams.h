// CGradientMapParams (filter type 12): each pixel takes the colour a gradient
// holds at its luminance (0.299 red + 0.587 green + 0.114 blue, 0 black to
// 255 white), so black maps to the gradient's start and white to its end.
// The gradient is a list of stops in position order, positions in
// hundredths of a per cent (0..10000); between two stops each channel moves
// in a straight line, several stops at one position make a hard step (the
// later one wins from there), and beyond the end stops their colours hold.
// Without stops the map is the grey ramp and leaves a grey picture as it
// was. It works on 24- and 32-bit pixels (alpha stays); an 8-bit picture
// takes the grey of each mapped colour. The engine's gradient-map effect
// makes its luminance table here too, from a kernel gradient.
#pragma once

#include "FilterParams.h"

#include <vector>

namespace Kernel {
class CGradient;
}

class CGradientMapParams : public CFilterParams
{
    DECLARE_SERIAL(CGradientMapParams)
public:
    struct Stop {
        // Red in the low byte, then green and blue; a high byte (a kernel
        // gradient's alpha) moves between stops like the others.
        COLORREF colour;
        int position;
        bool operator==(const Stop& other) const { return colour == other.colour && position == other.position; }
    };
    // More stops than any editor makes; loading refuses a larger count.
    enum { MaxStops = 65536 };

    // Black to white.
    CGradientMapParams();

    int GetType() const override { return TypeGradientMap; }
    CGradientMapParams* Clone() const override { return new CGradientMapParams(*this); }
    CEffectFilter* CreateFilter() const override;
    bool IsEqual(const CFilterParams& other) const override;
    void Serialize(CArchive& ar) override;

    const std::vector<Stop>& GetGradient() const { return m_stops; }
    // Positions are kept within 0..10000 and the stops put in position
    // order (stops of one position keep their order); at most MaxStops.
    void SetGradient(std::vector<Stop> stops);
    // The stops of a kernel gradient, all four bytes of its colours: a
    // two-colour gradient is its two ends, any other kind its colour at every
    // hundredth; null gives no stops (the grey ramp).
    void SetGradientFrom(const Kernel::CGradient* gradient);
    // The colour at each luminance.
    void MakeTable(COLORREF table[256]) const;

private:
    std::vector<Stop> m_stops;
};
