#include "effects/blur/UnsharpMaskParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <cmath>

namespace QuarnAV::Effects {

CEffectParams* CUnsharpMaskParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CUnsharpMaskParams*>(other);
    if (!to)
        return CGaussianBlurParams::TweenParams(t, other);
    auto* result = new CUnsharpMaskParams;
    result->SetBlur(TweenReal(GetBlur(), to->GetBlur(), t, -1e100, 1e100));
    result->m_amount = TweenReal(m_amount, to->m_amount, t, -1e100, 1e100);
    result->m_threshold = TweenReal(m_threshold, to->m_threshold, t, -1e100, 1e100);
    return result;
}

bool CUnsharpMaskParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CUnsharpMaskOp*>(target);
    if (!op)
        return false;
    op->m_threshold = m_threshold;
    op->m_blur = GetBlur();
    op->m_amount = m_amount;
    return true;
}

bool CUnsharpMaskParams::IsIdentity() const
{
    return CGaussianBlurParams::IsIdentity() || std::fabs(m_amount) <= 1e-6;
}

bool CUnsharpMaskParams::operator==(const CUnsharpMaskParams& other) const
{
    return CGaussianBlurParams::operator==(static_cast<const CGaussianBlurParams&>(other)) &&
           NearlyEqual(m_amount, other.m_amount) && NearlyEqual(m_threshold, other.m_threshold);
}

bool CUnsharpMaskParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CUnsharpMaskParams*>(&other);
    return same && *this == *same;
}

void CUnsharpMaskParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CGaussianBlurParams::Serialize(ar);
    SerializeDouble(ar, m_amount);
    SerializeDouble(ar, m_threshold);
}

} // namespace QuarnAV::Effects
