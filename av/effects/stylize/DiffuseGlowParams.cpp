/*
 * Holds the glow's settings between keys and hands them to a CDiffuseGlowOp. A target from
 * CreateTarget starts with the op's own defaults, so SetIntoTarget has to run before it shows
 * these values. The rectangle methods use the same Gaussian radius as the op, so the input asked
 * for covers what the blur reads.
 */
#include "effects/stylize/DiffuseGlowParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <Raster/Convolver.h>

#include <afx.h>

namespace QuarnAV::Effects {

CEffectParams* CDiffuseGlowParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CDiffuseGlowParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CDiffuseGlowParams;
    result->m_blur = TweenReal(m_blur, to->m_blur, t, -1e100, 1e100);
    result->m_intensity = TweenReal(m_intensity, to->m_intensity, t, -1e100, 1e100);
    result->m_colour = TweenColour(m_colour, to->m_colour, t);
    // Held to 0 to 255 before the cast, so the byte cannot wrap.
    result->m_threshold = BYTE(TweenClampedInt(m_threshold, to->m_threshold, t, 0, 255));
    result->m_opacity = TweenReal(m_opacity, to->m_opacity, t, 0.0, 1.0);
    return result;
}

bool CDiffuseGlowParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CDiffuseGlowOp*>(target);
    if (!op)
        return false;
    // Set through the method, not a field, so that the op's radius changes with the blur.
    op->SetBlur(m_blur);
    op->m_intensity = m_intensity;
    op->m_threshold = m_threshold;
    op->m_colour = m_colour;
    op->m_opacity = m_opacity;
    op->m_frameRect = GetScaledProjectRect();
    return true;
}

bool CDiffuseGlowParams::Scale(double s)
{
    // Only the blur is a length in pixels: 10 becomes 5 at half size.
    m_blur *= s;
    return true;
}

bool CDiffuseGlowParams::IsIdentity() const
{
    // Luminance is a byte, so none exceeds 255; an intensity of 0.0019 becomes a gain of 2 in
    // 1024, which brings even an excess of 255 to 0.
    return m_opacity < 0.002 || m_threshold == 255 || m_intensity < 0.002;
}

CEffectParams* CDiffuseGlowParams::Mix(double amount) const
{
    auto* result = Clone();
    // Mixing weakens the opacity alone: 0.8 at an amount of 0.5 gives 0.4. The caller owns the
    // copy.
    result->m_opacity = m_opacity * amount;
    return result;
}

CRect CDiffuseGlowParams::GetAffectedRect(const CRect& input) const
{
    // The blur spreads equally in all directions, so the reach outwards equals the reach inwards.
    return GetRequiredRect(input);
}

CRect CDiffuseGlowParams::GetRequiredRect(const CRect& output) const
{
    const int r = Raster::CConvolver::GetGaussianRadius(m_blur);
    CRect grown = output;
    grown.InflateRect(r, r);
    return grown;
}

bool CDiffuseGlowParams::operator==(const CDiffuseGlowParams& other) const
{
    return NearlyEqual(m_blur, other.m_blur) && NearlyEqual(m_intensity, other.m_intensity) &&
           NearlyEqual(m_opacity, other.m_opacity) && m_threshold == other.m_threshold && m_colour == other.m_colour;
}

bool CDiffuseGlowParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CDiffuseGlowParams*>(&other);
    return same && *this == *same;
}

void CDiffuseGlowParams::Serialize(CArchive& ar)
{
    // Loading reads in the order of storing, so a field moved here makes existing archives
    // unreadable.
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    SerializeDouble(ar, m_blur);
    SerializeDouble(ar, m_intensity);
    SerializeDouble(ar, m_opacity);
    if (ar.IsStoring())
        ar << m_threshold << DWORD(m_colour);
    else {
        DWORD colour = 0;
        ar >> m_threshold >> colour;
        m_colour = colour;
    }
}

} // namespace QuarnAV::Effects
