// Sharpens the colour bytes by adding back their difference from a blurred copy;
// the alpha byte is kept. Works in place over the part of the required
// rectangle that the input covers, and narrows the output to it.
#pragma once

#include "effects/EffectOp.h"

namespace QuarnAV::Effects {

class CUnsharpMaskOp : public CEffectOp
{
public:
    CmdResult ExecuteInPlace(EFFECTINPLACESTRUCT* job) override;

    // Sharpens one 8-bit channel over the rectangle s against its blur; false
    // when the blurred copy cannot be made.
    bool SharpenChannel(CBitmap& channel, const CRect& s) const;

    double m_threshold { 0.0 };
    double m_blur { 0.5 };
    double m_amount { 0.5 };
};

} // namespace QuarnAV::Effects
