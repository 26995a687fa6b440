/*
 * Holds the emboss settings and passes them to a CEmbossOp, which CreateTarget returns already
 * filled. The required rectangle comes from the op's own Shift, so the frame area asked for and
 * the pixels read stay in step.
 */
#include "effects/stylize/EmbossParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <cstdlib>

namespace QuarnAV::Effects {

CEmbossParams::CEmbossParams(const CEmbossParams& other)
    : CEffectParams(), m_angle(other.m_angle), m_depth(other.m_depth), m_contrast(other.m_contrast),
      m_blendSource(other.m_blendSource)
{
}

CEffectParams* CEmbossParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CEmbossParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CEmbossParams;
    // The angle is tweened as a plain number with no wrap at 360, so keys of 0 and 720 turn the
    // light twice.
    result->m_angle = TweenReal(m_angle, to->m_angle, t, -1e100, 1e100);
    result->m_depth = TweenReal(m_depth, to->m_depth, t, -1e100, 1e100);
    result->m_contrast = TweenReal(m_contrast, to->m_contrast, t, -1e100, 1e100);
    result->m_blendSource = TweenReal(m_blendSource, to->m_blendSource, t, -1e100, 1e100);
    return result;
}

CEffectOp* CEmbossParams::CreateTarget() const
{
    auto* op = new CEmbossOp;
    SetIntoTarget(op);
    return op;
}

bool CEmbossParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CEmbossOp*>(target);
    if (!op)
        return false;
    op->m_angle = m_angle;
    op->m_depth = m_depth;
    op->m_contrast = m_contrast;
    op->m_blendSource = m_blendSource;
    return true;
}

CRect CEmbossParams::GetRequiredRect(const CRect& output) const
{
    const CPoint shift = CEmbossOp::Shift(m_angle, m_depth);
    CRect grown = output;
    // Neighbours lie on both sides whatever the shift's sign: a shift of (-2, 1) adds 2 columns
    // left and right and 1 row above and below.
    grown.InflateRect(std::abs(shift.x), std::abs(shift.y));
    return grown;
}

bool CEmbossParams::operator==(const CEmbossParams& other) const
{
    return NearlyEqual(m_angle, other.m_angle, 1e-5) && NearlyEqual(m_depth, other.m_depth, 1e-5) &&
           NearlyEqual(m_contrast, other.m_contrast, 1e-5) && NearlyEqual(m_blendSource, other.m_blendSource, 1e-5);
}

bool CEmbossParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CEmbossParams*>(&other);
    // The cast pointer selects the typed comparison, so this does not call itself.
    return same && *this == *same;
}

void CEmbossParams::Serialize(CArchive& ar)
{
    // The order of these calls is the stored layout, for loading as well as storing.
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    SerializeDouble(ar, m_angle);
    SerializeDouble(ar, m_depth);
    SerializeDouble(ar, m_contrast);
    SerializeDouble(ar, m_blendSource);
}

} // namespace QuarnAV::Effects
