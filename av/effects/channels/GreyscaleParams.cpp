/*
 * Blends the colour bytes of each pixel with the pixel's luminance. The parameter set keeps the
 * blend as a real number and hands it to the operation through SetIntoTarget; the operation rounds
 * it to 256ths for each run. IsIdentity rounds in the same way, so a set reported as identity is
 * one whose run would leave the colours unchanged.
 */
#include "effects/channels/GreyscaleParams.h"

#include "effects/EffectRounding.h"
#include "effects/Luminance.h"
#include "effects/ops/PixelRows.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <algorithm>

namespace QuarnAV::Effects {

CmdResult CGreyscaleOp::ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator*,
                                       const CRect& outputRect, const CRect& inputRect)
{
    if (output->GetBitsPerPixel() < 24 || input->GetBitsPerPixel() < 24)
        return CmdResult_Nothing;
    // The fourth byte is carried over when both bitmaps have one; otherwise a four-byte output
    // keeps the fourth byte it had.
    const bool alpha = output->GetBytesPerPixel() == 4 && input->GetBytesPerPixel() == 4;
    const LONG c = RoundHalfUp(m_blend * 256.0);
    CRect to(outputRect), from(inputRect);
    if (!ClipToBitmaps(*output, *input, to, from))
        return CmdResult_Done;
    // A full blend needs no arithmetic per byte; the general formula would give the same y.
    if (c == 256) {
        ForEachPixelPair(*output, to, *input, from, [alpha](BYTE* out, const BYTE* in) {
            const BYTE y = Luminance(in[0], in[1], in[2]);
            out[0] = out[1] = out[2] = y;
            if (alpha)
                out[3] = in[3];
        });
        return CmdResult_Done;
    }
    // Blends outside 0 to 1 go past the grey or away from it; such a result is
    // held to a byte, so colours never wrap round.
    const LONGLONG k = c;
    ForEachPixelPair(*output, to, *input, from, [alpha, k](BYTE* out, const BYTE* in) {
        const LONGLONG y = Luminance(in[0], in[1], in[2]);
        for (int b = 0; b < 3; ++b) {
            const LONGLONG v = in[b];
            // A byte of 200 with luminance 100 and k 128 gives (-100 * 128 + 200 * 256 + 128) >> 8
            // = 150; the 128 rounds to nearest. Clamping to -1 to 256 comes before the narrowing
            // to LONG, so a huge blend cannot wrap there.
            out[b] = LimitToByte(LONG(std::clamp<LONGLONG>(((y - v) * k + v * 256 + 128) >> 8, -1, 256)));
        }
        if (alpha)
            out[3] = in[3];
    });
    return CmdResult_Done;
}

CEffectParams* CGreyscaleParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CGreyscaleParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CGreyscaleParams;
    result->m_blend = TweenReal(m_blend, to->m_blend, t, -1e100, 1e100);
    return result;
}

bool CGreyscaleParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CGreyscaleOp*>(target);
    if (!op)
        return false;
    op->m_blend = m_blend;
    return true;
}

bool CGreyscaleParams::Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken)
{
    // The whole transform can be taken because a pixel's grey depends on its own colour and not on
    // its position.
    taken = t;
    return true;
}

bool CGreyscaleParams::IsIdentity() const
{
    // A blend of 0.001 scales to 0.256 and counts as nothing; 0.002 scales to 0.512 and counts as
    // one step.
    return RoundHalfUp(m_blend * 256.0) == 0;
}

CEffectParams* CGreyscaleParams::Mix(double amount) const
{
    auto* result = new CGreyscaleParams;
    // The effect is linear in the blend, so scaling it equals fading the result: 0.8 mixed by 0.5
    // acts as 0.4.
    result->m_blend = m_blend * amount;
    return result;
}

bool CGreyscaleParams::operator==(const CGreyscaleParams& other) const
{
    return NearlyEqual(m_blend, other.m_blend);
}

bool CGreyscaleParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CGreyscaleParams*>(&other);
    // The typed operand selects the other overload, so this does not call itself.
    return same && *this == *same;
}

void CGreyscaleParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    SerializeDouble(ar, m_blend);
}

} // namespace QuarnAV::Effects
