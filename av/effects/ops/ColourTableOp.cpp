#include "effects/ops/ColourTableOp.h"

#include "effects/ops/PixelRows.h"

#include <cstring>

namespace QuarnAV::Effects {

CColourTableOp::CColourTableOp()
{
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            m_tables[c][i] = BYTE(i);
}

void CColourTableOp::SetTable(int channel, const BYTE* table)
{
    if (channel >= 0 && channel < 3 && table)
        std::memcpy(m_tables[channel], table, 256);
}

CmdResult CColourTableOp::ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator*,
                                         const CRect& outputRect, const CRect& inputRect)
{
    if (output->GetBitsPerPixel() < 24 || input->GetBitsPerPixel() < 24)
        return CmdResult_Nothing;
    CRect to(outputRect), from(inputRect);
    if (ClipToBitmaps(*output, *input, to, from))
        ForEachPixelPair(*output, to, *input, from, [this](BYTE* out, const BYTE* in) {
            out[0] = m_tables[0][in[0]];
            out[1] = m_tables[1][in[1]];
            out[2] = m_tables[2][in[2]];
        });
    return CmdResult_Done;
}

} // namespace QuarnAV::Effects
