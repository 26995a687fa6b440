/*
 * Turns hue, saturation and lightness offsets into whole steps and applies them to each pixel
 * through a Kernel::CFastHSLShift. The parameter set holds the offsets as fractions and copies
 * them into the operation, which scales them at each run. The operation keeps the shift object
 * between runs and replaces it when the steps differ, so running it changes its own state.
 */
#include "effects/channels/HSLParams.h"

#include "effects/EffectRounding.h"
#include "effects/ops/PixelRows.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <algorithm>

namespace QuarnAV::Effects {

CmdResult CHSLOp::ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator*, const CRect& outputRect,
                                 const CRect& inputRect)
{
    if (output->GetBitsPerPixel() < 24 || input->GetBitsPerPixel() < 24)
        return CmdResult_Nothing;
    // A hue of 0.5 becomes 90 degrees and a saturation of 0.2 becomes 51 steps of 255.
    const int dh = RoundHalfUp(m_hue * 180.0);
    const int ds = RoundHalfUp(m_saturation * 255.0);
    const int dl = RoundHalfUp(m_lightness * 255.0);
    CRect to(outputRect), from(inputRect);
    if (!ClipToBitmaps(*output, *input, to, from))
        return CmdResult_Done;
    // Comparing the rounded steps rather than the real offsets lets a tween that moves less than a
    // step reuse the table. The check follows the clipping, so an empty area builds nothing.
    if (!m_shift || !m_shift->Is(dh, ds, dl))
        m_shift.emplace(dh, ds, dl);
    const Kernel::CFastHSLShift& shift = *m_shift;
    // With equal pixel sizes a whole row goes through in one call; each row's address is looked up
    // afresh, so row padding does not matter.
    if (output->GetBytesPerPixel() == input->GetBytesPerPixel()) {
        for (LONG y = 0; y < to.Height(); ++y)
            shift.ShiftPixels(output->GetBits(CPoint(to.left, to.top + y)),
                              input->GetBits(CPoint(from.left, from.top + y)), size_t(to.Width()),
                              output->GetBytesPerPixel());
        return CmdResult_Done;
    }
    ForEachPixelPair(*output, to, *input, from, [&](BYTE* out, const BYTE* in) {
        // RGB puts red in the low byte while the pixel starts with blue, hence the reversed order
        // here and in the writes below. A fourth output byte is left alone.
        const COLORREF made = shift(RGB(in[2], in[1], in[0]));
        out[0] = BYTE(made >> 16);
        out[1] = BYTE(made >> 8);
        out[2] = BYTE(made);
    });
    return CmdResult_Done;
}

CEffectParams* CHSLParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CHSLParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CHSLParams;
    // Hue goes through the same tween as the other two; no wrapping round the circle is done here.
    result->m_hue = TweenReal(m_hue, to->m_hue, t, -1e100, 1e100);
    result->m_saturation = TweenReal(m_saturation, to->m_saturation, t, -1e100, 1e100);
    result->m_lightness = TweenReal(m_lightness, to->m_lightness, t, -1e100, 1e100);
    return result;
}

bool CHSLParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CHSLOp*>(target);
    if (!op)
        return false;
    // The cached shift needs no reset: the next run compares its steps with the new offsets.
    op->m_hue = m_hue;
    op->m_saturation = m_saturation;
    op->m_lightness = m_lightness;
    return true;
}

bool CHSLParams::Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken)
{
    taken = t;
    return true;
}

bool CHSLParams::IsIdentity() const
{
    // The scales must match those in ExecuteBitmaps. A hue of 0.002 gives 0.36 degrees and counts
    // as nothing, while 0.003 gives 0.54 and counts as one.
    return RoundHalfUp(m_hue * 180.0) == 0 && RoundHalfUp(m_saturation * 255.0) == 0 &&
           RoundHalfUp(m_lightness * 255.0) == 0;
}

CEffectParams* CHSLParams::Mix(double amount) const
{
    auto* result = new CHSLParams;
    // Scales the offsets rather than blending pixels: a hue of 0.5 mixed by 0.5 turns by 45
    // degrees.
    result->m_hue = m_hue * amount;
    result->m_saturation = m_saturation * amount;
    result->m_lightness = m_lightness * amount;
    return result;
}

bool CHSLParams::operator==(const CHSLParams& other) const
{
    return NearlyEqual(m_hue, other.m_hue) && NearlyEqual(m_saturation, other.m_saturation) &&
           NearlyEqual(m_lightness, other.m_lightness);
}

bool CHSLParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CHSLParams*>(&other);
    return same && *this == *same;
}

void CHSLParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    SerializeDouble(ar, m_hue);
    SerializeDouble(ar, m_saturation);
    SerializeDouble(ar, m_lightness);
}

} // namespace QuarnAV::Effects
