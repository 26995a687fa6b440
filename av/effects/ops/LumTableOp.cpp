/*
 * Recolours a rectangle pixel by pixel: the luminance of an input pixel picks one of 256 table
 * colours, which is written to the matching output pixel. The constructor fills the table, so the
 * operation can run before any SetTable.
 */
#include "effects/ops/LumTableOp.h"

#include "effects/Luminance.h"
#include "effects/ops/PixelRows.h"

#include <cstring>

namespace QuarnAV::Effects {

CLumTableOp::CLumTableOp()
{
    // 65793 is 0x010101, so 128 becomes 0x808080.
    for (COLORREF i = 0; i < 256; ++i)
        m_table[i] = i * 65793u;
}

void CLumTableOp::SetTable(const COLORREF* table)
{
    if (table)
        std::memcpy(m_table, table, sizeof m_table);
}

CmdResult CLumTableOp::ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator*,
                                      const CRect& outputRect, const CRect& inputRect)
{
    if (output->GetBitsPerPixel() < 24 || input->GetBitsPerPixel() < 24)
        return CmdResult_Nothing;
    CRect to(outputRect), from(inputRect);
    if (ClipToBitmaps(*output, *input, to, from))
        ForEachPixelPair(*output, to, *input, from, [this](BYTE* out, const BYTE* in) {
            const COLORREF entry = m_table[Luminance(in[0], in[1], in[2])];
            // COLORREF has red lowest, while red goes to byte 2 of the pixel.
            out[0] = BYTE(entry >> 16);
            out[1] = BYTE(entry >> 8);
            out[2] = BYTE(entry);
        });
    return CmdResult_Done;
}

} // namespace QuarnAV::Effects
