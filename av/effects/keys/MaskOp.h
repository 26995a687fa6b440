// Turns one channel of a frame (or its luminance) into a white matte whose alpha
// follows a levels curve from an input range to an output range.
#pragma once

#include "effects/Channel.h"
#include "effects/EffectOp.h"

namespace QuarnAV::Effects {

class CMaskOp : public CEffectOp
{
public:
    CmdResult ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator* allocator,
                             const CRect& outputRect, const CRect& inputRect) override;

    // The alpha for each source value.
    void MakeTable(BYTE table[256]) const;

    double m_lowIn { 0.0 };
    double m_lowOut { 0.0 };
    double m_highOut { 1.0 };
    double m_highIn { 1.0 };
    bool m_invert { false };
    // A channel outside the five reads the luminance.
    Channel m_channel { Channel_Luminance };
};

} // namespace QuarnAV::Effects
