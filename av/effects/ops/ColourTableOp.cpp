#include "effects/ops/ColourTableOp.h"

#include "effects/ops/PixelRows.h"

#include <Kernel/ProcessorFeatures.h>

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VN_TABLE_VBMI 1
#endif

namespace QuarnAV::Effects {

namespace {

#if defined(VN_TABLE_VBMI)
// Sixteen 4-byte pixels at a time through the byte permutes of AVX-512 VBMI, for
// processors that have them (Kernel::IsAVX512VBMIAvailable): each table is four
// registers of 64 entries, a byte below 128 looks in the first two and one from
// 128 in the last two, and each pixel's fourth byte is never written. The bytes are
// the tables' own, as the plain loop gives them. Answers how many pixels it made.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t MapPixelsVBMI(const BYTE (*tables)[256], BYTE* out,
                                                                              const BYTE* in, size_t count)
{
    __m512i quarter[3][4];
    __mmask64 channel[3];
    for (int c = 0; c < 3; ++c) {
        for (int q = 0; q < 4; ++q)
            quarter[c][q] = _mm512_loadu_si512(tables[c] + 64 * q);
        channel[c] = __mmask64(0x1111111111111111ULL << c);
    }
    const __mmask64 colours = __mmask64(0x7777777777777777ULL);
    size_t i = 0;
    if (std::memcmp(tables[0], tables[1], 256) == 0 && std::memcmp(tables[0], tables[2], 256) == 0) {
        // One table for the three colours (brightness and contrast, levels
        // alike): each byte looked up once, the fourth left alone by the store.
        for (; i + 16 <= count; i += 16) {
            const __m512i v = _mm512_loadu_si512(in + i * 4);
            const __m512i below = _mm512_permutex2var_epi8(quarter[0][0], v, quarter[0][1]);
            const __m512i above = _mm512_permutex2var_epi8(quarter[0][2], v, quarter[0][3]);
            _mm512_mask_storeu_epi8(out + i * 4, colours, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), below, above));
        }
        return i;
    }
    for (; i + 16 <= count; i += 16) {
        const __m512i v = _mm512_loadu_si512(in + i * 4);
        const __mmask64 high = _mm512_movepi8_mask(v);
        __m512i made = v;
        for (int c = 0; c < 3; ++c) {
            const __m512i below = _mm512_permutex2var_epi8(quarter[c][0], v, quarter[c][1]);
            const __m512i above = _mm512_permutex2var_epi8(quarter[c][2], v, quarter[c][3]);
            made = _mm512_mask_mov_epi8(made, channel[c], _mm512_mask_blend_epi8(high, below, above));
        }
        _mm512_mask_storeu_epi8(out + i * 4, colours, made);
    }
    return i;
}
#endif

} // namespace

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
    if (!ClipToBitmaps(*output, *input, to, from))
        return CmdResult_Done;
    if (output->GetBytesPerPixel() == 4 && input->GetBytesPerPixel() == 4) {
        const bool vector = Kernel::IsAVX512VBMIAvailable();
        for (LONG y = 0; y < to.Height(); ++y) {
            BYTE* out = output->GetBits(CPoint(to.left, to.top + y));
            const BYTE* in = input->GetBits(CPoint(from.left, from.top + y));
            const size_t count = size_t(to.Width());
            size_t i = 0;
#if defined(VN_TABLE_VBMI)
            if (vector)
                i = MapPixelsVBMI(m_tables, out, in, count);
#else
            (void)vector;
#endif
            for (; i < count; ++i) {
                out[i * 4] = m_tables[0][in[i * 4]];
                out[i * 4 + 1] = m_tables[1][in[i * 4 + 1]];
                out[i * 4 + 2] = m_tables[2][in[i * 4 + 2]];
            }
        }
        return CmdResult_Done;
    }
    ForEachPixelPair(*output, to, *input, from, [this](BYTE* out, const BYTE* in) {
        out[0] = m_tables[0][in[0]];
        out[1] = m_tables[1][in[1]];
        out[2] = m_tables[2][in[2]];
    });
    return CmdResult_Done;
}

} // namespace QuarnAV::Effects
