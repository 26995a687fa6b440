/*
 * Builds a 256-entry table from the levels settings once per call, then writes each pixel of the
 * clipped area as white with its alpha looked up by the chosen channel's value.
 */
#include "effects/keys/MaskOp.h"

#include "effects/EffectRounding.h"
#include "effects/Luminance.h"
#include "effects/ops/PixelRows.h"

#include <algorithm>
#include <cmath>

namespace QuarnAV::Effects {

void CMaskOp::MakeTable(BYTE table[256]) const
{
    // An input range of no width becomes in effect a step from m_lowOut to m_highOut at m_lowIn.
    // With input 0 to 0.5 and output 0 to 1, entry 51 is 0.2 * 2 = 0.4, so 102; inverted, it
    // counts as 204, clamps to 1 and gives 255.
    const double slope = std::fabs(m_lowIn - m_highIn) <= 1e-6 ? 1e10 : 1.0 / (m_highIn - m_lowIn);
    for (int i = 0; i < 256; ++i) {
        const double x = m_invert ? 255 - i : i;
        const double f = std::clamp((x / 255.0 - m_lowIn) * slope, 0.0, 1.0);
        table[i] = LimitToByte(RoundHalfUp((m_lowOut + f * (m_highOut - m_lowOut)) * 255.0));
    }
}

CmdResult CMaskOp::ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator*, const CRect& outputRect,
                                  const CRect& inputRect)
{
    if (output->GetBytesPerPixel() != 4 || input->GetBytesPerPixel() != 4)
        return CmdResult_Nothing;
    BYTE table[256];
    MakeTable(table);
    CRect to(outputRect), from(inputRect);
    if (ClipToBitmaps(*output, *input, to, from)) {
        const int byte = m_channel == Channel_Red     ? 2
                         : m_channel == Channel_Green ? 1
                         : m_channel == Channel_Blue  ? 0
                         : m_channel == Channel_Alpha ? 3
                                                      : -1;
        ForEachPixelPair(*output, to, *input, from, [&](BYTE* out, const BYTE* in) {
            // Read before out is written, so the two pointers may name the same pixel.
            const BYTE value = byte < 0 ? Luminance(in[0], in[1], in[2]) : in[byte];
            out[0] = out[1] = out[2] = 255;
            out[3] = table[value];
        });
    }
    output->SetPixelFormat(Kernel::PixelFormat_32Alpha);
    return CmdResult_Done;
}

} // namespace QuarnAV::Effects
