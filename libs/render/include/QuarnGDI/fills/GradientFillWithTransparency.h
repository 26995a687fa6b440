// CGradientFillWithTransparency: a gradient with a colour list and a
// transparency list of its own, each a list of stops (colour and position
// 0..10000; the transparency's colours are opacity levels): the colour
// channel draws through the colours, the levels through the transparency.
#pragma once
#include <QuarnGDI/colour/ColourIntPairs.h>
#include "GradientFill.h"

namespace QuarnGDI {

class CGradientFillWithTransparency : public CGradientFill {
    DECLARE_SERIAL(CGradientFillWithTransparency)
public:
    // Black to white, fully opaque.
    CGradientFillWithTransparency();
    CGradientFillWithTransparency(const ColourIntPairs &colours, const ColourIntPairs &transparency);
    CGradientFillWithTransparency(const CGradientFillWithTransparency &other);
    ~CGradientFillWithTransparency() override;

    const ColourIntPairs &GetColourPairs() const { return m_colours; }
    const ColourIntPairs &GetTransparencyPairs() const { return m_transparency; }
    void SetColourPairs(const ColourIntPairs &pairs);
    void SetTransparencyPairs(const ColourIntPairs &pairs);

    // The grey of the transparency list's colour there.
    BYTE GetAlphaValue(double position) const override;
    bool operator==(const CGradientFill &other) const override;

    // Own schema, the base (the colour keys), then both lists.
    void Serialize(CArchive &ar) override;

private:
    ColourIntPairs m_colours;
    ColourIntPairs m_transparency;
    std::vector<CGradientColPos> m_levels;  // the transparency as keys
};

}  // namespace QuarnGDI
